#pragma once
// Writing a file without ever losing the old one (a saved listing, the settings file), and
// the private scratch file a listing is built in.

#include "core/text/textfile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// A file of the system's temporary folder without a name: nothing else can open, replace
/// or delete it, and it vanishes when closed, also when the program dies.
class PrivateTempFile
{
public:
    PrivateTempFile() = default;
    ~PrivateTempFile();
    PrivateTempFile(const PrivateTempFile &) = delete;
    PrivateTempFile &operator=(const PrivateTempFile &) = delete;

    /// 0 or the error number.
    int open();
    /// Buffered; 0 or the error number (a full disk included).
    int write(std::string_view bytes);
    /// Writes what is buffered.
    int flush();
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_buffer;
};

/// Whether a replaced file is forced to the disk before it takes the name.
enum class SaveFlush {
    /// Forced first, so that the new file survives a crash of the system too: for what
    /// cannot be made again (the settings).
    ToDisk,
    /// Left to the system to write out, as sed -i and rsync leave it: every reader, and the
    /// disk after a failure of the program, still see the old file or the new one whole.
    /// For what is made again from the sources (listings, tags, PDF): forcing it out would
    /// also wait for whatever else the file system has to write, often longer than the
    /// listing took.
    System,
};

/// Gives name the contents of the open file sourceFd (read from its start). A regular
/// file (or a new name) is replaced whole: the new contents are written beside it, flushed
/// as flush says and renamed over it, so the old file survives any failure; it keeps the
/// old file's permissions and, where allowed, its owner. A symbolic link replaces the
/// file it points to and stays a link. Anything else that is not a folder (a device, a
/// FIFO) is written directly and never renamed over. Returns 0 or the error number: 76 for
/// a missing folder, 75 for a folder at the name.
int replaceFileFrom(const std::string &name, int sourceFd, SaveFlush flush = SaveFlush::ToDisk);

/// The same with the new contents in memory.
int replaceFileWith(const std::string &name, std::string_view bytes,
                    SaveFlush flush = SaveFlush::ToDisk);

/// Writes the new contents to an open file; 0 or errno.
using Fill = std::function<int(int fd)>;

/// The same with the new contents written by fill, into the new file beside name.
int replaceFileBy(const std::string &name, const Fill &fill, SaveFlush flush = SaveFlush::ToDisk);

/// Writes all of bytes to fd, as many writes as it takes; 0 or errno.
int writeAll(int fd, std::string_view bytes);

/// Writes many pieces to fd, in order, a few system calls for hundreds of them, each piece
/// from where it lies: what add is given must stay as it is until the next flush. Each
/// returns 0 or errno.
class GatheredWrite
{
public:
    explicit GatheredWrite(int fd);
    int add(std::string_view bytes);
    int flush();

private:
    int m_fd;
    std::vector<std::string_view> m_pieces;
};

/// A scratch file of our own, which nothing else changes, read from its start a window at a
/// time: mapped, or read into a buffer where it cannot be mapped (or mapped is false). Each
/// window stays until the next call.
class ScratchReader
{
public:
    /// size: the bytes given to the file; a shorter file fails with EIO.
    ScratchReader(int fd, std::uint64_t size, bool mapped = true);
    ~ScratchReader();
    ScratchReader(const ScratchReader &) = delete;
    ScratchReader &operator=(const ScratchReader &) = delete;

    /// The next window (empty at the end); 0 or the error number.
    int next(std::string_view &window);

private:
    void unmap();

    int m_fd;
    std::uint64_t m_size;
    std::uint64_t m_at = 0;
    bool m_checked = false;
    bool m_mapping;
    void *m_map = nullptr;
    std::size_t m_mapped = 0;
    std::string m_buffer;
};

/// True when something exists at name: a file of any kind, readable or not, or a link.
bool somethingExistsAt(const std::string &name);

/// True when name, links followed, is one of files (the same device and inode, by whatever
/// path): an output that must not replace a file the run reads. Names that do not exist are
/// none of them.
bool isFileAmong(const std::string &name, const std::vector<std::string> &files);
/// The same against files already looked at (classifyPath); zero ids are none.
bool isFileAmong(const std::string &name, const std::vector<FileId> &files);

} // namespace tovrik
