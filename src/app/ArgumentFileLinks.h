#pragma once
// The readers of tags, playing times and settings take paths as text, which
// Qt turns into UTF-8 to open a file; a file named on the command line by
// bytes that are not valid UTF-8 (see ProgramArguments) cannot be opened by
// its own path. For such an argument this gives the readers another path to
// the same file: a symbolic link in a private temporary folder (mode 0700)
// that names the file by its bytes. Nothing is written beside the user's
// file, and only readers are given these paths; the links and their folder
// go with the object.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace cq {

class ArgumentFileLinks
{
public:
    ArgumentFileLinks() = default;
    ~ArgumentFileLinks();
    ArgumentFileLinks(const ArgumentFileLinks &) = delete;
    ArgumentFileLinks &operator=(const ArgumentFileLinks &) = delete;

    // The path the readers take for the argument: the argument itself when
    // all of it is UTF-8 (or it names no file in a folder). Otherwise a link
    // to the file, named as the file with each byte that is not UTF-8 as "_"
    // (so its extension stays), with a link to each of besideNames in the
    // file's folder beside it, for a reader that looks for a file beside the
    // one it reads. Empty when the link cannot be made.
    QString ReadablePath(const QString &argument, const QStringList &besideNames = {});

private:
    struct Made
    {
        QByteArray path;
        bool folder = false;
    };

    bool MakeFolder(const QByteArray &path);
    bool MakeLink(const QByteArray &target, const QByteArray &path);

    QByteArray m_folder; // the private folder, made with the first link
    QList<Made> m_made;  // removed in reverse order
};

} // namespace cq
