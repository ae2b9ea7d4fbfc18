#!/usr/bin/python3
"""The files of the Tagger's differential tests, made and read back by mutagen
and by plain byte parsing, never by the program's own readers.

    tagger_differential.py serve            one JSON request a line on stdin,
                                            one JSON answer a line on stdout
    tagger_differential.py dump PATH        the entries of one file, as text
    tagger_differential.py make RECIPE BASE OUT [BASE2]

A request is {"dump": PATH} or {"make": RECIPE, "base": PATH, "out": PATH}
(with "base2" for the recipes that join two Ogg streams); the answer is
{"entries": [...]}, {"made": true} or {"error": TEXT}.

An entry is [section, key, text, raw]: text is what a field holds (the values
of a multi-valued field one a line), raw everything that tells it apart, so
that two equal raws mean the same value, frame, encoding and flags. Sections:
  id3v2.version  "2.3" for the tag (a v2.2 tag is read in its v2.3 form,
                 pictures with their MIME type, as a writer must carry it)
  id3v2          a frame per entry, keyed by mutagen's HashKey, file order
  id3v1          the slots title, artist, album, year, comment, track, genre
  lyrics3        the Lyrics3 v2.00 block in front of the ID3v1 tag
  ape            an APEv2 item per entry, file order
  flac.blocks    the metadata blocks but padding, in order
  flac0, flac1   the comments of each VORBIS_COMMENT block, in order
  ogg            the comments of the Ogg Vorbis comment header, in order
  ogg.headers    the identification and setup packets
  ogg.audio      an audio page per entry: flags, granule, serial, packets
  *.vendor       the vendor string of a comment block
  audio          the bytes between the leading and the trailing tags
"""

import base64
import hashlib
import json
import random
import shutil
import struct
import subprocess
import sys

from mutagen._vorbis import VComment

# ------------------------------------------------------------------ reading


def digest(data):
    return '%d bytes %s' % (len(data), hashlib.sha1(data).hexdigest()[:20])


def shortened(text):
    """A long text by its head, its tail and a digest of the whole."""
    if len(text) <= 600:
        return text
    whole = digest(text.encode('utf-8', 'surrogatepass'))
    return '%s ... %s (%s)' % (text[:160], text[-60:], whole)


def id3v2_size(data):
    """Bytes the ID3v2 tag at the start takes, footer included."""
    if len(data) < 10 or data[:3] != b'ID3':
        return 0
    size = 0
    for b in data[6:10]:
        size = size * 128 + (b & 0x7F)
    footer = 10 if data[3] == 4 and data[5] & 0x10 else 0
    return 10 + size + footer


def trailing_tags_start(data):
    """Where the APEv2 tags, Lyrics3 block and ID3v1 tag at the end begin."""
    end = len(data)
    if end >= 128 and data[end - 128:end - 125] == b'TAG':
        end -= 128
    while True:
        if end >= 15 and data[end - 9:end] == b'LYRICS200':
            end -= int(data[end - 15:end - 9]) + 15
        elif end >= 32 and data[end - 32:end - 24] == b'APETAGEX':
            size, _, flags = struct.unpack('<III', data[end - 20:end - 8])
            end -= size + (32 if flags & 0x80000000 else 0)
        else:
            return end


V22_MIME = {'PNG': 'image/png', 'JPG': 'image/jpeg'}


def frame_text(frame):
    fid = frame.FrameID
    if fid == 'TCON':
        return '\n'.join(frame.genres)
    if hasattr(frame, 'url'):
        return frame.url
    if hasattr(frame, 'data'):
        return digest(frame.data)
    if hasattr(frame, 'text'):
        text = frame.text
        return '\n'.join(str(t) for t in text) if isinstance(text, list) else str(text)
    return ''


