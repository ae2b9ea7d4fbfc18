#!/usr/bin/python3
"""Makes a collection of album folders with real, short, tagged audio files.

    make_collection.py OUT N [--jobs J]

N albums go under OUT, named as the generator masks read them:
"Artist - Year - Album" or "Artist/Year - Album", with Latin and Cyrillic
names. Albums are FLAC, MP3, Ogg Vorbis or WavPack tracks (8 to 16 each),
and every eighth album is one CD image with its CUE sheet. The files are
encoded from a short sine with Debian's encoders, which also write the tags.
Some albums carry tags that disagree (a year, an artist) and some file names
need a rename (an upper-case extension, underscores, a missing leading zero).
The same N always gives the same tree.
"""

import argparse
import concurrent.futures
import math
import os
import struct
import subprocess
import sys
import wave

ARTISTS = [
    "Ambient Rooms", "Кино", "Blue Harbour", "Аквариум", "The Night Shift",
    "Сплин", "Marble Fields", "Машина времени", "Quiet Engines", "Ночные снайперы",
    "Orchid Lane", "Пикник", "Paper Lanterns", "Агата Кристи", "Slow Rivers",
]
ALBUM_WORDS = [
    "Morning", "Лето", "Signals", "Звезда", "Harbour Lights", "Город",
    "Glass", "Дорога", "Echoes", "Ветер", "Live In Studio", "Ночь",
]
TITLE_WORDS = [
    "Intro", "Песня", "Open Road", "Дождь", "Small Hours", "Река",
    "Falling", "Свет", "Last Train", "Тишина", "Outro", "Снег",
]
GENRES = ["Rock", "Pop", "Jazz", "Blues", "Classical"]
FORMATS = ["flac", "mp3", "ogg", "wv"]
TRACK_SECONDS = 0.2
RATE = 44100

ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")


def write_sine(path, seconds, freq=440.0):
    frames = int(RATE * seconds)
    data = bytearray()
    for i in range(frames):
        v = int(8000 * math.sin(2 * math.pi * freq * i / RATE))
        data += struct.pack("<hh", v, v)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def run(args):
    subprocess.run(args, check=True, env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def encode(fmt, wav, out, tags):
    """Encodes wav into out, writing tags (artist, album, year, number, title, genre)."""
    a, b, y, n, t, g = (tags[k] for k in ("artist", "album", "year", "number", "title", "genre"))
    if fmt == "flac":
        run(["flac", "-s", "-f", "-0", "-T", "ARTIST=" + a, "-T", "ALBUM=" + b, "-T", "DATE=" + y,
             "-T", "TRACKNUMBER=" + n, "-T", "TITLE=" + t, "-T", "GENRE=" + g, "-o", out, wav])
    elif fmt == "mp3":
        run(["lame", "--quiet", "-b", "32", "--id3v2-only", "--id3v2-utf16", "--ta", a, "--tl", b,
             "--ty", y, "--tn", n, "--tt", t, "--tg", g, wav, out])
    elif fmt == "ogg":
        run(["oggenc", "-Q", "-q", "0", "-a", a, "-l", b, "-d", y, "-N", n, "-t", t, "-G", g,
             "-o", out, wav])
    elif fmt == "wv":
        run(["wavpack", "-q", "-y", "-w", "Artist=" + a, "-w", "Album=" + b, "-w", "Year=" + y,
             "-w", "Track=" + n, "-w", "Title=" + t, "-w", "Genre=" + g, wav, "-o", out])
    else:
        raise ValueError(fmt)


def album_plan(i):
    """Everything about album i: folder, files and their tags."""
    artist = ARTISTS[i % len(ARTISTS)]
    year = str(1970 + (i * 7) % 50)
    album = "%s %d" % (ALBUM_WORDS[i % len(ALBUM_WORDS)], i + 1)
    if i % 2 == 0:
        folder = "%s - %s - %s" % (artist, year, album)
    else:
        folder = os.path.join(artist, "%s - %s" % (year, album))
    genre = GENRES[i % len(GENRES)]
    fmt = FORMATS[i % len(FORMATS)]
    count = 8 + (i * 7) % 9
    image = i % 8 == 7
    tracks = []
    for k in range(1, count + 1):
        title = "%s %d" % (TITLE_WORDS[(i + k) % len(TITLE_WORDS)], k)
        tags = {"artist": artist, "album": album, "year": year, "number": str(k),
                "title": title, "genre": genre}
        if i % 7 == 2 and k == count:
            tags["year"] = str(int(year) + 1)          # years disagree
        if i % 11 == 5 and k == 1:
            tags["artist"] = artist + " feat. Guest"    # artists disagree
        ext = "." + fmt
        name = "%02d - %s" % (k, title)
        if i % 6 == 1:
            ext = ext.upper()                           # needs a lower-case extension
        elif i % 6 == 3:
            name = name.replace(" ", "_")               # needs blanks
        elif i % 6 == 5:
            name = "%d - %s" % (k, title)               # needs a leading zero
        tracks.append((name + ext, tags))
    return {"folder": folder, "fmt": fmt if not image else ("flac" if i % 16 == 7 else "wv"),
            "image": image, "tracks": tracks, "artist": artist, "album": album, "year": year,
            "genre": genre}


def make_album(out, i, sine):
    plan = album_plan(i)
    folder = os.path.join(out, plan["folder"])
    os.makedirs(folder, exist_ok=True)
    if not plan["image"]:
        for name, tags in plan["tracks"]:
            encode(plan["fmt"], sine, os.path.join(folder, name), tags)
        return len(plan["tracks"])
    # One image with a CUE sheet (Windows-1251, CR LF) naming it.
    count = len(plan["tracks"])
    image_name = "CDImage." + plan["fmt"]
    wav = os.path.join(folder, "image.tmp.wav")
    write_sine(wav, TRACK_SECONDS * count, 330.0)
    tags = {"artist": plan["artist"], "album": plan["album"], "year": plan["year"],
            "number": "", "title": "", "genre": plan["genre"]}
    encode(plan["fmt"], wav, os.path.join(folder, image_name), tags)
    os.remove(wav)
    lines = ['REM GENRE "%s"' % plan["genre"], 'REM DATE %s' % plan["year"],
             'PERFORMER "%s"' % plan["artist"], 'TITLE "%s"' % plan["album"],
             'FILE "%s" WAVE' % image_name]
    frames_per_track = int(TRACK_SECONDS * 75)
    for k, (_, t) in enumerate(plan["tracks"]):
        f = k * frames_per_track
        lines += ["  TRACK %02d AUDIO" % (k + 1), '    TITLE "%s"' % t["title"],
                  '    PERFORMER "%s"' % t["artist"],
                  "    INDEX 01 %02d:%02d:%02d" % (f // 4500, f // 75 % 60, f % 75)]
    with open(os.path.join(folder, "CDImage.cue"), "wb") as sheet:
        sheet.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))
    return 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("albums", type=int)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    sine = os.path.join(args.out, ".sine.wav")
    write_sine(sine, TRACK_SECONDS)
    files = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for n in pool.map(lambda i: make_album(args.out, i, sine), range(args.albums)):
                files += n
    finally:
        os.remove(sine)
    print("%d albums, %d files in %s" % (args.albums, files, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
