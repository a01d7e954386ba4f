"""Reads tamomakemenu's standard error of a --progress json run from a file
and checks it line by line with Python's json module. Prints the last
line's status, its output name (as UTF-8 in hexadecimal), the last progress
line's "frame/frames" ("-" without one), the message, and the phases the
progress named, in order, joined by spaces (a disc's; empty for a menu),
one per line; exits 1 when a line does not parse, lacks its keys, or the
percentage goes back.
FFmpeg's own lines (--verbose) come as {"ffmpeg": ..., "level": ...}."""
import json
import sys

PROGRESS_KEYS = {"percent", "frame", "frames", "elapsed_s", "eta_s"}

with open(sys.argv[1], "rb") as stream:
    raw_lines = stream.read().split(b"\n")
if raw_lines and raw_lines[-1] == b"":
    raw_lines.pop()
objects = [json.loads(line) for line in raw_lines]
*progress, last = objects
for line in progress:
    if "warning" in line:
        continue
    if "ffmpeg" in line:
        if set(line) != {"ffmpeg", "level"}:
            sys.exit("an FFmpeg line with the keys %s" % sorted(line))
        continue
    if set(line) - {"phase"} != PROGRESS_KEYS:
        sys.exit("a progress line with the keys %s" % sorted(line))
    if "phase" in line and not isinstance(line["phase"], str):
        sys.exit("a progress line whose phase is no text: %s" % line)
    if not 0 <= line["percent"] <= 100 or not 0 <= line["frame"] <= line["frames"]:
        sys.exit("a progress line out of range: %s" % line)
# A preview shows no progress; a render that shows some ends at 100.
percents = [line["percent"] for line in progress if "percent" in line]
if any(later < earlier for earlier, later in zip(percents, percents[1:])):
    sys.exit("a progress that goes back: %s" % percents)
phases = []
for line in progress:
    if "phase" in line and (not phases or phases[-1] != line["phase"]):
        phases.append(line["phase"])
if percents and percents[-1] != 100 and last["status"] == 0:
    sys.exit("a complete menu without its progress line at 100")
print(last["status"])
print(last["output"].encode("utf-8").hex())
counted = [line for line in progress if "percent" in line]
print("%d/%d" % (counted[-1]["frame"], counted[-1]["frames"]) if counted else "-")
print(last.get("message", ""))
print(" ".join(phases))
