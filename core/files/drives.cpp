/*
 * Turns the text of the mount table into a short list of root paths and answers questions about
 * that list by comparing paths as strings. listDrives reads the table and passes it with
 * homeFolder's result to drivesFromMounts, which filters each line through isUserVolume and
 * touches no files itself. currentDriveIndex, isDriveRoot and isTopOfDrive take such a list as an
 * argument, so no state is shared between calls. They rely on its form: "/" comes first and the
 * other roots have no trailing slash.
 */
#include "core/files/drives.h"

#include "core/text/errors.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

namespace tovrik {

namespace {

/// /proc/self/mounts writes space, tab, newline and backslash as \ooo.
std::string unescapeMountField(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a space.
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                         (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool isUnder(std::string_view path, std::string_view root)
{
    // "/" needs its own case: in "/home" the byte after the root is "h", so the last test below
    // would refuse it.
    if (root == "/")
        return !path.empty() && path.front() == '/';
    if (!path.starts_with(root))
        return false;
    // The next byte must be a slash, so "/mnt/usb" is under "/mnt" but "/mnt2" is not.
    return path.size() == root.size() || path[root.size()] == '/';
}

bool isNetworkType(std::string_view type)
{
    for (std::string_view t : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs",
                               "davfs", "fuse.davfs2", "afs", "ceph", "fuse.glusterfs", "9p"}) {
        if (type == t)
            return true;
    }
    return false;
}

bool isPseudoType(std::string_view type)
{
    for (std::string_view t :
         {"proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
          "debugfs", "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs", "configfs", "fusectl",
          "autofs", "binfmt_misc", "efivarfs", "ramfs", "nsfs", "rpc_pipefs", "overlay",
          "squashfs", "fuse.portal", "fuse.gvfsd-fuse"}) {
        if (type == t)
            return true;
    }
    return false;
}

bool isSystemPlace(std::string_view path)
{
    for (std::string_view p : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var", "/tmp"}) {
        if (isUnder(path, p) && !isUnder(path, "/run/media"))
            return true;
    }
    return false;
}

bool isUserVolume(std::string_view point, std::string_view type)
{
    // Types are ruled out before places, so a tmpfs mounted at /mnt/x is still left out.
    if (point == "/" || isPseudoType(type))
        return false;
    // These places accept any remaining type; elsewhere only network mounts count, so nfs on
    // /srv/data is listed and ext4 there is not.
    if (isUnder(point, "/media") || isUnder(point, "/run/media") || isUnder(point, "/mnt"))
        return point != "/media" && point != "/run/media";
    return isNetworkType(type) && !isSystemPlace(point);
}

} // namespace

std::string homeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::vector<std::string> drivesFromMounts(std::string_view mounts, const std::string &home)
{
    std::vector<std::string> roots{"/"};
    auto add = [&roots](std::string root) {
        // Trimming comes before the comparison, so "/home/ann/" and "/home/ann" give one entry;
        // the size test keeps "/" from becoming empty.
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        for (const std::string &r : roots) {
            if (r == root)
                return;
        }
        roots.push_back(std::move(root));
    };
    if (!home.empty() && home.front() == '/')
        add(home);
    std::istringstream lines{std::string(mounts)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type))
            continue;
        // Unescape only after the split: a space in a mount point would otherwise cut the field in
        // two.
        point = unescapeMountField(point);
        if (isUserVolume(point, type))
            add(point);
    }
    return roots;
}

std::vector<std::string> listDrives()
{
    // If the table cannot be opened the text is empty, and the list is just "/" and the home
    // folder.
    std::ifstream in("/proc/self/mounts");
    const std::string mounts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return drivesFromMounts(mounts, homeFolder());
}

std::size_t currentDriveIndex(const std::vector<std::string> &roots, std::string_view folder)
{
    std::size_t best = 0, bestLength = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        // For "/mnt/usb/a" and the roots "/" and "/mnt/usb", the best length goes from 1 to 8 and
        // the result is 1. An empty list also gives 0, so that index needs checking before use.
        if (isUnder(folder, roots[i]) && roots[i].size() > bestLength) {
            best = i;
            bestLength = roots[i].size();
        }
    }
    return best;
}

bool isDriveRoot(const std::vector<std::string> &roots, std::string_view folder)
{
    for (const std::string &r : roots) {
        if (r == folder)
            return true;
    }
    return false;
}

bool isTopOfDrive(const std::vector<std::string> &roots, std::string_view folder,
                  std::string_view home)
{
    // Home is trimmed as drivesFromMounts trims it, or a $HOME with a trailing slash would not
    // equal its own entry.
    std::string_view h = home;
    while (h.size() > 1 && h.back() == '/')
        h.remove_suffix(1);
    // The test for "/" keeps it a top even when home is "/" too.
    return isDriveRoot(roots, folder) && (folder == "/" || folder != h);
}

int checkDrive(const std::string &root)
{
    // On a folder, read permission allows listing the names and execute permission allows reaching
    // the entries.
    return access(root.c_str(), R_OK | X_OK) == 0 ? err::None : err::DeviceUnavailable;
}

std::string driveNotReadyText(std::string_view name)
{
    return "エラー 68: " + std::string(name) + " ドライブの準備ができていません.";
}

} // namespace tovrik
