#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace tonvik {

// The FFmpeg functions the APE decoder uses, loaded the first time they are
// needed. Only files older than Monkey's Audio 3.98 need them, and loading
// the libraries with everything they pull in costs more than checking a
// small batch, so the program does not link them.
// clang-format off
#define TONVIK_FFMPEG_FUNCTIONS(X)   \
    X(av_malloc)                     \
    X(av_free)                       \
    X(av_freep)                      \
    X(av_frame_alloc)                \
    X(av_frame_free)                 \
    X(av_frame_unref)                \
    X(av_log_set_callback)           \
    X(avcodec_find_decoder)          \
    X(avcodec_alloc_context3)        \
    X(avcodec_parameters_to_context) \
    X(avcodec_open2)                 \
    X(avcodec_free_context)          \
    X(avcodec_send_packet)           \
    X(avcodec_receive_frame)         \
    X(av_packet_alloc)               \
    X(av_packet_free)                \
    X(av_packet_unref)               \
    X(avformat_alloc_context)        \
    X(avformat_open_input)           \
    X(avformat_close_input)          \
    X(av_find_input_format)          \
    X(av_read_frame)                 \
    X(avio_alloc_context)            \
    X(avio_context_free)             \
    X(av_max_alloc)
// clang-format on

struct FfmpegApi
{
#define TONVIK_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    TONVIK_FFMPEG_FUNCTIONS(TONVIK_FFMPEG_MEMBER)
#undef TONVIK_FFMPEG_MEMBER

    // Null when the libraries or one of the functions cannot be found.
    static const FfmpegApi *Get();
};

} // namespace tonvik
