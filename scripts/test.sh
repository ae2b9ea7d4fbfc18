#!/usr/bin/env bash
# Installs what is missing, then checks everything:
#   1. the formatting (scripts/style.sh);
#   2. one checking build (build-check/: both programs, every test and the
#      benchmarks, with AddressSanitizer and UndefinedBehaviorSanitizer) and
#      every test through CTest in it, so a memory error, undefined behaviour
#      or leak fails the test that met it;
#   3. the tester with ThreadSanitizer (build-tsan/) and its worker pool tests;
#   4. every reader's fuzz program for half a minute (scripts/fuzz.sh);
#   5. the Debian package (scripts/package.sh): a release build in
#      build-deb/ with Debian's hardening flags, cpack -G DEB, its files,
#      hardening and lintian checked, then the package installed, both
#      programs run from /usr/bin under both names and the package removed
#      again.
# CI (which sets CI) fails on any compiler warning; a local build only shows them.
# The program the README's start command runs is built in build/ (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"
jobs=$(nproc)
werror=OFF
[ -n "${CI:-}" ] && werror=ON

stage() { printf '\n== %s (%s)\n' "$1" "$(date +%H:%M:%S)"; }

# Sample files of other projects' test suites: beside the clone on our CI,
# elsewhere when QUILLON_PEER_FIXTURES names them; without them the tests that
# read them are skipped and the fuzzers start from their own seeds.
export QUILLON_PEER_FIXTURES="${QUILLON_PEER_FIXTURES:-$root/../shared/fixtures/peer}"
if [ ! -d "$QUILLON_PEER_FIXTURES" ]; then
  echo "== peer sample files not found in $QUILLON_PEER_FIXTURES: the tests that read them are skipped"
fi

stage "Formatting"
bash "$root/scripts/style.sh"

configure() { # folder sanitizers [more cmake arguments]
  local folder=$1 sanitize=$2
  shift 2
  cmake -S "$root" -B "$root/$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLON_SANITIZE="$sanitize" -DQUILLON_WERROR="$werror" "$@" >/dev/null
}

export QT_QPA_PLATFORM=offscreen
# Reports stop the process that made them; the suppressions name leaks of the
# system libraries (fontconfig, the display plugins) that are not ours.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=86:strict_string_checks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"

stage "Checking build (AddressSanitizer, UndefinedBehaviorSanitizer)"
configure build-check "address,undefined"
cmake --build "$root/build-check" -j"$jobs"

stage "Every test"
ctest --test-dir "$root/build-check" --output-on-failure -j"$jobs" --timeout 600

stage "The tester's worker pool (ThreadSanitizer)"
configure build-tsan thread -DQUILLON_BUILD_BENCH=OFF
cmake --build "$root/build-tsan" --target test_tester -j"$jobs"
# Run where no encoded fixture is cached yet, so the fixtures are made while
# the worker pool runs, as on a clean clone.
tsan_run="$root/build-tsan/worker-pool-run"
rm -rf "$tsan_run" && mkdir -p "$tsan_run"
(cd "$tsan_run" && "$root/build-tsan/tests/test_tester" --gtest_filter='CTesterTest.*:BatchFrontTest.*')

stage "Fuzzing the file readers"
bash "$root/scripts/fuzz.sh" 30
stage "Debian package"
# Built with Debian's hardening flags and checked before it is installed:
# its files, the hardening and lintian (data/tests/deb_package.sh).
deb_build="$root/build-deb"
bash "$root/scripts/package.sh" "$deb_build"
deb=$(ls "$deb_build"/cq-quillon_*.deb)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Installed like a user would, then removed again whatever the checks say.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null
deb_checks() {
  /usr/bin/CQ_Quillon --version
  /usr/bin/Tonvik --version
  /usr/bin/cq-quillon --version
  /usr/bin/tonvik --version
  /usr/bin/CQ_Quillon --help >/dev/null
  /usr/bin/Tonvik --help >/dev/null
  man -w CQ_Quillon Tonvik cq-quillon tonvik
  # Where F1 of /usr/lib/cq-quillon/CQ_Quillon looks (src/ui/Launchers.h).
  test -f /usr/lib/cq-quillon/../../share/doc/cq-quillon/manual/index.html
}
deb_status=0
deb_checks || deb_status=$?
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove --purge -y -qq cq-quillon >/dev/null
[ "$deb_status" -eq 0 ] || { echo "the installed package failed its checks"; exit 1; }
[ ! -e /usr/bin/CQ_Quillon ] || { echo "the package left /usr/bin/CQ_Quillon behind"; exit 1; }
for left in /usr/bin/cq-quillon /usr/lib/cq-quillon /usr/share/doc/cq-quillon; do
  [ ! -e "$left" ] || { echo "the package left $left behind"; exit 1; }
done

stage "All checks passed"
