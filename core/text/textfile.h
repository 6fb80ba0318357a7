#pragma once
// Reading a file into memory and cutting it into lines.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// One line of a text file, without its end mark.
struct Line
{
    std::string_view text;
    std::size_t offset = 0; ///< byte offset of the line's start in the file
    int endLength = 0;      ///< bytes of the end mark: 0 (last line), 1 (LF or CR) or 2 (CR LF)
};

/// Finds the successive positions of one byte value in a text, 64 bytes at a time: far
/// cheaper than a library search per line when the byte occurs every few dozen bytes.
class ByteFinder
{
public:
    ByteFinder(std::string_view bytes, char c) : m_bytes(bytes), m_c(c) { load(0); }

    /// The first position at or after from, or the text's size when there is none.
    /// Calls must not go backwards.
    std::size_t next(std::size_t from)
    {
        const std::size_t n = m_bytes.size();
        for (;;) {
            while (m_mask != 0) {
                const std::size_t pos = m_block + static_cast<std::size_t>(__builtin_ctzll(m_mask));
                if (pos >= from)
                    return pos;
                m_mask &= m_mask - 1;
            }
            if (m_block + 64 >= n)
                return n;
            // Skip whole blocks that lie before from.
            std::size_t block = m_block + 64;
            if (from > block)
                block = from & ~std::size_t{63};
            load(block);
        }
    }

private:
    void load(std::size_t block);

    std::string_view m_bytes;
    char m_c;
    std::size_t m_block = 0;
    std::uint64_t m_mask = 0;
};

/// Which bytes end a line.
enum class LineEnds {
    Any,      ///< CR LF, LF or a lone CR: files as editors on any system leave them
    CrLfOnly, ///< only CR LF; a lone CR or LF is part of the line (texts the program builds)
};

/// Walks the lines of a text one at a time, without copying: they end at CR LF, LF or CR
/// (only at CR LF in LineEnds::CrLfOnly), and the last may lack an end mark. An empty text
/// has no lines; a text that ends with an end mark has no empty line after it.
class LineReader
{
public:
    explicit LineReader(std::string_view bytes, LineEnds ends = LineEnds::Any)
        : m_bytes(bytes), m_crLfOnly(ends == LineEnds::CrLfOnly),
          m_loneCr(!m_crLfOnly && hasLoneCr(bytes)), m_lfFinder(bytes, '\n')
    {
    }

    bool next(Line &line)
    {
        const std::size_t n = m_bytes.size();
        if (m_pos >= n)
            return false;
        const char *base = m_bytes.data();
        if (!m_loneCr) {
            // Every CR is half of a CR LF (or a CR is no end at all), so lines end at line
            // feeds; in CrLfOnly mode at those with a CR before them.
            std::size_t lf = m_lfFinder.next(m_pos);
            if (m_crLfOnly) {
                while (lf < n && (lf == m_pos || base[lf - 1] != '\r'))
                    lf = m_lfFinder.next(lf + 1);
            }
            std::size_t stop = lf;
            int end = lf < n ? 1 : 0;
            if (end && stop > m_pos && base[stop - 1] == '\r') {
                --stop;
                end = 2;
            }
            line.text = std::string_view(base + m_pos, stop - m_pos);
            line.offset = m_pos;
            line.endLength = end;
            m_pos = stop + static_cast<std::size_t>(end);
            return true;
        }
        // Line feeds are the usual end; a carriage return before one is either its CR LF
        // partner or, in a CR-only file, the real end of this line. The next line feed is
        // remembered, so a CR-only file is not searched again for every line.
        if (m_lf == npos || m_lf < m_pos) {
            const auto *lf = static_cast<const char *>(std::memchr(base + m_pos, '\n', n - m_pos));
            m_lf = lf ? static_cast<std::size_t>(lf - base) : n;
        }
        const auto *cr = static_cast<const char *>(std::memchr(base + m_pos, '\r', m_lf - m_pos));
        std::size_t stop;
        int end;
        if (cr) {
            stop = static_cast<std::size_t>(cr - base);
            // m_lf is the size when no line feed follows: a CR in the last byte is alone.
            end = (stop + 1 == m_lf && m_lf < n) ? 2 : 1;
        } else {
            stop = m_lf;
            end = m_lf < n ? 1 : 0;
        }
        line.text = std::string_view(base + m_pos, stop - m_pos);
        line.offset = m_pos;
        line.endLength = end;
        m_pos = stop + static_cast<std::size_t>(end);
        return true;
    }

    /// True when some CR is not followed by LF (a CR-only or mixed file).
    static bool hasLoneCr(std::string_view bytes);

private:
    std::string_view m_bytes;
    bool m_crLfOnly;
    bool m_loneCr;
    ByteFinder m_lfFinder;
    std::size_t m_pos = 0;
    static constexpr std::size_t npos = std::string_view::npos;
    std::size_t m_lf = npos; ///< index of the next line feed, the size when none; npos: unknown
};

/// All lines of a text, as LineReader gives them.
std::vector<Line> splitLines(std::string_view bytes, LineEnds ends = LineEnds::Any);

