#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace tonvik {

// One audio format's check. A prototype of each class answers GetExtensions
// and opens instances; an instance walks one file in steps on one worker.
class CDecoder
{
public:
    // Error texts are cut to this many UTF-16 units.
    static constexpr int kMaxErrorText = 256;

    virtual ~CDecoder() = default;

    virtual QStringList GetExtensions() const = 0;
    // A new instance ready for the first step, or null when the file cannot
    // be opened as this format.
    virtual std::unique_ptr<CDecoder> Open(const QString &path) const = 0;
    // The whole file in the decoder's own unit.
    virtual uint64_t GetLength() const = 0;
    virtual QString GetErrorText() const { return m_error; }
    // Above 0: units covered, go on. 0: the file ended and passed.
    // Below 0: the file failed; GetErrorText tells why.
    virtual int64_t Step() = 0;

protected:
    // Records the failure text and returns the failing step result.
    int64_t Fail(const QString &text)
    {
        m_error = text.left(kMaxErrorText);
        return -1;
    }
    void SetError(const QString &text) { m_error = text.left(kMaxErrorText); }

    QString m_error;
};

// The usual Open of a decoder class D: a new instance that has started on
// the file (D::Start), or null when it could not.
template<class D> std::unique_ptr<CDecoder> OpenInstance(const QString &path)
{
    auto decoder = std::make_unique<D>();
    if (!decoder->Start(path))
        return nullptr;
    return decoder;
}

// "@ %dm %02ds" for a position in whole seconds.
QString PositionText(int64_t seconds);
// The same from samples and a rate (integer division, 0 when the rate is 0).
QString PositionText(uint64_t samples, uint32_t sampleRate);

} // namespace tonvik
