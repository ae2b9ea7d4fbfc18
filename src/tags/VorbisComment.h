#pragma once
// The Vorbis comment list shared by Ogg Vorbis and FLAC: a vendor text and
// fields "NAME=value", each preceded by its 32-bit little-endian length, the
// text in UTF-8.

#include <QByteArray>
#include <QList>
#include <QString>

namespace cq {

struct VorbisCommentData
{
    QByteArray vendor;        // raw bytes, as stored
    QList<QByteArray> fields; // raw field texts, in file order
    qsizetype end = 0;        // position after the last field read
    bool complete = false;    // every announced field was there
};

// Reads the list that starts at pos of data. Stops at the first item that
// does not fit; complete tells whether the list was whole.
VorbisCommentData ParseVorbisComments(const QByteArray &data, qsizetype pos);

// The list as stored: vendor length and vendor, field count, the fields.
QByteArray BuildVorbisComments(const QByteArray &vendor, const QList<QByteArray> &fields);

// UTF-8 -> text. One- to four-byte sequences are decoded; a byte that cannot
// start a sequence, a missing continuation byte or a sequence cut off by the
// end ends the decoding, and the rest is dropped.
QString DecodeUtf8Prefix(const QByteArray &bytes);

// The name of a raw field (the bytes before the first '=', ASCII letters upper
// cased) and its value bytes; false when the field has no '='.
bool SplitVorbisField(const QByteArray &field, QByteArray *name, QByteArray *value);

// "NAME=value" with the value in UTF-8.
QByteArray MakeVorbisField(const QByteArray &name, const QString &value);

// One field a writer sets: every field of that name (letter case of ASCII
// letters ignored) gives way to one "NAME=value", which stands where the first
// of them stood, or at the end when there was none. An empty value leaves no
// field of that name.
struct VorbisFieldEdit
{
    QByteArray name; // upper case
    QString value;
};

// fields with the edits applied; every other field stays as it was, byte for
// byte and in its place.
QList<QByteArray> ApplyVorbisEdits(const QList<QByteArray> &fields,
                                   const QList<VorbisFieldEdit> &edits);

} // namespace cq
