/*
 * Loads the avutil, avcodec and avformat libraries at run time, matching the major versions the
 * headers were built with, and fills a table with one function pointer per name in
 * TONVIK_FFMPEG_FUNCTIONS. Get builds the table once, through Resolve; a missing library or symbol
 * leaves it null for the rest of the run.
 */
#include "FfmpegApi.h"

#include <QLibrary>

#include <memory>
#include <vector>

namespace tonvik {

namespace {

std::unique_ptr<QLibrary> Load(const char *name, int major)
{
#if defined(_WIN32)
    auto library = std::make_unique<QLibrary>(
        QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(major));
#else
    auto library = std::make_unique<QLibrary>(QLatin1String(name), major);
#endif
    if (!library->load())
        return nullptr;
    return library;
}

std::unique_ptr<FfmpegApi> Resolve()
{
    // Loaded for the rest of the run: decoders may be opened at any time.
    static std::vector<std::unique_ptr<QLibrary>> libraries;
    libraries.push_back(Load("avutil", LIBAVUTIL_VERSION_MAJOR));
    libraries.push_back(Load("avcodec", LIBAVCODEC_VERSION_MAJOR));
    libraries.push_back(Load("avformat", LIBAVFORMAT_VERSION_MAJOR));
    for (const auto &library : libraries) {
        if (!library)
            return nullptr;
    }
    auto api = std::make_unique<FfmpegApi>();
    bool complete = true;
    // Each symbol is sought in all three libraries, the first match winning; a miss is remembered,
    // but the remaining symbols are still looked up.
    auto find = [&](const char *symbol) -> QFunctionPointer {
        for (const auto &library : libraries) {
            if (QFunctionPointer f = library->resolve(symbol))
                return f;
        }
        complete = false;
        return nullptr;
    };
#define TONVIK_FFMPEG_RESOLVE(name) api->name = reinterpret_cast<decltype(api->name)>(find(#name));
    TONVIK_FFMPEG_FUNCTIONS(TONVIK_FFMPEG_RESOLVE)
#undef TONVIK_FFMPEG_RESOLVE
    if (!complete)
        return nullptr;
    return api;
}

} // namespace

const FfmpegApi *FfmpegApi::Get()
{
    static const std::unique_ptr<FfmpegApi> api = Resolve();
    return api.get();
}

} // namespace tonvik
