#pragma once
// What the drive lists offer on Linux: "/", the home folder and the volumes a user mounts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// The root paths of the drives, in list order: "/", home (when it is not "/"), then each
/// mounted volume a user would pick (removable media under /media, /run/media or /mnt, and
/// network mounts), in the order of mounts, once each. Pseudo file systems are left out.
/// mounts is the text of /proc/self/mounts.
std::vector<std::string> drivesFromMounts(std::string_view mounts, const std::string &home);

/// The drives of this machine, from /proc/self/mounts and $HOME.
std::vector<std::string> listDrives();

/// Index of the drive whose root is the longest prefix (on whole path components) of
/// folder; 0 ("/") when none other is.
std::size_t currentDriveIndex(const std::vector<std::string> &roots, std::string_view folder);

/// Whether folder is one of the drives' roots.
bool isDriveRoot(const std::vector<std::string> &roots, std::string_view folder);

/// $HOME, else the user's home folder from the password database, else "/".
std::string homeFolder();

/// Whether folder is where a drive ends upwards: a drive's root other than home, which is
/// a shortcut into the tree of "/" and goes up like any folder.
bool isTopOfDrive(const std::vector<std::string> &roots, std::string_view folder,
                  std::string_view home);

/// 0 when the drive's root can be listed, else 68 (the drive is gone or unreadable).
int checkDrive(const std::string &root);

/// "エラー 68: " + name + " ドライブの準備ができていません."
std::string driveNotReadyText(std::string_view name);

} // namespace tovrik
