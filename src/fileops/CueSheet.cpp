#include "fileops/CueSheet.h"

#include "platform/AtomicFile.h"
#include "platform/Codec1251.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace cq {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

bool HasHighByte(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool SaveWith(AtomicFileWriter &writer, const CueSheet &sheet, QString *error)
{
    if (writer.write(EncodeCueSheet(sheet)) && writer.commit())
        return true;
    if (error)
        *error = writer.errorString();
    writer.cancel();
    return false;
}

} // namespace

QStringList SplitCueLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString JoinCueLines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

CueSheet DecodeCueSheet(const QByteArray &bytes)
{
    CueSheet sheet;
    if (bytes.startsWith(kUtf8Bom)) {
        sheet.encoding = CueEncoding::Utf8WithBom;
        sheet.lines = SplitCueLines(QString::fromUtf8(bytes.mid(kUtf8Bom.size())));
        return sheet;
    }
    if (HasHighByte(bytes)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        if (!decoder.hasError()) {
            sheet.encoding = CueEncoding::Utf8;
            sheet.lines = SplitCueLines(text);
            return sheet;
        }
    }
    sheet.lines = SplitCueLines(DecodeCp1251(bytes));
    return sheet;
}

QByteArray EncodeCueSheet(const CueSheet &sheet)
{
    QString text;
    for (const QString &line : sheet.lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    switch (sheet.encoding) {
    case CueEncoding::Utf8WithBom:
        return kUtf8Bom + text.toUtf8();
    case CueEncoding::Utf8:
        return text.toUtf8();
    case CueEncoding::Cp1251:
        break;
    }
    // A character the code page lacks would turn into '?': keep it in UTF-8.
    return IsCp1251Encodable(text) ? EncodeCp1251(text) : text.toUtf8();
}

bool LoadCueSheet(const QString &nativePath, CueSheet *sheet)
{
    QFile file(nativePath);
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
    writer.setReplaceExisting(false);
    return SaveWith(writer, sheet, error);
}

} // namespace cq
