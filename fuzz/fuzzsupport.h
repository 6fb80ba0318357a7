#pragma once
// Shared by the fuzz targets: the input as a file the core can open, and a check that
// stops the run with the input's size when an oracle disagrees.

#include "tests/core/testsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tovrik::fuzz {

/// Writes the input to name inside a folder of this process's own and returns its path.
inline std::string inputFile(const std::string &name, std::string_view bytes)
{
    static const test::ScratchDir dir; // one folder for the whole run, removed at exit
    return dir.write(name, bytes);
}

inline std::string_view asText(const std::uint8_t *data, std::size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

/// A broken promise: libFuzzer records the input that led here as a crash.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "oracle failed: %s\n", what);
    std::abort();
}

#define TOVRIK_FUZZ_CHECK(condition)                                                               \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::tovrik::fuzz::fail(#condition);                                                      \
    } while (false)

} // namespace tovrik::fuzz
