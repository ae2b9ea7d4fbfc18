#pragma once
// The tag value editor's genre list: "+", "X", "0", and the file Genres.txt
// beside the program (Windows-1251, one genre per line, in list order), read
// when the editor is first created and written when the program ends.

#include "platform/UnreadablePaths.h"

#include <QString>
#include <QStringList>

namespace cq {

class Frontend;

extern const QString kGenreFileName; // "Genres.txt"

QString GenreExistsMessage(); // "Такой жанр уже имеется!"
QString
RestoreGenresQuestion(); // "Список жанров будет очищен и заполнен стандартными значениями.\r\nПродолжить?"

class GenreList
{
public:
    const QStringList &Items() const { return m_items; }
    int Selected() const { return m_selected; } // -1: none
    QString SelectedGenre() const;
    void SetItems(const QStringList &items);
    void Select(int index); // -1 or out of range: none

    // "+": a genre not yet in the list (letter case ignored) is appended and
    // selected (true). Otherwise the genre already there is selected and the
    // message shown (false). A blank text adds nothing.
    bool Add(const QString &genre, Frontend &frontend);
    // "X": a list of one genre is emptied, otherwise the selected genre goes;
    // then the first genre is selected.
    void RemoveSelected();
    // "0": after a yes to the question the list becomes standard (the ID3v1
    // genre names in index order) and true is returned; the caller then
    // empties the genre field. A no changes nothing.
    bool RestoreStandard(const QStringList &standard, Frontend &frontend);

    // A missing or unreadable file gives an empty list (false); one that is
    // there but cannot be read is kept in Unreadable() with the reason.
    bool Load(const QString &nativePath);
    // The file the last load found but could not read; an empty path when
    // there was none.
    const UnreadablePath &Unreadable() const { return m_unreadable; }
    // Replaces the file through a temporary file and one rename. A file the
    // last load could not read, a read-only file and anything but a file are
    // kept as they are (false): the user's list is never lost to an empty one.
    bool Save(const QString &nativePath, QString *error = nullptr) const;

private:
    QStringList m_items;
    int m_selected = -1;
    UnreadablePath m_unreadable;
};

} // namespace cq
