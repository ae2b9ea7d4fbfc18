/*
 * Writes each fuzz input to a scratch file in the temp folder, one path per suffix and process,
 * overwritten on every call. A static guard removes every path recorded here when static objects
 * are destroyed at exit.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <unistd.h>

namespace fuzz {

QString WriteInput(const uint8_t *data, size_t size, const char *suffix)
{
    // One path per suffix and process; removed when the process ends.
    static QHash<QString, QString> paths;
    struct Cleanup
    {
        QHash<QString, QString> *paths;
        ~Cleanup()
        {
            for (const QString &p : std::as_const(*paths))
                QFile::remove(p);
        }
    };
    // Built after paths, so it is destroyed first, while the hash it walks still lives.
    static Cleanup cleanup {&paths};

    const QString key = QString::fromLatin1(suffix);
    // Indexing the hash inserts an empty string on first use, so an empty path marks a suffix that
    // has no name yet.
    QString &path = paths[key];
    if (path.isEmpty())
        path = QDir::tempPath() + QStringLiteral("/quillon-fuzz-%1%2").arg(getpid()).arg(key);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    if (size && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    return path;
}

} // namespace fuzz
