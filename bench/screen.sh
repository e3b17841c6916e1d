#!/usr/bin/env bash
# The game on a real screen against the floor of an empty SDL2 program, in one run: the processor
# it takes on the menu, paused, in play and in a level waiting for the child (against the empty
# program presenting frames), time to the first presented frame and peak memory with what each
# part of the game holds (both renderers), the draw time of a busy shop at 1920 x 1080 in
# software, and the size of the packaged game. Figures from one machine in one run; compare the
# ratios, not the milliseconds, across machines. On a shared machine pin it to a few cores
# (taskset -c 0-2 bench/screen.sh) and read the load it prints.
#
#   bench/screen.sh [BUILD_DIR]     (default build/release; needs a display, or runs itself
#                                    under xvfb-run when there is none)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
game="$build/app/tinytill"
empty="$build/tools/empty_sdl"
for f in "$game" "$empty"; do
    [ -x "$f" ] || { echo "screen.sh: no $f (cmake --preset release && cmake --build --preset release)" >&2; exit 2; }
done
if [ -z "${DISPLAY:-}" ] && [ -z "${TT_SCREEN_BENCH_INNER:-}" ]; then
    exec env TT_SCREEN_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
[ -x /usr/bin/time ] || { echo "screen.sh: needs GNU time (Debian: time)" >&2; exit 2; }

save=$(mktemp -d)
# A fresh save: nothing of the developer's own progress is touched.
run_game() { "$game" --save-dir "$save" "$@"; }

median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }

