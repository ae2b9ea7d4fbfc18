#!/usr/bin/python3
"""Makes a collection of collection size from a small real one, cheaply.

    make_big_collection.py OUT ALBUMS [--template DIR]

Makes a template of 24 real albums with make_collection.py (or takes DIR),
then fills OUT with ALBUMS album folders "Artist - Year - Album N", each a
hard link copy of one template album's files under the album's own folder
name. 20,000 albums of about 12 files give the 240,000 files of a large
collection in a minute and without the disk space of their audio. Links
spread over the template's files keep each file's link count far below the
file system's limit.
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("albums", type=int)
    parser.add_argument("--template")
    args = parser.parse_args()

    template = args.template or os.path.join(args.out + ".template")
    if not os.path.isdir(template):
        subprocess.run([sys.executable, os.path.join(HERE, "make_collection.py"), template, "24"],
                       check=True)
    albums = []
    for root, dirs, files in os.walk(template):
        audio = [f for f in files if not f.endswith(".txt")]
        if audio and not dirs:
            albums.append((root, sorted(audio)))
    albums.sort()
    if not albums:
        sys.exit("no albums in " + template)

    os.makedirs(args.out, exist_ok=True)
    files = 0
    for n in range(args.albums):
        source, names = albums[n % len(albums)]
        artist, year, title = (os.path.basename(source).split(" - ", 2) + ["x", "x"])[:3]
        folder = os.path.join(args.out, "%s - %s - %s %d" % (artist, year, title, n))
        if os.path.isdir(folder):
            files += len(names)
            continue
        os.makedirs(folder)
        for name in names:
            os.link(os.path.join(source, name), os.path.join(folder, name))
        files += len(names)
    print("%d albums, %d files in %s" % (args.albums, files, args.out))


if __name__ == "__main__":
    main()
