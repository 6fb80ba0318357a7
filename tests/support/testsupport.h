#pragma once
// Shared by every test, core, command line and windows: the one reporter that records,
// a folder of scratch files, the fixtures.

#include "core/reporter.h"
#include "core/source/proctable.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {
inline void PrintTo(const ProcEntry &e, std::ostream *out)
{
    *out << "{\"" << e.Kind << "\", \"" << e.Name << "\", \"" << e.Params << "\"}";
}
} // namespace tovrik

namespace tovrik::test {

/// AddressSanitizer reserves terabytes of address space and aborts where the program would
/// see bad_alloc, so tests that limit memory cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

class RecordingReporter : public Reporter
{
public:
    void showMessage(const Message &message) override { messages.push_back(message); }
    void setBusy(bool busy) override
    {
        depth += busy ? 1 : -1;
        maxDepth = std::max(maxDepth, depth);
    }

    std::vector<Message> messages;
    int depth = 0;    ///< 0 again after every operation: the pointer was restored
    int maxDepth = 0; ///< above 0 when the operation showed the busy pointer
};

/// Writes bytes to folder/name, replacing what was there, and returns the path.
inline std::string writeFile(const std::filesystem::path &folder, const std::string &name,
                             std::string_view bytes)
{
    const auto p = folder / name;
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

/// A folder that is removed again with everything in it.
class ScratchDir
{
public:
    ScratchDir()
    {
        auto base = std::filesystem::temp_directory_path() / "tovrik-test-XXXXXX";
        std::string pattern = base.string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    /// Writes bytes to name (inside the folder) and returns the full path.
    std::string write(const std::string &name, std::string_view bytes) const
    {
        return writeFile(m_path, name, bytes);
    }
    std::string path(const std::string &name = {}) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

/// The fixtures folder: the copy TOVRIK_TEST_FIXTURES names (tests/unprivileged.sh makes one
/// that nobody can read wherever the clone sits), else the source tree's.
inline std::string fixturesDir()
{
    const char *copy = std::getenv("TOVRIK_TEST_FIXTURES");
    return copy && *copy ? copy : TOVRIK_FIXTURES;
}

inline std::string fixture(const std::string &name)
{
    return fixturesDir() + "/" + name;
}

/// A program of the build, given where the build put it: its copy in the folder
/// TOVRIK_TEST_PROGRAMS names when that is set (see fixturesDir()).
inline std::string builtProgram(const std::string &path)
{
    const char *copies = std::getenv("TOVRIK_TEST_PROGRAMS");
    if (!copies || !*copies)
        return path;
    return (std::filesystem::path(copies) / std::filesystem::path(path).filename()).string();
}

/// The file's bytes as they are; empty when it cannot be read.
inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The names in folder, hidden ones included, sorted: a leftover temporary file shows here.
inline std::vector<std::string> entries(const std::string &folder)
{
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

/// Joins lines with CR LF after each.
inline std::string crlf(std::initializer_list<std::string_view> lines)
{
    std::string out;
    for (auto l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

/// The pieces of a folded listing line, written in a test as one text with CR LF between
/// them; and the pieces joined back that way.
inline std::vector<std::string_view> piecesOf(std::string_view joined)
{
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t end = joined.find("\r\n", start);
        out.push_back(joined.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return out;
        start = end + 2;
    }
}

/// Hands a listing device one line written that way.
template<typename Device>
int emitJoined(Device &device, std::string_view joined)
{
    const std::vector<std::string_view> pieces = piecesOf(joined);
    return device.emitLine(pieces);
}

inline std::string joinPieces(std::span<const std::string_view> pieces)
{
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += "\r\n";
        out += pieces[i];
    }
    return out;
}

} // namespace tovrik::test
