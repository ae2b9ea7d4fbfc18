/*
 * Holds one prototype decoder per format and picks the one for a path by its extension. Find walks
 * the prototypes in the order they were added and returns the first whose list matches, so that
 * order settles any extension that two formats both claim.
 */
#include "CDecoders.h"

#include "CApeDecoder.h"
#include "CFlacDecoder.h"
#include "CMP3Decoder.h"
#include "COggDecoder.h"
#include "CWvDecoder.h"

namespace tonvik {

QString ExtensionOf(const QString &path)
{
    // This takes the last dot anywhere in the path, folders included: "a.b/c" yields "b/c", and
    // "song." yields an empty but non-null string.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return path.mid(dot + 1);
}

CDecoders::CDecoders(bool standardFormats)
{
    if (!standardFormats)
        return;
    Add(std::make_unique<CMP3Decoder>());
    Add(std::make_unique<COggDecoder>());
    Add(std::make_unique<CFlacDecoder>());
    Add(std::make_unique<CWvDecoder>());
    Add(std::make_unique<CApeDecoder>());
}

CDecoders::~CDecoders() = default;

void CDecoders::Add(std::unique_ptr<CDecoder> prototype)
{
    m_prototypes.push_back(std::move(prototype));
}

const CDecoder *CDecoders::Find(const QString &path) const
{
    const QString ext = ExtensionOf(path);
    if (ext.isNull())
        return nullptr;
    for (const auto &prototype : m_prototypes) {
        for (const QString &claimed : prototype->GetExtensions()) {
            if (claimed.compare(ext, Qt::CaseInsensitive) == 0)
                return prototype.get();
        }
    }
    return nullptr;
}

} // namespace tonvik
