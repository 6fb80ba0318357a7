#include "core/text/textfile.h"

#include "core/text/encoding.h"
#include "core/text/errors.h"

#include <algorithm>
#include <cstring>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace tovrik {

void ByteFinder::load(std::size_t block)
{
    m_block = block;
    const std::size_t n = m_bytes.size();
    const char *p = m_bytes.data() + block;
    std::uint64_t mask = 0;
    if (block + 64 <= n) {
#if defined(__SSE2__)
        const __m128i needle = _mm_set1_epi8(m_c);
        for (int k = 0; k < 4; ++k) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            const auto bits = static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle)));
            mask |= static_cast<std::uint64_t>(bits) << (16 * k);
        }
#else
        for (int k = 0; k < 64; ++k)
            mask |= static_cast<std::uint64_t>(p[k] == m_c) << k;
#endif
    } else {
        for (std::size_t k = 0; block + k < n; ++k)
            mask |= static_cast<std::uint64_t>(p[k] == m_c) << k;
    }
    m_mask = mask;
}

bool LineReader::hasLoneCr(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    if (n == 0)
        return false;
    const char *b = bytes.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    // A CR whose next byte is not LF, sixteen bytes at a time.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    int lone = 0;
    for (; i + 17 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i + 1));
        lone |= _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(next, lf),
                                                   _mm_cmpeq_epi8(here, cr)));
    }
    if (lone != 0)
        return true;
#endif
    for (; i + 1 < n; ++i) {
        if (b[i] == '\r' && b[i + 1] != '\n')
            return true;
    }
    return b[n - 1] == '\r';
}

bool endsEveryLineWithCrLf(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    if (n == 0)
        return true;
    const char *b = bytes.data();
    if (n < 2 || b[0] == '\n' || b[n - 2] != '\r' || b[n - 1] != '\n')
        return false;
    // Each CR has an LF after it, and each LF a CR before it.
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 17 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i + 1));
        const __m128i unpaired = _mm_xor_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(next, lf));
        if (_mm_movemask_epi8(unpaired) != 0)
            return false;
    }
#endif
    for (; i + 1 < n; ++i) {
        if ((b[i] == '\r') != (b[i + 1] == '\n'))
            return false;
    }
    return true;
}

std::size_t countByte(std::string_view bytes, char c)
{
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes.data() + i));
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle)));
        for (; bits != 0; bits &= bits - 1)
            ++count;
    }
#endif
    for (; i < bytes.size(); ++i)
        count += bytes[i] == c ? 1 : 0;
    return count;
}

std::vector<Line> splitLines(std::string_view bytes, LineEnds ends)
{
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    LineReader reader(bytes, ends);
    Line line;
    while (reader.next(line))
        lines.push_back(line);
    return lines;
}

namespace {
constexpr std::size_t kMapThreshold = 256 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
} // namespace

ByteBuffer::ByteBuffer(std::size_t size) : m_size(size)
{
    if (size == 0)
        return;
    if (size >= kMapThreshold) {
        // Room for an aligned run of huge pages: the kernel can then back a large file with
        // a few of them instead of hundreds of small pages, each a fault of its own.
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        const std::size_t mapSize = rounded + kHugePage;
        void *p = ::mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
        if (p != MAP_FAILED) {
            const auto base = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t aligned = (base + kHugePage - 1) / kHugePage * kHugePage;
            m_data = reinterpret_cast<char *>(aligned);
            ::madvise(m_data, rounded, MADV_HUGEPAGE); // only advice: fine if refused
            m_map = p;
            m_mapSize = mapSize;
            return;
        }
    }
    m_data = new (std::nothrow) char[size];
}

ByteBuffer::~ByteBuffer()
{
    release();
}

ByteBuffer::ByteBuffer(ByteBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_map(std::exchange(other.m_map, nullptr)), m_mapSize(std::exchange(other.m_mapSize, 0))
{
}

ByteBuffer &ByteBuffer::operator=(ByteBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_map = std::exchange(other.m_map, nullptr);
        m_mapSize = std::exchange(other.m_mapSize, 0);
    }
    return *this;
}

void ByteBuffer::release()
{
    if (m_map)
        ::munmap(m_map, m_mapSize);
    else
        delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_map = nullptr;
    m_mapSize = 0;
}

