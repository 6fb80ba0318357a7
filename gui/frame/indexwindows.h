#pragma once
// The windows that answer from the project index: find in project, go to definition,
// references and calls, the unused report; and opening the places they list.

#include <functional>
#include <string>

namespace tovrik {

class BaseForm;
class ProjectFind;
class RefList;
struct CodePlace;

/// Points the index at what is open: the project window's project, else the folder of the
/// current file.
void aimProjectIndex(BaseForm &main);

/// Shows the find-in-project window, its "current" scopes meaning the active code view's
/// procedure, or the list window's file.
ProjectFind *showProjectFind(BaseForm &main);

/// Opens the section that holds place in a code view of its own, the hit selected.
void openPlace(BaseForm &main, const CodePlace &place);

/// Opens where word (CP932, maybe "Module.Name") seen from path is defined; when several
/// definitions can be meant, lists them to choose from.
void goToDefinition(BaseForm &main, const std::string &path, const std::string &word);

/// Every reference to name (CP932) as seen from path, or, callees, what it calls.
void showReferences(BaseForm &main, const std::string &path, const std::string &name,
                    bool callees);

/// Shows the procedures and declarations nothing refers to, the exposed ones apart.
void showUnused(BaseForm &main);

/// The questions the site export asks, behind functions a test may replace: the folder to
/// write to (native, empty when cancelled), and whether the old site there may go.
struct SiteQuestions
{
    std::function<std::string(BaseForm &main)> folder;
    std::function<bool(BaseForm &main, const std::string &folder)> replaceOldSite;
};
SiteQuestions &siteQuestions();

/// Writes the browsable site of the open project (or folder) to a folder the user names.
void exportProjectSite(BaseForm &main);

/// The result list window, or nullptr when it is not open.
RefList *refListWindow(BaseForm &main);

} // namespace tovrik
