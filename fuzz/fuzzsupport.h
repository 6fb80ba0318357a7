#pragma once
// Shared by the fuzz targets: the input as a file the core can open, and a check that
// stops the run with the input's size when an oracle disagrees.

#include "tests/support/testsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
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

/// The rest of the input, with a run of one short piece (blanks, a letter, a quote, line
/// ends) let in somewhere: a small input can so reach sizes and line counts that limits
/// and block boundaries lie at, which the mutations alone grow to only slowly.
inline std::string textWithRun(FuzzedDataProvider &input, std::size_t longest)
{
    static constexpr std::string_view kPieces[] = {" ", "x", "'", "\r\n", "x\r\n", "\n", "\r"};
    // Seldom: a long input takes a hundred times as long as a short one.
    const bool run = input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const std::string_view piece =
        kPieces[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kPieces) - 1)];
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, longest);
    const std::size_t at = input.ConsumeIntegral<std::uint16_t>();
    std::string text = input.ConsumeRemainingBytesAsString();
    if (run) {
        std::string filler;
        for (std::size_t i = 0; i < count; i += piece.size())
            filler += piece;
        text.insert(std::min<std::size_t>(at, text.size()), filler);
    }
    return text;
}

/// s with each U+FFFD as "?": what encoding a decoded text again makes of the bytes that
/// meant nothing.
inline std::string replacementsAsQuestionMarks(std::string s)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    for (std::size_t p = s.find(kReplacement); p != std::string::npos; p = s.find(kReplacement, p))
        s.replace(p, kReplacement.size(), "?");
    return s;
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
