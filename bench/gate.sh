#!/usr/bin/env bash
# How often a toddler gets through the parental gate: the toddler bot (presses anywhere at a small
# child's pace, a third of them held 0.5 to 6 s, some mashing one spot) sits before the gate on
# many seeds from a fresh save, and every try, completed hold, first right answer and pass is
# counted from the log. The rate that matters is passes per completed hold: the hold is only the
# first step, the two keyed answers are the lock.
#
#   bench/gate.sh [SEEDS] [SECONDS] [JOBS] [BUILD_DIR]   (default 16 seeds of 60000 s of game
#                                                          time in steps of 0.05 s, 4 jobs,
#                                                          build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-16}"
seconds="${2:-60000}"
jobs="${3:-4}"
game="${4:-build/release}/app/tinytill"
[ -x "$game" ] || { echo "gate.sh: no $game (cmake --build --preset release)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Steps of 0.05 s: the gate's hold counts unscaled time, so three seconds are still three, and
# the presses keep their lengths to a step.
seq 1 "$seeds" | xargs -P "$jobs" -I{} sh -c \
    "'$game' --headless --save-dir '$work/save{}' --autoplay toddler --seed {} --fixed-step 0.05 \
       --max-seconds '$seconds' --log '$work/log{}.txt' > /dev/null 2>&1 || true"

count() { cat "$work"/log*.txt | grep -c "$1" || true; }
tries=$(count 'Parental gate: asked before')
held=$(count 'Parental gate: held long enough')
first=$(count 'Parental gate: question 1 answered')
passed=$(count 'Parental gate: right answers')
echo "toddler on $seeds seeds x $seconds s: $tries tries at the gate, $held completed holds," \
     "$first first answers right, $passed passed"
awk -v h="$held" -v f="$first" -v p="$passed" 'BEGIN {
    if (h == 0) { print "no completed holds: nothing measured"; exit }
    printf "first answer right per completed hold: %.5f (a guess is 0.01)\n", f / h
    # With no pass, the 95 % upper bound is 3 in h (the rule of three); else a normal bound.
    if (p == 0) printf "passes per 1000 completed holds: 0; 95%% upper bound %.3f\n", 3000 / h
    else printf "passes per 1000 completed holds: %.3f; 95%% upper bound %.3f\n", 1000 * p / h,
                1000 * (p + 1.96 * sqrt(p) + 2) / h
}'
