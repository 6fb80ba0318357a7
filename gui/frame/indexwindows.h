#pragma once
// The windows that answer from the project index: find in project, go to definition,
// references and calls, the unused report; and opening the places they list.

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovrik {

class BaseForm;
class ListF;
class ProcTable;
class ProjectFind;
class ProjectIndex;
class RefList;
struct CodePlace;
using DefId = std::uint32_t;

/// Points the index at what is open: the project window's project, else the folder of the
/// current file.
void aimProjectIndex(BaseForm &main);

/// Shows the find-in-project window, its "current" scopes meaning the active code view's
/// procedure, or the list window's file.
ProjectFind *showProjectFind(BaseForm &main);

/// Opens the section that holds place in a code view of its own, the hit selected.
void openPlace(BaseForm &main, const CodePlace &place);

/// Opens where word (CP932, maybe "Module.Name") seen from path is defined; when several
/// definitions can be meant, lists them to choose from. At line (1-based) and byte column
/// the index's own resolution of the reference there is used; by the name only when the
/// index holds no such reference (no line given, or the file changed since).
void goToDefinition(BaseForm &main, const std::string &path, const std::string &word,
                    int line = 0, int column = 0);

/// What the reference (or definition) at line:column of the member at path means, if the
/// index holds one there named word's last part: the definition, the candidates of an
/// ambiguous one, none for an unresolved one. Nothing when there is no such reference.
std::optional<std::vector<DefId>> definitionsAt(const ProjectIndex &index,
                                                const std::string &path,
                                                const std::string &word, int line, int column);

/// Every reference to name (CP932) as seen from path, or, callees, what it calls.
void showReferences(BaseForm &main, const std::string &path, const std::string &name,
                    bool callees);

/// The reference-count column of the list window for entries of the member at path: per
/// entry, the references that resolve to its procedure, with "+" when more may (ambiguous
/// ones); empty for an entry that is no procedure. An empty list when the index does not
/// hold path.
QStringList referenceCounts(const ProjectIndex &index, const std::string &path,
                            const ProcTable &entries);

/// Gives list its reference counts from the index of the open project while the option
/// 参照数を表示 is on, and again whenever the index has been built.
void followReferenceCounts(BaseForm &main, ListF &list);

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