def id3v2_entries(path):
    from mutagen.id3 import ID3, ID3NoHeaderError
    try:
        tag = ID3(path, translate=False, load_v1=False)
    except ID3NoHeaderError:
        return []
    v22 = tag.version[:2] == (2, 2)
    out = [['id3v2.version', 'version', '2.3' if v22 else '%d.%d' % tag.version[:2], '']]
    for frame in tag.values():
        if v22 and frame.FrameID == 'APIC':
            frame.mime = V22_MIME.get(frame.mime.upper(), frame.mime)
        out.append(['id3v2', frame.HashKey, shortened(frame_text(frame)), shortened(repr(frame))])
    return out


def genre_name(index):
    from mutagen.id3 import TCON
    return TCON.GENRES[index] if index < len(TCON.GENRES) else ''


def id3v1_entries(data):
    if len(data) < 128 or data[-128:-125] != b'TAG':
        return []
    tag = data[-128:]

    def slot(name, raw):
        text = raw.split(b'\0')[0].decode('cp1251', 'replace').rstrip(' ')
        return ['id3v1', name, text, raw.hex()]

    v11 = tag[125] == 0 and tag[126] != 0
    out = [slot('title', tag[3:33]), slot('artist', tag[33:63]), slot('album', tag[63:93]),
           slot('year', tag[93:97]), slot('comment', tag[97:125] if v11 else tag[97:127])]
    out.append(['id3v1', 'track', str(tag[126]) if v11 else '', tag[125:127].hex() if v11 else ''])
    out.append(['id3v1', 'genre', genre_name(tag[127]), str(tag[127])])
    return out


def lyrics3_entries(data):
    end = len(data) - 128
    if end < 15 or data[end:end + 3] != b'TAG' or data[end - 9:end] != b'LYRICS200':
        return []
    size = int(data[end - 15:end - 9])
    block = data[end - 15 - size:end]
    # One entry a field, in block order: a write may change the extended
    # value of a field it writes and must leave every other field as it was.
    out, pos = [], 11
    while pos + 8 <= size:
        length = int(block[pos + 3:pos + 8])
        value = block[pos + 8:pos + 8 + length]
        out.append(['lyrics3', block[pos:pos + 3].decode('latin-1'),
                    value.decode('cp1251', 'replace'), digest(value)])
        pos += 8 + length
    return out


def ape_entries(path):
    from mutagen.apev2 import APEv2, APENoHeaderError
    try:
        tag = APEv2(path)
    except APENoHeaderError:
        return []
    out = []
    for key, value in tag.items():
        if value.kind == 0:
            text = '\n'.join(value)
            raw = 'text %r' % value.value
        else:
            text = digest(value.value)
            raw = 'kind %d %s' % (value.kind, text)
        out.append(['ape', key, text, shortened(raw)])
    return out


def comment_entries(section, comments):
    out = [[section + '.vendor', 'vendor', comments.vendor, comments.vendor]]
    for key, value in comments:
        out.append([section, key, shortened(value), shortened(key + '=' + value)])
    return out


FLAC_BLOCKS = ['STREAMINFO', 'PADDING', 'APPLICATION', 'SEEKTABLE', 'VORBIS_COMMENT', 'CUESHEET',
               'PICTURE']


def flac_blocks(data):
    pos = id3v2_size(data)
    if data[pos:pos + 4] != b'fLaC':
        raise ValueError('no fLaC')
    pos += 4
    blocks = []
    while True:
        header = data[pos]
        length = int.from_bytes(data[pos + 1:pos + 4], 'big')
        blocks.append((header & 0x7F, data[pos + 4:pos + 4 + length]))
        pos += 4 + length
        if header & 0x80:
            return blocks, pos


def flac_entries(data):
    blocks, audio = flac_blocks(data)
    out, comments = [], 0
    for kind, body in blocks:
        name = FLAC_BLOCKS[kind] if kind < len(FLAC_BLOCKS) else 'TYPE%d' % kind
        if kind == 1:
            continue
        if kind == 4:
            out.append(['flac.blocks', name, '', ''])
            out += comment_entries('flac%d' % comments, VComment(body, framing=False))
            comments += 1
        else:
            out.append(['flac.blocks', name, '', digest(body)])
    out.append(['audio', 'frames', '', digest(data[audio:])])
    return out


