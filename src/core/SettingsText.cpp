/*
 * Turns the bytes of the settings and list files into text and back, choosing between UTF-8 and
 * Windows-1251 per file.
 */
#include "core/SettingsText.h"

#include "platform/Codec1251.h"

#include <QStringDecoder>

#include <algorithm>

namespace cq {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

bool IsAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QString DecodeSettingsText(const QByteArray &bytes)
{
    if (bytes.startsWith(kUtf8Mark))
        return QString::fromUtf8(bytes.mid(kUtf8Mark.size()));
    if (!IsAscii(bytes)) {
        // The Stateless flag makes a truncated multi-byte sequence at the end an error, so such
        // bytes fall back to Windows-1251.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        if (!utf8.hasError())
            return text;
    }
    // Pure ASCII also lands here, where both encodings give the same text.
    return DecodeCp1251(bytes);
}

QByteArray EncodeSettingsText(const QString &text)
{
    if (IsCp1251Encodable(text))
        return EncodeCp1251(text);
    return kUtf8Mark + text.toUtf8();
}

} // namespace cq
