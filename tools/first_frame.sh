#!/usr/bin/env bash
# Time from launch to the first presented frame, median of several runs, for one or more
# programs in the same run (interleaved, so they share the machine's mood). Every program must
# print "first_frame_ns <real time in ns>" when its first frame is shown: tools/empty_sdl does,
# and the game does when TT_PRINT_FIRST_FRAME is set (the SDL platform prints it).
#
#   tools/first_frame.sh [-n RUNS] -- CMD [ARGS...] [-- CMD [ARGS...]]...
#
# Each command must exit by itself (give the game --max-seconds). With no display, run the whole
# script under xvfb-run:
#   xvfb-run -a tools/first_frame.sh -n 15 -- build/release/tools/empty_sdl \
#       -- build/release/app/tinytill --max-seconds 1
set -euo pipefail

runs=11
if [ "${1:-}" = "-n" ]; then runs=$2; shift 2; fi
[ "${1:-}" = "--" ] || { echo "usage: first_frame.sh [-n RUNS] -- CMD [ARGS...] [-- CMD ...]" >&2; exit 2; }
shift

cmds=()
current=""
for a in "$@"; do
    if [ "$a" = "--" ]; then cmds+=("$current"); current=""; else current+="$(printf '%q ' "$a")"; fi
done
[ -n "$current" ] && cmds+=("$current")

declare -A times
for ((r = 0; r < runs; r++)); do
    for ((c = 0; c < ${#cmds[@]}; c++)); do
        start=$(date +%s%N)
        line=$(TT_PRINT_FIRST_FRAME=1 eval "${cmds[$c]}" 2>/dev/null | grep -m1 '^first_frame_ns ' || true)
        if [ -z "$line" ]; then echo "no first_frame_ns line from: ${cmds[$c]}" >&2; exit 1; fi
        ns=${line#first_frame_ns }
        times[$c]+="$(( (ns - start) / 1000 )) "
    done
done

floor=""
for ((c = 0; c < ${#cmds[@]}; c++)); do
    median_us=$(tr ' ' '\n' <<<"${times[$c]}" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    ms=$(awk -v u="$median_us" 'BEGIN {printf "%.1f", u / 1000}')
    if [ -z "$floor" ]; then floor=$median_us; ratio="floor"; else ratio=$(awk -v a="$median_us" -v b="$floor" 'BEGIN {printf "%.2fx", a / b}'); fi
    printf '%8s ms  %-6s %s\n' "$ms" "$ratio" "${cmds[$c]}"
done
