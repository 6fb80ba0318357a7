/*
 * Answers questions about a project with windows: where a name is defined, who refers to it, what
 * it calls, what is unused; it also opens the project search and exports the project as HTML. The
 * commands first aim the index keeper at the right project, and those that need the index continue
 * in a withIndex callback. Answers become HitRow rows in one shared RefList, and a place picked
 * there goes through openPlace, which reads the source again and selects the spot. Reference
 * counts for the procedure list work differently: they come from the index at hand and are
 * refreshed when a build finishes.
 */
#include "gui/frame/indexwindows.h"

#include "core/html/siteexport.h"
#include "core/index/projectindex.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/source/opensource.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"
#include "gui/app/codeoptions.h"
#include "gui/app/codeplace.h"
#include "gui/app/indexkeeper.h"
#include "gui/app/memoryguard.h"
#include "gui/app/savedialog.h"
#include "gui/app/text.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"
#include "gui/frame/guilisting.h"
#include "gui/frame/opener.h"
#include "gui/project/projectlist.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "gui/views/projectfind.h"
#include "gui/views/reflist.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace tovrik {

namespace {

constexpr const char *kIndexTitle = "プロジェクト";
constexpr const char *kSiteTitle = "HTML に出力";

QString kindText(DefKind kind)
{
    // Without a default, a compiler that checks enum switches can point out a kind added later. A
    // value outside the enum gives an empty string.
    switch (kind) {
    case DefKind::Member: return QStringLiteral("モジュール");
    case DefKind::Sub: return QStringLiteral("Sub");
    case DefKind::Function: return QStringLiteral("Function");
    case DefKind::PropertyGet: return QStringLiteral("Property Get");
    case DefKind::PropertyLet: return QStringLiteral("Property Let");
    case DefKind::PropertySet: return QStringLiteral("Property Set");
    case DefKind::Variable: return QStringLiteral("変数");
    case DefKind::Constant: return QStringLiteral("定数");
    case DefKind::Type: return QStringLiteral("Type");
    case DefKind::TypeMember: return QStringLiteral("Type のメンバ");
    case DefKind::Enum: return QStringLiteral("Enum");
    case DefKind::EnumMember: return QStringLiteral("Enum のメンバ");
    case DefKind::Declare: return QStringLiteral("Declare");
    case DefKind::Event: return QStringLiteral("Event");
    case DefKind::Control: return QStringLiteral("コントロール");
    case DefKind::Parameter: return QStringLiteral("引数");
    case DefKind::Local: return QStringLiteral("ローカル変数");
    }
    return {};
}

void tell(BaseForm &main, const std::string &text)
{
    main.reporter().showMessage({text, kIndexTitle, MessageIcon::Information});
}

/// The result list, made once and filled with each answer.
RefList *showRefList(BaseForm &main, const QString &title, const QString &caption,
                     const std::vector<HitRow> &rows)
{
    // Signals are connected on creation alone. Connecting again on reuse would open a picked place
    // twice.
    RefList *list = refListWindow(main);
    if (!list) {
        list = new RefList(main);
        QObject::connect(list, &RefList::placeRequested, list,
                         [&main](const CodePlace &place) { openPlace(main, place); });
        QObject::connect(list, &RefList::printRequested, list, [&main](const std::string &text) {
            // The text is the one item, and the empty path tells the listing that there is no
            // source file behind it.
            runWithMemoryGuard(main.reporter(), [&] { printListing(main, {text}, ModeText, {}); });
        });
        main.addChildWindow(list, WindowKind::RefList)->move(0, 0);
    }
    list->fill(title, caption, rows);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(list->parentWidget())) {
        sub->show();
        sub->raise();
        main.mdiArea()->setActiveSubWindow(sub);
    }
    // Comes after the activation, since activating a subwindow can move the focus to another of
    // its widgets.
    list->results()->setFocus();
    return list;
}

/// The definitions name can mean from path, those of path's own member first.
std::vector<DefId> definitionsFrom(const ProjectIndex &index, const std::string &path,
                                   const std::string &name)
{
    // The whole name is tried first, so one qualified by a module can be found as such before the
    // part in front of the dot is dropped.
    std::vector<DefId> found = index.definitions(name).definitions;
    if (found.empty()) {
        // "obj.Name" with obj no module: the name alone.
        const auto dot = name.rfind('.');
        // Cuts at the last dot: "a.b.Name" is looked up as "Name".
        if (dot != std::string::npos)
            found = index.definitions(name.substr(dot + 1)).definitions;
    }
    // Stable, so the index's own order survives within both groups. showReferences takes the front
    // element and thereby prefers a definition in the asking file.
    std::stable_partition(found.begin(), found.end(), [&](DefId id) {
        return index.members()[index.memberOf(id)].path == path;
    });
    return found;
}

