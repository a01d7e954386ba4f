#!/usr/bin/env python3
"""Times tamomakemenu --disc against making the same titles with ffmpeg.

Four 60-second 640x480 clips with sound become a PAL disc three ways, every
command pinned to the same processors (taskset, 4 by default):

  disc      tamomakemenu -j 4 --disc: the menu (20 s, the four clips on a
            2x2 grid, with its buttons), the four titles, spumux, dvdauthor;
  in a row  ffmpeg -target pal-dvd on each clip, one after another, each
            with its own threads, then dvdauthor on the four titles;
  at once   the same four ffmpeg runs started together, then dvdauthor.

It reports wall time and CPU time (user + system of the children) of each,
the load average of the machine around it (it is often shared), the ratios
of the disc against the two others, and where the disc's time went: the
phases its --progress json lines name, with the time each began. Not a test:
nothing here runs in CI.

    python3 bench/disc_bench.py [--runs N] [--cores 4] [--cpus 8-11] [--tool PATH] [--keep]
"""

import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLIPS = 4
CLIP_SECONDS = 60
FFMPEG = ["ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", "error", "-y"]


def run_quiet(cmd, **kwargs):
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), result.stdout[-3000:]))
    return result


def build_tool(build_dir):
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        run_quiet(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"])
    run_quiet(["cmake", "--build", build_dir, "--target", "tamomakemenu", "-j", "4"])
    return os.path.join(build_dir, "cli", "tamomakemenu")


def make_workload(folder):
    """The background and the clips: a moving test picture, a hue each,
    a little noise, MPEG-4 at 1.5 Mbit/s with a tone as AAC sound."""
    background = os.path.join(folder, "background.png")
    run_quiet(FFMPEG + ["-f", "lavfi", "-i", "mandelbrot=s=720x576:end_pts=1", "-frames:v", "1", background])
    clips = []
    for n in range(CLIPS):
        clip = os.path.join(folder, "clip-%d.mp4" % (n + 1))
        video = "testsrc2=s=640x480:r=25:d=%d,hue=h=%d,noise=alls=4:allf=t" % (CLIP_SECONDS, n * 90)
        audio = "sine=f=%d:d=%d:r=48000" % (220 + 55 * n, CLIP_SECONDS)
        run_quiet(FFMPEG + ["-f", "lavfi", "-i", video, "-f", "lavfi", "-i", audio, "-c:v", "mpeg4",
                            "-b:v", "1500k", "-c:a", "aac", "-b:a", "128k", "-ac", "2", "-shortest", clip])
        clips.append(clip)
    return background, clips


class Measure:
    """Wall and CPU time (of the children that ended meanwhile) and the load."""

    def __enter__(self):
        self.load_before = os.getloadavg()[0]
        self.usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        self.start = time.monotonic()
        return self

    def __exit__(self, *exc):
        self.wall = time.monotonic() - self.start
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        self.cpu = (usage.ru_utime - self.usage.ru_utime) + (usage.ru_stime - self.usage.ru_stime)
        self.load = (self.load_before + os.getloadavg()[0]) / 2
        return False


# The processors every command is pinned to: the first N, or --cpus.
CPU_LIST = None


def pinned(cores, cmd):
    return ["taskset", "-c", CPU_LIST or "0-%d" % (cores - 1)] + cmd


def author(cores, folder, titles):
    """dvdauthor on the titles: one title set, a title each, then the table."""
    disc = os.path.join(folder, "DVD")
    shutil.rmtree(disc, ignore_errors=True)
    env = dict(os.environ, VIDEO_FORMAT="PAL")
    for title in titles:
        run_quiet(pinned(cores, ["dvdauthor", "-o", disc, "-t", title]), env=env)
    run_quiet(pinned(cores, ["dvdauthor", "-o", disc, "-T"]), env=env)


def ffmpeg_title(cores, clip, output):
    return pinned(cores, FFMPEG + ["-i", clip, "-target", "pal-dvd", output])


def in_a_row(cores, folder, clips):
    titles = [os.path.join(folder, "row-%d.vob" % (n + 1)) for n in range(len(clips))]
    for clip, title in zip(clips, titles):
        run_quiet(ffmpeg_title(cores, clip, title))
    author(cores, folder, titles)


def at_once(cores, folder, clips):
    titles = [os.path.join(folder, "once-%d.vob" % (n + 1)) for n in range(len(clips))]
    runs = [subprocess.Popen(ffmpeg_title(cores, clip, title), stdout=subprocess.DEVNULL)
            for clip, title in zip(clips, titles)]
    if any(run.wait() != 0 for run in runs):
        sys.exit("an ffmpeg run failed")
    author(cores, folder, titles)


def disc(tool, cores, folder, background, clips):
    """The disc, and when each phase began (seconds from the start)."""
    target = os.path.join(folder, "DISC")
    shutil.rmtree(target, ignore_errors=True)
    cmd = pinned(cores, [tool, "--progress", "json", "-j", "4", "-b", background, "--disc", target,
                         "--grid", "2x2"] + clips)
    result = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    lines = [json.loads(line) for line in result.stderr.splitlines() if line.startswith("{")]
    if result.returncode != 0:
        sys.exit("the disc failed: %s" % lines[-1] if lines else result.stderr)
    phases = []
    for line in lines:
        if "phase" in line and (not phases or phases[-1][0] != line["phase"]):
            phases.append((line["phase"], line["elapsed_s"]))
    return phases


def video_rate(path):
    """The video's bit rate in Mbit/s over its packets."""
    sizes = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size",
                            "-of", "csv=p=0", path], stdout=subprocess.PIPE, text=True).stdout.split()
    return sum(int(size) for size in sizes) * 8 / CLIP_SECONDS / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--cores", type=int, default=4)
    parser.add_argument("--cpus", help="the processors to pin to, as taskset -c takes them (default: 0 to cores-1)")
    parser.add_argument("--tool", help="the tamomakemenu to time (default: build one in build-bench/)")
    parser.add_argument("--keep", action="store_true", help="keep the media folder")
    args = parser.parse_args()
    global CPU_LIST
    CPU_LIST = args.cpus
    for program in ("ffmpeg", "ffprobe", "dvdauthor", "spumux", "taskset"):
        if shutil.which(program) is None:
            sys.exit("%s is needed (Debian: ffmpeg, dvdauthor, util-linux)" % program)
    tool = args.tool or build_tool(os.path.join(ROOT, "build-bench"))
    folder = tempfile.mkdtemp(prefix="disc-bench-")
    try:
        background, clips = make_workload(folder)
        rows = {"disc": [], "in a row": [], "at once": []}
        phases = []
        for _ in range(args.runs):
            with Measure() as m:
                phases = disc(tool, args.cores, folder, background, clips)
            rows["disc"].append(m)
            with Measure() as m:
                in_a_row(args.cores, folder, clips)
            rows["in a row"].append(m)
            with Measure() as m:
                at_once(args.cores, folder, clips)
            rows["at once"].append(m)
        print("%d clips of %d s, 640x480, to a PAL disc, pinned to %d cores, %d run(s), medians"
              % (CLIPS, CLIP_SECONDS, args.cores, args.runs))
        print("%-10s %8s %8s %6s" % ("", "wall s", "CPU s", "load"))
        median = {}
        for name, measures in rows.items():
            median[name] = statistics.median(m.wall for m in measures)
            print("%-10s %8.2f %8.2f %6.1f" % (name, median[name], statistics.median(m.cpu for m in measures),
                                               statistics.median(m.load for m in measures)))
        print("disc / in a row: %.2f   disc / at once: %.2f"
              % (median["disc"] / median["in a row"], median["disc"] / median["at once"]))
        print("the disc's phases (began at, s): " + ", ".join("%s %.2f" % phase for phase in phases))
        title = os.path.join(folder, "DISC", "VIDEO_TS", "VTS_01_1.VOB")
        print("video bit rate, Mbit/s: disc title 1 %.2f, ffmpeg -target pal-dvd %.2f"
              % (video_rate(title), video_rate(os.path.join(folder, "row-1.vob"))))
    finally:
        if args.keep:
            print("media kept in", folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
