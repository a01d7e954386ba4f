#!/usr/bin/env python3
"""What the menu's words cost: a 20-video menu with a title and 20 labels
against the same menu without words, one run each, and their ratio.

    python3 bench/words_bench.py [--tool build/cli/tamomakemenu] [--keep]

The words are drawn into the background once, before the menu is made, so the
ratio should stay near 1: the difference is the time to draw them once.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

FFMPEG = ["ffmpeg", "-loglevel", "error", "-y"]
VIDEOS = 20
SECONDS = 10


def make_media(folder):
    background = os.path.join(folder, "background.jpg")
    subprocess.run(FFMPEG + ["-f", "lavfi", "-i", "mandelbrot=s=720x576:end_pts=1", "-frames:v", "1",
                             "-q:v", "3", background], check=True)
    clips = []
    for n in range(VIDEOS):
        clip = os.path.join(folder, "clip-%02d.mp4" % (n + 1))
        video = "testsrc2=s=320x240:r=25:d=%d,hue=h=%d" % (SECONDS + 1, n * 18)
        subprocess.run(FFMPEG + ["-f", "lavfi", "-i", video, "-c:v", "mpeg4", "-b:v", "500k", clip], check=True)
        clips.append(clip)
    return background, clips


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default=os.path.join(os.path.dirname(__file__), "..", "build", "cli",
                                                       "tamomakemenu"))
    parser.add_argument("--keep", action="store_true", help="keep the media folder")
    arguments = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="words-bench-")
    try:
        background, clips = make_media(folder)
        common = [arguments.tool, "-q", "-j", "1", "-b", background, "--dvd", "pal", "-t", str(SECONDS),
                  "--grid", "5x4"]
        plain = common + ["-o", os.path.join(folder, "plain.vob")] + clips
        words = common + ["-o", os.path.join(folder, "words.vob"), "--title", "A menu of twenty\\nwith a title"]
        for n in range(VIDEOS):
            words += ["--label", "Chapter %d" % (n + 1)]
        words += clips
        # One untimed round fills the page cache.
        subprocess.run(plain, check=True)
        without = timed(plain)
        with_words = timed(words)
        print("20 videos, %d s, PAL, one thread" % SECONDS)
        print("  without words:            %7.2f s" % without)
        print("  title and 20 labels:      %7.2f s" % with_words)
        print("  ratio (words / without):  %7.3f" % (with_words / without))
    finally:
        if arguments.keep:
            print("media kept in", folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
