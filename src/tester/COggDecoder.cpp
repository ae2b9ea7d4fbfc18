#include "COggDecoder.h"

namespace tonvik {

namespace {

constexpr int kStepSamples = 4096;

size_t ReadCallback(void *buffer, size_t size, size_t count, void *source)
{
    if (size == 0)
        return 0;
    auto *stream = static_cast<CStream *>(source);
    return size_t(stream->Read(buffer, int64_t(size * count))) / size;
}

int SeekCallback(void *source, ogg_int64_t offset, int origin)
{
    return static_cast<CStream *>(source)->Seek(offset, origin) ? 0 : -1;
}

int CloseCallback(void *)
{
    return 0; // the instance closes its stream
}

long TellCallback(void *source)
{
    return long(static_cast<CStream *>(source)->Tell());
}

} // namespace

COggDecoder::~COggDecoder()
{
    if (m_opened)
        ov_clear(&m_file);
}

QStringList COggDecoder::GetExtensions() const { return {QStringLiteral("ogg")}; }

std::unique_ptr<CDecoder> COggDecoder::Open(const QString &path) const
{
    return OpenInstance<COggDecoder>(path);
}

bool COggDecoder::Start(const QString &path)
{
    if (!m_stream.Open(path))
        return false;
    const ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(&m_stream, &m_file, nullptr, 0, callbacks) != 0)
        return false;
    m_opened = true;
    const ogg_int64_t total = ov_pcm_total(&m_file, -1);
    m_totalSamples = total > 0 ? uint64_t(total) : 0;
    return true;
}

QString COggDecoder::Position()
{
    const double seconds = ov_time_tell(&m_file);
    return PositionText(seconds > 0 ? int64_t(seconds) : 0);
}

int64_t COggDecoder::Step()
{
    float **pcm = nullptr;
    int link = 0;
    const long result = ov_read_float(&m_file, &pcm, kStepSamples, &link);
    if (result > 0)
        return result;
    if (result == 0) {
        // The stream state still holds the last page read: was it marked last?
        if (m_file.os.e_o_s)
            return 0;
        return Fail(QStringLiteral("TRUNCATED"));
    }
    if (result == OV_HOLE)
        return Fail(QStringLiteral("OV_HOLE ") + Position());
    if (result == OV_EBADLINK)
        return Fail(QStringLiteral("OV_EBADLINK ") + Position());
    return Fail(QString());
}

} // namespace tonvik
