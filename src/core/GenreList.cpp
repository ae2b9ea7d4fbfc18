#include "core/GenreList.h"

#include "core/Frontend.h"
#include "core/IniFile.h"
#include "naming/StringUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Codec1251.h"

#include <QFile>
#include <QFileInfo>

namespace cq {

const QString kGenreFileName = QStringLiteral("Genres.txt");

QString GenreExistsMessage()
{
    return QStringLiteral("Такой жанр уже имеется!");
}

QString RestoreGenresQuestion()
{
    return QStringLiteral(
        "Список жанров будет очищен и заполнен стандартными значениями.\r\nПродолжить?");
}

QString GenreList::selectedGenre() const
{
    return selected_ >= 0 ? items_.at(selected_) : QString();
}

void GenreList::setItems(const QStringList &items)
{
    items_ = items;
    selected_ = -1;
}

void GenreList::select(int index)
{
    selected_ = index >= 0 && index < items_.size() ? index : -1;
}

bool GenreList::add(const QString &genre, Frontend &frontend)
{
    const QString text = TrimBlanks(genre);
    if (text.isEmpty())
        return false;
    for (int i = 0; i < items_.size(); ++i) {
        if (EqualCI(items_.at(i), text)) {
            selected_ = i;
            frontend.message(CaptionMessage(), GenreExistsMessage(), MessageIcon::Information);
            return false;
        }
    }
    items_.append(text);
    selected_ = int(items_.size()) - 1;
    return true;
}

void GenreList::removeSelected()
{
    if (items_.size() == 1)
        items_.clear();
    else if (selected_ >= 0)
        items_.removeAt(selected_);
    select(0);
}

bool GenreList::restoreStandard(const QStringList &standard, Frontend &frontend)
{
    if (!frontend.ask(CaptionAttention(), RestoreGenresQuestion(), QuestionButtons::YesNo,
                      MessageIcon::Warning))
        return false;
    setItems(standard);
    return true;
}

bool GenreList::load(const QString &nativePath)
{
    setItems({});
    unreadable_.clear();
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(nativePath))
            unreadable_ = nativePath;
        return false;
    }
    QStringList genres;
    for (const QString &line : SplitTextLines(DecodeCp1251(file.readAll()))) {
        if (!TrimBlanks(line).isEmpty())
            genres << line;
    }
    setItems(genres);
    return true;
}

bool GenreList::save(const QString &nativePath, QString *error) const
{
    const QFileInfo info(nativePath);
    const bool replaceable = info.exists()
        ? info.isFile() && info.permissions().testFlag(QFileDevice::WriteOwner)
        : !info.isSymLink();
    if (!replaceable || nativePath == unreadable_) {
        if (error)
            *error = QStringLiteral("the genre list file is kept as it is");
        return false;
    }
    QString text;
    for (const QString &genre : items_)
        text += WithoutLineBreaks(genre) + QStringLiteral("\r\n");
    return WriteFileAtomically(nativePath, EncodeCp1251(text), error);
}

} // namespace cq
