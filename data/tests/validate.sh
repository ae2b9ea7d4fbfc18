#!/usr/bin/env bash
# Runs a validator (its command line follows) over the installed data files;
# exit status 77 (skipped) when the validator is not installed.
set -euo pipefail
if ! command -v "$1" >/dev/null; then
  echo "$1 not installed (scripts/deps.sh installs it): skipped"
  exit 77
fi
"$@"
