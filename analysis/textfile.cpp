/*
 * Loads a regular file, whole or only its leading bytes, and cuts a byte buffer into lines. Both
 * public readers share one routine and differ only in their limit and in whether a larger file is
 * refused or cut short; a failure comes back as an error number in the result. The line splitter
 * copies no text: its views point into the caller's buffer, which must outlive them.
 */
#include "analysis/textfile.h"

#include "analysis/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrik {

std::vector<Line> splitLines(std::string_view bytes)
{
    std::vector<Line> lines;
    lines.reserve(bytes.size() / 32 + 1);
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        // CR LF counts as one mark: "a\r\nb" ends its first line at 1 with length 2, so the next
        // starts at 3. LF CR is two marks with an empty line between.
        const int end = (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.substr(start, i - start), start, end});
        i += static_cast<std::size_t>(end);
        start = i;
    }
    // After "a\n" start equals n, so no empty line is added.
    if (start < n)
        lines.push_back({bytes.substr(start), start, 0});
    return lines;
}

namespace {

// ENOENT does not tell a missing file from a missing folder on the way.
int notFoundError(const std::string &path)
{
    // The error_code overload reports trouble without throwing. A bare file name has an empty
    // parent and gives FileNotFound.
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        return err::PathNotFound;
    return err::FileNotFound;
}

// Closes the descriptor on every return path; a copy would close it twice.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

FileBytes readUpTo(const std::string &path, std::size_t limit, bool refuseLarger)
{
    FileBytes result;
    if (path.empty()) {
        result.error = err::FileNotFound;
        return result;
    }
    // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below anyway.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int e = errno;
        result.error = e == ENOENT ? notFoundError(path) : errorFromErrno(e);
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.error = errorFromErrno(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = err::PathFileAccess;
        return result;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (refuseLarger && size > limit) {
        result.error = err::OutOfMemory;
        return result;
    }
    const std::size_t want = size < limit ? size : limit;
    result.bytes.resize(want);
    std::size_t got = 0;
    // read may deliver less than asked, so each round continues at got; a signal's interruption is
    // simply retried.
    while (got < want) {
        const ssize_t r = ::read(fd.get(), result.bytes.data() + got, want - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            result.error = errorFromErrno(errno);
            result.bytes.clear();
            return result;
        }
        if (r == 0)
            break; // the file shrank while we read it
        got += static_cast<std::size_t>(r);
    }
    // Cuts off the zero bytes that resize put there when the file ended early.
    result.bytes.resize(got);
    return result;
}

} // namespace

FileBytes readWholeFile(const std::string &path)
{
    return readUpTo(path, kMaxFileBytes, true);
}

FileBytes readFileHead(const std::string &path, std::size_t n)
{
    return readUpTo(path, n, false);
}

} // namespace tovrik