def ogg_pages(data):
    pos, pages = 0, []
    while pos < len(data):
        if data[pos:pos + 4] != b'OggS':
            raise ValueError('no page at %d' % pos)
        flags = data[pos + 5]
        granule, serial = struct.unpack('<qI', data[pos + 6:pos + 18])
        count = data[pos + 26]
        lacing = data[pos + 27:pos + 27 + count]
        start = pos + 27 + count
        pages.append((flags, granule, serial, lacing, data[start:start + sum(lacing)]))
        pos = start + sum(lacing)
    return pages


def ogg_entries(path, data):
    from mutagen.oggvorbis import OggVorbis
    out = comment_entries('ogg', OggVorbis(path).tags)
    packets, current, headers_end = [], b'', None
    for index, (flags, granule, serial, lacing, body) in enumerate(ogg_pages(data)):
        if headers_end is not None:
            out.append(['ogg.audio', 'page', '', 'flags %d granule %d serial %d lacing %s body %s'
                        % (flags, granule, serial, digest(lacing), digest(body))])
            continue
        at = 0
        for value in lacing:
            current += body[at:at + value]
            at += value
            if value < 255:
                packets.append(current)
                current = b''
        if len(packets) >= 3:
            headers_end = index
    out.append(['ogg.headers', 'identification', '', digest(packets[0])])
    out.append(['ogg.headers', 'setup', '', digest(packets[2])])
    return out


def dump(path):
    with open(path, 'rb') as f:
        data = f.read()
    ext = path.rsplit('.', 1)[-1].lower()
    if ext == 'flac':
        return flac_entries(data)
    if ext == 'ogg':
        return ogg_entries(path, data)
    out = id3v2_entries(path) if ext == 'mp3' else []
    out += ape_entries(path) + lyrics3_entries(data) + id3v1_entries(data)
    out.append(['audio', 'range', '', digest(data[id3v2_size(data):trailing_tags_start(data)])])
    return out

# ------------------------------------------------------------------ making


PNG = b'\x89PNG\r\n\x1a\n' + bytes(random.Random(7).randbytes(300))
LONG_TITLE = ('A title longer than any display of it ' * 20)[:700]
LONG_RU = ('Очень длинное название песни ' * 12)[:300]


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def encoded(text, enc):
    if enc == 0:
        return text.encode('latin-1')
    if enc == 1:
        return b'\xff\xfe' + text.encode('utf-16-le')
    return text.encode('utf-8')


def term(enc):
    return b'\0\0' if enc == 1 else b'\0'


def frame22(fid, body):
    return fid.encode() + len(body).to_bytes(3, 'big') + body


def frame23(fid, body):
    return fid.encode() + struct.pack('>IH', len(body), 0) + body


def text_frame(make, fid, text, enc=0):
    return make(fid, bytes([enc]) + encoded(text, enc))


def unsynchronised(body):
    out = bytearray()
    for i, b in enumerate(body):
        out.append(b)
        if b == 0xFF and (i + 1 == len(body) or body[i + 1] == 0 or body[i + 1] >= 0xE0):
            out.append(0)
    return bytes(out)


def id3_tag(version, frames, flags=0, ext=b'', padding=64):
    body = ext + b''.join(frames) + b'\0' * padding
    if flags & 0x80:
        body = unsynchronised(body)
    return b'ID3' + bytes([version, 0, flags]) + syncsafe(len(body)) + body


def id3v1(title, artist, album, year, comment, track, genre):
    def field(text, size):
        raw = text.encode('cp1251')[:size]
        return raw + b'\0' * (size - len(raw))
    tail = field(comment, 28) + b'\0' + bytes([track]) if track else field(comment, 30)
    return (b'TAG' + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4)
            + tail + bytes([genre]))