# Nanoseconds of processor all the threads of process PID have taken (finer than clock ticks,
# which a program resting at 1 % takes only a few of in a second).
cpu_ns() { cat "/proc/$1/task/"*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
# CPU % of one core that a program takes from FROM to TO seconds after it starts; with HOOK_AT,
# the command in HOOK runs that many seconds after the start.
cpu_between() {
    local from=$1 to=$2 pid a b
    shift 2
    "$@" >/dev/null 2>&1 &
    pid=$!
    if [ -n "${HOOK_AT:-}" ]; then
        sleep "$HOOK_AT"
        $HOOK
    fi
    sleep "$(awk -v f="$from" -v w="${HOOK_AT:-0}" 'BEGIN {print f - w}')"
    a=$(cpu_ns "$pid")
    sleep "$(awk -v f="$from" -v t="$to" 'BEGIN {print t - f}')"
    b=$(cpu_ns "$pid")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    awk -v a="$a" -v b="$b" -v t="$(awk -v f="$from" -v t="$to" 'BEGIN {print t - f}')" \
        'BEGIN {printf "%.2f", (b - a) / 1e9 / t * 100}'
}
# A paused level: the back key, in a window the idle bot has taken into a running level.
pause_window() {
    command -v xdotool >/dev/null || return 0
    local w
    w=$(xdotool search --name "Tiny Till" 2>/dev/null | head -n 1)
    [ -n "$w" ] && xdotool key --window "$w" Escape
}
consent=$(mktemp -d)
inst=$(mktemp -d)
trap 'rm -rf "$save" "$consent" "$inst"' EXIT
"$game" --headless --save-dir "$consent" --autoplay child --max-seconds 3 >/dev/null 2>&1

echo "load before: $(uptime)"
echo "processor, % of one core over 10 s (the looping motions rest after 12 s without a touch):"
for renderer in software hardware; do
    env_args=(SDL_RENDER_DRIVER=software) empty_args=(--software) game_args=(--renderer software)
    if [ "$renderer" = hardware ]; then env_args=() empty_args=() game_args=(--renderer gpu); fi
    empty_cpu=$(cpu_between 5 15 env "${env_args[@]}" "$empty" --frames 1000000 "${empty_args[@]}")
    # The same, drawing three window-sized blended pictures a frame: about the pixels a busy
    # shop draws (the frame log's "screens of pixels"), what the renderer costs for fill alone.
    filled_cpu=$(cpu_between 5 15 env "${env_args[@]}" "$empty" --frames 1000000 --width 1920 \
        --height 1080 --screens 3 "${empty_args[@]}")
    menu=$(cpu_between 16 26 "$game" "${game_args[@]}" --save-dir "$consent" --window 1920x1080)
    paused=$(HOOK_AT=8 HOOK=pause_window cpu_between 22 32 "$game" "${game_args[@]}" --save-dir "$consent" \
        --window 1920x1080 --level beverage:1 --autoplay idle)
    play=$(cpu_between 4 14 "$game" "${game_args[@]}" --save-dir "$consent" --window 1920x1080 \
        --level fastfood:3 --autoplay child --seed 1)
    printf '  %-8s  menu %5s   paused %5s   in play %5s   empty program presenting frames %5s, drawing 3 screens a frame %5s\n' \
        "$renderer" "$menu" "$paused" "$play" "$empty_cpu" "$filled_cpu"
done

# Drinks level 1 with nobody touching: the idle bot only starts it. From 7.5 s the customer waits
# at the counter and only the looping motions (faces, the hand, a button) and the patience bar
# move; from 12 s the loops rest. The game's own choice of renderer too (auto), which on a machine
# whose only OpenGL is a software rasteriser is software.
echo "a level waiting for the child, % of one core (the line to beat: 0.9 % for the peer's money activity, in software):"
for renderer in software gpu auto; do
    game_args=(--renderer "$renderer")
    [ "$renderer" = auto ] && game_args=()
    before=$(cpu_between 7.5 11.5 "$game" "${game_args[@]}" --save-dir "$consent" --window 1920x1080 \
        --level beverage:1 --autoplay idle)
    after=$(cpu_between 16 26 "$game" "${game_args[@]}" --save-dir "$consent" --window 1920x1080 \
        --level beverage:1 --autoplay idle)
    printf '  %-8s  before the rest (7.5-11.5 s) %5s   after it (16-26 s) %5s\n' "$renderer" "$before" "$after"
done

echo "first presented frame (median of 11 runs, interleaved) and peak memory:"
for renderer in hardware software; do
    env_args=()
    empty_args=(--frames 3)
    game_args=(--renderer gpu)
    if [ "$renderer" = software ]; then
        env_args=(SDL_RENDER_DRIVER=software)
        empty_args+=(--software)
        game_args=(--renderer software)
    fi
    empty_t="" game_t=""
    for _ in $(seq 11); do
        for which in empty game; do
            start=$(date +%s%N)
            if [ "$which" = empty ]; then
                line=$(env "${env_args[@]}" "$empty" "${empty_args[@]}" 2>/dev/null | grep -m1 '^first_frame_ns ')
            else
                line=$(env "${env_args[@]}" TT_PRINT_FIRST_FRAME=1 "$game" "${game_args[@]}" --save-dir "$save" \
                    --max-seconds 0.3 2>/dev/null |
                    grep -m1 '^first_frame_ns ')
            fi
            us=$(( (${line#first_frame_ns } - start) / 1000 ))
            if [ "$which" = empty ]; then empty_t+="$us "; else game_t+="$us "; fi
        done
    done
    e=$(median <<<"$empty_t") g=$(median <<<"$game_t")
    em=$(env "${env_args[@]}" /usr/bin/time -f %M "$empty" --frames 120 "${empty_args[@]:2}" 2>&1 >/dev/null | tail -1)
    parts=$(mktemp)
    gm=$(env "${env_args[@]}" TT_PRINT_MEMORY=1 /usr/bin/time -f %M "$game" "${game_args[@]}" --save-dir "$save" \
        --level fastfood:3 --autoplay child --seed 1 --max-seconds 8 2>&1 >"$parts" | tail -1)
    printf '  %-8s  frame: game %6.1f ms, empty %6.1f ms (%s)   memory: game %5.1f MB, empty %5.1f MB (+%.1f MB)\n' \
        "$renderer" "$(awk -v u="$g" 'BEGIN {print u / 1000}')" "$(awk -v u="$e" 'BEGIN {print u / 1000}')" \
        "$(ratio "$g" "$e")" "$(awk -v k="$gm" 'BEGIN {print k / 1024}')" "$(awk -v k="$em" 'BEGIN {print k / 1024}')" \
        "$(awk -v a="$gm" -v b="$em" 'BEGIN {print (a - b) / 1024}')"
    # What the game's own parts held at most (its libraries, code and data aside).
    line=$(grep -m1 '^memory_parts_kb ' "$parts" || true)
    rm -f "$parts"
    [ -n "$line" ] && awk '{printf "            held at most: sprites %.1f MB, emoji atlas %.1f MB, sized copies %.1f MB, labels %.1f MB, sound %.1f MB\n", $3 / 1024, $5 / 1024, $7 / 1024, $9 / 1024, $11 / 1024}' <<<"$line"
done

echo "busy shop, software renderer, 1920 x 1080 window (the child bot playing level 3, 15 s; ms to draw a frame, the first, which waits for the art, apart):"
for shop in beverage bakery fastfood; do
    line=$(SDL_RENDER_DRIVER=software TT_PRINT_FRAME_TIMES=1 run_game --window 1920x1080 --level "$shop:3" \
        --autoplay child --seed 1 --max-seconds 15 2>/dev/null | grep -m1 '^draw_ms ')
    printf '  %-9s %s\n' "$shop" "${line#draw_ms }"
done

# What an install really puts on the machine: `cmake --install --strip` into a scratch prefix,
# the files' own bytes summed (folders not included; the .deb's Installed-Size rounds every file
# up to a kilobyte, so it says a little more).
cmake --install "$build" --prefix "$inst" --strip >/dev/null
bytes() { find "$@" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }
mb() { awk -v b="$1" 'BEGIN {printf "%.2f", b / 1048576}'; }
bin=$(bytes "$inst/bin") data=$(bytes "$inst/share/tinytill") all=$(bytes "$inst")
langs=$(find "$inst/share/tinytill/voice" -mindepth 1 -maxdepth 1 -type d | wc -l)
printf 'packaged game, installed: binary %s MB + data %s MB (voice in %d languages) + launcher, icons and docs %s MB = %s MB (%s bytes; %s MB of disk blocks)\n' \
    "$(mb "$bin")" "$(mb "$data")" "$langs" "$(mb $(( all - bin - data )))" "$(mb "$all")" "$all" \
    "$(awk -v k="$(du -sk "$inst" | cut -f1)" 'BEGIN {printf "%.2f", k / 1024}')"
for deb in "$build"/tinytill_*.deb; do
    [ -f "$deb" ] || continue
    printf '  %s (scripts/package): %s MB to download, Installed-Size %s MB\n' "$(basename "$deb")" \
        "$(mb "$(stat -c %s "$deb")")" \
        "$(awk -v k="$(dpkg-deb -f "$deb" Installed-Size)" 'BEGIN {printf "%.2f", k / 1024}')"
done
echo "load after: $(uptime)"
