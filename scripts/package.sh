#!/usr/bin/env bash
# Makes the Debian package and checks it: a release build in build-deb/ (or
# the folder given) with Debian's compiler and linker flags, every hardening
# feature of dpkg-buildflags on (stack protector, format checks, fortified
# library calls, RELRO and immediate binding), then cpack -G DEB, then
# data/tests/deb_package.sh (where the files are, the hardening, lintian).
# The package is left as BUILD_FOLDER/cq-quillon_*.deb.
#   bash scripts/package.sh [BUILD_FOLDER]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb_build="${1:-$root/build-deb}"
bash "$root/scripts/deps.sh"
werror=OFF
[ -n "${CI:-}" ] && werror=ON

# One of dpkg-buildflags' values, without the debug information (the package
# strips it). Asked from the source folder, whose path the flags map to ".".
flags() {
  (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1") \
    | sed -E 's/(^| )-g( |$)/ /'
}
cppflags=$(flags CPPFLAGS)
if ! grep -q -- '-D_FORTIFY_SOURCE=' <<<"$cppflags"; then
  echo "dpkg-buildflags gives no _FORTIFY_SOURCE: the package would not be fortified" >&2
  exit 1
fi
# The release configuration adds only NDEBUG: the optimisation is Debian's.
cmake -S "$root" -B "$deb_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCH=OFF -DQUILLON_WERROR="$werror" \
  -DCMAKE_C_FLAGS="$cppflags $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$cppflags $(flags CXXFLAGS)" \
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$deb_build" -j"$(nproc)"
rm -f "$deb_build"/cq-quillon_*.deb
(cd "$deb_build" && cpack -G DEB >/dev/null)
deb=$(ls "$deb_build"/cq-quillon_*.deb)
dpkg-deb --field "$deb" Package Version Depends Recommends
bash "$root/data/tests/deb_package.sh" "$deb"
