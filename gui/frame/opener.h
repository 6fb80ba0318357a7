#pragma once
// Every way of choosing a file ends here: the dispatch by extension and the source opener.

#include <string>
#include <vector>

namespace tovrik {

class BaseForm;
struct MemberEntry;
struct ProjectRecord;

/// Sets the current path and extension, then opens path as a project or a source file.
/// mode 0 lists its sections in the procedure list window; any other mode opens it in a
/// new code view window of its own.
void OpenByExtension(BaseForm &main, const std::string &path, int mode);

/// Opens the current file (state.CurrentFilePath) as a source file, as mode says.
/// Returns false when it was refused or could not be read (the user has been told).
bool OpenSourceFile(BaseForm &main, int mode);

/// Opens files as a drop of them does: one file into the list window, several into a code
/// view each, in order. Paths are made absolute.
void openFiles(BaseForm &main, const std::vector<std::string> &paths);

/// Makes member of project (its path, folder and encoding are read) the current file and,
/// unless it is a control, library or program, opens it in the procedure list window, in
/// the project's own encoding.
void OpenProjectMember(BaseForm &main, const ProjectRecord &project, const MemberEntry &member);

/// The project file path is read as a member of: the project window's, when that lists it;
/// else empty.
std::string projectOfFile(BaseForm &main, const std::string &path);

} // namespace tovrik
