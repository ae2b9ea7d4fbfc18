#!/usr/bin/env bash
# Installs what is missing, builds, and starts CQ_Quillon; a folder given here
# becomes the start folder. With --demo a small sample collection is made in a
# temporary folder first and the program opens on it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
if [ "${1:-}" = "--demo" ]; then
  shift
  demo="$(mktemp -d "${TMPDIR:-/tmp}/cq_quillon_demo.XXXXXX")"
  echo "Making a sample collection in $demo ..."
  /usr/bin/python3 "$root/bench/make_collection.py" "$demo" 12 >/dev/null
  set -- "$demo" "$@"
fi
exec "$root/build/bin/CQ_Quillon" "$@"
