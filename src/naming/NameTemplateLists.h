#pragma once
// The settings page's rules for adding and deleting generator masks and name
// templates, as model operations over ChoiceList. Each add reads the text of
// the list's box (list.text) and returns the message the window shows (empty
// when none); a refused text with forbidden characters is left in the box
// with those characters removed.

#include "naming/ChoiceList.h"

#include <QString>

namespace cq {

// "Символы / : * ? \" < > | запрещены!"
extern const QString kPathCharsForbidden;
// "Символы \\ / : * ? \" < > | запрещены!"
extern const QString kNameCharsForbidden;

// Generator masks and album templates: backslashes allowed (folder levels).
QString AddPathTemplate(ChoiceList &list);
// Track and CD image templates: a single name, no backslash.
QString AddNameTemplate(ChoiceList &list);
// Removes the selected mask or template unless it is the list's last one;
// true when one was removed.
bool DeleteTemplate(ChoiceList &list);

inline QString AddGenMask(ChoiceList &masks)
{
    return AddPathTemplate(masks);
}
inline bool DeleteGenMask(ChoiceList &masks)
{
    return DeleteTemplate(masks);
}
inline QString AddAlbumTemplate(ChoiceList &templates)
{
    return AddPathTemplate(templates);
}
inline QString AddTrackTemplate(ChoiceList &templates)
{
    return AddNameTemplate(templates);
}
inline QString AddImageTemplate(ChoiceList &templates)
{
    return AddNameTemplate(templates);
}

} // namespace cq
