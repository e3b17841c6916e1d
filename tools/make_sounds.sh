#!/usr/bin/env bash
# Makes Tiny Till's sounds with sox: button click, scan beep, sparkle, coin collect, note placed,
# level completed, and the menu and shop tunes. Everything is synthesised here from notes and
# noise, so the game's sounds are its own. Output: Ogg Vorbis, mono, 22050 Hz: the effects at
# quality 4 (about a quarter of their size as 16-bit WAV), the tunes at quality 0 (a twentieth);
# the click stays a WAV, which at 60 ms is smaller than Vorbis's own headers.
#
#   tools/make_sounds.sh [OUT_DIR]      (default: data/sounds)
#
# The same sox gives the same files (-R fixes the noise, -D turns dither off). The tunes loop
# without a click: every note's envelope dies away inside its own slot, and each tune's length is
# a whole number of bars, so both ends of the file are silent and the beat runs on across the
# loop.
set -euo pipefail

command -v sox >/dev/null || { echo "make_sounds: sox is needed (Debian package sox)" >&2; exit 1; }
command -v oggenc >/dev/null || { echo "make_sounds: oggenc is needed (Debian package vorbis-tools)" >&2; exit 1; }
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/data/sounds}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

R=44100  # sox's pluck needs 44.1 kHz or more; files are resampled to 22050 at the end
n=0
sx() { sox -R -D "$@"; }
tmpf() { n=$((n + 1)); printf -v "$1" '%s/s%d.wav' "$tmp" "$n"; }  # tmpf VAR: a new temp file
silence() { sx -r $R -n -b 16 -c 1 "$1" trim 0 "${2}s"; }

# Semitones from A4, as sox's %N wants them: C5 -> 3, A4 -> 0, F#3 -> -15.
semi() {
    local name=$1 letter=${1:0:1} rest=${1:1} acc=0 idx
    case $letter in C) idx=0 ;; D) idx=2 ;; E) idx=4 ;; F) idx=5 ;; G) idx=7 ;; A) idx=9 ;; B) idx=11 ;;
        *) echo "bad note $name" >&2; exit 1 ;; esac
    case $rest in \#*) acc=1; rest=${rest:1} ;; b*) acc=-1; rest=${rest:1} ;; esac
    echo $(( (rest - 4) * 12 + idx + acc - 9 ))
}

# Instruments: each writes one note of LEN samples to OUT, silent again at its end.
marimba() {  # OUT NOTE LEN: a struck bar, the fundamental and a soft overtone two octaves up
    local s; s=$(semi "$2")
    sx -r $R -c 2 -n -b 16 -c 1 "$1" synth "${3}s" sine "%$s" sine "%$((s + 24))" remix 1v0.8,2v0.12 \
        fade l 30s "${3}s" "$(( $3 - 30 ))s"
}
pluck() {  # OUT NOTE LEN: a plucked string, brighter, for the shop
    local s; s=$(semi "$2")
    sx -r $R -n -b 16 -c 1 "$1" synth "${3}s" pluck "%$s" fade l 20s "${3}s" "$(( $3 * 3 / 4 ))s"
}
bass() {  # OUT NOTE LEN: a round triangle bass with a short tail
    local s; s=$(semi "$2")
    sx -r $R -n -b 16 -c 1 "$1" synth "${3}s" triangle "%$s" lowpass 900 \
        fade h 60s "${3}s" "$(( $3 / 2 ))s"
}
pad() {  # OUT NOTES LEN: a soft chord, NOTES like C4+E4+G4
    local parts=() f note
    IFS=+ read -r -a notes <<<"$2"
    for note in "${notes[@]}"; do
        tmpf f
        sx -r $R -n -b 16 -c 1 "$f" synth "${3}s" sine "%$(semi "$note")" fade h "$(( $3 / 5 ))s" "${3}s" "$(( $3 / 2 ))s"
        parts+=("$f")
    done
    if [ ${#parts[@]} -eq 1 ]; then cp "${parts[0]}" "$1"; else sx -m "${parts[@]}" "$1"; fi
}
kick() { sx -r $R -n -b 16 -c 1 "$1" synth "${3}s" sine 160-50 fade l 0 2600s 2500s pad 0 "$(( $3 - 2600 ))s"; }
hat() { sx -r $R -n -b 16 -c 1 "$1" synth "${3}s" noise gain -8 highpass 7000 fade l 0 1500s 1400s vol 0.5 pad 0 "$(( $3 - 1500 ))s"; }
shaker() { sx -r $R -n -b 16 -c 1 "$1" synth "${3}s" noise gain -8 bandpass 5000 2000 fade h 300s 2400s 2000s vol 0.4 pad 0 "$(( $3 - 2400 ))s"; }

# voice OUT INSTRUMENT SLOT "TOKENS": tokens NOTE:SLOTS, R:SLOTS (rest); drums use K, H, S.
voice() {
    local dest=$1 inst=$2 slot=$3 parts=() tok note len f
    for tok in $4; do
        note=${tok%%:*}
        len=$(( ${tok##*:} * slot ))
        tmpf f
        case $note in
            R) silence "$f" "$len" ;;
            K) kick "$f" - "$len" ;;
            H) hat "$f" - "$len" ;;
            S) shaker "$f" - "$len" ;;
            *) "$inst" "$f" "$note" "$len" ;;
        esac
        parts+=("$f")
    done
    sx "${parts[@]}" "$dest"
}

