#!/usr/bin/env bash
# Configures and builds into build/ (both programs, the tests and the benchmarks).
# Arguments are passed on to the configure step, e.g. -DQUILLON_WERROR=ON.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/build" -j"$(nproc)"
