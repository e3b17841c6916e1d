#!/usr/bin/env bash
# The web benchmark: builds the game and the empty SDL2 page (scripts/web --empty) and measures
# both in one run (web/bench.mjs): file sizes raw and gzipped, time to the first frame in
# headless Chromium. Arguments go to bench.mjs (the number of loads of each page, default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup web
./scripts/web --empty
(cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node web/bench.mjs "$@"
