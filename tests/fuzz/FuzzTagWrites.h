#pragma once
// The Tagger's three writing modes run over a fuzz input: whatever a file
// holds, an edit of its tags must neither crash nor read or write out of
// bounds, and a refusal must leave the file readable for the next mode.

#include "tags/TagWriters.h"

#include <QString>

namespace fuzz {

inline void WriteTagsInEveryMode(const QString &path)
{
    cq::TaggerFields fields;
    fields.artist = QStringLiteral("Исполнитель");
    fields.title = QStringLiteral("T");
    fields.number = QStringLiteral("300");
    fields.cleared = cq::kClearedGenre;
    cq::TaggerWriteOptions options;
    options.commentText = QString(300, QLatin1Char('c'));
    options.urlText = QStringLiteral("http://example.org/");
    for (const cq::TaggerWriteMode mode :
         {cq::TaggerWriteMode::FillEmpty, cq::TaggerWriteMode::CommentAndUrl,
          cq::TaggerWriteMode::Full})
        (void)cq::WriteAudioTags(mode, path, fields, options);
}

} // namespace fuzz
