#include "core/files/safefile.h"

#include "core/text/errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pthread.h>
#include <random>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tovrik {

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

/// Copies from's whole contents to to; 0 or errno.
int copyContents(int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) < 0)
        return errno;
    bool plain = false;
    std::string buffer;
    for (;;) {
        if (!plain) {
            const ssize_t n = ::sendfile(to, from, nullptr, 1 << 30);
            if (n > 0)
                continue;
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if (errno != EINVAL && errno != ENOSYS)
                return errno;
            plain = true; // this pair of files cannot do it: copy by hand
            buffer.resize(kBufferBytes);
        }
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (const int e = writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return e;
    }
}


/// Follows name's links to the path that is really written. Errors are errno values.
int resolveLinks(const std::string &name, std::string &target)
{
    std::filesystem::path p = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = p.string();
            return 0;
        }
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
        if (n < 0)
            return errno;
        const std::filesystem::path next(std::string(buf, static_cast<std::size_t>(n)));
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return ELOOP;
}

/// While a file beside its target exists, SIGINT, SIGTERM and SIGHUP remove it first, then
/// end the program as they would have (a signal that is ignored stays ignored). The file
/// beside cannot be unnamed: it must get the target's name by a rename.
class BesideGuard
{
public:
    BesideGuard()
    {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction now {};
            now.sa_handler = &BesideGuard::onSignal;
            sigemptyset(&now.sa_mask);
            m_installed[i] = ::sigaction(kSignals[i], nullptr, &s_old[i]) == 0 &&
                             s_old[i].sa_handler != SIG_IGN &&
                             ::sigaction(kSignals[i], &now, nullptr) == 0;
        }
    }
    ~BesideGuard()
    {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            if (m_installed[i])
                ::sigaction(kSignals[i], &s_old[i], nullptr);
        }
        s_path = nullptr;
    }
    BesideGuard(const BesideGuard &) = delete;
    BesideGuard &operator=(const BesideGuard &) = delete;

    /// Creates the file beside with create, with the signals held back until its name is
    /// known to the handler: a signal in between would leave it.
    template<typename Create> int create(const std::string &path, const Create &create)
    {
        sigset_t held, before;
        sigemptyset(&held);
        for (const int signal : kSignals)
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &before);
        const int fd = create();
        const int error = errno;
        if (fd >= 0)
            s_path = path.c_str();
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        errno = error;
        return fd;
    }

    /// The file is gone (renamed or removed): nothing to remove any more.
    static void release() { s_path = nullptr; }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

    static void onSignal(int signal)
    {
        if (const char *path = s_path)
            ::unlink(path);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            if (kSignals[i] == signal)
                ::sigaction(signal, &s_old[i], nullptr);
        }
        // Blocked until this handler returns, then handled as before.
        ::raise(signal);
    }

    static inline const char *volatile s_path = nullptr;
    static inline struct sigaction s_old[std::size(kSignals)] = {};
    bool m_installed[std::size(kSignals)] = {};
};

/// The error number for a failure to create a file in folder.
int createError(int e, const std::filesystem::path &folder)
{
    if (e == ENOENT || e == ENOTDIR) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder.empty() ? "." : folder, ec))
            return err::PathNotFound;
    }
    return errorFromErrno(e);
}

int writeDirectly(const std::string &target, const Fill &fill)
{
    // O_NONBLOCK: a FIFO without a reader fails at once instead of hanging the program.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errorFromErrno(errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int failure = fill(fd);
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    return failure ? errorFromErrno(failure) : 0;
}

int writeBeside(const std::string &target, const struct stat *old, const Fill &fill,
                SaveFlush flush)
{
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.parent_path();
    std::random_device random;
    std::string temp;
    BesideGuard guard;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = (folder / ("." + path.filename().string() + ".tovrik-" +
                          std::to_string(random() % 1000000)))
                   .string();
        // 0666 before the umask, as any new file; a replaced file keeps its mode below.
        fd = guard.create(temp, [&temp] {
            return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
        if (fd < 0 && (errno != EEXIST || attempt == 99))
            return createError(errno, folder);
    }
    if (old) {
        (void)::fchmod(fd, old->st_mode & 07777);
        // Only root may give a file away; anyone else keeps the copy as their own.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
        }
    }
    int failure = fill(fd);
    // EINVAL: the file system has nothing to flush, which is no failure.
    if (failure == 0 && flush == SaveFlush::ToDisk && ::fsync(fd) != 0 && errno != EINVAL)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        failure = errno;
    else if (failure == 0)
        BesideGuard::release();
    if (failure != 0) {
        ::unlink(temp.c_str());
        return errorFromErrno(failure);
    }
    if (flush != SaveFlush::ToDisk)
        return 0;
    // Best effort: make the rename itself survive a crash.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

} // namespace

PrivateTempFile::~PrivateTempFile()
{
    close();
}

int PrivateTempFile::open()
{
    close();
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        folder = "/tmp";
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files on this file system: a private name, removed at once.
        std::string pattern = (folder / "tovrik-list-XXXXXX").string();
        m_fd = ::mkstemp(pattern.data());
        if (m_fd >= 0)
            ::unlink(pattern.c_str());
    }
    if (m_fd < 0)
        return createError(errno, folder);
    m_buffer.reserve(kBufferBytes);
    return 0;
}

