#pragma once
// The child windows: the one place that makes, wires and finds them. A window asks for
// another by a signal; what it is connected to is here.

#include "core/source/proctable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

class BaseForm;
class CodeSrcF;
class FileRead;
class ListF;
class ProjectData;
class ProjectList;
class StrFind;

/// The one window of its kind, or nullptr when it is not open.
ListF *listWindow(BaseForm &main);
ProjectList *projectListWindow(BaseForm &main);
ProjectData *projectDataWindow(BaseForm &main);

/// Shows entries of path in the procedure list window, creating it at the document area's
/// top-left when it is not open, and brings it to the front.
ListF *showListWindow(BaseForm &main, const std::string &path, const ProcTable &entries,
                      std::int32_t lines, std::int32_t comments);

/// Takes a slot and opens a code view of path showing entry index of names. Returns nullptr
/// (and the slot stays free) when the entry's text is over 32K or its read is cancelled.
CodeSrcF *openCodeWindow(BaseForm &main, const std::string &path,
                         const std::vector<std::string> &names, int index);

/// Shows the project window for the current file (state.CurrentFilePath): creates it at the
/// document area's top-left, or reloads the open one where it stands, and brings it to the
/// front.
ProjectList *ShowProjectList(BaseForm &main);

/// Fills the project data window with text, creating it beside the project window when it
/// is not open, and brings it to the front.
ProjectData *ShowProjectData(BaseForm &main, std::string_view text);

/// M_Open: shows the open dialog at the top-left of the document area, or brings the one
/// already open to the front.
FileRead *showOpenDialog(BaseForm &main);

/// Opens the find dialog for the main window's focused control and returns it. When one is
/// open already, it is only raised, keeping its target. Returns nullptr, after telling the
/// user, when the focused control is no text box.
StrFind *showFindDialog(BaseForm &main);

} // namespace tovrik
