#!/usr/bin/env bash
# A child's first minute, with real X events in a real window under Xvfb: consent, Play, the
# drinks shop, level 1 and the briefing's Play; then the shop must be running and its screenshot
# written. Stage positions are those of the game's layout; the window is 1280 x 720 (2/3 scale).
# usage: xvfb_clickthrough.sh TINYTILL
set -euo pipefail
game="$1"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
log="$work/log.txt"
events="$work/events.txt"
shot="$work/shop.png"

SDL_AUDIODRIVER=dummy "$game" --save-dir "$work/save" --log "$log" --events "$events" --seed 4 \
  --screenshot "$shot" --at 40 --screenshot "$work/briefing.png" --at 26 --max-seconds 41 &
pid=$!

wait_for() {  # file, text, seconds
  for _ in $(seq 1 $(( $3 * 10 ))); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the game ended early"; return 1; }
    sleep 0.1
  done
  echo "waited ${3}s for \"$2\" in $(basename "$1")"
  cat "$1" 2>/dev/null | tail -5
  return 1
}
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name "Tiny Till" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; exit 1; }
tap() {  # stage x, stage y
  xdotool mousemove --window "$window" $(( $1 * 2 / 3 )) $(( $2 * 2 / 3 )) mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

sleep 1.5
tap 646 857                                   # "Yes, I agree"
wait_for "$events" "ads init false" 10
wait_for "$events" "banner top-centre" 20      # the main scene, 11 s after the answer
sleep 2
tap 960 712                                   # Play
wait_for "$events" "interstitial" 10
sleep 4.5
tap 400 580                                   # the drinks shop
sleep 1.5
tap 400 510                                   # level 1
wait_for "$events" "Level_1_Started" 10
# The briefing's Play, once the panel has slid in; a second tap if the first came too soon.
sleep 2.5
tap 960 738
wait_for "$log" "CURRENT CUSTOMER" 4 || { tap 960 738; wait_for "$log" "CURRENT CUSTOMER" 6; }
wait "$pid"
[ -s "$shot" ] || { echo "no screenshot of the shop"; exit 1; }
echo "clicked through to a running shop; screenshot $(stat -c %s "$shot") bytes"
