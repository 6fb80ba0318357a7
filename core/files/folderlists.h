#pragma once
// Reading a folder for the file choosers, and the file panel's two lists.

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// One entry of a folder: a folder or a regular file (read-only ones included). Names are
/// the file system's bytes, normally UTF-8.
struct FolderEntry
{
    std::string name;
    bool folder = false;
};

struct FolderRead
{
    int error = 0; ///< 0, or the classic error number (76 no such folder, 70 no permission)
    std::vector<FolderEntry> entries;
    bool ok() const { return error == 0; }
};

/// The folders and regular files of path, in the order the file system gives them.
/// Hidden names (leading ".") are skipped; so are sockets, devices and broken links.
FolderRead readFolder(const std::string &path);

/// The names of the folders (folders true) or of the files, sorted by text comparison.
std::vector<std::string> sortedNames(const std::vector<FolderEntry> &entries, bool folders);

/// The file panel's lists for one folder.
struct FolderLists
{
    std::vector<std::string> dirs;  ///< first entry, then "├" + folder ..., the last "└"
    std::vector<std::string> files; ///< sources and projects, sorted
};

inline constexpr const char *kParentEntry = "[..]";
inline constexpr const char *kBranchGlyph = "├";
inline constexpr const char *kLastGlyph = "└";

/// The panel's lists: dirs starts with first (the root's path or "[..]") even for a folder
/// with nothing in it; files holds the forms, classes, modules and projects.
FolderLists buildFolderLists(const std::vector<FolderEntry> &entries, std::string_view first);

/// A cboDirList entry without its glyph: the subfolder's name.
std::string folderOfEntry(std::string_view entry);

/// The process's current folder; empty when it cannot be had (it was removed meanwhile).
std::string currentFolder();

/// The folder above path ("/" stays "/").
std::string parentFolder(std::string_view path);

} // namespace tovrik