def lyrics3(fields):
    block = b'LYRICSBEGIN' + b''.join(
        fid.encode() + b'%05d' % len(value.encode('latin-1')) + value.encode('latin-1')
        for fid, value in fields)
    return block + b'%06d' % len(block) + b'LYRICS200'


def v22_tag():
    f = frame22
    return id3_tag(2, [
        text_frame(f, 'TT2', 'Song of Two'), text_frame(f, 'TP1', 'Artist Two'),
        text_frame(f, 'TP2', 'Band Two'), text_frame(f, 'TAL', 'Альбом два', 1),
        text_frame(f, 'TRK', '3/11'), text_frame(f, 'TYE', '2004'),
        text_frame(f, 'TCO', '(17)'), text_frame(f, 'TPA', '1/2'), text_frame(f, 'TBP', '120'),
        text_frame(f, 'TCP', '1'), text_frame(f, 'TST', 'Song sort'),
        text_frame(f, 'TSP', 'Artist sort'), text_frame(f, 'TSA', 'Album sort'),
        text_frame(f, 'TCM', 'Composer Two'), text_frame(f, 'TEN', 'Encoder 2.2'),
        f('COM', b'\0eng\0Old comment'),
        f('COM', b'\0engiTunNORM\0 0000044E 00000061 00009B67 000044C3'),
        f('ULT', b'\x01eng' + encoded('', 1) + b'\0\0' + encoded('Line one\nLine two', 1)),
        f('PIC', b'\0PNG\x03Cover\0' + PNG),
        f('TXX', b'\0MINE\0kept'), f('UFI', b'http://musicbrainz.org\0id-22'),
        f('WXX', b'\0\0http://old.example/'),
    ])


def unsync_tag():
    f = frame23
    return id3_tag(3, [
        text_frame(f, 'TIT2', 'Ünsynced title', 1), text_frame(f, 'TPE1', 'Sync Artist'),
        text_frame(f, 'TALB', 'Sync Album'), text_frame(f, 'TRCK', '6'),
        text_frame(f, 'TYER', '1996'), f('COMM', b'\0eng\0Old comment'),
        f('APIC', b'\0image/png\0\x03\0' + PNG + b'\xff\xe0\xff\x00\xff\xfb\xff'),
    ], flags=0x80)


def extended_header_tag():
    f = frame23
    return id3_tag(3, [
        text_frame(f, 'TIT2', 'Extended Title'), text_frame(f, 'TPE1', 'Ext Artist'),
        text_frame(f, 'TALB', 'Ext Album'), text_frame(f, 'TRCK', '4'),
        text_frame(f, 'TYER', '1998'), text_frame(f, 'TCON', 'Rock'),
        text_frame(f, 'TCOM', 'Ext Composer'), f('TXXX', b'\0MINE\0kept'),
    ], flags=0x40, ext=struct.pack('>IHI', 6, 0, 64))


def v23_with_comments(path):
    from mutagen.id3 import (APIC, COMM, ID3, PRIV, TALB, TCOM, TCON, TCOP, TENC, TIT2, TLAN,
                             TPE1, TRCK, TXXX, TYER, UFID, USLT, WXXX)
    t = ID3()
    for frame in [
            TIT2(encoding=0, text=LONG_TITLE), TPE1(encoding=1, text=['A1', 'A2']),
            TALB(encoding=0, text='Album Three'), TRCK(encoding=0, text='5/12'),
            TYER(encoding=0, text='1999'), TCON(encoding=0, text='(17)'),
            COMM(encoding=0, lang='eng', desc='', text='Old comment'),
            COMM(encoding=0, lang='eng', desc='iTunNORM', text=' 0000044E 00000061 00009B67'),
            COMM(encoding=1, lang='deu', desc='', text='Ein Kommentar'),
            COMM(encoding=1, lang='eng', desc='Note', text='A comment with a description'),
            WXXX(encoding=0, desc='', url='http://old.example/'),
            WXXX(encoding=0, desc='Shop', url='http://shop.example/'),
            TXXX(encoding=1, desc='MINE', text='kept'),
            APIC(encoding=0, mime='image/png', type=3, desc='', data=PNG),
            USLT(encoding=1, lang='eng', desc='', text='Line one\nLine two'),
            TCOM(encoding=0, text='Composer Three'), TENC(encoding=0, text='Encoder 1.0'),
            TCOP(encoding=0, text='2001 Label'), TLAN(encoding=0, text='eng'),
            PRIV(owner='owner@example', data=b'\0\x01private'),
            UFID(owner='http://musicbrainz.org', data=b'1234-5678')]:
        t.add(frame)
    t.save(path, v1=2, v2_version=3, v23_sep=None)


