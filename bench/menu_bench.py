#!/usr/bin/env python3
"""Times tamomakemenu against the ffmpeg command line on the same menu.

Builds its media once in a temporary folder with ffmpeg, then, for a
four-video and a twenty-video menu, runs in turn (A B C, A B C, ...):

  A  tamomakemenu rendering the menu into a .vob;
  B  ffmpeg rendering the same composition with one filter graph: the
     background decoded once and scaled, each video scaled bicubic into its
     rectangle and overlaid in video order, the same encoder and muxer
     settings, everything single-threaded;
  C  the floor: ffmpeg decoding the same inputs' video to null, then
     encoding as many frames of one still picture with the same settings.

It reports the medians of wall time, CPU time and peak resident memory, the
milliseconds per output frame and the ratios, checks that A and B decode back
to the same number of frames, and breaks our own time down by step with a
timer preloaded into one more run. Not a test: nothing here runs in CI.

    python3 bench/menu_bench.py [--runs N] [--keep] [--no-profile]
"""

import argparse
import collections
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The menu: 720x576 at 25 frames per second for 20 seconds, which is
# floor(20 x 25) + 1 = 501 frames, into a .vob (MPEG-2 in a program stream).
MENU_W, MENU_H = 720, 576
FPS = 25
SECONDS = 20
FRAMES = SECONDS * FPS + 1
CLIP_SECONDS = 30

# The output's encoder and muxer settings, the ones the library gives every
# menu: 6 Mbit/s, at most 9 Mbit/s, a 327,680-bit buffer, GOP 15 (720x576),
# two B-frames, packets of 2048 bytes at a mux rate of 10,080,000 bit/s.
ENCODER_ARGS = [
    "-c:v", "mpeg2video", "-pix_fmt", "yuv420p", "-r", str(FPS),
    "-b:v", "6000000", "-maxrate", "9000000", "-minrate", "0", "-bufsize", "327680",
    "-g", "15", "-bf", "2",
    "-f", "vob", "-packetsize", "2048", "-muxrate", "10080000",
]

# Every ffmpeg run: quiet, no prompt, one thread for the filter graphs.
FFMPEG_DEFAULT_THREADS = ["ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", "error", "-y"]
FFMPEG = FFMPEG_DEFAULT_THREADS + ["-filter_threads", "1", "-filter_complex_threads", "1"]


class Layout:
    """A menu: its clips and the rectangle (left, top, width, height) of each."""

    def __init__(self, name, clip_size, cols, rows, rect_size, clip_rate):
        self.name = name
        self.clip_size = clip_size
        self.clip_rate = clip_rate
        cell_w, cell_h = MENU_W // cols, MENU_H // rows
        w, h = rect_size
        # Row by row from the top left, each rectangle centred in its cell;
        # every value is even, so luma and chroma land on the same place in
        # both renderers.
        def even(value):
            return value // 2 * 2

        self.rects = [(c * cell_w + even((cell_w - w) // 2), r * cell_h + even((cell_h - h) // 2), w, h)
                      for r in range(rows) for c in range(cols)]
        self.clips = []


LAYOUTS = [
    Layout("four", (640, 480), 2, 2, (320, 240), "1500k"),
    Layout("twenty", (320, 240), 5, 4, (128, 96), "500k"),
]


def run_quiet(cmd, **kwargs):
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), result.stderr[-3000:]))
    return result.stdout


def have(tool):
    return shutil.which(tool) is not None


def install_hint(package):
    return "apt-get install -y %s" % package


def ensure_tool(tool, package, required=True):
    """Finds a tool; as root with apt-get, installs its package when missing."""
    if have(tool):
        return True
    if os.geteuid() == 0 and have("apt-get"):
        print("installing %s (%s)" % (package, tool), flush=True)
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", package],
                       stdout=subprocess.DEVNULL)
        if have(tool):
            return True
    message = "%s is missing; install it with: %s" % (tool, install_hint(package))
    if required:
        sys.exit(message)
    print(message)
    return False


def build_tool(build_dir):
    """Configures (once) and builds the command-line host, optimised with symbols."""
    ensure_tool("cmake", "cmake")
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        # FFmpeg's development packages come from tools/install-deps.sh.
        configure = subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if configure.returncode != 0:
            sys.exit("%s\nthe build cannot be configured; bash tools/install-deps.sh installs what it needs"
                     % configure.stdout[-3000:])
    run_quiet(["cmake", "--build", build_dir, "--target", "tamomakemenu", "-j", str(os.cpu_count() or 1)])
    tool = os.path.join(build_dir, "cli", "tamomakemenu")
    if not os.access(tool, os.X_OK):
        sys.exit("no tamomakemenu after the build: %s" % tool)
    return tool


