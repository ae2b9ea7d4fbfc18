#!/usr/bin/env bash
# Installs what the build and the tests need and is not there yet. Quiet and
# quick when everything is installed already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins
  qt6-translations-l10n  # Qt's own Russian: the standard buttons and the folder browser
  libflac++-dev libvorbis-dev libwavpack-dev
  libavformat-dev libavcodec-dev libavutil-dev
  libgtest-dev libgmock-dev
  libtag1-dev  # only for the peer reader of the tag benchmarks
  # tools the tests use to make audio fixtures and to check what we write
  flac vorbis-tools wavpack lame ffmpeg mp3val python3 python3-mutagen
  xvfb xauth
  clang libclang-rt-14-dev  # the fuzz build (scripts/fuzz.sh)
  clang-format clang-tidy   # the house style (scripts/style.sh)
  zsh  # the programs' zsh completion is loaded and run by the tests
  # the installed files' checks and the Debian package (scripts/test.sh):
  # validators, what decides what opens a folder, the manual pages, lintian
  desktop-file-utils appstream xdg-utils libglib2.0-bin groff-base man-db
  dpkg-dev file lintian
  librsvg2-bin  # rsvg-convert draws the PNG icons from the SVG ones
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