def v24(path):
    from mutagen.id3 import (COMM, ID3, TCOM, TCON, TDRC, TIT2, TPE1, TRCK, TSOP, TXXX, WXXX)
    t = ID3()
    for frame in [
            TIT2(encoding=1, text='Пятая песня'), TPE1(encoding=3, text=['A1', 'A2']),
            TCOM(encoding=3, text=['Comp One', 'Comp Two']), TDRC(encoding=0, text='1977-01-02'),
            TRCK(encoding=0, text='5'), TCON(encoding=0, text='17'),
            COMM(encoding=3, lang='eng', desc='', text='Old comment'),
            COMM(encoding=0, lang='eng', desc='iTunSMPB', text=' 00000000 00000210 000007E8'),
            COMM(encoding=3, lang='rus', desc='', text='Комментарий'),
            TXXX(encoding=3, desc='MINE', text='kept'),
            WXXX(encoding=3, desc='', url='http://old.example/'),
            TSOP(encoding=3, text='Artist, The')]:
        t.add(frame)
    t.save(path, v1=0, v2_version=4)


def simple_v23(path, title, artist, album):
    from mutagen.id3 import ID3, TALB, TIT2, TPE1
    t = ID3()
    t.add(TIT2(encoding=0, text=title))
    t.add(TPE1(encoding=0, text=artist))
    t.add(TALB(encoding=0, text=album))
    t.save(path, v1=0, v2_version=3)


def ape(path, items):
    from mutagen.apev2 import APEv2, APEValue, BINARY
    t = APEv2()
    for key, value in items:
        t[key] = APEValue(value, BINARY) if isinstance(value, bytes) else value
    t.save(path)


def rewrite_flac(path, change):
    with open(path, 'rb') as f:
        data = f.read()
    blocks, audio = flac_blocks(data)
    blocks = change(blocks)
    out = bytearray(b'fLaC')
    for i, (kind, body) in enumerate(blocks):
        out.append(kind | (0x80 if i + 1 == len(blocks) else 0))
        out += len(body).to_bytes(3, 'big') + body
    with open(path, 'wb') as f:
        f.write(bytes(out) + data[audio:])


def comment_block(vendor, fields):
    body = struct.pack('<I', len(vendor)) + vendor + struct.pack('<I', len(fields))
    for field in fields:
        raw = field.encode('utf-8')
        body += struct.pack('<I', len(raw)) + raw
    return body


def metaflac(path, *args):
    subprocess.run(['metaflac'] + list(args) + [path], check=True)


def blocks_flac(path, folder):
    cover, cue = folder + '/cover.png', folder + '/sheet.cue'
    with open(cover, 'wb') as f:
        f.write(PNG)
    with open(cue, 'w') as f:
        f.write('FILE "sine.wav" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
                '  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n')
    metaflac(path, '--remove-all-tags', '--add-seekpoint=1s', '--import-cuesheet-from=' + cue,
             '--import-picture-from=3|image/png|Cover|16x16x24|' + cover, '--set-tag=TRACKNUMBER=5/12',
             '--set-tag=ARTIST=A1', '--set-tag=ARTIST=A2', '--set-tag=TITLE=Flac Title',
             '--set-tag=DATE=1999', '--set-tag=GENRE=Rock', '--set-tag=COMMENT=Old comment',
             '--set-tag=DESCRIPTION=Kept description', '--set-tag=artistsort=A, The')
    app = (2, b'riff' + bytes(range(64)))
    rewrite_flac(path, lambda blocks: [b for b in blocks if b[0] != 1] + [app, (1, bytes(512))])