/// The member of the index read from the file at path, or nullptr (none, or not read).
const MemberIndex *builtMember(const ProjectIndex &index, const std::string &path)
{
    const auto &members = index.members();
    // Paths are compared as plain strings, so path must be spelled as the index spells it. The
    // pointer returned leads into the index and is good no longer than the index is.
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const MemberIndex &m) { return m.path == path; });
    return found != members.end() && found->built ? &*found : nullptr;
}

/// A control's place moved from its "Begin" line, which no section shows as it stands, to
/// the object definition's summary, where the line stands without its "Begin".
void inObjectSummary(CodePlace &place)
{
    // Column 17 of "Begin VB.TextBox Text1" is where Text1 starts. Taking out the six characters
    // of "Begin " leaves "VB.TextBox Text1", with Text1 at column 11. A column that is not behind
    // the "Begin " has nothing to shift, and the place stays as it was.
    const std::size_t begin = foldName(place.text).find(foldName("Begin "));
    if (begin == std::string::npos || begin + 6 > place.column)
        return;
    place.procedure = std::string(kObjectDefinitionName);
    // Zero makes openPlace pass offset 0, since the line's distance from a procedure start means
    // nothing in the summary.
    place.procedureLine = 0;
    const std::string shown = place.text.substr(0, begin) + place.text.substr(begin + 6);
    // Trimmed on the right alone: cutting the indent too would put the column out.
    place.text = std::string(RTrim(shown, " \t"));
    place.column -= 6;
}

} // namespace

RefList *refListWindow(BaseForm &main)
{
    return main.childWidget<RefList>(WindowKind::RefList);
}

void aimProjectIndex(BaseForm &main)
{
    // An open project window decides; without one, the folder of the current file does. With
    // neither, the keeper's earlier target stays, which may be empty.
    if (ProjectList *project = projectListWindow(main); project && !project->path().empty()) {
        main.indexKeeper().setTarget(project->path());
        return;
    }
    const std::string &file = main.state().CurrentFilePath;
    if (!file.empty())
        main.indexKeeper().setTarget(std::filesystem::path(file).parent_path().string());
}

ProjectFind *showProjectFind(BaseForm &main)
{
    aimProjectIndex(main);
    std::string path;
    std::string procedure;
    // The context has to be read before the find window is activated below, because from then on
    // it is the active subwindow itself. A code view supplies file and procedure, the procedure
    // list just the file; otherwise both stay empty.
    if (auto *view = qobject_cast<CodeSrcF *>(main.mdiArea()->activeSubWindow()
                                                  ? main.mdiArea()->activeSubWindow()->widget()
                                                  : nullptr)) {
        path = view->path();
        procedure = view->currentName();
    } else if (ListF *list = listWindow(main)) {
        path = list->path();
    }
    auto *find = main.childWidget<ProjectFind>(WindowKind::ProjectFind);
    if (!find) {
        find = new ProjectFind(main, main.indexKeeper());
        QObject::connect(find, &ProjectFind::placeRequested, find,
                         [&main](const CodePlace &place) { openPlace(main, place); });
        QObject::connect(find, &ProjectFind::printRequested, find, [&main](const std::string &text) {
            runWithMemoryGuard(main.reporter(), [&] { printListing(main, {text}, ModeText, {}); });
        });
        main.addChildWindow(find, WindowKind::ProjectFind)->move(0, 0);
    }
    // Done for a reused window as well, so the search follows the place it was called from.
    find->setContext(path, procedure);
    auto *sub = qobject_cast<QMdiSubWindow *>(find->parentWidget());
    sub->show();
    sub->raise();
    main.mdiArea()->setActiveSubWindow(sub);
    if (auto *text = find->findChild<QWidget *>("TxtFind"))
        text->setFocus();
    return find;
}