# A finished sound: mono, 22050 Hz, 16 bits, peak at LEVEL dB, as $tmp/NAME.wav (what later
# sounds are mixed from).
master() {  # IN NAME LEVEL
    sx "$1" -b 16 -c 1 "$tmp/$2.wav" norm -6 rate -v 22050 norm "$3"
}
finish_wav() {  # IN NAME LEVEL
    master "$@"
    cp "$tmp/$2.wav" "$out/$2.wav"
}
# Vorbis keeps the rate, so a sound is as long as its master to the sample (a tune loops on the
# beat); a fixed stream number makes the same file every time.
finish_ogg() {  # IN NAME LEVEL QUALITY
    master "$1" "$2" "$3"
    oggenc -Q -q "$4" -s 1 -o "$out/$2.ogg" "$tmp/$2.wav"
    rm -f "$out/$2.wav"
}
finish() { finish_ogg "$1" "$2" "$3" 4; }
finish_tune() { finish_ogg "$1" "$2" "$3" 0; }

# ---- effects ---------------------------------------------------------------------------------

# click: a soft wooden "tock"
tmpf f; sx -r $R -c 2 -n -b 16 -c 1 "$f" synth 0.06 sine 1300-500 sine 2600-1000 remix 1v0.8,2v0.2 fade l 0.001 0.06 0.055
finish_wav "$f" click -4

# scan: the till's beep, two clean harmonics
tmpf f; sx -r $R -c 2 -n -b 16 -c 1 "$f" synth 0.14 sine 1760 sine 3520 remix 1v0.85,2v0.15 fade h 0.005 0.14 0.03
finish "$f" scan -5

# sparkle: a quick rising run of bell notes with a little echo
parts=()
i=0
for note in C7 E7 G7 C8 E8; do
    tmpf f
    s=$(semi $note)
    sx -r $R -c 2 -n -b 16 -c 1 "$f" synth 0.35 sine "%$s" sine "%$((s + 19))" remix 1v0.8,2v0.2 fade l 0.002 0.35 0.34 pad "$((i * 2425))s"
    parts+=("$f")
    i=$((i + 1))
done
tmpf f; sx -m "${parts[@]}" "$f" echo 0.8 0.7 90 0.3 trim 0 0.65 fade 0 0.65 0.1
finish "$f" sparkle -4

# coin: "ding-ding", a bell-like pair with an inharmonic partial
tmpf a; sx -r $R -c 2 -n -b 16 -c 1 "$a" synth 0.08 sine %14 sine %33.6 remix 1v0.8,2v0.25 fade l 0.001 0.08 0.02
tmpf b; sx -r $R -c 2 -n -b 16 -c 1 "$b" synth 0.45 sine %19 sine %38.6 remix 1v0.8,2v0.25 fade l 0.001 0.45 0.44
tmpf f; sx "$a" "$b" "$f"
finish "$f" coin -3

# note placed: a paper "fwip" onto the tray and a soft tap
tmpf a; sx -r $R -n -b 16 -c 1 "$a" synth 0.2 pinknoise sinc 1200-6000 fade h 0.06 0.2 0.12
tmpf b; sx -r $R -n -b 16 -c 1 "$b" synth 0.09 sine 240-110 fade l 0 0.09 0.085 pad 0.12
tmpf f; sx -m -v 0.55 "$a" -v 0.45 "$b" "$f"
finish "$f" note -5

# level completed: a rising arpeggio into a ringing chord, with sparkle on top
S=4851  # 0.11 s at 44.1 kHz
tmpf up; voice "$up" marimba $S "G4:1 C5:1 E5:1 G5:1 R:10"
tmpf ch; pad "$ch" C5+E5+G5+C6 $((S * 10))
tmpf chord; sx "$ch" "$chord" pad $((S * 4))s
tmpf ring; voice "$ring" marimba $S "R:4 C6:10"
tmpf spk; sx "$tmp/sparkle.wav" -r $R "$spk"
tmpf f; sx -m -v 0.35 "$up" -v 0.2 "$chord" -v 0.27 "$ring" -v 0.18 "$spk" "$f"
finish "$f" level_complete -2

# ---- answers to a touch -------------------------------------------------------------------------

# refused: a soft, low "bup-bup", two muffled taps a step down; a try, not a mistake
tmpf a; sx -r $R -n -b 16 -c 1 "$a" synth 0.09 sine %-17 vol 0.5 lowpass 700 fade l 0.004 0.09 0.07
tmpf b; sx -r $R -n -b 16 -c 1 "$b" synth 0.12 sine %-20 vol 0.5 lowpass 700 fade l 0.004 0.12 0.1
tmpf f; sx "$a" "$b" "$f"
finish "$f" refused -12

