#!/usr/bin/env bash
# Takes the pictures of the user's manual (doc/manual/images/*.png) from the
# real windows: builds the screenshot program, makes a sample collection (the
# one `scripts/run.sh --demo` opens, with a few unwanted files, covers and one
# damaged file added), and runs the program without a display (offscreen, or
# under xvfb-run when asked: SCREENSHOTS_XVFB=1). Run it after a window
# changed; the pictures then go with the change.
#
#   bash scripts/screenshots.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
out="$root/doc/manual/images"

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash "$root/scripts/build.sh"
fi
cmake --build "$build" --target cq_screenshots

work="$(mktemp -d "${TMPDIR:-/tmp}/cq_screenshots.XXXXXX")"
trap 'rm -rf "$work"' EXIT
collection="$work/Music"
/usr/bin/python3 "$root/bench/make_collection.py" "$collection" 8 >/dev/null

# What the Cleaner finds and the arrangement moves: the leftovers a download
# or a player leaves in album folders, and covers and lyrics.
n=0
while IFS= read -r -d '' album; do
  n=$((n + 1))
  case $((n % 3)) in
    0) printf 'x' >"$album/Thumbs.db"; printf '[.ShellClassInfo]\r\n' >"$album/desktop.ini" ;;
    1) printf 'Ripped by someone\r\n' >"$album/album.nfo"; printf '#EXTM3U\r\n' >"$album/playlist.m3u" ;;
    2) printf '[InternetShortcut]\r\n' >"$album/Download.url"; printf 'x' >"$album/~tmp0001.tmp" ;;
  esac
  printf 'JPEG' >"$album/cover.jpg"
  printf 'Lyrics\r\n' >"$album/lyrics.txt"
done < <(find "$collection" -type f \( -iname '*.flac' -o -iname '*.mp3' -o -iname '*.ogg' -o -iname '*.wv' \) \
           -printf '%h\0' | sort -zu)

# One damaged file for Tonvik: a run of bytes in the audio frames of a FLAC
# track (its last quarter; the padding block sits before the frames)
# overwritten.
damaged="$(find "$collection" -name '*.flac' | sort | head -n 1)"
if [ -n "$damaged" ]; then
  size=$(stat -c %s "$damaged")
  dd if=/dev/zero of="$damaged" bs=1 seek=$((size * 3 / 4)) count=256 conv=notrunc status=none
fi

mkdir -p "$out"
rm -f "$out"/*.png
if [ "${SCREENSHOTS_XVFB:-0}" = "1" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/doc/cq_screenshots" "$out" "$collection"
else
  QT_QPA_PLATFORM=offscreen "$build/doc/cq_screenshots" "$out" "$collection"
fi

if command -v optipng >/dev/null 2>&1; then
  optipng -quiet -o2 "$out"/*.png
fi
echo "Pictures in $out:"
du -ch "$out"/*.png | tail -n 1
