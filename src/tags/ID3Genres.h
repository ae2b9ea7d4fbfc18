#pragma once
// The ID3v1 genre list as extended by Winamp: 148 names for the indices 0 to
// 147, with that list's own spellings ("Psychadelic", "Bebob", "A capella").

#include <QString>

namespace cq {

constexpr int kID3GenreCount = 148;
constexpr int kID3NoGenre = 255;

// The list entry for index, or the empty text for an index outside 0..147.
QString ID3GenreName(int index);
// Index of the first entry equal to name when both are upper-cased (ASCII
// letters only); kID3NoGenre when there is none.
int ID3GenreIndex(const QString &name);

} // namespace cq
