#!/usr/bin/env bash
# A child's first minute, with real X events in a real window under Xvfb: consent, Play, the
# drinks shop, level 1 and the briefing's Play; then the shop must be running and its screenshot
# written. Stage positions are those of the game's layout; the window is 1280 x 720 (2/3 scale).
# Every tap waits for what the game writes (log and event lines), never for a fixed time, and a
# tap that came before its screen was ready is tried again: on a busy machine the debug game's
# first frame can come seconds after its window, and game time falls behind wall time.
# usage: xvfb_clickthrough.sh TINYTILL
set -euo pipefail
game="$1"
. "$(dirname "$0")/xvfb_common.sh"
shot="$work/shop.png"

# The screenshot is taken late enough in game time for the slowest click-through; the game's
# own clock never runs ahead of the wall clock, so this bound holds on any machine.
SDL_AUDIODRIVER=dummy "$game" --save-dir "$work/save" --log "$log" --events "$events" --seed 4 \
  --screenshot "$shot" --at 60 --max-seconds 61 &
pid=$!

window=""
tap() {  # stage x, stage y
  xdotool mousemove --window "$window" $(( $1 * 2 / 3 )) $(( $2 * 2 / 3 )) mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
tap_until() {  # stage x, stage y, file, text, seconds: taps every 2 s until the text is written
  local end=$(( SECONDS + $5 ))
  while (( SECONDS < end )); do
    tap "$1" "$2"
    wait_for "$3" "$4" 2 >/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the game ended early"; return 1; }
  done
  echo "tapped ($1, $2) for ${5}s and \"$4\" never came in $(basename "$3")"
  tail -5 "$3" 2>/dev/null || true
  return 1
}

wait_for "$log" "first frame presented" 60
window=$(xdotool search --name "Tiny Till" 2>/dev/null | head -n 1)
[ -n "$window" ] || { echo "no window"; exit 1; }

tap_until 646 857 "$events" "ads init false" 30        # "Yes, I agree"
wait_for "$events" "banner top-centre" 60               # the main scene, 11 s after the answer
tap_until 960 712 "$events" "interstitial" 30           # Play
wait_for "$log" "In switch" 30                          # the level lists set up: the selection shows
# The drinks shop, then level 1 of its list; both again if the list was still sliding in. On a
# first start every other level is locked, so a tap that lands on the list early starts nothing.
end=$(( SECONDS + 40 ))
until seen "$events" "Level_1_Started"; do
  (( SECONDS < end )) || { echo "level 1 never started"; tail -5 "$events"; exit 1; }
  tap 650 580
  wait_for "$events" "Level_1_Started" 1 >/dev/null && break
  tap 400 510
  wait_for "$events" "Level_1_Started" 2 >/dev/null && break
done
tap_until 960 738 "$log" "CURRENT CUSTOMER" 30          # the briefing's Play, once it has slid in
wait "$pid"
pid=""
[ -s "$shot" ] || { echo "no screenshot of the shop"; exit 1; }
# Everything on the way was drawn: no sprite or emoji went missing.
if grep -E "warning .*(sprite|atlas|emoji)" "$log"; then
  echo "the art did not all draw"
  exit 1
fi
echo "clicked through to a running shop; screenshot $(stat -c %s "$shot") bytes"
