#!/usr/bin/env bash
# How often random pressing gets through the parental gate: the monkey bot plays many seeds
# from a fresh save, and every try at the gate (a page link or the parents' corner pressed) is
# counted from the log, with the tries whose hold was completed and the tries that passed.
#
#   bench/gate.sh [SEEDS] [SECONDS] [JOBS] [BUILD_DIR]   (default 60 seeds of 3600 s, 4 jobs,
#                                                          build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-60}"
seconds="${2:-3600}"
jobs="${3:-4}"
game="${4:-build/dev}/app/tinytill"
[ -x "$game" ] || { echo "gate.sh: no $game (cmake --build --preset dev)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seq 1 "$seeds" | xargs -P "$jobs" -I{} sh -c \
    "'$game' --headless --save-dir '$work/save{}' --autoplay monkey --seed {} \
       --max-seconds '$seconds' --log '$work/log{}.txt' > /dev/null 2>&1 || true"

count() { cat "$work"/log*.txt | grep -c "$1" || true; }
tries=$(count 'Parental gate: asked before')
held=$(count 'Parental gate: held long enough')
passed=$(count 'Parental gate: right answers')
echo "monkey on $seeds seeds x $seconds s: $tries tries at the gate, $held held for three seconds, $passed passed"
awk -v t="$tries" -v p="$passed" 'BEGIN {
    if (t == 0) { print "no tries: nothing measured"; exit }
    if (p == 0) printf "pass rate 0; 95%% upper bound %.5f (1 in %d)\n", 3 / t, t / 3
    else printf "pass rate %.5f (1 in %d)\n", p / t, t / p
}'