# right: a small bright "pling", two quick bell notes a fourth up
tmpf a; sx -r $R -c 2 -n -b 16 -c 1 "$a" synth 0.07 sine %15 sine %34 remix 1v0.85,2v0.15 fade l 0.002 0.07 0.05
tmpf b; sx -r $R -c 2 -n -b 16 -c 1 "$b" synth 0.22 sine %20 sine %39 remix 1v0.85,2v0.15 fade l 0.002 0.22 0.21
tmpf f; sx "$a" "$b" "$f"
finish "$f" right -12

# ---- tunes -----------------------------------------------------------------------------------

# Menu: C major, 150 beats a minute, 8 bars of 8 eighth notes = 12.8 s.
E=8820  # one eighth note: 0.2 s at 44.1 kHz
tmpf mel; voice "$mel" marimba $E "
  C5:2 E5:2 G5:2 E5:2   F5:2 A5:2 G5:4
  E5:2 G5:2 C6:2 G5:2   A5:2 G5:2 E5:4
  F5:2 E5:2 D5:2 F5:2   E5:2 D5:2 C5:2 E5:2
  D5:2 E5:2 F5:2 D5:2   C5:4 R:4"
tmpf bas; voice "$bas" bass $E "
  C3:2 G2:2 C3:2 G2:2   F2:2 C3:2 C3:2 G2:2
  C3:2 G2:2 C3:2 G2:2   F2:2 C3:2 C3:2 E3:2
  F2:2 C3:2 F2:2 C3:2   C3:2 G2:2 C3:2 G2:2
  G2:2 D3:2 G2:2 B2:2   C3:2 G2:2 C3:2 R:2"
tmpf chd; voice "$chd" pad $E "
  C4+E4+G4:8 C4+F4+A4:4 C4+E4+G4:4 C4+E4+G4:8 C4+F4+A4:4 C4+E4+G4:4
  A3+C4+F4:8 G3+C4+E4:8 B3+D4+G4:8 G3+C4+E4:4 R:4"
tmpf drm; voice "$drm" - $E "$(for b in 1 2 3 4 5 6 7; do printf 'K:1 S:1 H:1 S:1 K:1 S:1 H:1 S:1 '; done; printf 'K:1 S:1 H:1 S:1 K:1 R:3')"
tmpf f; sx -m -v 0.42 "$mel" -v 0.28 "$bas" -v 0.12 "$chd" -v 0.18 "$drm" "$f"
finish_tune "$f" menu_music -3

# Shop: G major, bouncier, plucked, 8 bars of 8 eighths at 0.18 s = 11.52 s.
E=7938  # 0.18 s at 44.1 kHz
tmpf mel; voice "$mel" pluck $E "
  G4:1 B4:1 D5:2 B4:1 D5:1 G5:2   E5:2 D5:2 B4:2 D5:2
  C5:1 D5:1 E5:2 D5:1 C5:1 B4:2   A4:2 B4:2 A4:4
  G4:1 B4:1 D5:2 B4:1 D5:1 G5:2   A5:2 G5:2 E5:2 F#5:2
  G5:2 D5:2 B4:2 A4:2             G4:4 R:4"
tmpf dbl; voice "$dbl" marimba $E "
  G5:1 B5:1 D6:2 B5:1 D6:1 G6:2   E6:2 D6:2 B5:2 D6:2
  C6:1 D6:1 E6:2 D6:1 C6:1 B5:2   A5:2 B5:2 A5:4
  G5:1 B5:1 D6:2 B5:1 D6:1 G6:2   A6:2 G6:2 E6:2 F#6:2
  G6:2 D6:2 B5:2 A5:2             G5:4 R:4"
tmpf bas; voice "$bas" bass $E "
  G2:2 D3:2 G2:2 D3:2   E2:2 B2:2 E2:2 B2:2
  C3:2 G2:2 G2:2 D3:2   D3:2 A2:2 D3:2 F#2:2
  G2:2 D3:2 G2:2 D3:2   C3:2 G2:2 D3:2 A2:2
  G2:2 B2:2 D3:2 D2:2   G2:2 D3:2 G2:2 R:2"
tmpf drm; voice "$drm" - $E "$(for b in 1 2 3 4 5 6 7; do printf 'K:1 H:1 S:1 H:1 K:1 H:1 S:1 K:1 '; done; printf 'K:1 H:1 S:1 H:1 K:1 R:3')"
tmpf f; sx -m -v 0.4 "$mel" -v 0.1 "$dbl" -v 0.28 "$bas" -v 0.18 "$drm" "$f"
finish_tune "$f" shop_music -3

echo "make_sounds: wrote $(ls "$out"/*.wav "$out"/*.ogg | wc -l) sounds to $out"
