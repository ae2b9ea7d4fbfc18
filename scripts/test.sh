#!/usr/bin/env bash
# Installs what is missing, builds, runs every test through CTest, then the
# fuzz programs of the file readers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# CI (which sets CI) fails on any compiler warning; a local build only shows them.
if [ -n "${CI:-}" ]; then
  bash "$root/scripts/build.sh" -DQUILLON_WERROR=ON
else
  bash "$root/scripts/build.sh"
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" --timeout 600
# Every reader's fuzz program for half a minute (clang build in build-fuzz).
bash "$root/scripts/fuzz.sh" 30
