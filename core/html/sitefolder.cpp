/*
 * Builds a site in a scratch folder beside its target and renames it into place once it is whole.
 * The calls go begin, write for each file, commit. m_scratch names the scratch folder from begin
 * until a rename has used it up, and while it is set the destructor removes that folder. A folder
 * counts as a site of ours by its marker file and by holding nothing else but pages and the
 * stylesheet; an old site is tested for this before it is deleted.
 */
#include "core/html/sitefolder.h"

#include "core/text/errors.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tovrik {

namespace {

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

/// The names in folder but "." and ".."; false when it cannot be read.
bool namesIn(const std::string &folder, std::vector<std::string> &names)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent *e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    ::closedir(dir);
    return true;
}

// Removes one level only, as folderAtTarget accepts no subfolders in a site. rmdir fails while a
// file is left, so its error also stands for an unlink that failed.
int removeTree(const std::string &folder)
{
    std::vector<std::string> names;
    if (!namesIn(folder, names))
        return errorFromErrno(errno);
    for (const std::string &n : names)
        ::unlink((folder + '/' + n).c_str());
    return ::rmdir(folder.c_str()) == 0 ? 0 : errorFromErrno(errno);
}

} // namespace

FolderAtTarget folderAtTarget(const std::string &folder)
{
    struct stat st{};
    // lstat does not follow links, so a symbolic link to a folder is Other. Only ENOENT shows that
    // the name is free.
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? FolderAtTarget::None : FolderAtTarget::Other;
    if (!S_ISDIR(st.st_mode))
        return FolderAtTarget::Other;
    std::vector<std::string> names;
    if (!namesIn(folder, names))
        return FolderAtTarget::Other;
    bool marked = false;
    for (const std::string &n : names) {
        struct stat f{};
        if (::lstat((folder + '/' + n).c_str(), &f) != 0 || !S_ISREG(f.st_mode))
            return FolderAtTarget::Other;
        if (n == kSiteMarkerName)
            marked = true;
        else if (!endsWith(n, ".html") && n != "style.css")
            return FolderAtTarget::Other; // something the user put there
    }
    // Without the marker, an empty folder or one of nothing but .html files is Other.
    return marked ? FolderAtTarget::OurSite : FolderAtTarget::Other;
}

int removeOurSite(const std::string &folder)
{
    if (folderAtTarget(folder) != FolderAtTarget::OurSite)
        return err::PathFileAccess;
    return removeTree(folder);
}

SiteFolder::~SiteFolder()
{
    if (!m_scratch.empty())
        removeTree(m_scratch);
}

int SiteFolder::begin(const std::string &target)
{
    m_target = target;
    // site/ becomes site; otherwise the scratch folder would be made inside the target. A lone /
    // is kept.
    while (m_target.size() > 1 && m_target.back() == '/')
        m_target.pop_back();
    // Beside the target, so the rename stays on one file system.
    std::string pattern = m_target + ".new-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return errorFromErrno(errno);
    // mkdtemp makes it 0700; a site is for reading, as the folders mkdir makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(pattern.c_str(), 0777 & ~mask);
    // Set only now, so a failed begin leaves the destructor nothing to remove.
    m_scratch = pattern;
    return 0;
}

int SiteFolder::write(const std::string &name, std::string_view bytes)
{
    const std::string path = m_scratch + '/' + name;
    // O_EXCL makes a second file of the same name an error instead of overwriting the first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errorFromErrno(errno);
    int failure = 0;
    while (!bytes.empty()) {
        // write may take fewer bytes than offered; the loop goes on with the rest.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno == ENOSPC ? err::DiskFull : errorFromErrno(errno);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // A failed write may be reported only at close, so its result counts unless an earlier error
    // is already held.
    if (::close(fd) != 0 && failure == 0)
        failure = errno == ENOSPC ? err::DiskFull : errorFromErrno(errno);
    return failure;
}

int SiteFolder::commit(bool replace)
{
    // The marker goes in last, so a scratch folder left by a broken run is not taken for a
    // finished site.
    if (const int e = write(kSiteMarkerName, "tovrik-list html\n"))
        return e;
    // The pages reach the disk before the folder's new name does.
    if (const int dir = ::open(m_scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::syncfs(dir);
        ::close(dir);
    }
    switch (folderAtTarget(m_target)) {
    case FolderAtTarget::None:
        if (::rename(m_scratch.c_str(), m_target.c_str()) != 0)
            return errorFromErrno(errno);
        m_scratch.clear();
        return 0;
    case FolderAtTarget::Other:
        return err::PathFileAccess;
    case FolderAtTarget::OurSite:
        break;
    }
    // m_scratch stays set, so the destructor removes the new pages.
    if (!replace)
        return kSiteExists;
    // The two folders trade names at once; the old site is then where the new one was built.
    if (::renameat2(AT_FDCWD, m_scratch.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE)
        == 0)
    {
        // m_scratch now names the old site. removeOurSite spares it if a foreign file has got in,
        // and clearing the name keeps the destructor off it.
        removeOurSite(m_scratch);
        m_scratch.clear();
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return errorFromErrno(errno);
    // A file system without the exchange: the old site steps aside first.
    std::string aside = m_target + ".old-XXXXXX";
    if (!::mkdtemp(aside.data()))
        return errorFromErrno(errno);
    ::rmdir(aside.c_str());
    if (::rename(m_target.c_str(), aside.c_str()) != 0)
        return errorFromErrno(errno);
    if (::rename(m_scratch.c_str(), m_target.c_str()) != 0) {
        // Taken before the next rename, which puts the old site back and may change errno.
        const int e = errorFromErrno(errno);
        ::rename(aside.c_str(), m_target.c_str());
        return e;
    }
    m_scratch.clear();
    // The new site is in place by now, so an old one that cannot be removed is not reported as a
    // failure.
    removeOurSite(aside);
    return 0;
}

} // namespace tovrik