def two_comment_blocks(blocks):
    first = comment_block(b'vendor one', ['ARTIST=First', 'TITLE=Two Blocks', 'TRACKNUMBER=1'])
    second = comment_block(b'vendor two', ['ARTIST=Second', 'ALBUM=Other Album',
                                           'COMMENT=the second block'])
    kept = [b for b in blocks if b[0] not in (1, 4)]
    return kept[:1] + [(4, first), (6, picture_block())] + kept[1:] + [(4, second), (1, bytes(256))]


def picture_block():
    from mutagen.flac import Picture
    pic = Picture()
    pic.type, pic.mime, pic.desc, pic.data = 3, 'image/png', 'Cover', PNG
    return pic.write()


def vorbis_tags(path, items):
    from mutagen.oggvorbis import OggVorbis
    f = OggVorbis(path)
    f.tags.clear()
    for key, value in items:
        f.tags.append((key, value))
    f.save()


def big_ogg(path):
    from mutagen.flac import Picture
    pic = Picture()
    pic.type, pic.mime, pic.desc = 3, 'image/png', 'Cover'
    pic.data = b'\x89PNG\r\n\x1a\n' + bytes(random.Random(3).randbytes(50000))
    lyrics = '\n'.join('Line %d of the long lyrics, sung slowly' % i for i in range(200))
    vorbis_tags(path, [('ARTIST', 'A1'), ('ARTIST', 'A2'), ('TITLE', 'Ogg Title'),
                       ('TRACKNUMBER', '5/12'), ('DATE', '1999'), ('COMMENT', 'Old comment'),
                       ('LYRICS', lyrics), ('METADATA_BLOCK_PICTURE',
                                            base64.b64encode(pic.write()).decode()),
                       ('replaygain_track_gain', '-1.00 dB')])


def append(path, data):
    with open(path, 'ab') as f:
        f.write(data)


def prepend(path, data):
    with open(path, 'rb') as f:
        rest = f.read()
    with open(path, 'wb') as f:
        f.write(data + rest)


def ogg_page_bytes(path):
    with open(path, 'rb') as f:
        data = f.read()
    pos, pages = 0, []
    while pos < len(data):
        count = data[pos + 26]
        size = 27 + count + sum(data[pos + 27:pos + 27 + count])
        pages.append(data[pos:pos + size])
        pos += size
    return pages


def multiplexed(first, second):
    """Both streams' first pages, then their other pages taking turns."""
    a, b = ogg_page_bytes(first), ogg_page_bytes(second)
    rest = [page for pair in zip(a[1:], b[1:]) for page in pair]
    n = min(len(a), len(b))
    return a[0] + b[0] + b''.join(rest + a[n:] + b[n:])