def build_buffer_check(build_dir):
    """The tests' decoder-buffer replay as a command, or None where it cannot be built."""
    built = subprocess.run(["cmake", "--build", build_dir, "--target", "decoder_buffer_check",
                            "-j", str(os.cpu_count() or 1)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tool = os.path.join(build_dir, "tests", "decoder_buffer_check")
    return tool if built.returncode == 0 and os.access(tool, os.X_OK) else None


def buffer_check(checker, path):
    """The decoder-buffer replay's verdict on a menu's video stream."""
    if checker is None:
        return "not run"
    result = subprocess.run([checker, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = result.stdout.strip().split(": ", 1)[-1]
    return line.split(",")[0] + (", " + ", ".join(p.strip() for p in line.split(",")[3:6]) if "," in line else "")


# ---------------------------------------------------------------- workload


def make_workload(folder):
    """The background picture and every clip, made once with ffmpeg."""
    background = os.path.join(folder, "background.jpg")
    run_quiet(FFMPEG + ["-f", "lavfi", "-i", "mandelbrot=s=800x600:end_pts=1", "-frames:v", "1",
                        "-q:v", "3", background])
    for layout in LAYOUTS:
        w, h = layout.clip_size
        for n in range(len(layout.rects)):
            clip = os.path.join(folder, "%s-%02d.mp4" % (layout.name, n + 1))
            # A moving test picture, a different hue per clip, with a little
            # noise, so that they are not unusually cheap to decode, and
            # a tone as the audio track, which both renderers read past.
            video = ("testsrc2=s=%dx%d:r=%d:d=%d,hue=h=%d,noise=alls=4:allf=t"
                     % (w, h, FPS, CLIP_SECONDS, n * 360 // len(layout.rects)))
            audio = "sine=f=%d:d=%d:r=48000" % (220 + 55 * n, CLIP_SECONDS)
            run_quiet(FFMPEG + ["-f", "lavfi", "-i", video, "-f", "lavfi", "-i", audio,
                                "-c:v", "mpeg4", "-b:v", layout.clip_rate, "-c:a", "aac", "-b:a", "128k",
                                "-ac", "2", "-shortest", clip])
            layout.clips.append(clip)
    return background


# ---------------------------------------------------------------- commands


def ours_command(tool, background, layout, output, threads=1):
    cmd = [tool, "-q", "-j", str(threads), "-b", background, "-o", output, "-s", "%dx%d" % (MENU_W, MENU_H),
           "-r", str(FPS), "-t", str(SECONDS)]
    cmd += ["%s@%d,%d,%dx%d" % ((clip,) + rect) for clip, rect in zip(layout.clips, layout.rects)]
    return cmd


def background_chain(label):
    # Decoded once, scaled bicubic to the menu size, then repeated as the
    # stream that paces the graph, one frame per 1/25 s.
    return ("[0:v]scale=%d:%d:flags=bicubic,format=yuv420p,loop=loop=-1:size=1:start=0,"
            "setpts=N/(%d*TB)[%s]" % (MENU_W, MENU_H, FPS, label))


# The command line hands the pictures' aspect ratio (16:15 after scaling
# 800x600 to 720x576) and colour space on to the encoder, which then writes
# them into every sequence header; the library leaves both unset. Clearing
# them gives both encoders the same stream, so their rate control sees the
# same bits and the two video streams come out identical.
PLAIN_STREAM = "setsar=1,setparams=colorspace=unknown"


def ffmpeg_command(background, layout, output, single_threaded=True):
    """The graph; single-threaded as the library by default, or with ffmpeg's
    default threads for the decoders, the graph and the encoder."""
    one = ["-threads", "1"] if single_threaded else []
    cmd = (list(FFMPEG) if single_threaded else list(FFMPEG_DEFAULT_THREADS)) + one + ["-i", background]
    for clip in layout.clips:
        cmd += one + ["-an", "-i", clip]
    graph = [background_chain("bg0")]
    for n, (left, top, w, h) in enumerate(layout.rects, start=1):
        # Each video scaled into its rectangle and laid over what is there;
        # a video that ends stays on its last picture.
        graph.append("[%d:v]scale=%d:%d:flags=bicubic,format=yuv420p[v%d]" % (n, w, h, n))
        graph.append("[bg%d][v%d]overlay=x=%d:y=%d:eof_action=repeat[bg%d]" % (n - 1, n, left, top, n))
    graph.append("[bg%d]%s[menu]" % (len(layout.rects), PLAIN_STREAM))
    cmd += ["-filter_complex", ";".join(graph), "-map", "[menu]",
            "-frames:v", str(FRAMES), "-an"] + one + ENCODER_ARGS + [output]
    return cmd


def floor_commands(background, layout, folder):
    decode = list(FFMPEG)
    for path in [background] + layout.clips:
        decode += ["-threads", "1", "-an", "-i", path]
    for n in range(len(layout.clips) + 1):
        decode += ["-map", "%d:v" % n]
    decode += ["-frames:v", str(FRAMES), "-threads", "1", "-f", "null", "-"]
    still = list(FFMPEG) + ["-threads", "1", "-i", background,
                            "-filter_complex", background_chain("still") + ";[still]%s[menu]" % PLAIN_STREAM,
                            "-map", "[menu]",
                            "-frames:v", str(FRAMES), "-threads", "1"] + ENCODER_ARGS
    still.append(os.path.join(folder, "%s-still.vob" % layout.name))
    return [decode, still]


# ---------------------------------------------------------------- measuring

# parts: the wall and CPU time of each command, for a measure of several.
Sample = collections.namedtuple("Sample", "wall cpu rss_kb parts")


def measure(commands, env=None):
    """Runs the commands one after the other: total wall and CPU time, peak RSS."""
    wall = cpu = 0.0
    rss = 0
    parts = []
    for cmd in commands:
        start = time.perf_counter()
        child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        # wait4 gives this child's own resource use, not the sum of all.
        _, status, usage = os.wait4(child.pid, 0)
        wall += time.perf_counter() - start
        err = child.stderr.read().decode(errors="replace")
        child.stderr.close()
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("failed: %s\n%s" % (" ".join(cmd), err[-3000:]))
        cpu += usage.ru_utime + usage.ru_stime
        rss = max(rss, usage.ru_maxrss)
        parts.append((wall - sum(p[0] for p in parts), cpu - sum(p[1] for p in parts)))
    return Sample(wall, cpu, rss, parts)


def frame_count(path):
    out = run_quiet(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                     "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path])
    return int(out.strip().split(",")[0])


def video_digest(path):
    """The MD5 of the encoded video packets, whatever the multiplexer did around them."""
    return run_quiet(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-c", "copy",
                      "-f", "md5", "-"]).strip()


def psnr(a, b, folder):
    """PSNR of b's frames against a's: the average, and the lowest of any one frame."""
    stats = os.path.join(folder, "psnr-stats.txt")
    result = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-i", a, "-i", b,
                             "-lavfi", "psnr=stats_file=%s" % stats, "-f", "null", "-"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    average = "?"
    for line in result.stderr.splitlines():
        if "PSNR" in line and "average:" in line:
            average = line.split("average:")[1].split()[0]
    lowest = float("inf")
    with open(stats) as lines:
        for line in lines:
            for field in line.split():
                if field.startswith("psnr_avg:"):
                    lowest = min(lowest, float(field.split(":")[1]))
    return "%s (lowest frame %s)" % (average, "inf" if lowest == float("inf") else "%.1f" % lowest)


def busy_processors(seconds=2.0):
    """Each processor's busy share over a few seconds, from /proc/stat."""
    def sample():
        times = {}
        with open("/proc/stat") as lines:
            for line in lines:
                fields = line.split()
                if fields[0].startswith("cpu") and fields[0][3:].isdigit():
                    values = [int(v) for v in fields[1:]]
                    times[int(fields[0][3:])] = (sum(values), values[3] + values[4])
        return times
    before = sample()
    time.sleep(seconds)
    after = sample()
    usable = os.sched_getaffinity(0)
    return {cpu: 1 - (after[cpu][1] - before[cpu][1]) / max(1, after[cpu][0] - before[cpu][0])
            for cpu in after if cpu in usable}


# ---------------------------------------------------------------- breakdown

# Where our time goes, without touching the library: a small timer preloaded
# into tamomakemenu wraps the FFmpeg calls that the library makes through the
# dynamic linker, and the library's own Make, SetBkPicture and AddVideo, and
# adds up the time spent in each outermost call (a monotonic clock, read in
# some 20 ns, so that the many short calls are not inflated). What Make
# spends outside every wrapped call is the library's own code: the paste of
# every scaled picture into the background and the loop's own bookkeeping.
# (perf, unwinding by DWARF, loses the call stack inside FFmpeg's assembly, so
# its figures would be mostly unattributed.)
STEP_TIMER_C = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

struct AVFormatContext; struct AVPacket; struct AVCodecContext; struct AVFrame;
struct SwsContext; struct SwsFilter;

enum Step { SETUP, READ, DECODE, SCALER, SCALE, TEMP, COPY, ENCODE, WRITE, WAIT,
            MAKE, BACKGROUND, INPUTS, STEPS };
static const char* const kNames[STEPS] = {
    "setup", "read", "decode", "scaler", "scale", "temporary", "copy", "encode", "write", "wait",
    "make", "background", "inputs" };
/* Nanoseconds and calls of the thread that runs Make, and of every thread
   (the library's workers too) while Make runs. */
static int64_t g_nanos[STEPS], g_allNanos[STEPS];
static long g_calls[STEPS], g_allCalls[STEPS];
static long g_frames;
static int g_makeRunning;
static __thread int t_inMake;
static __thread int t_depth;

static double Seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static void* Next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (f == NULL) { fprintf(stderr, "step timer: no %s\n", name); abort(); }
    return f;
}

static void Add(int step, double seconds, int makeThread) {
    const int64_t nanos = (int64_t)(seconds * 1e9);
    __atomic_add_fetch(&g_allNanos[step], nanos, __ATOMIC_RELAXED);
    __atomic_add_fetch(&g_allCalls[step], 1, __ATOMIC_RELAXED);
    if (makeThread) { g_nanos[step] += nanos; ++g_calls[step]; }
}

/* Only the outermost wrapped call of a thread inside Make is timed, so that
   a frame allocated inside a decoder counts as decoding. */
#define TIMED(step, call) do { \
    if (t_depth > 0 || !(t_inMake || __atomic_load_n(&g_makeRunning, __ATOMIC_RELAXED))) { call; } \
    else { double t0 = Seconds(); ++t_depth; call; --t_depth; Add(step, Seconds() - t0, t_inMake); } \
} while (0)

#define WRAP(ret, name, step, params, args) \
    ret name params { \
        static ret (*real) params; \
        if (real == NULL) real = (ret (*) params) Next(#name); \
        ret result; TIMED(step, result = real args); return result; }

#define WRAP_VOID(name, step, params, args) \
    void name params { \
        static void (*real) params; \
        if (real == NULL) real = (void (*) params) Next(#name); \
        TIMED(step, real args); }

struct AVCodec; struct AVDictionary; struct AVOutputFormat;
WRAP(int, avcodec_open2, SETUP, (struct AVCodecContext* c, const struct AVCodec* codec, struct AVDictionary** o),
     (c, codec, o))
WRAP(int, avformat_write_header, SETUP, (struct AVFormatContext* s, struct AVDictionary** o), (s, o))
WRAP(int, av_read_frame, READ, (struct AVFormatContext* s, struct AVPacket* p), (s, p))
WRAP_VOID(av_packet_unref, READ, (struct AVPacket* p), (p))
WRAP(int, avcodec_send_packet, DECODE, (struct AVCodecContext* c, const struct AVPacket* p), (c, p))
WRAP(int, avcodec_receive_frame, DECODE, (struct AVCodecContext* c, struct AVFrame* f), (c, f))
WRAP_VOID(av_frame_unref, DECODE, (struct AVFrame* f), (f))
WRAP(struct SwsContext*, sws_getContext, SCALER,
     (int sw, int sh, int sf, int dw, int dh, int df, int flags, struct SwsFilter* a,
      struct SwsFilter* b, const double* param),
     (sw, sh, sf, dw, dh, df, flags, a, b, param))
WRAP_VOID(sws_freeContext, SCALER, (struct SwsContext* c), (c))
WRAP(int, sws_scale, SCALE,
     (struct SwsContext* c, const uint8_t* const src[], const int srcStride[], int y, int h,
      uint8_t* const dst[], const int dstStride[]),
     (c, src, srcStride, y, h, dst, dstStride))
WRAP(struct AVFrame*, av_frame_alloc, TEMP, (void), ())
WRAP(int, av_frame_get_buffer, TEMP, (struct AVFrame* f, int align), (f, align))
WRAP_VOID(av_frame_free, TEMP, (struct AVFrame** f), (f))
WRAP(int, av_frame_make_writable, COPY, (struct AVFrame* f), (f))
WRAP_VOID(av_image_copy, COPY,
          (uint8_t* dst[4], int dstStride[4], const uint8_t* src[4], const int srcStride[4],
           int format, int w, int h),
          (dst, dstStride, src, srcStride, format, w, h))
WRAP(struct AVPacket*, av_packet_alloc, ENCODE, (void), ())
WRAP_VOID(av_packet_free, ENCODE, (struct AVPacket** p), (p))
WRAP(int, avcodec_receive_packet, ENCODE, (struct AVCodecContext* c, struct AVPacket* p), (c, p))
WRAP(int, av_interleaved_write_frame, WRITE, (struct AVFormatContext* s, struct AVPacket* p), (s, p))
WRAP(int, av_write_trailer, WRITE, (struct AVFormatContext* s), (s))

int avcodec_send_frame(struct AVCodecContext* c, const struct AVFrame* f) {
    static int (*real)(struct AVCodecContext*, const struct AVFrame*);
    if (real == NULL) real = (int (*)(struct AVCodecContext*, const struct AVFrame*)) Next("avcodec_send_frame");
    int result;
    if (f != NULL && t_inMake && t_depth == 0) ++g_frames;
    TIMED(ENCODE, result = real(c, f));
    return result;
}

/* The thread that runs Make waiting for the library's workers. */
#include <pthread.h>
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
    static int (*real)(pthread_cond_t*, pthread_mutex_t*);
    if (real == NULL) real = (int (*)(pthread_cond_t*, pthread_mutex_t*)) dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2");
    if (real == NULL) real = (int (*)(pthread_cond_t*, pthread_mutex_t*)) Next("pthread_cond_wait");
    if (!t_inMake || t_depth > 0) return real(c, m);
    double t0 = Seconds();
    int result = real(c, m);
    Add(WAIT, Seconds() - t0, 1);
    return result;
}

/* The library's own entry points: Make holds the loop; the other two are
   the work before it. */
#define WRAP_ENTRY(name, step, params, args) \
    int32_t name params { \
        static int32_t (*real) params; \
        if (real == NULL) real = (int32_t (*) params) Next(#name); \
        double t0 = Seconds(); \
        if (step == MAKE) { t_inMake = 1; __atomic_store_n(&g_makeRunning, 1, __ATOMIC_RELAXED); } \
        int32_t result = real args; \
        if (step == MAKE) { t_inMake = 0; __atomic_store_n(&g_makeRunning, 0, __ATOMIC_RELAXED); } \
        Add(step, Seconds() - t0, 1); \
        return result; }

WRAP_ENTRY(TamoMakeMenu_Make, MAKE, (void* h), (h))
WRAP_ENTRY(TamoMakeMenu_SetBkPicture, BACKGROUND, (void* h, const char* path), (h, path))
WRAP_ENTRY(TamoMakeMenu_AddVideo, INPUTS, (void* h, const char* path, int32_t* number), (h, path, number))

__attribute__((destructor)) static void Report(void) {
    const char* path = getenv("TAMO_STEP_TIMES");
    FILE* out = path != NULL ? fopen(path, "w") : NULL;
    if (out == NULL) return;
    fprintf(out, "frames 0 %ld 0 0\n", g_frames);
    for (int i = 0; i < STEPS; ++i)
        fprintf(out, "%s %.9f %ld %.9f %ld\n", kNames[i], g_nanos[i] * 1e-9, g_calls[i],
                g_allNanos[i] * 1e-9, g_allCalls[i]);
    fclose(out);
}
"""

STEP_LABELS = [
    ("setup", "output set-up (encoder open, header)"),
    ("read", "read packets (demux, release)"),
    ("decode", "decode (send packet, receive and release picture)"),
    ("scaler", "scaler creation and release, per picture"),
    ("scale", "scaling (sws_scale)"),
    ("temporary", "temporary picture allocation and release, per picture"),
    ("paste", "paste into the background (the library's own code)"),
    ("copy", "copy of the composed picture for the encoder"),
    ("encode", "encode (send frame, receive packets)"),
    ("write", "write (muxer, trailer)"),
    ("wait", "waiting for the workers (calling thread)"),
]


def build_step_timer(folder):
    source = os.path.join(folder, "step_timer.c")
    library = os.path.join(folder, "step_timer.so")
    with open(source, "w") as out:
        out.write(STEP_TIMER_C)
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        return None
    run_quiet([compiler, "-O2", "-shared", "-fPIC", "-o", library, source, "-ldl"])
    return library


def profile(tool, background, layout, folder, timer, threads=1, pin=()):
    """One render with the step timer preloaded: per step the seconds and calls
    of the calling thread and of all threads, and the run's sample."""
    times = os.path.join(folder, "%s-j%d-steps.txt" % (layout.name, threads))
    output = os.path.join(folder, "%s-j%d-timed.vob" % (layout.name, threads))
    env = dict(os.environ, LD_PRELOAD=timer, TAMO_STEP_TIMES=times)
    sample = measure([list(pin) + ours_command(tool, background, layout, output, threads)], env=env)
    steps = {}
    with open(times) as lines:
        for line in lines:
            name, seconds, calls, all_seconds, all_calls = line.split()
            steps[name] = (float(seconds), int(calls), float(all_seconds), int(all_calls))
    inside = sum(steps[name][0] for name, _ in STEP_LABELS if name in steps)
    steps["paste"] = (steps["make"][0] - inside, 0, steps["make"][0] - inside, 0)
    return steps, sample


# ---------------------------------------------------------------- report


def ms(seconds):
    return "%.0f ms" % (seconds * 1000)


def mib(kb):
    return "%.1f MiB" % (kb / 1024)


LABELS = {"ours": "tamomakemenu -j 1", "ffmpeg": "ffmpeg graph, one thread",
          "ffmpeg-mt": "ffmpeg graph, its default threads", "floor": "floor"}


def label(name):
    return LABELS.get(name) or "tamomakemenu -j %s" % name.split("-j")[1]


def report_layout(layout, results, checks):
    """checks: per output name, (frames decoded back, PSNR against ours, same video stream as ours)."""
    med = {name: Sample(statistics.median(s.wall for s in samples),
                        statistics.median(s.cpu for s in samples),
                        statistics.median(s.rss_kb for s in samples),
                        [(statistics.median(s.parts[i][0] for s in samples),
                          statistics.median(s.parts[i][1] for s in samples))
                         for i in range(len(samples[0].parts))])
           for name, samples in results.items()}
    print()
    print("### %s videos (%d clips of %dx%d into %dx%d rectangles), %d frames, %d runs each, medians"
          % (layout.name, len(layout.clips), layout.clip_size[0], layout.clip_size[1],
             layout.rects[0][2], layout.rects[0][3], FRAMES, len(results["ours"])))
    print()
    print("| | wall | CPU | peak RSS | wall ms/frame | CPU ms/frame |")
    print("|---|---:|---:|---:|---:|---:|")
    for name in results:
        m = med[name]
        print("| %s | %s | %s | %s | %.2f | %.2f |" % (label(name), ms(m.wall), ms(m.cpu), mib(m.rss_kb),
                                                     m.wall * 1000 / FRAMES, m.cpu * 1000 / FRAMES))
    print()
    ours = med["ours"]
    for other in ("ffmpeg", "floor"):
        print("- ours/%s: wall %.2f, CPU %.2f, peak RSS %.2f"
              % (other, ours.wall / med[other].wall, ours.cpu / med[other].cpu, ours.rss_kb / med[other].rss_kb))
    for name in results:
        if not name.startswith("ours-j"):
            continue
        m = med[name]
        print("- %s: wall %.2f of the one-thread graph's, %.2f of the graph's with its threads; "
              "CPU %.2f and peak RSS %.2f of ours with one thread"
              % (label(name), m.wall / med["ffmpeg"].wall, m.wall / med["ffmpeg-mt"].wall if "ffmpeg-mt" in med
                 else float("nan"), m.cpu / ours.cpu, m.rss_kb / ours.rss_kb))
    decode, still = med["floor"].parts
    print("- the floor's parts: decoding the inputs %s wall, %s CPU; encoding the still picture %s wall, %s CPU"
          % (ms(decode[0]), ms(decode[1]), ms(still[0]), ms(still[1])))
    print("- wall times of every run (s): %s"
          % "; ".join("%s %s" % (n, " ".join("%.2f" % s.wall for s in results[n])) for n in results))
    for name, (frames, quality, same, buffer) in checks.items():
        print("- %s: %d frames decoded back%s; PSNR against ours with one thread %s dB; encoded video stream %s; "
              "decoder buffer %s"
              % (label(name), frames, "" if frames == FRAMES else "  MISMATCH", quality,
                 "identical" if same else "differs", buffer))
    report_targets(med)
    return med, all(frames == FRAMES for frames, _, _, _ in checks.values())


def report_targets(med):
    """The threaded rows against what they are meant to reach."""
    one = med["ours"]
    lines = []
    for jobs, limit in ((4, 0.30), (8, 0.18)):
        m = med.get("ours-j%d" % jobs)
        if m is None:
            continue
        lines.append("-j %d wall %.3f of -j 1's (target %.2f: %s)"
                     % (jobs, m.wall / one.wall, limit, "met" if m.wall / one.wall <= limit else "missed"))
        if jobs == 4 and "ffmpeg-mt" in med:
            ratio = m.wall / med["ffmpeg-mt"].wall
            lines.append("-j 4 wall %.3f of the graph with its threads (target 0.32: %s)"
                         % (ratio, "met" if ratio <= 0.32 else "missed"))
        if jobs == 4:
            lines.append("-j 4 CPU %.3f of -j 1's (target 1.25: %s)"
                         % (m.cpu / one.cpu, "met" if m.cpu / one.cpu <= 1.25 else "missed"))
        if jobs == 8:
            lines.append("-j 8 peak RSS %.3f of -j 1's (target 2: %s)"
                         % (m.rss_kb / one.rss_kb, "met" if m.rss_kb / one.rss_kb <= 2 else "missed"))
    for line in lines:
        print("- target: " + line)


def report_breakdown(layout, steps, timed, untimed, threads=1):
    make = steps["make"][0]
    # The timer counts the frames the calling thread encodes; with threads
    # the others encode too, and every frame of the menu counts.
    frames = (steps["frames"][1] or FRAMES) if threads == 1 else FRAMES
    print()
    print("Breakdown of our run (%s videos, -j %d): time in each step, from one run with the step timer "
          "preloaded (%s wall, %s CPU; without it, median %s wall, %s CPU):"
          % (layout.name, threads, ms(timed.wall), ms(timed.cpu), ms(untimed.wall), ms(untimed.cpu)))
    print()
    if threads == 1:
        print("| step | calls | ms | share of Make | ms/frame |")
        print("|---|---:|---:|---:|---:|")
        for name, label in STEP_LABELS:
            if name == "wait":
                continue
            seconds, calls = steps.get(name, (0.0, 0, 0.0, 0))[:2]
            print("| %s | %s | %.0f | %.1f %% | %.3f |" % (label, calls or "", seconds * 1000,
                                                          100 * seconds / make, seconds * 1000 / frames))
    else:
        # The calling thread's own time, and every thread's summed: the
        # workers decode and scale, the calling thread pastes, copies and
        # encodes (the encoder's slice threads run inside its calls).
        print("| step | calling thread ms | share of Make | all threads ms | ms/frame, all threads |")
        print("|---|---:|---:|---:|---:|")
        for name, label in STEP_LABELS:
            seconds, _, all_seconds, _ = steps.get(name, (0.0, 0, 0.0, 0))
            print("| %s | %.0f | %.1f %% | %.0f | %.3f |" % (label, seconds * 1000, 100 * seconds / make,
                                                           all_seconds * 1000, all_seconds * 1000 / frames))
    print("| Make in all (%d frames) | 1 | %.0f | 100 %% | %.3f |" % (frames, make * 1000, make * 1000 / frames))
    for name, label in (("background", "before Make: background picture"), ("inputs", "before Make: opening the videos")):
        seconds, calls = steps[name][:2]
        print("| %s | %d | %.0f | | |" % (label, calls, seconds * 1000))


# ---------------------------------------------------------------- big frames

# The menus of big frames (--big): the demo's four clips, looped, in a 2x2
# grid on the demo's background, 10 s at 25 frames per second (251 frames),
# at each size and kind of file; one thread against eight on eight
# processors. Then the 720x576 four-video menu on fourteen, and one
# 8192x8192 menu at the tool's default thread count, once.
BIG_SECONDS = 10
BIG_FRAMES = BIG_SECONDS * FPS + 1
BIG_MENUS = [("1920x1080", "mp4"), ("1920x1080", "mpg"), ("3840x2160", "mpg")]
BIG_JOBS = 8
MANY_JOBS = 14
SQUARE = ("8192x8192", "mp4", 2)


def demo_media(tool, folder):
    """The demo's background and four clips, made by the tool itself."""
    demo = os.path.join(folder, "demo")
    run_quiet([tool, "--demo", demo])
    return os.path.join(demo, "background.png"), [os.path.join(demo, "clip%d.mp4" % n) for n in range(1, 5)]


def big_command(tool, media, size, output, threads, seconds=BIG_SECONDS):
    background, clips = media
    cmd = [tool, "-q", "-b", background, "-o", output, "-s", size, "-r", str(FPS), "-t", str(seconds),
           "--grid", "2x2"]
    if threads is not None:
        cmd[2:2] = ["-j", str(threads)]
    return cmd + ["%s@loop" % clip for clip in clips]


def pin_to(count, busy):
    ensure_tool("taskset", "util-linux")
    chosen = sorted(sorted(busy, key=lambda c: busy[c])[:count])
    return ["taskset", "-c", ",".join(str(cpu) for cpu in chosen)]


def median_sample(samples):
    return Sample(statistics.median(s.wall for s in samples), statistics.median(s.cpu for s in samples),
                  statistics.median(s.rss_kb for s in samples), [])


def run_alternating(commands, runs):
    """One untimed round, then the commands in turn, runs times; medians."""
    for cmd in commands.values():
        measure([cmd])
    results = {name: [] for name in commands}
    for _ in range(runs):
        for name, cmd in commands.items():
            results[name].append(measure([cmd]))
    return {name: median_sample(samples) for name, samples in results.items()}


def target_line(what, value, limit):
    verdict = "met" if value <= limit else "missed by %.3f" % (value - limit)
    return "- target: %s %.3f (at most %.2f: %s)" % (what, value, limit, verdict)


def print_thread_rows(med):
    print()
    print("| | wall | CPU | peak RSS |")
    print("|---|---:|---:|---:|")
    for name, m in med.items():
        print("| tamomakemenu -%s | %s | %s | %s |" % (name.replace("j", "j "), ms(m.wall), ms(m.cpu), mib(m.rss_kb)))
    print()


def report_big_menu(size, kind, med, checks):
    one, many = med["j1"], med["j%d" % BIG_JOBS]
    print()
    print("### %s `.%s`, %d frames, -j 1 and -j %d on %d processors, medians" % (size, kind, BIG_FRAMES, BIG_JOBS,
                                                                                  BIG_JOBS))
    print_thread_rows(med)
    print("- -j %d against -j 1: wall %.3f, CPU %.3f, peak RSS %.3f"
          % (BIG_JOBS, many.wall / one.wall, many.cpu / one.cpu, many.rss_kb / one.rss_kb))
    for name, (frames, quality, buffer) in checks.items():
        print("- -%s: %d frames decoded back%s; PSNR against -j 1 %s dB; decoder buffer %s"
              % (name.replace("j", "j "), frames, "" if frames == BIG_FRAMES else "  MISMATCH", quality, buffer))
    if kind == "mpg":
        print(target_line("-j %d wall of -j 1's" % BIG_JOBS, many.wall / one.wall, 0.20))
        print(target_line("-j %d CPU of -j 1's" % BIG_JOBS, many.cpu / one.cpu, 1.25))
        print(target_line("-j %d peak RSS of -j 1's" % BIG_JOBS, many.rss_kb / one.rss_kb, 2.5))
    return all(frames == BIG_FRAMES for frames, _, _ in checks.values())


def run_big(tool, checker, folder, runs, busy):
    """The big-frame rows, the fourteen-processor row and the 8192x8192 menu."""
    media = demo_media(tool, folder)
    agree = True
    pin = pin_to(BIG_JOBS, busy)
    print("\nbig frames: every command pinned to processors %s" % pin[-1])
    for size, kind in BIG_MENUS:
        outputs = {name: os.path.join(folder, "big-%s-%s.%s" % (size, name, kind)) for name in ("j1", "j%d" % BIG_JOBS)}
        commands = {name: pin + big_command(tool, media, size, path, int(name[1:])) for name, path in outputs.items()}
        med = run_alternating(commands, runs)
        checks = {name: (frame_count(path), "inf" if name == "j1" else psnr(outputs["j1"], path, folder),
                         buffer_check(checker, path) if kind == "mpg" else "not run")
                  for name, path in outputs.items()}
        agree = report_big_menu(size, kind, med, checks) and agree
        sys.stdout.flush()

    four = LAYOUTS[0]
    if not four.clips:
        make_workload(folder)
    background = os.path.join(folder, "background.jpg")
    pin = pin_to(MANY_JOBS, busy)
    outputs = {name: os.path.join(folder, "many-%s.vob" % name) for name in ("j1", "j%d" % MANY_JOBS)}
    commands = {name: pin + ours_command(tool, background, four, path, int(name[1:])) for name, path in outputs.items()}
    med = run_alternating(commands, runs)
    one, many = med["j1"], med["j%d" % MANY_JOBS]
    print()
    print("### 720x576, four videos, -j 1 and -j %d on %d processors (%s), medians" % (MANY_JOBS, MANY_JOBS, pin[-1]))
    print_thread_rows(med)
    for name, path in outputs.items():
        frames = frame_count(path)
        agree = agree and frames == FRAMES
        print("- -%s: %d frames decoded back%s" % (name.replace("j", "j "), frames, "" if frames == FRAMES else "  MISMATCH"))
    print(target_line("-j %d wall of -j 1's" % MANY_JOBS, many.wall / one.wall, 0.11))
    print("- -j %d CPU %.3f and peak RSS %.3f of -j 1's" % (MANY_JOBS, many.cpu / one.cpu, many.rss_kb / one.rss_kb))

    size, kind, seconds = SQUARE
    output = os.path.join(folder, "square.%s" % kind)
    sample = measure([big_command(tool, media, size, output, None, seconds)])
    with open("/proc/meminfo") as meminfo:
        total_kb = int(meminfo.readline().split()[1])
    frames = frame_count(output)
    agree = agree and frames == seconds * FPS + 1
    print()
    print("### %s `.%s`, %d s, the tool's default thread count (every processor), once" % (size, kind, seconds))
    print()
    print("- wall %s, CPU %s, peak RSS %s; %d frames decoded back" % (ms(sample.wall), ms(sample.cpu),
                                                                   mib(sample.rss_kb), frames))
    print(target_line("peak RSS of the machine's memory", sample.rss_kb / total_kb, 0.5))
    return agree


def machine():
    model = "?"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as meminfo:
        mem_kb = int(meminfo.readline().split()[1])
    ffmpeg_version = run_quiet(["ffmpeg", "-version"]).splitlines()[0]
    return "%d CPUs (%s), %.1f GiB memory, %s; load %s" % (
        os.cpu_count() or 0, model, mem_kb / 1024 / 1024, ffmpeg_version,
        " ".join("%.2f" % x for x in os.getloadavg()))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command (default 5)")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"),
                        help="where tamomakemenu is built (default build-bench/)")
    parser.add_argument("--tool", help="an already built tamomakemenu to time instead")
    parser.add_argument("--only", choices=[l.name for l in LAYOUTS], help="one menu only")
    parser.add_argument("--no-profile", action="store_true", help="skip the breakdown of our time")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--jobs", default="2,4,8",
                        help="thread counts of ours to time besides one, comma-separated (default 2,4,8; "
                             "'' for none); with any, ffmpeg's graph is timed with its default threads too")
    parser.add_argument("--cores", type=int,
                        help="pin every timed command to N processors (taskset), so that the threaded rows "
                             "compare on the same cores: the N least busy over two seconds before the runs")
    parser.add_argument("--cpus", help="pin to these processors instead (a taskset list, e.g. 0-3 or 2,5,7,9)")
    parser.add_argument("--big", action="store_true",
                        help="only the big-frame rows: 1920x1080 .mp4 and .mpg, 3840x2160 .mpg at -j 1 and -j 8 on 8 "
                             "processors, the four-video menu at -j 14 on 14, one 8192x8192 menu at the default "
                             "thread count")
    args = parser.parse_args()
    args.jobs = [int(j) for j in args.jobs.split(",") if j.strip()]
    pin = []
    busy = busy_processors()
    print("processors busy before the runs: %s" % " ".join("%d:%.0f%%" % (cpu, 100 * share)
                                                           for cpu, share in sorted(busy.items())))
    if args.cores or args.cpus:
        ensure_tool("taskset", "util-linux")
        chosen = args.cpus or ",".join(str(cpu) for cpu in sorted(sorted(busy, key=lambda c: busy[c])[:args.cores]))
        pin = ["taskset", "-c", chosen]

    ensure_tool("ffmpeg", "ffmpeg")
    ensure_tool("ffprobe", "ffmpeg")
    profiling = not args.no_profile
    if profiling and not (have("cc") or have("gcc")):
        ensure_tool("gcc", "gcc", required=False)
    tool = os.path.abspath(args.tool) if args.tool else build_tool(args.build_dir)
    checker = build_buffer_check(args.build_dir)
    layouts = [l for l in LAYOUTS if args.only in (None, l.name)]

    all_agree = True
    folder = tempfile.mkdtemp(prefix="tamo-bench-")
    try:
        print("machine: %s" % machine())
        if pin:
            print("every timed command pinned to processors %s" % pin[-1])
        print("making the media in %s" % folder, flush=True)
        background = make_workload(folder)
        if args.big:
            all_agree = run_big(tool, checker, folder, args.runs, busy)
            layouts = []
        timer = build_step_timer(folder) if profiling and layouts else None
        if profiling and timer is None:
            print("no C compiler for the step timer: no breakdown")
        for layout in layouts:
            outputs = {"ours": os.path.join(folder, "%s-ours.vob" % layout.name),
                       "ffmpeg": os.path.join(folder, "%s-ffmpeg.vob" % layout.name)}
            commands = {"ours": [ours_command(tool, background, layout, outputs["ours"])]}
            for jobs in args.jobs:
                name = "ours-j%d" % jobs
                outputs[name] = os.path.join(folder, "%s-%s.vob" % (layout.name, name))
                commands[name] = [ours_command(tool, background, layout, outputs[name], jobs)]
            commands["ffmpeg"] = [ffmpeg_command(background, layout, outputs["ffmpeg"])]
            if args.jobs:
                outputs["ffmpeg-mt"] = os.path.join(folder, "%s-ffmpeg-mt.vob" % layout.name)
                commands["ffmpeg-mt"] = [ffmpeg_command(background, layout, outputs["ffmpeg-mt"], False)]
            commands["floor"] = floor_commands(background, layout, folder)
            commands = {name: [pin + cmd for cmd in cmds] for name, cmds in commands.items()}
            print("\n%s videos, commands:" % layout.name)
            for name, cmds in commands.items():
                for cmd in cmds:
                    print("  %s: %s" % (name, " ".join(cmd)))
            sys.stdout.flush()
            # One untimed round fills the page cache, then A B C, A B C, ...
            for cmds in commands.values():
                measure(cmds)
            results = {name: [] for name in commands}
            for _ in range(args.runs):
                for name, cmds in commands.items():
                    results[name].append(measure(cmds))
            ours_digest = video_digest(outputs["ours"])
            checks = {name: (frame_count(path), "inf" if name == "ours" else psnr(outputs["ours"], path, folder),
                             video_digest(path) == ours_digest, buffer_check(checker, path))
                      for name, path in outputs.items()}
            med, frames_agree = report_layout(layout, results, checks)
            all_agree = all_agree and frames_agree
            if timer is not None:
                for jobs in [1] + args.jobs[-1:]:
                    steps, timed = profile(tool, background, layout, folder, timer, jobs, pin)
                    report_breakdown(layout, steps, timed, med["ours" if jobs == 1 else "ours-j%d" % jobs], jobs)
            sys.stdout.flush()
        print("\nload after the runs: %s" % " ".join("%.2f" % x for x in os.getloadavg()))
    finally:
        if args.keep:
            print("kept %s" % folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    if not all_agree:
        sys.exit("the two menus do not decode back to %d frames each" % FRAMES)


if __name__ == "__main__":
    main()
