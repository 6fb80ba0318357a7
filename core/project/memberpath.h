#pragma once
// Where a project member is on this machine. Project files come from Windows: their paths
// are CP932 with "\" between folders, relative to the project's folder, and Windows ignores
// the letter case of names that Linux keeps.

#include "core/text/encoding.h"
#include "core/text/textfile.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrik {

struct MemberEntry;
struct ProjectRecord;

/// A member entry and the file it names.
struct ResolvedMember
{
    std::string entry;   ///< CP932, as the member list shows it
    std::string path;    ///< native path to open; empty for a control, library or program
    bool exists = false; ///< a readable regular file is at path
    PathKind kind = PathKind::Missing; ///< what stands at path
    FileId id; ///< the file at path when it was resolved
    /// Nothing at path, or a folder on the way missing: the member is not there at all, as
    /// opposed to a folder, a pipe or a device standing in its place.
    bool missing() const { return kind == PathKind::Missing || kind == PathKind::MissingFolder; }
};

/// The names of the folders searched while the members of one project are resolved: each
/// folder is read once, however many members are looked up in it, from however many
/// threads.
class MemberFolders
{
public:
    /// The one name in folder that equals name but for letter case; empty when there is
    /// none or more than one.
    std::string uniqueNameIgnoringCase(const std::string &folder, const std::string &name);

private:
    std::mutex m_lock;
    /// Per folder: folded name to the name, or to "" when two names fold alike.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> m_folders;
};

/// The native path of a member written as target (CP932) in a project whose folder is
/// projectDir (native; a relative one, or none, gives a path relative to the current folder,
/// with the ".." steps that climb above it kept). The text is
/// decoded before "\" becomes "/", so a trail byte 0x5C is no separator; "." and ".." steps
/// are removed lexically and never climb above the root. When that path does not exist,
/// each name along it that does not exist is looked up ignoring letter case (ASCII and
/// full-width letters) and taken when exactly one name in its folder matches.
/// folders, when given, keeps the folders read for the next member.
/// target is in the project file's encoding.
std::string resolveMemberPath(const std::string &projectDir, std::string_view target,
                              MemberFolders *folders = nullptr,
                              Encoding encoding = Encoding::Cp932);

/// True for the members that are never opened: controls, libraries and programs.
bool isSkippedMember(const std::string &path);

/// The member's file; a control, library or program member gets an empty path.
ResolvedMember resolveMember(const std::string &projectDir, const MemberEntry &member,
                             MemberFolders *folders = nullptr,
                             Encoding encoding = Encoding::Cp932);

/// Every member of the project, in the project's order; a large project's on several
/// threads.
std::vector<ResolvedMember> resolveMembers(const ProjectRecord &project);

/// The members that are source files (forms and form-like sources, classes, modules, text
/// exports), in the project's order, with their paths and whether they are there.
std::vector<ResolvedMember> sourceMembers(const ProjectRecord &project);

/// Folds ASCII and full-width Latin letters of a UTF-8 name to upper case; nothing else.
std::string foldLetterCase(std::string_view utf8);

} // namespace tovrik