void openPlace(BaseForm &main, const CodePlace &place)
{
    if (place.path.empty())
        return;
    ProgramState &state = main.state();
    // The file is read afresh, so the entries are those of its present text and not those the
    // index saw. When opening fails, no view is made.
    OpenedSource opened = openSourceFile(place.path, state.options, main.reporter());
    if (!opened.ok())
        return;
    std::vector<std::string> names;
    int entry = -1;
    // A place without a procedure lies in the declaration section.
    const std::string wanted = foldName(place.procedure.empty() ? std::string(kDeclareSectionName)
                                                                : place.procedure);
    for (const ProcEntry &e : opened.table) {
        // The size before the append is this entry's index in names. The test for a negative entry
        // lets the first of several equal names win.
        if (entry < 0 && foldName(Trim(e.Name)) == wanted)
            entry = static_cast<int>(names.size());
        names.emplace_back(e.Name);
    }
    // A procedure no longer in the file leaves entry at -1, and the view then opens on the first
    // entry.
    CodeSrcF *view = openCodeWindow(main, place.path, names, std::max(entry, 0));
    if (!view)
        return;
    const int offset = place.procedureLine > 0 && place.line >= place.procedureLine
                           ? static_cast<int>(place.line - place.procedureLine)
                           : 0;
    view->selectPlace(place.text, offset, static_cast<int>(place.column),
                      static_cast<int>(place.length));
}

// Has three kinds of answer, and callers must keep them apart: nullopt says that nothing is known
// at this position and a search by name is in order; an empty vector says that a reference stands
// here but leads nowhere; otherwise the vector holds the possible targets.
std::optional<std::vector<DefId>> definitionsAt(const ProjectIndex &index,
                                                const std::string &path,
                                                const std::string &word, int line, int column)
{
    // Lines count from 1 and columns from 0. Both are made unsigned below, where a negative value
    // would turn into a huge one.
    if (line <= 0 || column < 0)
        return std::nullopt;
    const MemberIndex *member = builtMember(index, path);
    if (!member)
        return std::nullopt;
    const auto dot = word.rfind('.');
    const CharStep step = charStepOf(member->encoding);
    // For a dotted word just the last part is compared, folded by the rules of the member's own
    // encoding.
    const std::string wanted =
        foldName(dot == std::string::npos ? word : word.substr(dot + 1), step);
    const auto l = static_cast<std::uint32_t>(line);
    const auto c = static_cast<std::uint32_t>(column);
    // The caret on a name as it is declared: that declaration, a local's too.
    for (std::uint32_t i = 0; i < member->definitions.size(); ++i) {
        const Definition &d = member->definitions[i];
        // Both ends are included: a five-letter name at column 4 matches a caret from 4 to 9, so
        // the caret may also stand right behind the name. The entry for the module itself is
        // skipped.
        if (d.kind != DefKind::Member && d.line == l && d.column <= c
            && c <= d.column + d.name.size() && foldsTo(d.name, wanted, step))
            return std::vector<DefId>{member->firstDefinition + i};
    }
    for (const Reference &r : member->references) {
        // The same inclusive range as for declarations. The folded name is compared too, so
        // another name touching the caret does not match.
        if (r.line != l || r.column > c || !foldsTo(member->names[r.name], wanted, step)
            || c > r.column + wanted.size())
            continue;
        switch (r.resolution) {
        case Resolution::Resolved: return std::vector<DefId>{r.target};
        case Resolution::Ambiguous: {
            // Here target is no definition but an offset into the member's candidates, where a
            // count comes before the ids: 2, 17, 40 yields the definitions 17 and 40.
            const std::uint32_t *candidates = &member->candidates[r.target];
            return std::vector<DefId>(candidates + 1, candidates + 1 + *candidates);
        }
        // Empty rather than nullopt, which stops goToDefinition from guessing by name.
        case Resolution::Unresolved: return std::vector<DefId>{};
        }
    }
    return std::nullopt;
}

