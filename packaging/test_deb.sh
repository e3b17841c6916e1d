#!/usr/bin/env bash
# The package as a family gets it: checks it with lintian --pedantic (no error and no warning
# may remain), installs the .deb with dpkg -i on this machine (apt-get completes missing
# dependencies, as on a fresh Debian), validates the installed launcher and metainfo, runs the
# installed game headless from another folder for a few seconds, then removes the package and
# checks that it is gone. Needs root (or sudo); refuses to touch a tinytill package that was
# installed before it ran.
#   packaging/test_deb.sh build/release/tinytill_1.0_amd64.deb
set -euo pipefail
deb=$(realpath "${1:?usage: test_deb.sh PACKAGE.deb}")
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
id=org.tinytill.TinyTill
if dpkg-query -W -f='${Status}' tinytill 2>/dev/null | grep -q "install ok installed"; then
  echo "test_deb: a tinytill package is installed already; remove it first" >&2
  exit 2
fi
work=$(mktemp -d)
installed=0
cleanup() {
  [ $installed -eq 1 ] && $sudo dpkg -r tinytill >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "test_deb: $*" >&2; exit 1; }

# Every tag is shown; an error or a warning fails, as lintian itself failing does.
lintian --pedantic --display-info --fail-on error,warning "$deb" || fail "lintian (above)"

installed=1
if ! $sudo dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -f -y -qq >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
fi
[ -x /usr/games/tinytill ] || fail "no /usr/games/tinytill"
desktop-file-validate "/usr/share/applications/$id.desktop" || fail "desktop file"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "metainfo"; }
for n in 16 32 48 64 128 256; do
  [ -f "/usr/share/icons/hicolor/${n}x${n}/apps/$id.png" ] || fail "no ${n}x${n} icon"
done
for f in /usr/share/doc/tinytill/copyright /usr/share/doc/tinytill/changelog.gz \
         /usr/share/man/man6/tinytill.6.gz; do
  [ -f "$f" ] || fail "no $f"
done
# The system's Andika draws the texts; the package carries no second copy.
[ ! -e /usr/share/tinytill/fonts ] || fail "the package carries fonts of its own"
version=$(/usr/games/tinytill --version)
[[ "$version" == "tinytill "* ]] || fail "--version gave \"$version\""

# From another folder, with nothing but the installed files: the data is found from the prefix.
(cd "$work" && /usr/games/tinytill --headless --autoplay child --seed 7 --max-seconds 5 \
  --save-dir "$work/save" --events "$work/events.txt" --screenshot "$work/shot.png" --at 4) ||
  fail "the installed game exited with $?"
grep -q "ads init" "$work/events.txt" || fail "the installed game wrote no events"
[ -s "$work/shot.png" ] || fail "the installed game took no screenshot"
[ -f "$work/save/progress.txt" ] || fail "the installed game saved no progress"

$sudo dpkg -r tinytill >/dev/null
installed=0
[ ! -e /usr/games/tinytill ] && [ ! -e /usr/share/tinytill ] || fail "files left after dpkg -r"
echo "test_deb: $(basename "$deb") lintian-clean, installed, validated, ran 5 s headless ($version), removed"
