#include "COggDecoder.h"

#include <QByteArray>

#include <array>
#include <cstring>
#include <map>

namespace tonvik {

namespace {

constexpr int kStepSamples = 4096;
constexpr int kReadPiece = 65536;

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

constexpr int64_t kPageHeader = 27;

uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The page checksum: CRC-32 with polynomial 0x04C11DB7, most significant bit
// first, starting at 0, over the page with its checksum field zeroed.
std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table {};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}

bool PageChecksumHolds(QByteArray &page)
{
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    const uint32_t stored = Le32(reinterpret_cast<const uint8_t *>(page.constData()) + 22);
    std::memset(page.data() + 22, 0, 4);
    uint32_t crc = 0;
    for (char c : page)
        crc = (crc << 8) ^ table[((crc >> 24) ^ uchar(c)) & 0xff];
    return crc == stored;
}

} // namespace

COggDecoder::~COggDecoder()
{
    if (m_opened)
        ov_clear(&m_file);
}

QStringList COggDecoder::GetExtensions() const
{
    return {QStringLiteral("ogg")};
}

std::unique_ptr<CDecoder> COggDecoder::Open(const QString &path) const
{
    return OpenInstance<COggDecoder>(path);
}

bool COggDecoder::Start(const QString &path)
{
    if (!m_stream.Open(path))
        return false;
    const ov_callbacks callbacks {ReadCallback, SeekCallback, CloseCallback, TellCallback};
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

// Walks the pages of the whole file: a page whose checksum fails is passed
// over by the library, and a page missing from a logical stream shows as a
// gap in its page numbers. Bytes before the first page are a hole at the
// start (the library seeks past them without a word); bytes skipped after
// the last page (a tag appended by some editor) are none. Gives the time of
// the last good page before the hole.
bool COggDecoder::FindHole(int64_t &seconds)
{
    const vorbis_info *info = ov_info(&m_file, 0);
    const long rate = info ? info->rate : 0;
    const int64_t size = m_stream.Size();
    std::map<uint32_t, uint32_t> nextPage; // per logical stream
    bool skipped = false;
    int64_t granule = 0;
    int64_t pos = 0;
    QByteArray page;
    auto readAt = [this](int64_t at, char *to, int64_t n) {
        return m_stream.Seek(at) && m_stream.Read(to, n) == n;
    };
    bool hole = false;
    while (!hole && pos + kPageHeader <= size) {
        page.resize(kPageHeader);
        uint8_t segments[255];
        bool good = readAt(pos, page.data(), kPageHeader)
            && std::memcmp(page.constData(), "OggS", 4) == 0;
        int64_t pageSize = 0;
        if (good) {
            const int count = uchar(page[26]);
            good = readAt(pos + kPageHeader, reinterpret_cast<char *>(segments), count);
            pageSize = kPageHeader + count;
            for (int i = 0; good && i < count; ++i)
                pageSize += segments[i];
            if (good && pos + pageSize > size)
                break; // a page cut by the end of the file is the library's to report
            if (good) {
                page.resize(pageSize);
                good = readAt(pos, page.data(), pageSize) && PageChecksumHolds(page);
            }
        }
        if (!good) {
            skipped = true;
            pos = FindCapture(pos + 1);
            if (pos < 0)
                break;
            continue;
        }
        const auto *p = reinterpret_cast<const uint8_t *>(page.constData());
        const uint32_t serial = Le32(p + 14);
        const uint32_t number = Le32(p + 18);
        const auto known = nextPage.find(serial);
        if (skipped || (known != nextPage.end() && known->second != number)) {
            hole = true;
            break;
        }
        nextPage[serial] = number + 1;
        const int64_t pageGranule = int64_t(Le32(p + 6)) | int64_t(Le32(p + 10)) << 32;
        if (pageGranule > 0)
            granule = pageGranule;
        pos += pageSize;
    }
    seconds = rate > 0 ? granule / rate : 0;
    return hole;
}

// The offset of the next "OggS" at or after from, or -1.
int64_t COggDecoder::FindCapture(int64_t from)
{
    QByteArray buffer(kReadPiece, Qt::Uninitialized);
    while (m_stream.Seek(from)) {
        const int64_t got = m_stream.Read(buffer.data(), kReadPiece);
        if (got < 4)
            return -1;
        const qsizetype at = QByteArrayView(buffer.constData(), got).indexOf("OggS");
        if (at >= 0)
            return from + at;
        from += got - 3;
    }
    return -1;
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
        if (!m_file.os.e_o_s)
            return Fail(QStringLiteral("TRUNCATED"));
        // The library passes over a page it cannot use without a word when
        // it lies before the first audio it decodes; the pages tell.
        int64_t seconds = 0;
        if (FindHole(seconds))
            return Fail(QStringLiteral("OV_HOLE ") + PositionText(seconds));
        return 0;
    }
    if (result == OV_HOLE)
        return Fail(QStringLiteral("OV_HOLE ") + Position());
    if (result == OV_EBADLINK)
        return Fail(QStringLiteral("OV_EBADLINK ") + Position());
    return Fail(QString());
}

} // namespace tonvik