void goToDefinition(BaseForm &main, const std::string &path, const std::string &word, int line,
                    int column)
{
    aimProjectIndex(main);
    // The strings are captured by value because the index may still have to be built, and this
    // call has returned by the time the answer comes.
    main.indexKeeper().withIndex(&main, [&main, path, word, line, column](const auto &index) {
        const auto atCaret = definitionsAt(*index, path, word, line, column);
        // Tests whether there is an answer, not whether it holds something: an unresolved
        // reference at the caret ends in the message below, not in a search by name.
        const std::vector<DefId> found =
            atCaret ? *atCaret : definitionsFrom(*index, path, word);
        if (found.empty()) {
            tell(main, "「" + fromCp932(word).toStdString() + "」の定義が見つかりません。");
            return;
        }
        std::vector<HitRow> rows;
        // Rows are added in the order of found, and the note loop below relies on rows[i] and
        // found[i] being the same definition.
        for (DefId id : found) {
            rows.push_back(definitionRow(*index, id));
            if (index->definition(id).kind == DefKind::Control)
                inObjectSummary(rows.back().place);
        }
        // A single definition is opened directly, with no list to choose from.
        if (found.size() == 1) {
            openPlace(main, rows.front().place);
            return;
        }
        for (std::size_t i = 0; i < found.size(); ++i)
            rows[i].note = kindText(index->definition(found[i]).kind) + QStringLiteral("  ")
                           + fromCp932(Trim(rows[i].place.text, " \t"));
        showRefList(main, QStringLiteral("定義の選択"),
                    QStringLiteral("「%1」を定義しているもの: %2 件")
                        .arg(fromCp932(word))
                        .arg(found.size()),
                    rows);
    });
}

void showReferences(BaseForm &main, const std::string &path, const std::string &name,
                    bool callees)
{
    aimProjectIndex(main);
    main.indexKeeper().withIndex(&main, [&main, path, name, callees](const auto &index) {
        const std::vector<DefId> found = definitionsFrom(*index, path, name);
        if (found.empty()) {
            tell(main, "「" + fromCp932(name).toStdString() + "」の定義が見つかりません。");
            return;
        }
        // Of several definitions the first is taken, which is one in the asking file if there is
        // any. Callees and references below are for this one alone.
        const DefId id = found.front();
        const QString shown = fromCp932(index->qualifiedName(id));
        std::vector<HitRow> rows;
        if (callees) {
            for (const Callee &c : index->callees(id)) {
                const QString count = QStringLiteral("%1 回").arg(c.count);
                // A call the index could not tie to a definition still gets a row, with name and
                // count but no place. Picking it does nothing, as openPlace returns on an empty
                // path.
                if (c.definition == kNoIndex) {
                    HitRow row;
                    row.member = QStringLiteral("(未解決)");
                    row.note = fromCp932(c.name) + QStringLiteral("  ") + count;
                    rows.push_back(row);
                } else {
                    // The "(?)" marks an ambiguous call, where the definition shown is one
                    // possibility among several.
                    rows.push_back(definitionRow(
                        *index, c.definition,
                        fromCp932(index->qualifiedName(c.definition)) + QStringLiteral("  ")
                            + count
                            + (c.resolution == Resolution::Ambiguous ? QStringLiteral("  (?)")
                                                                     : QString())));
                }
            }
            showRefList(main, QStringLiteral("呼出先"),
                        QStringLiteral("%1 の呼出先: %2 件").arg(shown).arg(rows.size()), rows);
            return;
        }
        const auto hits = index->references(id);
        // The references name the same definition, so its name's length serves as the length of
        // every hit.
        const auto length = static_cast<std::uint32_t>(index->definition(id).name.size());
        rows = referenceRows(*index, hits, length);
        // Counts whatever is not Resolved, so that the caption can say how many hits may mean
        // something else. With 12 hits and 3 unsure ones it gives both numbers; with none unsure
        // the addition is left out.
        const auto unsure = std::count_if(hits.begin(), hits.end(), [](const ReferenceHit &h) {
            return h.resolution != Resolution::Resolved;
        });
        QString caption = QStringLiteral("%1 の参照元: %2 件").arg(shown).arg(rows.size());
        if (unsure > 0)
            caption += QStringLiteral(" (うち (?) の %1 件は別のものかもしれません)").arg(unsure);
        showRefList(main, QStringLiteral("参照元"), caption, rows);
    });
}