int PrivateTempFile::write(std::string_view bytes)
{
    // A large piece is written as it is, not copied through the buffer first.
    if (bytes.size() >= kBufferBytes && m_fd >= 0) {
        if (const int e = flush())
            return e;
        const int e = writeAll(m_fd, bytes);
        return e ? errorFromErrno(e) : 0;
    }
    m_buffer.append(bytes);
    return m_buffer.size() >= kBufferBytes ? flush() : 0;
}

int PrivateTempFile::flush()
{
    if (m_fd < 0)
        return err::FileNotFound;
    const int e = writeAll(m_fd, m_buffer);
    m_buffer.clear();
    return e ? errorFromErrno(e) : 0;
}

void PrivateTempFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

namespace {
// Within IOV_MAX (1024) everywhere.
constexpr std::size_t kGatheredPieces = 512;
} // namespace

GatheredWrite::GatheredWrite(int fd) : m_fd(fd)
{
    m_pieces.reserve(kGatheredPieces);
}

int GatheredWrite::add(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    m_pieces.push_back(bytes);
    return m_pieces.size() == kGatheredPieces ? flush() : 0;
}

int GatheredWrite::flush()
{
    iovec pieces[kGatheredPieces];
    std::size_t count = 0;
    for (const std::string_view piece : m_pieces)
        pieces[count++] = {const_cast<char *>(piece.data()), piece.size()};
    m_pieces.clear();
    iovec *next = pieces;
    int error = 0;
    while (count > 0) {
        const ssize_t n = ::writev(m_fd, next, static_cast<int>(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        // A short write: go on from the first byte not written.
        auto left = static_cast<std::size_t>(n);
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char *>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return error;
}

ScratchReader::ScratchReader(int fd, std::uint64_t size, bool mapped)
    : m_fd(fd), m_size(size), m_mapping(mapped)
{
}

ScratchReader::~ScratchReader()
{
    unmap();
}

void ScratchReader::unmap()
{
    if (m_map)
        ::munmap(m_map, m_mapped);
    m_map = nullptr;
    m_mapped = 0;
}

int ScratchReader::next(std::string_view &window)
{
    // A window's pages count as the program's memory while mapped, so a small one, and a
    // multiple of every page size, as a mapping's offset must be.
    constexpr std::uint64_t kWindow = 256 * 1024;
    constexpr std::size_t kReadStep = kWindow;
    unmap();
    window = {};
    if (m_at == m_size)
        return 0;
    if (!m_checked) {
        // A mapping past the end of the file would fault when read: the size is asked first.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return errno;
        if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) < m_size)
            return EIO;
        m_checked = true;
    }
    const std::uint64_t want = std::min(m_size - m_at, kWindow);
    if (m_mapping && m_at % kWindow == 0) {
        void *map = ::mmap(nullptr, static_cast<std::size_t>(want), PROT_READ,
                           MAP_PRIVATE | MAP_POPULATE, m_fd, static_cast<off_t>(m_at));
        if (map != MAP_FAILED) {
            m_map = map;
            m_mapped = static_cast<std::size_t>(want);
            m_at += want;
            window = {static_cast<const char *>(map), m_mapped};
            return 0;
        }
        m_mapping = false;
    }
    // Not mapped: read a piece at a time from here on.
    m_buffer.resize(kReadStep);
    for (;;) {
        const ssize_t got = ::pread(m_fd, m_buffer.data(),
                                    static_cast<std::size_t>(std::min<std::uint64_t>(want, kReadStep)),
                                    static_cast<off_t>(m_at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO; // shorter than written
        m_at += static_cast<std::uint64_t>(got);
        window = {m_buffer.data(), static_cast<std::size_t>(got)};
        return 0;
    }
}

bool somethingExistsAt(const std::string &name)
{
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
}

namespace {

FileId fileIdAt(const std::string &name)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace

bool isFileAmong(const std::string &name, const std::vector<std::string> &files)
{
    const FileId out = fileIdAt(name);
    return out != FileId{} && std::any_of(files.begin(), files.end(), [&out](const std::string &file) {
        return fileIdAt(file) == out;
    });
}

bool isFileAmong(const std::string &name, const std::vector<FileId> &files)
{
    const FileId out = fileIdAt(name);
    return out != FileId{} && std::find(files.begin(), files.end(), out) != files.end();
}

namespace {

int replaceFileWithFill(const std::string &name, const Fill &fill, SaveFlush flush)
{
    std::string target;
    if (const int e = resolveLinks(name, target))
        return errorFromErrno(e);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return errorFromErrno(errno);
        return writeBeside(target, nullptr, fill, flush);
    }
    if (S_ISDIR(st.st_mode))
        return err::PathFileAccess;
    if (!S_ISREG(st.st_mode))
        return writeDirectly(target, fill);
    return writeBeside(target, &st, fill, flush);
}

} // namespace

int replaceFileFrom(const std::string &name, int sourceFd, SaveFlush flush)
{
    return replaceFileWithFill(
        name, [sourceFd](int fd) { return copyContents(sourceFd, fd); }, flush);
}

int replaceFileBy(const std::string &name, const Fill &fill, SaveFlush flush)
{
    return replaceFileWithFill(name, fill, flush);
}

int replaceFileWith(const std::string &name, std::string_view bytes, SaveFlush flush)
{
    return replaceFileWithFill(name, [bytes](int fd) { return writeAll(fd, bytes); }, flush);
}

} // namespace tovrik
