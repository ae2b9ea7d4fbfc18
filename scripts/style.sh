#!/usr/bin/env bash
# Checks the formatting of every C++ file under src/, tests/ and bench/ against
# .clang-format; fails and lists the files that differ.
#
#   scripts/style.sh                 check
#   scripts/style.sh --fix           format those files in place
#   scripts/style.sh --names FILE... check names against .clang-tidy (needs a
#                                    configured build/ with compile commands)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
format=${CLANG_FORMAT:-clang-format}

if [ "${1:-}" = "--names" ]; then
  shift
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  exec clang-tidy --quiet -p "$root/build" --warnings-as-errors='*' "$@"
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
else
  mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
fi
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! "$format" "$f" | cmp -s - "$f"; then
    bad+=("$f")
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (bash scripts/style.sh --fix):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "Formatting: ${#files[@]} files as .clang-format says."
