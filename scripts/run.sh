#!/usr/bin/env bash
# Installs what is missing, builds, and starts CQ_Quillon; a folder given here
# becomes the start folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
exec "$root/build/bin/CQ_Quillon" "$@"
