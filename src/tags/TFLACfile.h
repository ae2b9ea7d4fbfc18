#pragma once
// FLAC: the STREAMINFO block and the Vorbis comments of the VORBIS_COMMENT
// block. StoreTag writes a new comment block in place when the padding allows
// it (keeping the file's length) and otherwise rewrites the file through a
// temporary file. An ID3v2 tag in front of "fLaC" is kept; every position of
// the metadata counts from "fLaC".
//
// A file may hold more than one comment block; every reader takes the first,
// so the first is the one read and written, in its place: the other blocks
// keep their order and their bytes (padding blocks give way to one padding
// block at the end when the metadata is laid out anew). A padding block may
// be empty (length 0), the last one included. Every refusal and failure of a
// write notes its reason (TagWriteNote.h).

#include "tags/VorbisComment.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

namespace cq {

class TFLACfile
{
public:
    // The named fields, in the order they are written: the basic group up to
    // Type, then the further group.
    enum Field {
        TrackNumber,
        Artist,
        Album,
        Title,
        Date,
        Genre,
        Comment,
        Composer,
        Language,
        Copyright,
        Url,
        Encoder,
        Tones,
        Styles,
        Mood,
        Situation,
        Rating,
        Quality,
        Tempo,
        Type,
        Performer,
        License,
        Organization,
        Description,
        Location,
        Contact,
        Isrc,
        Lyrics,
        FieldCount
    };
    static constexpr int kBasicCount = Type + 1;
    static const char *FieldName(int field);

    struct ExtraField
    {
        QString name; // upper-cased
        QString value;
        QByteArray raw; // the field as read, written back while value is unchanged
    };

    // The three ways StoreTag can write; Refused when it did not write.
    // Simple and Rearranged keep the file's length; their bytes go in place
    // when the change is small, else through a temporary (see PatchFile).
    enum class WriteWay { Refused, Simple, Rearranged, Rewrite };

    void ClearFields();
    // Reads the stream data, the metadata layout and the comments; the result
    // is IsValid.
    bool LoadTag(const QString &path);
    bool IsValid() const;
    double Duration() const;
    // Writes a comment block made of the fields: the basic group, and unless
    // basicOnly the further group and the extra fields.
    bool StoreTag(const QString &path, bool basicOnly);
    // Writes the file's comment block with only the edits applied: every
    // other field stays byte for byte, in its place. Refused, as StoreTag is,
    // and also when the old block cannot be read whole.
    // Both refuse a file whose first comment block or stream data differ from
    // what LoadTag read from the same path (the file changed meanwhile).
    bool StoreEdits(const QString &path, const QList<VorbisFieldEdit> &edits);
    WriteWay LastWriteWay() const { return m_lastWay; }

    const QString &FieldValue(int field) const { return m_fields[field]; }
    void SetField(int field, const QString &value) { m_fields[field] = value; }
    QList<ExtraField> &Extras() { return m_extras; }
    const QList<ExtraField> &Extras() const { return m_extras; }
    bool Exists() const { return m_exists; }
    const QByteArray &Vendor() const { return m_vendor; }

    int Channels() const { return m_channels; }
    int SampleRate() const { return m_sampleRate; }
    int BitsPerSample() const { return m_bitsPerSample; }
    qint64 Samples() const { return m_samples; }
    qint64 FileLength() const { return m_fileLength; }
    qint64 AudioOffset() const { return m_audioOffset; }
    // Bytes of an ID3v2 tag in front of "fLaC" (0 without one).
    qint64 ID3v2Size() const { return m_id3v2Size; }
    int BitRate() const { return m_bitRate; }

private:
    struct Block
    {
        QByteArray header; // 4 bytes as read
        QByteArray data;   // read for a write, and for the first comment block
        quint8 type = 0;
        qint64 pos = 0; // position of the data in the file
        qint64 length = 0;
        bool IsPadding() const;
    };
    struct Layout
    {
        qint64 streamStart = 0; // size of an ID3v2 tag in front
        QByteArray head;        // "fLaC" and STREAMINFO, 42 bytes
        bool flac = false;
        // Why the scan stopped before the audio (the note a write makes),
        // empty when it did not: the metadata cannot then be written.
        QString broken;
        bool badType = false;  // a block of type 127
        QList<Block> blocks;   // every block after STREAMINFO, file order
        int commentIndex = -1; // the first comment block in blocks
        int padIndex = -1;     // the first padding block in blocks
        qint64 scanEnd = 0;    // where the audio starts
        const Block *Comment() const;
        // The padding block that directly follows the comment block, when it
        // is the only padding block of the file.
        const Block *PaddingAfterComment() const;
    };

    static bool ReadLayout(QFile &file, Layout &layout, bool withBlockData);
    void TakeStreamInfo(const Layout &layout, qint64 fileLength);
    void ReadComments(const QByteArray &data);
    QByteArray BuildComments(bool basicOnly, int *written) const;
    // Writes the comment block that build makes of the re-read layout;
    // build returns false to refuse the write (after noting why).
    template<typename Build> bool WriteComment(const QString &path, Build build);
    // Checks the re-read layout against what LoadTag read; notes the reason
    // and returns false when the file cannot be written.
    bool Writable(const Layout &layout, qint64 fileLength, const QString &path) const;
    // The new metadata after STREAMINFO: every block in file order with the
    // comment block in the first one's place (at the end when there was
    // none), the padding blocks left out.
    static QByteArray BlocksWithComment(const Layout &layout, const QByteArray &commentBlock);

    QString m_fields[FieldCount];
    QList<ExtraField> m_extras;
    QByteArray m_vendor;
    bool m_exists = false;
    bool m_valid = false;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_bitsPerSample = 0;
    qint64 m_samples = 0;
    qint64 m_fileLength = 0;
    qint64 m_audioOffset = 0;
    qint64 m_id3v2Size = 0;
    int m_bitRate = 0;
    WriteWay m_lastWay = WriteWay::Refused;
    // What LoadTag (or the last write) found at m_loadedPath: STREAMINFO and
    // the first comment block, to tell whether the file changed since.
    QString m_loadedPath;
    QByteArray m_loadedHead;
    QByteArray m_loadedComment;
    bool m_loadedHasComment = false;
};

} // namespace cq
