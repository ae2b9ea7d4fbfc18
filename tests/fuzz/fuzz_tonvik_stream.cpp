// The tester's buffered reader against a model of it: the input holds the
// scratch file's bytes and then a list of reads, seeks and queries, and every
// answer must match what the model gives, in both the file and the memory
// way of reading.
#include "FuzzSupport.h"
#include "CStream.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

void Expect(bool holds)
{
    if (!holds)
        abort();
}

struct Model
{
    std::vector<uint8_t> bytes;
    int64_t pos = 0;
    bool eof = false;

    int64_t Size() const { return int64_t(bytes.size()); }
};

int64_t Offset(FuzzedDataProvider &in)
{
    // Mostly offsets near the data, sometimes the extremes of the type.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return in.ConsumeIntegralInRange<int64_t>(-70000, 70000);
    case 1:
        return std::numeric_limits<int64_t>::max() - in.ConsumeIntegralInRange<int64_t>(0, 70000);
    case 2:
        return std::numeric_limits<int64_t>::min() + in.ConsumeIntegralInRange<int64_t>(0, 70000);
    default: return in.ConsumeIntegral<int64_t>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    tonvik::CStream::SetPreloading(in.ConsumeBool() ? tonvik::CStream::Preload::Always
                                                    : tonvik::CStream::Preload::Off);
    Model model;
    model.bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 70000));
    const QString path = fuzz::WriteInput(model.bytes.data(), model.bytes.size(), ".stream");

    tonvik::CStream stream;
    Expect(!stream.IsOpen() && stream.Read(nullptr, 1) == 0 && !stream.Seek(0));
    Expect(stream.Open(path) && stream.IsOpen());
    std::vector<uint8_t> buffer;
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const int64_t count = in.ConsumeIntegralInRange<int64_t>(-2, 70000);
            buffer.assign(size_t(std::max<int64_t>(count, 1)), 0xAA);
            const int64_t got = stream.Read(buffer.data(), count);
            const int64_t want = count <= 0
                ? 0
                : std::clamp<int64_t>(model.Size() - model.pos, 0, count);
            Expect(got == want);
            Expect(got == 0
                   || std::memcmp(buffer.data(), model.bytes.data() + model.pos, size_t(got)) == 0);
            if (count > 0) {
                model.pos += got;
                model.eof = model.eof || got < count;
            }
            break;
        }
        case 1: {
            const int64_t offset = Offset(in);
            const int origin = in.PickValueInArray({SEEK_SET, SEEK_CUR, SEEK_END, 7});
            // The model works in wide integers, so no sum overflows here.
            __int128 target = offset;
            if (origin == SEEK_CUR)
                target += model.pos;
            else if (origin == SEEK_END)
                target += model.Size();
            const bool can = origin != 7 && target >= 0 && target <= model.Size();
            Expect(stream.Seek(offset, origin) == can);
            if (can) {
                model.pos = int64_t(target);
                model.eof = false;
            }
            break;
        }
        case 2: Expect(stream.Tell() == model.pos && stream.Size() == model.Size()); break;
        case 3: Expect(stream.Eof() == (model.eof || model.pos >= model.Size())); break;
        default:
            // Opening again starts over at the beginning.
            Expect(stream.Open(path));
            model.pos = 0;
            model.eof = false;
            break;
        }
    }
    stream.Close();
    Expect(!stream.IsOpen() && stream.Read(buffer.data(), 1) == 0);
    return 0;
}
