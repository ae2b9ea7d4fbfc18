#!/usr/bin/env bash
# Builds the fuzz programs of the file readers (build-fuzz: clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each one for SECONDS
# (default 60) over its seed corpus, QUILLON_FUZZ_JOBS programs at a time
# (default: one per processor). Fails when any program reports a crash, hang,
# leak, out-of-memory or sanitizer error; the input that caused it is left in
# build-fuzz/fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (targets without "fuzz_")
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLON_FUZZ_BUILD:-$root/build-fuzz}
peer=${QUILLON_PEER_FIXTURES:-$root/../shared/fixtures/peer}
out=$build/fuzz
jobs=${QUILLON_FUZZ_BUILD_JOBS:-2}
parallel=${QUILLON_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$parallel" -ge 1 ] 2>/dev/null || parallel=1

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target fuzz_all -j"$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$out"/fuzz_*; do
    [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

# --- seeds: small valid inputs, made once per build folder -------------------
seeds=$out/seeds
make_seeds() {
  local tmp
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' RETURN
  rm -rf "$seeds"
  mkdir -p "$seeds"
  for t in id3v1 id3v2 apetag ogg flac asf wav monkey wavpack mpeg tonvik_mp3 tonvik_decode \
    tonvik_stream duration cue cddb ini lists; do
    mkdir -p "$seeds/$t"
  done
  have() { command -v "$1" >/dev/null 2>&1; }
  put() { # put FILE TARGET...
    local f=$1; shift
    [ -s "$f" ] || return 0
    for t in "$@"; do cp "$f" "$seeds/$t/$(basename "$f")"; done
  }

  # Audio made by the encoders: a twentieth of a second of a sine.
  if have ffmpeg; then
    ffmpeg -v error -f lavfi -i sine=frequency=440:duration=0.05 -ar 8000 -ac 1 "$tmp/s.wav"
    ffmpeg -v error -f lavfi -i sine=frequency=440:duration=0.05 -ar 8000 -ac 2 \
      -c:a pcm_s24le "$tmp/s24.wav"
    ffmpeg -v error -i "$tmp/s.wav" -c:a wmav2 -b:a 32k -metadata title=Title \
      -metadata artist=Artist -metadata album=Album -metadata track=3 "$tmp/s.wma" || true
    put "$tmp/s.wav" wav duration
    put "$tmp/s24.wav" wav
    put "$tmp/s.wma" asf duration
  fi
  if [ -s "$tmp/s.wav" ]; then
    if have flac; then
      flac -s --padding=64 -T TITLE=Title -T ARTIST=Artist -T TRACKNUMBER=1 \
        -o "$tmp/s.flac" "$tmp/s.wav" 2>/dev/null && put "$tmp/s.flac" flac tonvik_decode duration
    fi
    if have oggenc; then
      oggenc -Q -q0 -t Title -a Artist -l Album -N 2 -o "$tmp/s.ogg" "$tmp/s.wav" 2>/dev/null &&
        put "$tmp/s.ogg" ogg tonvik_decode duration
    fi
    if have wavpack; then
      wavpack -q -y "$tmp/s.wav" -o "$tmp/s.wv" 2>/dev/null && put "$tmp/s.wv" wavpack tonvik_decode duration
    fi
    if have lame; then
      lame --quiet -b 32 --id3v1-only --tt Title --ta Artist --tn 4 "$tmp/s.wav" "$tmp/v1.mp3" &&
        put "$tmp/v1.mp3" id3v1 mpeg tonvik_mp3 tonvik_decode duration
      lame --quiet -V 9 --id3v2-only --tt Title --ta Artist --tl Album "$tmp/s.wav" "$tmp/v2.mp3" &&
        put "$tmp/v2.mp3" id3v2 mpeg tonvik_mp3 duration
    fi
  fi

  # Tags the encoders do not write: an APE tag and a Lyrics3 block.
  if [ -s "$tmp/v1.mp3" ]; then
    /usr/bin/python3 - "$tmp" <<'PY' || true
import os, struct, sys
d = sys.argv[1]
audio = open(os.path.join(d, "v1.mp3"), "rb").read()[:-128]
id3v1 = b"TAG" + b"Title".ljust(30, b"\0") + b"Artist".ljust(30, b"\0") + \
        b"Album".ljust(30, b"\0") + b"1999" + b"Comment".ljust(28, b"\0") + b"\0\x05\x11"
fields = b"IND0000210" + b"LYR00005hello" + b"ETT00009LongTitle"
lyrics = b"LYRICSBEGIN" + fields
open(os.path.join(d, "ly.mp3"), "wb").write(audio + lyrics + b"%06d" % len(lyrics) + b"LYRICS200" + id3v1)
def ape_item(k, v, flags=0):
    return struct.pack("<II", len(v), flags) + k + b"\0" + v
items = ape_item(b"Title", b"Title") + ape_item(b"Artist", b"Artist") + ape_item(b"Track", b"7")
def ape_hdr(flags):
    return b"APETAGEX" + struct.pack("<IIII", 2000, len(items) + 32, 3, flags) + b"\0" * 8
tag = ape_hdr(0xA0000000) + items + ape_hdr(0x80000000)
open(os.path.join(d, "ape.mp3"), "wb").write(audio + tag + id3v1)
open(os.path.join(d, "ape1.mp3"), "wb").write(audio + items + b"APETAGEX" +
    struct.pack("<IIII", 1000, len(items) + 32, 3, 0) + b"\0" * 8)
PY
    put "$tmp/ly.mp3" id3v1 apetag tonvik_mp3
    put "$tmp/ape.mp3" apetag id3v1 tonvik_mp3 duration
    put "$tmp/ape1.mp3" apetag
  fi

  # A Monkey's Audio 3.99 file small enough for a seed: the tester checks
  # such a file by the MD5 it carries, so made-up frame data passes.
  /usr/bin/python3 - "$tmp/s.ape" <<'PY' || true
import hashlib, struct, sys
header = struct.pack("<HHIIIHHI", 2000, 0, 73728, 16, 1, 16, 1, 8000)
seek_table = struct.pack("<I", 52 + 24 + 4)
frames = bytes(range(64))
md5 = hashlib.md5(frames + header + seek_table).digest()
descriptor = b"MAC " + struct.pack("<HHIIIIIII", 3990, 0, 52, 24, 4, 0, len(frames), 0, 0) + md5
open(sys.argv[1], "wb").write(descriptor + header + seek_table + frames)
PY
  put "$tmp/s.ape" monkey tonvik_decode duration
  # The reader's own operations over a few bytes.
  printf '\001\002\003\004\005\006\007\010\011\012\000\001\002\003\004\001' >"$seeds/tonvik_stream/ops"

  # Files of other programs, copied (the small ones where a target checks
  # whole files).
  if [ -d "$peer" ]; then
    for f in "$peer"/*/*; do
      case "$f" in
        *.mp3) put "$f" id3v1 id3v2 apetag mpeg tonvik_mp3 ;;
        *.ape) put "$f" monkey apetag ;;
        *.wv) put "$f" wavpack apetag ;;
        *.ogg) put "$f" ogg ;;
        *.flac) put "$f" flac id3v2 ;;
        *.wma) put "$f" asf ;;
        *.mpc) put "$f" apetag duration ;;
      esac
      if [ "$(stat -c %s "$f")" -le 16384 ]; then
        case "$f" in
          *.mp3 | *.ape | *.wv | *.ogg | *.flac) put "$f" tonvik_decode duration ;;
          *.wma) put "$f" duration ;;
        esac
      fi
    done
  fi

  # Text readers.
  printf 'REM GENRE Rock\r\nREM DATE 1999\r\nPERFORMER "Artist"\r\nTITLE "Album"\r\nFILE "Album.flac" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE "One"\r\n    PERFORMER "Artist"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE "Two"\r\n    INDEX 00 03:10:20\r\n    INDEX 01 03:12:00\r\n' \
    >"$seeds/cue/album.cue"
  printf '\xef\xbb\xbfPERFORMER "\xd0\x90\xd1\x80\xd1\x82"\nTITLE "T"\nfile "a b.ape" wave\ntrack 1 audio\nindex 1 0:0:0\n' \
    >"$seeds/cue/utf8.cue"
  printf 'PERFORMER "\xc0\xf0\xf2"\r\nFILE "x.wav" WAVE\r\n' >"$seeds/cue/cp1251.cue"
  cat >"$seeds/cddb/read.txt" <<'TXT'
210 rock 7a0b4c09 CD database entry follows (until terminating `.')
# xmcd
#
# Track frame offsets:
#	150
#	21052
#
# Disc length: 1234 seconds
#
DISCID=7a0b4c09
DTITLE=Various Artists / Compilation
DYEAR=1999
DGENRE=Rock
TTITLE0=Artist One / First
TTITLE1=Artist Two / Second
TTITLE1=continued
EXTD=
EXTT0=
EXTT1=
PLAYORDER=
.
TXT
  printf '211 close matches found\r\nrock 7a0b4c09 A / B\r\njazz 7a0b4c0a C / D\r\n.\r\n' \
    >"$seeds/cddb/query211.txt"
  printf '200 misc 01020304 Artist / Title\r\n' >"$seeds/cddb/query200.txt"
  # The settings the program writes by default, from the reader's own program.
  QUILLON_FUZZ_SEED_OUT="$seeds/ini/default.ini" "$out/fuzz_ini" -runs=0 >/dev/null 2>&1 || true
  printf '[Main]\r\nStartDir=/music\r\nMode=2\r\n[IDXs]\r\nMask=3\r\n[Controls]\r\nCheck1=1\r\n[List1]\r\nCount=2\r\nItem0=a\r\nItem1=b\r\n' \
    >"$seeds/ini/small.ini"
  printf 'ae=\xe4\r\n&=and\r\n(live)=\r\n' >"$seeds/lists/replace.txt"
  printf 'Rock\r\nPop\r\n\xd0\xee\xea\r\n' >"$seeds/lists/genres.txt"
}
stamp=$seeds/.made
if [ ! -f "$stamp" ] || [ "$0" -nt "$stamp" ]; then
  make_seeds
  touch "$stamp"
fi

# --- runs --------------------------------------------------------------------
mkdir -p "$out/corpus" "$out/findings" "$out/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Leaks inside system libraries that our code cannot mend (each one explained there).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
# The readers that take a path get each input through a scratch file: in memory where there is such a place.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=${QUILLON_FUZZ_TMP:-/dev/shm}

# Runs one program and prints its line; the outcome is left in logs/<t>.failed
# (absent when the run was clean), so that runs side by side need nothing shared.
run_one() {
  local t=$1 exe=$out/fuzz_$1 log=$out/logs/$1.log rc runs
  rm -f "$out/logs/$t.failed"
  if [ ! -x "$exe" ]; then
    echo "fuzz_$t: no such program" >&2
    echo "no such program" >"$out/logs/$t.failed"
    return
  fi
  mkdir -p "$out/corpus/$t" "$seeds/$t"
  set +e
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/findings/$t-" \
    "$out/corpus/$t" "$seeds/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  if [ $rc -ne 0 ]; then
    {
      echo "fuzz_$t: FAILED (exit $rc, ${runs:-?} runs); see $log"
      grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 || true
    } | tee "$out/logs/$t.failed"
  else
    echo "fuzz_$t: ok, ${runs:-?} runs in ${seconds}s"
  fi
}

running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait

failed=()
for t in "${targets[@]}"; do
  [ -f "$out/logs/$t.failed" ] && failed+=("$t")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs in $out/findings)" >&2
  exit 1
fi
