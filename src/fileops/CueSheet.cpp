/*
 * Turns raw sheet bytes into a CueSheet of lines plus the encoding they came in, and back again.
 * DecodeCueSheet picks the encoding from a byte-order mark or from the bytes themselves, and
 * EncodeCueSheet writes the sheet in that same encoding. LoadCueSheet and the two save functions
 * wrap these around a file, and saving goes through SaveWith so that a failed write is cancelled.
 */
#include "fileops/CueSheet.h"

#include "platform/AtomicFile.h"
#include "platform/Codec1251.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace cq {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

QString DecodeUtf16(const QByteArray &bytes, QStringDecoder::Encoding encoding)
{
    // Stateless, so each call decodes the whole buffer on its own.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder(bytes);
}

QByteArray EncodeUtf16(const QString &text, QStringEncoder::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
    return encoder(text);
}

// Byte 0x98 has no character in Windows-1251. A sheet that holds one (written
// in another single-byte code page) keeps it through a private-use stand-in,
// so that loading and saving a 1251 sheet gives back every byte.
constexpr char kUndefinedByte = char(0x98);
constexpr char16_t kUndefinedStandIn = u'\xE098';

QString Decode1251Exact(const QByteArray &bytes)
{
    QString text = DecodeCp1251(bytes); // one character per byte
    for (qsizetype i = bytes.indexOf(kUndefinedByte); i >= 0;
         i = bytes.indexOf(kUndefinedByte, i + 1))
        text[i] = QChar(kUndefinedStandIn);
    return text;
}

// Empty when the text holds a character the code page lacks.
QByteArray Encode1251Exact(QString text)
{
    QList<qsizetype> undefined;
    for (qsizetype i = text.indexOf(QChar(kUndefinedStandIn)); i >= 0;
         i = text.indexOf(QChar(kUndefinedStandIn), i + 1)) {
        undefined.append(i);
        text[i] = QLatin1Char('?');
    }
    // Empty bytes are the failure signal, which EncodeCueSheet tells apart from an empty text.
    if (!IsCp1251Encodable(text))
        return QByteArray();
    QByteArray bytes = EncodeCp1251(text); // one byte per character
    for (qsizetype i : undefined)
        bytes[i] = kUndefinedByte;
    return bytes;
}

bool HasHighByte(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Commit runs only after a successful Write. On either failure the error text is taken before
// Cancel, so the file on disk is left as it was.
bool SaveWith(AtomicFileWriter &writer, const CueSheet &sheet, QString *error)
{
    if (writer.Write(EncodeCueSheet(sheet)) && writer.Commit())
        return true;
    if (error)
        *error = writer.ErrorString();
    writer.Cancel();
    return false;
}

} // namespace

QStringList SplitCueLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Example: "a\r\nb\n" gives ["a", "b"], with the CR LF pair taken as one end. "a\r\r" gives
    // ["a", ""], because two CRs are two separate ends.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A final end adds no empty line; only text left after the last end forms a line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString JoinCueLines(const QStringList &lines)
{
    // Unlike EncodeCueSheet, no CR LF follows the last line.
    return lines.join(QStringLiteral("\r\n"));
}

CueSheet DecodeCueSheet(const QByteArray &bytes)
{
    CueSheet sheet;
    // Byte-order marks are checked before any guessing, and the mark itself is cut off before
    // decoding.
    if (bytes.startsWith(kUtf8Bom)) {
        sheet.encoding = CueEncoding::Utf8WithBom;
        sheet.lines = SplitCueLines(QString::fromUtf8(bytes.mid(kUtf8Bom.size())));
        return sheet;
    }
    if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) {
        const bool le = bytes.startsWith(kUtf16LeBom);
        sheet.encoding = le ? CueEncoding::Utf16LeWithBom : CueEncoding::Utf16BeWithBom;
        sheet.lines = SplitCueLines(
            DecodeUtf16(bytes.mid(2), le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE));
        return sheet;
    }
    // Pure ASCII decodes the same either way, so UTF-8 is tried only when a high byte exists; such
    // a sheet keeps the default Cp1251 and is saved the same way.
    if (HasHighByte(bytes)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        // Invalid UTF-8 falls through to the exact 1251 decoding below.
        if (!decoder.hasError()) {
            sheet.encoding = CueEncoding::Utf8;
            sheet.lines = SplitCueLines(text);
            return sheet;
        }
    }
    // Every byte maps to a character, so this branch cannot fail.
    sheet.lines = SplitCueLines(Decode1251Exact(bytes));
    return sheet;
}

QByteArray EncodeCueSheet(const CueSheet &sheet)
{
    QString text;
    for (const QString &line : sheet.lines) {
        // Every line, the last one included, gets CR LF, so a sheet with lines never encodes to
        // empty text.
        text += line;
        text += QLatin1String("\r\n");
    }
    switch (sheet.encoding) {
    case CueEncoding::Utf8WithBom: return kUtf8Bom + text.toUtf8();
    case CueEncoding::Utf8: return text.toUtf8();
    case CueEncoding::Utf16LeWithBom:
        return kUtf16LeBom + EncodeUtf16(text, QStringEncoder::Utf16LE);
    case CueEncoding::Utf16BeWithBom:
        return kUtf16BeBom + EncodeUtf16(text, QStringEncoder::Utf16BE);
    case CueEncoding::Cp1251: break;
    }
    // A character the code page lacks would turn into '?': keep it in UTF-8.
    const QByteArray bytes = Encode1251Exact(text);
    // Empty text only comes from a sheet with no lines; its empty bytes are the right result, not
    // a failure.
    return bytes.isEmpty() && !text.isEmpty() ? text.toUtf8() : bytes;
}

bool LoadCueSheet(const QString &nativePath, CueSheet *sheet)
{
    QFile file(nativePath);
    // On any failure *sheet is left untouched.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    *sheet = DecodeCueSheet(bytes);
    return true;
}

bool SaveCueSheet(const QString &nativePath, const CueSheet &sheet, QString *error)
{
    AtomicFileWriter writer(nativePath);
    return SaveWith(writer, sheet, error);
}

bool SaveNewCueSheet(const QString &nativePath, const CueSheet &sheet, QString *error)
{
    AtomicFileWriter writer(nativePath);
    // Must be set before SaveWith writes and commits.
    writer.SetReplaceExisting(false);
    return SaveWith(writer, sheet, error);
}

} // namespace cq
