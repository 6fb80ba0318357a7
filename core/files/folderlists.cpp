/*
 * Reads a folder into plain entries and shapes them into the two lists of a panel. readFolder does
 * the disk access and reports trouble as a number in its result; buildFolderLists works on the
 * entries alone, using sortedNames once for folders and once for files. folderOfEntry undoes the
 * glyph that buildFolderLists puts before a folder's name, so the two must agree on the glyphs.
 */
#include "core/files/folderlists.h"

#include "core/files/filetypes.h"
#include "core/project/filekinds.h"
#include "core/text/errors.h"
#include "core/windowutil.h"

#include <cerrno>
#include <filesystem>

namespace tovrik {

namespace fs = std::filesystem;

FolderRead readFolder(const std::string &path)
{
    FolderRead out;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
        const int e = ec.value();
        out.error = (e == ENOENT || e == ENOTDIR) ? err::PathNotFound : errorFromErrno(e);
        return out;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            out.error = errorFromErrno(ec.value());
            out.entries.clear();
            return out;
        }
        std::string name = it->path().filename().string();
        if (isHiddenName(name))
            continue;
        // A separate error code, so an entry whose kind cannot be found is passed over without
        // ending the read. Both tests follow links: a link to a folder is listed as a folder.
        std::error_code kindError;
        if (it->is_directory(kindError))
            out.entries.push_back({std::move(name), true});
        else if (it->is_regular_file(kindError))
            out.entries.push_back({std::move(name), false});
    }
    return out;
}

std::vector<std::string> sortedNames(const std::vector<FolderEntry> &entries, bool folders)
{
    std::vector<std::string> names;
    for (const FolderEntry &e : entries) {
        if (e.folder == folders)
            names.push_back(e.name);
    }
    SortStrings(names, 0, Comparison::Text);
    return names;
}

FolderLists buildFolderLists(const std::vector<FolderEntry> &entries, std::string_view first)
{
    FolderLists out;
    out.dirs.emplace_back(first);
    for (const std::string &name : sortedNames(entries, true))
        out.dirs.push_back(kBranchGlyph + name);
    // The first entry has no glyph, so the last one is changed only if a folder follows it. With
    // "[..]" and the folders a and b, the list is "[..]", "├a", "└b".
    if (out.dirs.size() > 1) {
        std::string &last = out.dirs.back();
        // The glyph takes several bytes in UTF-8, so its own size is cut off and not one
        // character.
        last = kLastGlyph + last.substr(std::string_view(kBranchGlyph).size());
    }
    for (std::string &name : sortedNames(entries, false)) {
        switch (fileKindOfPath(name)) {
        case FileKind::Form:
        case FileKind::Class:
        case FileKind::Module:
        case FileKind::Project:
            out.files.push_back(std::move(name));
            break;
        default:
            break;
        }
    }
    return out;
}

std::string folderOfEntry(std::string_view entry)
{
    for (std::string_view glyph : {kBranchGlyph, kLastGlyph}) {
        if (entry.starts_with(glyph))
            return std::string(entry.substr(glyph.size()));
    }
    // Entries without a glyph, such as "[..]", come back unchanged.
    return std::string(entry);
}

std::string currentFolder()
{
    std::error_code ec;
    const auto cwd = fs::current_path(ec);
    return ec ? std::string() : cwd.string();
}

std::string parentFolder(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    // "/usr" has its only slash at 0, and cutting there would leave an empty path. A name with no
    // slash gives "/" as well, while "/a/b/" gives "/a".
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

} // namespace tovrik
