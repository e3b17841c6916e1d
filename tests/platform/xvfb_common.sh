# The window tests' common part, sourced after `set -euo pipefail`: a work folder that goes at
# the end (KEEP=1 keeps it) with the game's log and events files, and waiting for what the game
# writes. The test starts the game itself and sets $pid.
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
log="$work/log.txt"
events="$work/events.txt"

seen() { grep -q -- "$2" "$1" 2>/dev/null; }
wait_for() {  # file, text, seconds
  local end=$(( SECONDS + $3 ))
  while (( SECONDS < end )); do
    seen "$1" "$2" && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the game ended early"; return 1; }
    sleep 0.1
  done
  echo "waited ${3}s for \"$2\" in $(basename "$1")"
  tail -5 "$1" 2>/dev/null || true
  return 1
}
