#!/usr/bin/env bash
# The browser tests: installs Debian's Chromium and puppeteer-core (npm; it never downloads a
# browser), builds the web game with scripts/web and runs web/test.mjs against it in headless
# Chromium. About a minute once the web build is cached.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup web
./scripts/web
command -v npm >/dev/null || ./scripts/setup web-npm
(cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node --test web/test.mjs