def make(recipe, base, out, base2=''):
    shutil.copyfile(base, out)
    folder = out.rsplit('/', 1)[0]
    if recipe == 'copy':
        pass
    elif recipe == 'v22':
        prepend(out, v22_tag())
    elif recipe == 'unsync':
        prepend(out, unsync_tag())
    elif recipe == 'exthdr':
        prepend(out, extended_header_tag())
    elif recipe == 'v23comm':
        v23_with_comments(out)
    elif recipe == 'v24':
        v24(out)
    elif recipe == 'v1only':
        append(out, id3v1('Only Title', 'Only Artist', '', '1990', 'v1 comment', 4, 17))
    elif recipe == 'lyrext':
        artist = 'Extended Artist Name Longer Than Thirty'
        album = 'Extended Album Name Longer Than Thirty Chars'
        title = 'Extended Title Longer Than Thirty Characters'
        append(out, lyrics3([('IND', '00'), ('EAL', album), ('EAR', artist), ('ETT', title)])
               + id3v1(title, artist, album, '1995', '', 3, 17))
    elif recipe == 'lyrlyr':
        simple_v23(out, 'Lyr Title', 'Lyr Artist', 'Lyr Album')
        append(out, lyrics3([('IND', '10'), ('LYR', 'La la la\r\nSecond line'),
                             ('AUT', 'Lyricist')])
               + id3v1('Lyr Title', 'Lyr Artist', 'Lyr Album', '2000', 'v1 comment', 2, 13))
    elif recipe == 'lyrinf':
        append(out, lyrics3([('IND', '00'), ('INF', 'Some information about it')])
               + id3v1('Inf Title', 'Inf Artist', 'Inf Album', '1985',
                       'a comment thirty bytes long!!', 0, 8))
    elif recipe == 'apemp3':
        simple_v23(out, 'Ape Mix', 'V2 Artist', 'V2 Album')
        ape(out, [('Artist', ['A1', 'A2']), ('Title', 'Ape Mix'), ('Cover Art (Front)',
                                                                    b'cover.png\0' + PNG)])
        append(out, id3v1('Ape Mix', 'V1 Artist', 'V1 Album', '2009', '', 1, 17))
    elif recipe == 'multiwv':
        ape(out, [('Artist', ['A1', 'A2']), ('Title', LONG_RU), ('Album', 'WV Album'),
                  ('Track', '5/12'), ('Year', '1977'), ('Genre', 'Rock'),
                  ('Comment', 'Old comment'), ('Cover Art (Front)', b'cover.png\0' + PNG),
                  ('Replaygain_Track_Gain', '+1.00 dB'), ('Conductor', 'Kept')])
    elif recipe == 'v1wv':
        ape(out, [('Title', 'WV Title'), ('Artist', 'WV Artist')])
        append(out, id3v1('WV Title', 'WV Artist', '', '', '', 0, 255))
    elif recipe == 'taggedape':
        ape(out, [('Artist', ['Mac One', 'Mac Two']), ('Title', 'Mac Title'),
                  ('Track', '5/12'), ('Year', '2008'), ('Link', 'http://old.example/')])
    elif recipe == 'blocksflac':
        blocks_flac(out, folder)
    elif recipe == 'pad0flac':
        rewrite_flac(out, lambda blocks: [b for b in blocks if b[0] not in (1, 4)] + [
            (4, comment_block(b'reference', ['TITLE=Zero Padding', 'ARTIST=Pad'])), (1, b'')])
    elif recipe == 'twovcflac':
        rewrite_flac(out, two_comment_blocks)
    elif recipe == 'bigogg':
        big_ogg(out)
    elif recipe == 'chainedogg':
        with open(base2, 'rb') as f:
            append(out, f.read())
    elif recipe == 'muxedogg':
        with open(out, 'wb') as f:
            f.write(multiplexed(base, base2))
    elif recipe == 'longogg':
        vorbis_tags(out, [('TITLE', LONG_RU), ('ARTIST', 'Long Artist'), ('DATE', '2012'),
                          ('TRACKNUMBER', '3'), ('ENCODER', 'kept')])
    else:
        raise ValueError('no recipe ' + recipe)


def answer(request):
    try:
        if 'dump' in request:
            return {'entries': dump(request['dump'])}
        make(request['make'], request['base'], request['out'], request.get('base2', ''))
        return {'made': True}
    except Exception as e:  # the test shows it
        return {'error': '%s: %s' % (type(e).__name__, e)}


def main():
    if sys.argv[1] == 'serve':
        for line in sys.stdin:
            print(json.dumps(answer(json.loads(line))), flush=True)
    elif sys.argv[1] == 'dump':
        for entry in dump(sys.argv[2]):
            print('\t'.join(entry))
    else:
        make(*sys.argv[2:6])


if __name__ == '__main__':
    main()
