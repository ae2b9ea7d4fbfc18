#pragma once
// Version 2.2 frames carried into a version 2.3 tag: the 2.3 frame standing
// for each 2.2 one by the standard mapping (iTunes' sort and compilation
// frames included), and the data of the few frames whose layout differs.

#include <QByteArray>
#include <QString>

namespace cq {

// The version 2.3 id of a 2.2 frame id; empty when there is none (CRM, the
// encrypted meta frame, or an id the mapping does not know).
QByteArray Id3v23FrameId(const QByteArray &id22);
// The data of a 2.2 frame as its 2.3 counterpart holds it. A picture's
// three-letter image format becomes a MIME type ("JPG" image/jpeg, "PNG"
// image/png, else "image/" and the format in lower case; "-->", a link,
// stays); a linked-information frame names the 2.3 id of the frame it links.
// Every other frame keeps its data. False, with why set, when the data
// cannot be carried.
bool Id3v23FrameData(const QByteArray &id22, const QByteArray &data, QByteArray &out, QString &why);

} // namespace cq
