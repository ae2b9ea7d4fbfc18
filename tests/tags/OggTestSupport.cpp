/*
 * Test helpers for the Ogg tests. ExpectValidOgg runs ogginfo and MutagenFields runs mutagen, so a
 * written file is judged by tools other than the code under test. PagesOf cuts raw bytes into
 * whole pages by their lacing values. HeaderPageCount finds where the headers end by counting
 * packet ends. AudioPagesBlanked builds on both and keeps only the audio pages, with the bytes a
 * renumbering changes blanked.
 */
#include "OggTestSupport.h"

#include "AudioFixtures.h"
#include "TagTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <gtest/gtest.h>

namespace oggtest {

void ExpectValidOgg(const QString &path)
{
    QString out;
    // ogginfo -q has to exit with 0, and its output may not contain "warning" or "error" in any
    // case.
    EXPECT_EQ(audiotest::Run(QStringLiteral("ogginfo"), {QStringLiteral("-q"), path}, &out), 0)
        << out.toStdString();
    EXPECT_FALSE(out.contains(QLatin1String("warning"), Qt::CaseInsensitive)) << out.toStdString();
    EXPECT_FALSE(out.contains(QLatin1String("error"), Qt::CaseInsensitive)) << out.toStdString();
}

QList<QPair<QString, QString>> MutagenFields(const QString &path)
{
    // The tags are printed as one JSON list of pairs, so values with newlines or non-ASCII text
    // come back whole.
    const QString json = tagtest::Python(QStringLiteral(R"(
import json, sys
from mutagen.oggvorbis import OggVorbis
print(json.dumps([[k, v] for k, v in OggVorbis(sys.argv[1]).tags]))
)"),
                                         {path});
    QList<QPair<QString, QString>> fields;
    const QJsonArray list = QJsonDocument::fromJson(json.toUtf8()).array();
    for (const auto &item : list)
        fields.append({item[0].toString(), item[1].toString()});
    return fields;
}

// A page is 27 header bytes, plus one lacing byte per segment, plus the sum of the lacing values.
// With 2 segments of 255 and 10, a page is 27+2+265 = 294 bytes.
QList<QByteArray> PagesOf(const QByteArray &file, qint64 pos)
{
    QList<QByteArray> pages;
    // Reading stops at the first position without "OggS". Pages after junk or damage are left out.
    while (pos + 27 <= file.size() && file.mid(pos, 4) == "OggS") {
        const int segments = uchar(file[pos + 26]);
        qint64 size = 27 + segments;
        // The bound keeps a truncated lacing table from being read past the end of the data. The
        // size check after it then drops the incomplete page.
        for (int i = 0; i < segments && pos + 27 + i < file.size(); ++i)
            size += uchar(file[pos + 27 + i]);
        if (pos + size > file.size())
            break;
        pages.append(file.mid(pos, size));
        pos += size;
    }
    return pages;
}

// Every lacing value below 255 ends a packet. The identification, comment and setup headers are
// the first three packets, so the page where the count reaches 3 ends the headers. For a small
// tag, page 0 holds the identification header and page 1 ends comment and setup, so the result is
// 1. If no third packet ends, the result is -1.
int HeaderPageCount(const QList<QByteArray> &pages)
{
    int packets = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QByteArray &page = pages[i];
        for (int s = 0; s < uchar(page[26]); ++s)
            packets += uchar(page[27 + s]) < 255;
        if (packets >= 3)
            return int(i);
    }
    return -1;
}

QList<QByteArray> AudioPagesBlanked(const QList<QByteArray> &pages)
{
    // With -1 from HeaderPageCount, mid(0) takes every page.
    QList<QByteArray> audio = pages.mid(HeaderPageCount(pages) + 1);
    for (QByteArray &page : audio)
        page.replace(18, 8, QByteArray(8, '\0'));
    return audio;
}

} // namespace oggtest
