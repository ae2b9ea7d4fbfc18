#!/usr/bin/env bash
# Installs the build folder into a temporary DESTDIR with a prefix of its own
# and checks the layout: the programs under lib/cq-quillon as in the build
# folder, relative links in bin/ (each program under its own name and in
# lower case) that still lead there once the tree is moved elsewhere, the
# data files, the manual with the documentation, and that both programs run
# through the links.
#   install_layout.sh BUILD_FOLDER
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/cq-test
DESTDIR="$stage/dest" cmake --install "$build" --prefix "$prefix" >"$stage/install.log" \
  || { cat "$stage/install.log"; exit 1; }
root="$stage/dest$prefix"
fail=0
expect() { # description test...
  local what=$1
  shift
  if ! "$@" >/dev/null; then
    echo "not so: $what"
    fail=1
  fi
}
lib=lib/cq-quillon
expect "the main program in $lib" test -x "$root/$lib/CQ_Quillon" -a ! -L "$root/$lib/CQ_Quillon"
expect "the tester beside it" test -x "$root/$lib/Tools/tonvik/Tonvik"
for name in CQ_Quillon cq-quillon; do
  expect "bin/$name a relative link" test "$(readlink "$root/bin/$name")" = "../$lib/CQ_Quillon"
done
for name in Tonvik tonvik; do
  expect "bin/$name a relative link" test "$(readlink "$root/bin/$name")" = "../$lib/Tools/tonvik/Tonvik"
done
for f in share/applications/io.github.cqquillon.CQ_Quillon.desktop \
  share/applications/io.github.cqquillon.Tonvik.desktop \
  share/icons/hicolor/scalable/apps/io.github.cqquillon.CQ_Quillon.svg \
  share/icons/hicolor/scalable/apps/io.github.cqquillon.Tonvik.svg \
  share/metainfo/io.github.cqquillon.CQ_Quillon.metainfo.xml \
  share/metainfo/io.github.cqquillon.Tonvik.metainfo.xml \
  share/doc/cq-quillon/copyright; do
  expect "$f installed" test -f "$root/$f"
done
expect "manual pages installed" test -n "$(ls "$root"/share/man/man1/CQ_Quillon.1* "$root"/share/man/man1/Tonvik.1* 2>/dev/null)"
for page in "$root"/share/man/man1/CQ_Quillon.1* "$root"/share/man/man1/Tonvik.1*; do
  name=$(basename "$page")
  lower=$(tr 'A-Z_' 'a-z-' <<<"$name")
  expect "man1/$lower a link to $name" test "$(readlink "$root/share/man/man1/$lower")" = "$name"
done
# The manual with the documentation (F1 of the program in lib/cq-quillon
# finds it there), none under lib/.
expect "the manual in share/doc/cq-quillon/manual" test -f "$root/share/doc/cq-quillon/manual/index.html"
expect "no manual under $lib" test ! -e "$root/$lib/manual"
# PNG icons where the build could draw them.
if [ -d "$build/data/icons" ]; then
  for size in 48 128 256; do
    for id in io.github.cqquillon.CQ_Quillon io.github.cqquillon.Tonvik; do
      expect "the ${size}x$size icon $id.png" test -f "$root/share/icons/hicolor/${size}x$size/apps/$id.png"
    done
  done
fi
# Nothing outside the prefix, nothing written into the build folder's tree.
expect "only the prefix under DESTDIR" test "$(cd "$stage/dest" && ls -d opt/*)" = "opt/cq-test"

# Moved elsewhere, as a DESTDIR staging is: the links still work.
mv "$root" "$stage/moved"
root="$stage/moved"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}"
for name in CQ_Quillon cq-quillon Tonvik tonvik; do
  expect "bin/$name --version runs" "$root/bin/$name" --version
done
expect "bin/CQ_Quillon --help runs" "$root/bin/CQ_Quillon" --help
expect "bin/Tonvik --help runs" "$root/bin/Tonvik" --help
# Started through its link, the main program takes its real folder as its
# own (the tester and the manual live there), but as an installed copy it
# keeps no settings there, not even when the folder is writable (root): the
# user's configuration folder holds them.
expect "the installed copy is marked" test -f "$root/$lib/installed-copy.txt"
export XDG_CONFIG_HOME="$stage/config"
mkdir -p "$XDG_CONFIG_HOME/CQ_Quillon"
printf '[GenMasks]\r\nMask0=%%B ~ user settings ~ %%A\r\n' >"$XDG_CONFIG_HOME/CQ_Quillon/Settings.ini"
printf '[GenMasks]\r\nMask0=%%B ~ beside the program ~ %%A\r\n' >"$root/$lib/Settings.ini"
expect "bin/CQ_Quillon reads the user's settings, not those beside the installed program" \
  grep -q "user settings" <("$root/bin/CQ_Quillon" --batch settings)
[ $fail -eq 0 ] && echo "install layout: fine"
exit $fail
