#pragma once
// The ID3v1 genre list as extended by Winamp: 148 names for the indices 0 to
// 147, with that list's own spellings ("Psychadelic", "Bebob", "A capella"),
// and the genre text of ID3v2 tags, which may refer to that list.

#include <QString>

namespace cq {

constexpr int kID3GenreCount = 148;
constexpr int kID3NoGenre = 255;

// The list entry for index, or the empty text for an index outside 0..147.
QString ID3GenreName(int index);
// Index of the first entry equal to name when both are upper-cased (ASCII
// letters only); kID3NoGenre when there is none.
int ID3GenreIndex(const QString &name);
// The genre an ID3v2 genre text stands for. Version 2.3 refers to the list as
// "(17)", followed by a refinement text that wins when present ("(17)Rock",
// "((" escaping a text that begins with a parenthesis); version 2.4 as "17".
// "(RX)" and "(CR)" are Remix and Cover. Of several references the first the
// list holds is shown; a number outside the list stays as the text it is.
QString ID3v2GenreText(const QString &text);

} // namespace cq
