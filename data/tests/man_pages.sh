#!/usr/bin/env bash
# The manual pages render without a warning, and each names every option the
# program's --help lists (their COMMANDS section is made from --help itself).
#   man_pages.sh MAN_FOLDER CQ_QUILLON TONVIK
set -euo pipefail
man_dir=$1 quillon=$2 tonvik=$3
if ! command -v groff >/dev/null; then
  echo "groff not installed (scripts/deps.sh installs it): skipped"
  exit 77
fi
fail=0
check() { # page program
  local page=$1 program=$2 text warnings option help
  help=$("$program" --help)
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page: groff warns:"
    echo "$warnings"
    fail=1
  fi
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "$page: man warns:"
      echo "$warnings"
      fail=1
    fi
  fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 groff -man -Tutf8 -P-cbou "$page")
  # The options --help lists: "  --name" or "  -x, --name" at a line's start.
  for option in $(sed -nE 's/^  (-[a-zA-Z], )?(--?[a-z][a-z-]*).*/\2/p' <<<"$help"); do
    if ! grep -qe "$option" <<<"$text"; then
      echo "$page: option $option of $(basename "$program") --help is missing"
      fail=1
    fi
  done
  # The synopsis: no option there that the program does not know.
  for option in $(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$text" | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -qe "$option" <<<"$help"; then
      echo "$page: synopsis names $option, which $(basename "$program") --help does not list"
      fail=1
    fi
  done
}
check "$man_dir/CQ_Quillon.1" "$quillon"
check "$man_dir/Tonvik.1" "$tonvik"
# Every command of the main program, each with its own entry.
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 groff -man -Tutf8 -P-cbou "$man_dir/CQ_Quillon.1")
for command in $("$quillon" --help | sed -n '/^Commands:/,$p' | sed -nE 's/^  ([a-z][a-z-]*).*/\1/p'); do
  if ! grep -qE "^ {7}$command( |$)" <<<"$text"; then
    echo "CQ_Quillon.1: command $command is missing"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "manual pages: fine"
exit $fail