/// True when every line of bytes ends with CR LF, the last one too, or bytes is empty: any
/// run of its whole lines is then its own text with CR LF ends, nothing to put right.
bool endsEveryLineWithCrLf(std::string_view bytes);

/// How many of the bytes are c.
std::size_t countByte(std::string_view bytes, char c);

/// Memory for a file's bytes. Large files get pages mapped in one go, which costs far less
/// than faulting them in one at a time while the file is read.
class ByteBuffer
{
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size);
    ~ByteBuffer();
    ByteBuffer(ByteBuffer &&other) noexcept;
    ByteBuffer &operator=(ByteBuffer &&other) noexcept;
    ByteBuffer(const ByteBuffer &) = delete;
    ByteBuffer &operator=(const ByteBuffer &) = delete;

    char *data() const { return m_data; }
    bool ok() const { return m_data != nullptr || m_size == 0; }

private:
    void release();
    char *m_data = nullptr;
    std::size_t m_size = 0;
    void *m_map = nullptr; ///< the mapping m_data lies in, when mapped
    std::size_t m_mapSize = 0;
};

/// A whole file in memory, or the error number of the failure.
struct FileBytes
{
    std::string_view bytes; ///< points into the buffer below
    int error = 0;
    /// The file, or a folder on the way to it, does not exist (error 53 or 76); a file
    /// standing where a folder should be is error 76 without being missing.
    bool missing = false;
    unsigned mode = 0; ///< the file's permission bits, when it was opened
    ByteBuffer buffer;
    bool ok() const { return error == 0; }
};

/// What stands at a path, as far as reading it as a file goes. Links are followed.
enum class PathKind {
    Regular,       ///< a regular file
    Missing,       ///< nothing there, or a link to nothing (error 53)
    MissingFolder, ///< a folder on the way is missing, or is a file (error 76)
    Folder,        ///< error 75
    NotRegular,    ///< a named pipe, a device, a socket, or links that loop (error 75)
    NameTooLong,   ///< the path or one of its names is longer than the system takes (error 75)
    Denied,        ///< a folder on the way may not be searched (error 70)
    Unknown,       ///< the system would not say
};

/// Which file a path names, links followed: the same by whatever path; zero when nothing
/// is there.
struct FileId
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId &) const = default;
};

/// Looks at path without opening it: the one rule every reader, and the member list, use to
/// tell why a path is no file to read. id, when given, learns which file stands there.
PathKind classifyPath(const std::string &path, FileId *id = nullptr);

/// The error number a reader gives for a path of that kind; err::None for a regular file.
int errorOfPathKind(PathKind kind);

/// Files larger than this are refused with error 7 rather than read.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

/// Asked now and then while a file is read, so that a long read can show how far it is and
/// be stopped. A read told to stop ends with err::UserInterrupt and says nothing.
class ReadProgress
{
public:
    virtual ~ReadProgress() = default;
    /// done of the file's total bytes are read; false stops the read.
    virtual bool keepGoing(std::size_t done, std::size_t total) = 0;
};

/// Reads a regular file whole. Folders, devices, pipes, link loops and names too long are
/// refused (error 75; classifyPath tells which) without blocking; a missing file is 53, a
/// missing folder on the way is 76, and so is a file that stands where a folder should.
/// progress, when given, is asked every few megabytes.
FileBytes readWholeFile(const std::string &path, ReadProgress *progress = nullptr);

/// Up to n bytes from the start of a regular file (same errors as readWholeFile).
FileBytes readFileHead(const std::string &path, std::size_t n);

/// Reads a regular file a piece at a time and hands each piece to take: whole lines, with
/// their end marks, so that cutting the pieces with LineReader gives the file's lines; the
/// last piece ends where the file ends. Nothing is handed over for an empty file. Returns
/// the error number (0 when done); the errors are readWholeFile's. size, when given,
/// receives the file's length before the first piece is handed over.
int readInChunks(const std::string &path, const std::function<void(std::string_view)> &take,
                 std::size_t chunk = 64 * 1024, std::size_t *size = nullptr);

/// readInChunks that stops, reading nothing more, as soon as take returns false.
int readInChunksWhile(const std::string &path,
                      const std::function<bool(std::string_view)> &take,
                      std::size_t chunk = 64 * 1024, std::size_t *size = nullptr);

/// How readInChunksWhile reads, beyond the piece size.
struct ChunkedRead
{
    std::size_t chunk = 64 * 1024;
    std::size_t *size = nullptr;      ///< receives the file's length before the first piece
    ReadProgress *progress = nullptr; ///< asked after every read of the file
    /// A longer line that does not fit in a piece is handed over cut to longestLine + 1
    /// bytes (its end mark kept), and the rest of it is read past without being held: a
    /// reader bound to longestLine still sees that it is too long, the lines after it stay
    /// whole, and no more than about longestLine + chunk bytes are ever held.
    std::size_t longestLine = kMaxFileBytes;
};

int readInChunksWhile(const std::string &path,
                      const std::function<bool(std::string_view)> &take,
                      const ChunkedRead &how);

} // namespace tovrik
