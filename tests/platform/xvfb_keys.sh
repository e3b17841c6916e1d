#!/usr/bin/env bash
# A level played by keys alone, with real X key events in a real window under Xvfb: the arrows
# bring the focus ring to the consent's "Yes", Play, the drinks shop, level 1 and the briefing's
# Play, each pressed with Enter; in the level Enter presses wherever the pointing hand brings the
# ring (the game's log says where the ring is), until the level is passed. Like the click-through
# beside it, it waits for what the game writes, never for a fixed time.
# usage: xvfb_keys.sh TINYTILL
set -euo pipefail
game="$1"
. "$(dirname "$0")/xvfb_common.sh"

SDL_AUDIODRIVER=dummy "$game" --save-dir "$work/save" --log "$log" --events "$events" --seed 4 \
  --mute-voice --max-seconds 400 &
pid=$!

alive() { kill -0 "$pid" 2>/dev/null || { echo "the game ended early"; tail -5 "$log"; exit 1; }; }
key() { xdotool key --clearmodifiers "$1"; sleep 0.15; }
# The last place the log says the ring is.
focus() { grep "Focus on " "$log" 2>/dev/null | tail -n 1 | sed 's/.*Focus on //'; }
# Right until the ring is on a control whose path ends with $1, then Enter; again while $3 is
# not written in $2 (a screen still sliding in), for $4 seconds.
press() {
  local end=$(( SECONDS + $4 ))
  while (( SECONDS < end )); do
    alive
    if focus | grep -Eq -- "$1( \(under the hand\))?$"; then
      key Return
      wait_for "$2" "$3" 3 >/dev/null && return 0
    else
      key Right
    fi
  done
  echo "the ring never brought \"$1\" to \"$3\"; last: $(focus)"
  tail -5 "$log"
  exit 1
}

wait_for "$log" "first frame presented" 60
window=$(xdotool search --name "Tiny Till" 2>/dev/null | head -n 1)
[ -n "$window" ] || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true

key Right  # the first arrow shows the ring
press "/Yes" "$events" "ads init false" 40
wait_for "$events" "banner top-centre" 60
press "/PlayButton" "$events" "interstitial" 60
wait_for "$log" "In switch" 30
press "/Selection\(Clone\)/Beverage" "$log" "Focus on .*BeverageSelection/" 30
press "/Levels/1" "$events" "Level_1_Started" 30
press "/Briefing/PlayButton" "$log" "CURRENT CUSTOMER" 30
# The level: Enter whenever the ring comes onto the hand's control, and again while it stays
# there (a price of two equal digits); nothing when the ring stands elsewhere.
end=$(( SECONDS + 300 ))
pressed=0
last=0
until seen "$log" "Level Passed"; do
  (( SECONDS < end )) || { echo "level 1 not passed by keys"; tail -8 "$log"; exit 1; }
  alive
  lines=$(grep -c "Focus on .*(under the hand)" "$log" || true)
  if focus | grep -q "(under the hand)$" && { (( lines > pressed )) || (( SECONDS - last >= 3 )); }; then
    pressed=$lines
    last=$SECONDS
    key Return
  fi
  sleep 0.2
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
echo "level 1 passed by keys: $(grep -c "Focus pressed" "$log") presses"