QStringList referenceCounts(const ProjectIndex &index, const std::string &path,
                            const ProcTable &entries)
{
    // No built member gives an empty list, which followReferenceCounts reads as "not known yet".
    // Otherwise there is one string per entry, in the order of the table, blank ones included.
    const MemberIndex *found = builtMember(index, path);
    if (!found)
        return {};
    const MemberIndex &member = *found;
    const DefId first = member.firstDefinition;
    // A member's definitions have consecutive ids: with first 40 and own 10 they are 40 to 49, and
    // id minus first is the index into counts.
    const auto own = static_cast<DefId>(member.definitions.size());
    struct Count
    {
        std::uint32_t sure = 0;
        std::uint32_t maybe = 0;
    };
    std::vector<Count> counts(own);
    // One pass over the references fills the counts for the whole file, instead of a search per
    // entry.
    index.eachReference([&](DefId leader, const ReferenceHit &hit) {
        // The comparison with first comes before the subtraction, which therefore cannot go below
        // zero.
        if (leader < first || leader - first >= own)
            return;
        Count &c = counts[leader - first];
        ++(hit.resolution == Resolution::Resolved ? c.sure : c.maybe);
    });
    // Looks for words inside the kind, so further words around them do no harm. The Property forms
    // and Declare are tested before Function, and what matches none of them is taken for a Sub.
    const auto kindOf = [](std::string_view kind) {
        const std::string folded = foldName(kind);
        const auto has = [&](const char *word) {
            return folded.find(foldName(word)) != std::string::npos;
        };
        if (has("Property Get"))
            return DefKind::PropertyGet;
        if (has("Property Let"))
            return DefKind::PropertyLet;
        if (has("Property Set"))
            return DefKind::PropertySet;
        if (has("Declare"))
            return DefKind::Declare;
        return has("Function") ? DefKind::Function : DefKind::Sub;
    };
    QStringList out;
    out.reserve(static_cast<qsizetype>(entries.size()));
    for (const ProcEntry &e : entries) {
        QString text;
        // An entry without a kind keeps a blank text, but still takes its place in the list to
        // stay in step with the table.
        if (!e.Kind.empty()) {
            const DefKind kind = kindOf(e.Kind);
            std::string_view name = Trim(e.Name);
            if (kind == DefKind::Declare) {
                // "Function GetTickCount Lib ...": the name is the second word.
                const auto space = name.find(' ');
                // The first space in "Function GetTickCount Lib" is at 8; what follows, trimmed,
                // is "GetTickCount Lib", and the next line cuts it to "GetTickCount".
                name = space == std::string_view::npos ? name : LTrim(name.substr(space));
                name = name.substr(0, name.find(' '));
            }
            const std::string folded = foldName(name);
            for (std::uint32_t i = 0; i < own; ++i) {
                const Definition &d = member.definitions[i];
                // The kind must agree as well as the name, so a Property Get and a Property Let of
                // one name each show their own count.
                if (d.kind != kind || !foldsTo(d.name, folded, charStepOf(member.encoding)))
                    continue;
                // #If twins share their references, which point at the first of them.
                const DefId leader = index.twinOf(first + i);
                // A leader outside this member has no slot in counts, and the entry shows zero.
                const Count c = leader >= first && leader - first < own ? counts[leader - first]
                                                                       : Count{};
                // "3" is three sure references, "3+" three sure ones and at least one doubtful.
                // "0" says the definition was found without references, while a blank says no
                // definition matched.
                text = QString::number(c.sure) + (c.maybe ? QStringLiteral("+") : QString());
                break;
            }
        }
        out << text;
    }
    return out;
}

void followReferenceCounts(BaseForm &main, ListF &list)
{
    // The counter belongs to the list and the connection below has the list as its context, so the
    // pointer is not used after the list is gone.
    ListF *shown = &list;
    // Asked once per file: a build that fails must not be started again and again.
    auto asked = std::make_shared<std::string>();
    list.setReferenceCounter([&main, shown, asked](const std::string &path,
                                                   const ProcTable &entries) {
        // Loaded on each call, so switching the option takes effect the next time the list asks.
        if (!loadCodeViewOptions(main.state().SettingsPath).referenceCounts)
            return QStringList();
        IndexKeeper &keeper = main.indexKeeper();
        if (const auto index = keeper.current()) {
            // An index that does not cover this file gives no counts, and control goes on to the
            // question of building one.
            QStringList counts = referenceCounts(*index, path, entries);
            if (!counts.isEmpty())
                return counts;
        }
        // A member of the open project: its index is built in the background, and the
        // column filled when it is there. Any other file waits for an index asked for.
        if (*asked != path && !keeper.building() && !projectOfFile(main, path).empty()) {
            *asked = path;
            // Queued so that the build is asked for after this callback has returned its empty
            // list. An index ready at once would otherwise refresh the list from inside its own
            // request.
            QMetaObject::invokeMethod(shown, [&main, shown] {
                aimProjectIndex(main);
                main.indexKeeper().withIndex(shown, [shown](const auto &) {
                    shown->refreshReferenceCounts();
                });
            }, Qt::QueuedConnection);
        }
        return QStringList();
    });
    // Builds started by other commands count as well, so the column also fills after a search for
    // references, for example.
    QObject::connect(&main.indexKeeper(), &IndexKeeper::buildFinished, &list,
                     [shown] { shown->refreshReferenceCounts(); });
}

