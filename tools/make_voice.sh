#!/usr/bin/env bash
# Makes Tiny Till's spoken prompts in every language the game speaks: the numbers a price, a bill,
# an amount paid, the change or a level's goal can take, and a few short phrases. Output: Ogg Opus,
# mono, 16 kHz speech band, 12 kbit/s, in data/voice/<code>/.
#
#   tools/make_voice.sh [OUT_DIR]      (default: data/voice)
#
# English is festival's HTS voice "slt" (a clear, smooth female voice); German, French and Spanish
# have no festival or flite voice here, so they are espeak-ng with a soft female variant, a little
# slower than its default and with the hard top of its formants rounded off.
#
# The same packages make the same files (the streams' serial numbers are fixed).
#
# Clips, per language (a number above 100 is said as its parts, one after the other):
#   1 .. 100        the numbers
#   h1 .. h9        the hundreds as said before a rest ("one hundred", "ciento", "deux cent")
#   t1 .. t9        the thousands
#   welcome pay change well_done try_again goal coins
#                   phrases; "goal" N "coins" is the level's goal in the briefing
#   play shop level next not_now stay
#                   the prompts of the screens around the till, said with their hand
#   find more make fewest
#                   the coin games' tasks: "find" N, "more" alone, "make" N, "fewest" N
#   eur gbp usd     a currency after a number ("two euros"), and with _1 its "one" ("one euro",
#                   "ein Euro", "une livre"), with _c and _c1 the same for cents and pence
#   21_f h2_f 1_m.. a number's own form before a unit's name where it agrees with it: French
#                   and Spanish feminine ("vingt et une livres", "doscientas libras"), Spanish
#                   "un" ("veintiún euros"), German "ein" after a hundred ("hundertein Euro")
#   and             what goes between the units and the cents where the language says it
#                   (Spanish "con"; every language has one, so each has the same clips)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/data/voice}

need=()
command -v sox >/dev/null || need+=(sox)
command -v opusenc >/dev/null || need+=(opus-tools)
command -v espeak-ng >/dev/null || need+=(espeak-ng)
command -v text2wave >/dev/null || need+=(festival)
[ -d /usr/share/festival/voices/us/cmu_us_slt_arctic_hts ] || need+=(festvox-us-slt-hts)
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "make_voice: installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One line per clip: NAME<TAB>TEXT. The numbers are given as digits, which each synthesiser reads
# in its own language.
numbers() {
    local i
    for i in $(seq 1 100); do printf '%s\t%s\n' "$i" "$i"; done
    for i in $(seq 1 9); do printf 't%s\t%s\n' "$i" "$((i * 1000))"; done
}
hundreds() {  # LANG: what is said before the rest of a number from 101 to 999
    local i
    for i in $(seq 1 9); do
        case $1 in
            es) case $i in 1) w=ciento ;; 5) w=quinientos ;; 7) w=setecientos ;; 9) w=novecientos ;;
                               *) w=$((i * 100)) ;; esac ;;
            fr) case $i in 1) w=cent ;; *) w="$((i * 100))" ;; esac ;;  # "deux cents" sounds as "deux cent"
            *) w=$((i * 100)) ;;
        esac
        printf 'h%s\t%s\n' "$i" "$w"
    done
}
phrases() {
    case $1 in
        en) printf '%s\t%s\n' welcome "Hello! Welcome to the shop!" pay "Time to pay!" \
                change "Give the change!" well_done "Well done!" try_again "Try again!" \
                goal "Serve the customers, and earn" coins "coins!" ;;
        de) printf '%s\t%s\n' welcome "Hallo! Willkommen im Laden!" pay "Jetzt wird bezahlt!" \
                change "Gib das Wechselgeld!" well_done "Gut gemacht!" try_again "Versuch es noch mal!" \
                goal "Bediene die Kunden und verdiene" coins "Münzen!" ;;
        fr) printf '%s\t%s\n' welcome "Bonjour ! Bienvenue au magasin !" pay "On paie !" \
                change "Rends la monnaie !" well_done "Bravo !" try_again "Essaie encore !" \
                goal "Sers les clients, et gagne" coins "pièces !" ;;
        es) printf '%s\t%s\n' welcome "¡Hola! ¡Bienvenido a la tienda!" pay "¡A pagar!" \
                change "¡Da el cambio!" well_done "¡Muy bien!" try_again "¡Inténtalo otra vez!" \
                goal "Atiende a los clientes y gana" coins "monedas." ;;
    esac
}

screen_prompts() {
    case $1 in
        en) printf '%s\t%s\n' play "Tap to play!" shop "Choose a shop!" level "Choose a level!" \
                next "Next level!" not_now "Not now!" stay "Stay and play!" ;;
        de) printf '%s\t%s\n' play "Tippe zum Spielen!" shop "Wähle einen Laden!" \
                level "Wähle ein Level!" next "Nächstes Level!" not_now "Jetzt nicht!" \
                stay "Bleib und spiel!" ;;
        fr) printf '%s\t%s\n' play "Touche pour jouer !" shop "Choisis un magasin !" \
                level "Choisis un niveau !" next "Niveau suivant !" not_now "Pas maintenant !" \
                stay "Reste et joue !" ;;
        es) printf '%s\t%s\n' play "¡Toca para jugar!" shop "¡Elige una tienda!" \
                level "¡Elige un nivel!" next "¡Siguiente nivel!" not_now "¡Ahora no!" \
                stay "¡Quédate a jugar!" ;;
    esac
}