PathKind classifyPath(const std::string &path, FileId *id)
{
    if (id)
        *id = {};
    if (path.empty())
        return PathKind::Missing;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (id)
            *id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        if (S_ISREG(st.st_mode))
            return PathKind::Regular;
        return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::NotRegular;
    }
    switch (errno) {
    case ENOENT: {
        // ENOENT does not tell a missing file from a missing folder on the way.
        const auto slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return PathKind::Missing;
        struct stat parent {};
        const std::string folder = path.substr(0, slash);
        if (::stat(folder.c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))
            return PathKind::MissingFolder;
        return PathKind::Missing;
    }
    case ENOTDIR:
        return PathKind::MissingFolder;
    case ELOOP:
        return PathKind::NotRegular;
    case ENAMETOOLONG:
        return PathKind::NameTooLong;
    case EACCES:
        return PathKind::Denied;
    default:
        return PathKind::Unknown;
    }
}

int errorOfPathKind(PathKind kind)
{
    switch (kind) {
    case PathKind::Regular:
        return err::None;
    case PathKind::Missing:
        return err::FileNotFound;
    case PathKind::MissingFolder:
        return err::PathNotFound;
    case PathKind::Folder:
    case PathKind::NotRegular:
    case PathKind::NameTooLong:
        return err::PathFileAccess;
    case PathKind::Denied:
        return err::PermissionDenied;
    case PathKind::Unknown:
        break;
    }
    return err::DeviceIO;
}