void showUnused(BaseForm &main)
{
    aimProjectIndex(main);
    main.indexKeeper().withIndex(&main, [&main](const auto &index) {
        std::vector<UnusedDefinition> unused = index->unused();
        // Surely unused first; what may be used from outside apart, after them.
        std::stable_partition(unused.begin(), unused.end(),
                              [](const UnusedDefinition &u) { return !u.exposed; });
        std::vector<HitRow> rows;
        std::size_t exposed = 0;
        for (const UnusedDefinition &u : unused) {
            const Definition &d = index->definition(u.definition);
            QString note = kindText(d.kind) + QStringLiteral("  ") + fromCp932(d.name);
            if (u.exposed) {
                note += QStringLiteral("  [公開: 外部から使われ得る]");
                ++exposed;
            }
            rows.push_back(definitionRow(*index, u.definition, note));
        }
        // The first number includes the exposed ones: 12 and 5 mean 7 that are surely unused.
        showRefList(main, QStringLiteral("未使用のプロシージャ"),
                    QStringLiteral("参照されていないプロシージャと宣言: %1 件 (うち公開 %2 件)")
                        .arg(rows.size())
                        .arg(exposed),
                    rows);
    });
}

SiteQuestions &siteQuestions()
{
    // One object for the whole program, handed out by reference: assigning to a member replaces
    // that question for later exports, for instance with an answer that needs no dialog.
    static SiteQuestions questions{
        [](BaseForm &main) {
            // A new folder's name or an existing folder: the file dialog takes either.
            const std::string &target = main.indexKeeper().target();
            // The suggestion lies beside the target: for work/demo/app.prj it is work/demo/html.
            const std::filesystem::path start =
                std::filesystem::path(target).parent_path() / "html";
            return toNativePath(askSaveFileName(&main, QString::fromUtf8(kSiteTitle),
                                                fromNativePath(start.string()), QString(), false));
        },
        [](BaseForm &main, const std::string &folder) {
            // Anything but Yes leaves the existing output as it is.
            return QMessageBox::question(&main, QString::fromUtf8(kSiteTitle),
                                         QStringLiteral("既存の出力を置き換えますか?\n")
                                             + fromNativePath(folder))
                   == QMessageBox::Yes;
        },
    };
    return questions;
}

void exportProjectSite(BaseForm &main)
{
    aimProjectIndex(main);
    // With no project and no current file there is nothing to export, and no question is asked.
    if (main.indexKeeper().target().empty())
        return;
    // Asked before the index is requested, so giving up here costs no build.
    const std::string folder = siteQuestions().folder(main);
    if (folder.empty())
        return;
    main.indexKeeper().withIndex(&main, [&main, folder](const auto &index) {
        Reporter &reporter = main.reporter();
        // Optional, so that the busy state can be ended and begun again within this one scope.
        std::optional<BusyScope> busy(reporter);
        // exportSite calls back before it replaces an earlier output, and the answer returned
        // decides whether it goes on.
        const SiteExport done
            = exportSite(*index, main.indexKeeper().target(), folder, [&main, &busy, &folder] {
                  busy.reset(); // no busy pointer over a question
                  const bool yes = siteQuestions().replaceOldSite(main, folder);
                  // Begun again whatever the answer, because control returns into exportSite; the
                  // reset after the call ends it.
                  busy.emplace(main.reporter());
                  return yes;
              });
        // Ends the busy state before the messages below, for the same reason as before the
        // question.
        busy.reset();
        const std::string where = fromNativePath(folder).toStdString();
        switch (done.status) {
        case SiteExport::Status::Written:
        // Keeping the old output was the user's own answer, so it ends as quietly as a finished
        // export.
        case SiteExport::Status::OldSiteKept:
            return;
        case SiteExport::Status::OtherThere:
            reporter.showMessage({"出力先にこのプログラムの出力ではないファイルがあります。\n" + where,
                                  kSiteTitle, MessageIcon::Exclamation});
            return;
        // The folder is added to the error text, since the choice of folder is what the user can
        // change.
        case SiteExport::Status::Failed:
            reporter.showMessage({genericErrorText(done.error) + "\n" + where,
                                  kErrorMessageTitle, MessageIcon::Exclamation});
            return;
        }
    });
}

} // namespace tovrik