coin_prompts() {  # the coin games' tasks; an amount follows all but "more"
    case $1 in
        en) printf '%s\t%s\n' find "Find" more "Which one is worth more?" make "Make" \
                fewest "Pay with the fewest coins:" ;;
        de) printf '%s\t%s\n' find "Finde" more "Was ist mehr wert?" make "Lege" \
                fewest "Bezahle mit möglichst wenigen Münzen:" ;;
        fr) printf '%s\t%s\n' find "Trouve" more "Laquelle vaut plus ?" make "Fais" \
                fewest "Paie avec le moins de pièces :" ;;
        es) printf '%s\t%s\n' find "Busca" more "¿Cuál vale más?" make "Forma" \
                fewest "Paga con las menos monedas:" ;;
    esac
}

money() {  # the words an amount is said with (game/framework/Money.h puts them together)
    case $1 in
        en) printf '%s\t%s\n' eur euros eur_1 "one euro" eur_c cents eur_c1 "one cent" \
                gbp pounds gbp_1 "one pound" gbp_c pence gbp_c1 "one penny" \
                usd dollars usd_1 "one dollar" usd_c cents usd_c1 "one cent" and and ;;
        de) printf '%s\t%s\n' eur Euro eur_1 "ein Euro" eur_c Cent eur_c1 "ein Cent" \
                gbp Pfund gbp_1 "ein Pfund" gbp_c Pence gbp_c1 "ein Penny" \
                usd Dollar usd_1 "ein Dollar" usd_c Cent usd_c1 "ein Cent" and und ;;
        fr) printf '%s\t%s\n' eur euros eur_1 "un euro" eur_c centimes eur_c1 "un centime" \
                gbp livres gbp_1 "une livre" gbp_c pence gbp_c1 "un penny" \
                usd dollars usd_1 "un dollar" usd_c cents usd_c1 "un cent" and et ;;
        es) printf '%s\t%s\n' eur euros eur_1 "un euro" eur_c céntimos eur_c1 "un céntimo" \
                gbp libras gbp_1 "una libra" gbp_c peniques gbp_c1 "un penique" \
                usd dólares usd_1 "un dólar" usd_c centavos usd_c1 "un centavo" and con ;;
    esac
}

noun_forms() {  # the clips game/framework/Money.cpp asks for, named after the counting word
    local t
    case $1 in
        de) printf '%s\t%s\n' 1_m ein ;;
        fr) printf '%s\t%s\n' 1_f une 21_f "vingt et une" 31_f "trente et une" \
                41_f "quarante et une" 51_f "cinquante et une" 61_f "soixante et une" \
                81_f "quatre-vingt-une" ;;
        es) printf '%s\t%s\n' 1_m un 21_m veintiún 1_f una 21_f veintiuna
            for t in 3:treinta 4:cuarenta 5:cincuenta 6:sesenta 7:setenta 8:ochenta 9:noventa; do
                printf '%s\t%s\n' "${t%%:*}1_m" "${t#*:} y un" "${t%%:*}1_f" "${t#*:} y una"
            done
            printf '%s\t%s\n' h2_f doscientas h3_f trescientas h4_f cuatrocientas \
                h5_f quinientas h6_f seiscientas h7_f setecientas h8_f ochocientas \
                h9_f novecientas ;;
    esac
}

say() {  # LANG TEXT OUT.wav: raw speech, any rate
    case $1 in
        en) printf '%s\n' "$2" | text2wave -eval '(voice_cmu_us_slt_arctic_hts)' -o "$3" ;;
        *) espeak-ng -v "$1+f4" -s 135 -p 45 -w "$3" "$2" ;;
    esac
}

# Every clip the same loudness, its silence trimmed to 40 ms each side, the synthesiser's own
# colouring evened out: festival's voice a touch slower for small ears, espeak's buzz above 4 kHz
# taken down.
shape() {  # LANG IN OUT
    local colour
    case $1 in
        en) colour=(tempo -s 0.92) ;;
        *) colour=(lowpass 4000 treble -3 3000) ;;
    esac
    sox -D "$2" -r 16000 -c 1 -b 16 "$3" "${colour[@]}" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse pad 0.04 0.04 \
        norm -2 rate -v 16000
}

total=0
for lang in $(grep -o '"code": *"[a-z]*"' "$root/data/lang/languages.json" | sed 's/.*"\([a-z]*\)"$/\1/'); do
    dir=$out/$lang
    rm -rf "$dir"
    mkdir -p "$dir"
    n=0
    while IFS=$'\t' read -r name text; do
        say "$lang" "$text" "$tmp/raw.wav"
        shape "$lang" "$tmp/raw.wav" "$tmp/clip.wav"
        opusenc --quiet --bitrate 12 --padding 0 --serial 1 --discard-comments --discard-pictures \
            "$tmp/clip.wav" "$dir/$name.opus"
        n=$((n + 1))
    done < <(numbers; hundreds "$lang"; phrases "$lang"; screen_prompts "$lang"; coin_prompts "$lang"
             money "$lang"; noun_forms "$lang")
    total=$((total + n))
    echo "make_voice: $lang: $n clips, $(du -sk "$dir" | cut -f1) KB on disk, $(cat "$dir"/*.opus | wc -c) bytes"
done
echo "make_voice: wrote $total clips to $out ($(cat "$out"/*/*.opus | wc -c) bytes)"
