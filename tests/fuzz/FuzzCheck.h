#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken expectation aborts, so libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

inline QByteArrayView fuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A folder of this process's own for the readers that take a path: on tmpfs when there is one, so
// the file round trips cost no disk.
QString fuzzScratchDir();
// Writes `bytes` to a scratch file, opened with `mode`.
void writeScratch(const QString& path, QByteArrayView bytes, QIODevice::OpenMode mode);
