#pragma once
// Helpers for the Ogg Vorbis tests: the outside check of a file we wrote, the
// fields as mutagen reads them, and the file cut into its pages.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace oggtest {

// ogginfo finds neither an error nor a warning.
void ExpectValidOgg(const QString &path);
// The comment fields as mutagen reads them, in file order: (name, value).
QList<QPair<QString, QString>> MutagenFields(const QString &path);

// The file's pages, each one's bytes as stored, from pos on; stops where no
// whole page stands.
QList<QByteArray> PagesOf(const QByteArray &file, qint64 pos = 0);
// How many pages after the first hold the comment and setup headers: the
// page on which the third packet ends is the last of them.
int HeaderPageCount(const QList<QByteArray> &pages);
// The pages after the header pages, each with its sequence number and
// checksum (8 bytes at offset 18) blanked: what a renumbering keeps.
QList<QByteArray> AudioPagesBlanked(const QList<QByteArray> &pages);

} // namespace oggtest