namespace {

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
    Fd &operator=(Fd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    int get() const { return m_fd; }

private:
    int m_fd;
};

/// What openRegular learnt about the file besides its error.
struct Opened
{
    std::size_t size = 0;
    unsigned mode = 0;
    bool missing = false;
};

/// Opens a regular file for reading, or says why not.
int openRegular(const std::string &path, Fd &fd, Opened &opened)
{
    if (path.empty())
        return err::FileNotFound;
    // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below anyway.
    fd = Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int e = errno;
        // A socket refuses the open with ENXIO: what stands there says more than errno.
        const PathKind kind = classifyPath(path);
        opened.missing = e == ENOENT;
        const int byKind = errorOfPathKind(kind);
        return byKind != err::None && kind != PathKind::Unknown ? byKind : errorFromErrno(e);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return errorFromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return err::PathFileAccess;
    opened.size = static_cast<std::size_t>(st.st_size);
    opened.mode = static_cast<unsigned>(st.st_mode & 07777);
    return err::None;
}

/// read() until count bytes or the end; returns the bytes read, or -1 with errno set.
ssize_t readFully(int fd, char *data, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t r = ::read(fd, data + got, count - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break; // the end, or the file shrank while we read it
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

/// Bytes between two questions to a progress hook: a few milliseconds of reading.
constexpr std::size_t kProgressStep = std::size_t{4} << 20;

FileBytes readUpTo(const std::string &path, std::size_t limit, bool refuseLarger,
                   ReadProgress *progress = nullptr)
{
    FileBytes result;
    Fd fd(-1);
    Opened opened;
    result.error = openRegular(path, fd, opened);
    result.missing = opened.missing;
    result.mode = opened.mode;
    if (result.error != err::None)
        return result;
    const std::size_t size = opened.size;
    if (refuseLarger && size > limit) {
        result.error = err::OutOfMemory;
        return result;
    }
    const std::size_t want = size < limit ? size : limit;
    result.buffer = ByteBuffer(want);
    if (!result.buffer.ok()) {
        result.error = err::OutOfMemory;
        return result;
    }
    const std::size_t step = progress ? kProgressStep : want;
    std::size_t got = 0;
    while (got < want) {
        const std::size_t ask = std::min(step, want - got);
        const ssize_t r = readFully(fd.get(), result.buffer.data() + got, ask);
        if (r < 0) {
            result.error = errorFromErrno(errno);
            return result;
        }
        got += static_cast<std::size_t>(r);
        if (progress && !progress->keepGoing(got, size)) {
            result.error = err::UserInterrupt;
            return result;
        }
        if (static_cast<std::size_t>(r) < ask)
            break; // the file shrank while we read it
    }
    result.bytes = std::string_view(result.buffer.data(), got);
    // A whole file is text to read, whose text never shows a UTF-8 byte-order mark; a head
    // is for telling the encoding, which the mark does.
    if (refuseLarger)
        result.bytes = withoutByteOrderMark(result.bytes);
    return result;
}

/// The first CR or LF in bytes[from, to), or to.
std::size_t firstLineEnd(const std::vector<char> &bytes, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r')
            return i;
    }
    return to;
}

} // namespace

FileBytes readWholeFile(const std::string &path, ReadProgress *progress)
{
    return readUpTo(path, kMaxFileBytes, true, progress);
}

FileBytes readFileHead(const std::string &path, std::size_t n)
{
    return readUpTo(path, n, false);
}

int readInChunks(const std::string &path, const std::function<void(std::string_view)> &take,
                 std::size_t chunk, std::size_t *sizeOut)
{
    return readInChunksWhile(
        path,
        [&take](std::string_view piece) {
            take(piece);
            return true;
        },
        chunk, sizeOut);
}

int readInChunksWhile(const std::string &path,
                      const std::function<bool(std::string_view)> &take, std::size_t chunk,
                      std::size_t *sizeOut)
{
    ChunkedRead how;
    how.chunk = chunk;
    how.size = sizeOut;
    return readInChunksWhile(path, take, how);
}

int readInChunksWhile(const std::string &path,
                      const std::function<bool(std::string_view)> &givenTake,
                      const ChunkedRead &how)
{
    // The first piece goes without a UTF-8 byte-order mark, as readWholeFile's bytes do.
    bool first = true;
    const auto take = [&](std::string_view piece) {
        if (first) {
            first = false;
            piece = withoutByteOrderMark(piece);
            if (piece.empty())
                return true;
        }
        return givenTake(piece);
    };
    Fd fd(-1);
    Opened opened;
    if (const int e = openRegular(path, fd, opened); e != err::None)
        return e;
    const std::size_t size = opened.size;
    if (size > kMaxFileBytes)
        return err::OutOfMemory;
    if (how.size)
        *how.size = size;
    // Of a line too long to hold, this much is kept and handed over.
    const std::size_t kept = std::min(how.longestLine, kMaxFileBytes) + 1;
    // No bigger than the file needs (one byte more shows its end in one read): a small
    // file must not pay for zeroing a whole chunk.
    std::vector<char> buffer(std::max<std::size_t>(std::min(how.chunk, size + 1), 16));
    std::size_t have = 0;
    std::size_t done = 0;
    bool skipping = false; // within a line too long, past the bytes kept of it
    for (;;) {
        if (have == buffer.size()) {
            // A line longer than the buffer: make room for the rest of it.
            if (buffer.size() > kMaxFileBytes)
                return err::OutOfMemory;
            buffer.resize(buffer.size() * 2);
        }
        const std::size_t from = have;
        const ssize_t r = readFully(fd.get(), buffer.data() + have, buffer.size() - have);
        if (r < 0)
            return errorFromErrno(errno);
        const bool end = static_cast<std::size_t>(r) < buffer.size() - have;
        have += static_cast<std::size_t>(r);
        done += static_cast<std::size_t>(r);
        if (how.progress && !how.progress->keepGoing(done, size))
            return err::UserInterrupt;
        if (skipping) {
            const std::size_t mark = firstLineEnd(buffer, from, have);
            if (mark < have) {
                // The long line ends here: its end mark and what follows join the bytes kept.
                std::memmove(buffer.data() + kept, buffer.data() + mark, have - mark);
                have = kept + (have - mark);
                skipping = false;
            } else {
                have = kept;
            }
        }
        // Whole lines only. A CR in the last byte may yet be followed by its LF.
        std::size_t cut = 0;
        if (!skipping) {
            for (std::size_t i = have; i > 0;) {
                --i;
                const char c = buffer[i];
                if (c == '\n' || (c == '\r' && i + 1 < have)) {
                    cut = i + 1;
                    break;
                }
            }
        }
        if (end) {
            // The last line, cut when too long.
            const std::size_t last = skipping ? kept : std::min(have, cut + kept);
            if (last > 0)
                take(std::string_view(buffer.data(), last));
            return err::None;
        }
        if (!skipping && have - cut > kept) {
            // Bytes past cut are one line without an end so far (a CR may close them): too
            // long to hold. What stands before it goes first, then its start is kept.
            if (cut > 0 && !take(std::string_view(buffer.data(), cut)))
                return err::None;
            std::memmove(buffer.data(), buffer.data() + cut, have - cut);
            have -= cut;
            if (buffer[have - 1] == '\r') {
                buffer[kept] = '\r';
                have = kept + 1;
            } else {
                have = kept;
                skipping = true;
            }
            if (buffer.size() < kept + how.chunk)
                buffer.resize(kept + how.chunk);
            continue;
        }
        if (cut == 0)
            continue;
        if (!take(std::string_view(buffer.data(), cut)))
            return err::None;
        std::memmove(buffer.data(), buffer.data() + cut, have - cut);
        have -= cut;
    }
}

} // namespace tovrik
