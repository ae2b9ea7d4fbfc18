#!/usr/bin/env bash
# Checks a built cq-quillon_*.deb before it is installed: where its files are
# (the manual with the documentation, PNG icons beside the SVG ones, the
# lower-case links and their manual pages), what it recommends, that its
# programs carry Debian's hardening and no compiler notes, and lintian.
#   deb_package.sh DEB
set -euo pipefail
deb=$1
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
expect() { # description test...
  local what=$1
  shift
  if ! "$@" >/dev/null 2>&1; then
    echo "not so: $what"
    fail=1
  fi
}

dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
lib=$root/lib/cq-quillon
doc=$root/share/doc/cq-quillon

# The manual with the package's documentation, none of it under /usr/lib.
expect "the manual in /usr/share/doc/cq-quillon/manual" test -f "$doc/manual/index.html"
expect "the manual's pictures beside it" test -n "$(ls "$doc"/manual/images/*.png 2>/dev/null)"
expect "no manual under /usr/lib" test ! -e "$lib/manual"
expect "nothing but programs and the installed mark under /usr/lib/cq-quillon" \
  test -z "$(cd "$lib" && find . -type f ! -name CQ_Quillon ! -name Tonvik ! -name installed-copy.txt)"

# Icons: the SVG and PNGs of the sizes named by their folders.
for id in io.github.cqquillon.CQ_Quillon io.github.cqquillon.Tonvik; do
  expect "$id.svg" test -f "$root/share/icons/hicolor/scalable/apps/$id.svg"
  for size in 48 128 256; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    expect "$id.png of ${size}x${size}" grep -q "PNG image data, $size x $size," <(file -b "$png")
  done
done

# Both names of each program in /usr/bin, and a manual page for each name.
# shellcheck disable=SC2317 # called through expect
link_is() { test "$(readlink "$1")" = "$2"; }
expect "bin/CQ_Quillon" link_is "$root/bin/CQ_Quillon" ../lib/cq-quillon/CQ_Quillon
expect "bin/cq-quillon" link_is "$root/bin/cq-quillon" ../lib/cq-quillon/CQ_Quillon
expect "bin/Tonvik" link_is "$root/bin/Tonvik" ../lib/cq-quillon/Tools/tonvik/Tonvik
expect "bin/tonvik" link_is "$root/bin/tonvik" ../lib/cq-quillon/Tools/tonvik/Tonvik
man1=$root/share/man/man1
expect "CQ_Quillon.1.gz" test -f "$man1/CQ_Quillon.1.gz" -a ! -L "$man1/CQ_Quillon.1.gz"
expect "Tonvik.1.gz" test -f "$man1/Tonvik.1.gz" -a ! -L "$man1/Tonvik.1.gz"
expect "cq-quillon.1.gz a link to CQ_Quillon.1.gz" link_is "$man1/cq-quillon.1.gz" CQ_Quillon.1.gz
expect "tonvik.1.gz a link to Tonvik.1.gz" link_is "$man1/tonvik.1.gz" Tonvik.1.gz
# "CQ_Quillon(1)", never "CQ_Quillon (1)", wherever a page names a page.
expect "no space before a section number" \
  test -z "$(zcat "$man1/CQ_Quillon.1.gz" "$man1/Tonvik.1.gz" | LC_ALL=C.UTF-8 MANWIDTH=200 man -l - 2>/dev/null | grep -E '(CQ_Quillon|Tonvik) \(1\)')"

# What the package recommends besides FFmpeg's libraries.
recommends=$(dpkg-deb --field "$deb" Recommends)
for package in xdg-utils qt6-translations-l10n; do
  expect "Recommends: $package" grep -qE "(^|, )$package(,|$)" <<<"$recommends"
done

# Debian's hardening in both programs: stack protector, RELRO with immediate
# binding, a position-independent executable, no compiler notes; fortified
# library calls, or, for a binary where the compiler found none to fortify,
# the override that says so (data/debian/lintian-overrides).
for binary in "$lib/CQ_Quillon" "$lib/Tools/tonvik/Tonvik"; do
  name=$(basename "$binary")
  expect "$name: stack protector" grep -q '__stack_chk_fail' <(readelf --dyn-syms -W "$binary")
  expect "$name: RELRO" grep -q 'GNU_RELRO' <(readelf -l -W "$binary")
  expect "$name: immediate binding" grep -qE 'BIND_NOW|FLAGS.*\bNOW\b' <(readelf -d -W "$binary")
  expect "$name: position-independent" grep -q 'DYN ' <(readelf -h -W "$binary")
  expect "$name: no .comment section" test -z "$(readelf -S -W "$binary" | grep -F ' .comment ')"
  if ! grep -qE '__[a-z_]+_chk@' <(readelf --dyn-syms -W "$binary"); then
    expect "$name: no fortified call, and an override saying so" \
      grep -qF "hardening-no-fortify-functions [${binary#"$work/root/"}]" \
      "$here/../debian/lintian-overrides"
  fi
done

# lintian: no error or warning but those data/debian/lintian-ignored names,
# and none of the notes and pedantic remarks that these checks are about.
named='hardening-no-bindnow|hardening-no-relro|hardening-no-pie|hardening-no-fortify-functions'
named+='|binary-has-unneeded-section|image-file-in-usr-lib|package-contains-documentation-outside-usr-share-doc'
named+='|binary-without-manpage|spare-manual-page|icon-size-and-directory-name-mismatch|manpage-has-'
lintian_status=0
lintian --display-info --pedantic --fail-on error,warning \
  --suppress-tags-from-file "$here/../debian/lintian-ignored" "$deb" >"$work/lintian" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian" || true
if [ "$lintian_status" -ne 0 ]; then
  echo "not so: lintian finds no error or warning"
  fail=1
fi
if grep -qE "^[A-Z]: [^ ]+: ($named)" "$work/lintian"; then
  echo "not so: lintian notes none of: ${named//|/, }"
  fail=1
fi

[ $fail -eq 0 ] && echo "Debian package: fine"
exit $fail
