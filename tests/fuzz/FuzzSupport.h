#pragma once
// Shared pieces of the fuzz programs: readers that take a path get the input
// through one scratch file per process.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Writes the input to this process's scratch file and returns its path.
// The file is rewritten in place on every call, so one path serves the run.
QString WriteInput(const uint8_t *data, size_t size, const char *suffix = "");

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace fuzz
