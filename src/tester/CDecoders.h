#pragma once

#include "CDecoder.h"

#include <QString>

#include <memory>
#include <vector>

namespace tonvik {

// One prototype of each decoder, found by a path's extension.
class CDecoders
{
public:
    // With standardFormats: MP3, Ogg, FLAC, WavPack, APE, in this order.
    explicit CDecoders(bool standardFormats = true);
    ~CDecoders();

    void Add(std::unique_ptr<CDecoder> prototype);
    // The prototype whose extensions hold the text after the path's last dot
    // (compared case-blind), or null.
    const CDecoder *Find(const QString &path) const;
    bool Claims(const QString &path) const { return Find(path) != nullptr; }

private:
    std::vector<std::unique_ptr<CDecoder>> m_prototypes;
};

// The text after the last dot of a path, or a null string when there is no dot.
QString ExtensionOf(const QString &path);

} // namespace tonvik
