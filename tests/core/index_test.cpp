// The project index and its resolver, held to a small project whose answers were checked by
// hand (tests/fixtures/projects/index).

#include "core/find/projectsearch.h"
#include "core/index/projectindex.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace tovrik;
using namespace tovrik::test;

namespace {

/// The sample project, built once.
const ProjectIndex &sample()
{
    static const ProjectIndex index = [] {
        ProjectIndex built;
        RecordingReporter reporter;
        EXPECT_TRUE(built.addTarget(fixture("projects/index/Index.vbp"), reporter));
        // One thread: threads leave malloc arenas behind that would count against the
        // address-space limits of the memory tests in this process. Many: see below.
        built.build(1);
        return built;
    }();
    return index;
}

std::uint32_t memberNamed(const ProjectIndex &index, std::string_view name)
{
    for (std::uint32_t m = 0; m < index.members().size(); ++m) {
        if (index.members()[m].name == name)
            return m;
    }
    ADD_FAILURE() << "no member " << name;
    return 0;
}

/// "modMain.Helper", "modMain.Helper/total" for a parameter or local.
std::string describe(const ProjectIndex &index, DefId id)
{
    const Definition &d = index.definition(id);
    if (d.procedure != kNoIndex) {
        const std::uint32_t m = index.memberOf(id);
        return index.qualifiedName(index.globalId(m, d.procedure)) + "/" + std::string(d.name);
    }
    return index.qualifiedName(id);
}

/// The 1-based line of member's file that holds text.
std::uint32_t lineHolding(const ProjectIndex &index, std::uint32_t member, std::string_view text)
{
    const std::string bytes = readBytes(index.members()[member].path);
    std::uint32_t n = 0;
    for (const Line &line : splitLines(bytes)) {
        ++n;
        if (line.text.find(text) != std::string_view::npos)
            return n;
    }
    ADD_FAILURE() << "no line holds " << text;
    return 0;
}

struct RefCase
{
    const char *member;
    const char *line;  ///< text that picks the line
    const char *name;  ///< the reference, as written on it
    int occurrence;    ///< 0: the first one on the line
    const char *means; ///< describe() of the target, "ambiguous" or "unresolved"
};
std::ostream &operator<<(std::ostream &out, const RefCase &c)
{
    return out << c.member << ": " << c.line << " [" << c.name << "]";
}

class Resolver : public testing::TestWithParam<RefCase> {};

TEST_P(Resolver, ResolvesAsCheckedByHand)
{
    const auto &c = GetParam();
    const ProjectIndex &index = sample();
    const std::uint32_t m = memberNamed(index, c.member);
    const std::uint32_t line = lineHolding(index, m, c.line);
    const std::string bytes = readBytes(index.members()[m].path);
    const std::string_view text = splitLines(bytes)[line - 1].text;
    std::size_t column = text.find(c.name);
    for (int k = 0; k < c.occurrence; ++k)
        column = text.find(c.name, column + 1);
    ASSERT_NE(column, std::string_view::npos);
    const MemberIndex &member = index.members()[m];
    const auto it = std::find_if(member.references.begin(), member.references.end(),
                                 [&](const Reference &r) { return r.line == line && r.column == column; });
    ASSERT_NE(it, member.references.end()) << "no reference there";
    std::string got = it->resolution == Resolution::Ambiguous    ? "ambiguous"
                      : it->resolution == Resolution::Unresolved ? "unresolved"
                                                                 : describe(index, it->target);
    EXPECT_EQ(got, c.means);
}

INSTANTIATE_TEST_SUITE_P(Scopes, Resolver, testing::Values(
    RefCase{"modMain", "total = Helper(p.X)", "total", 0, "modMain.total"},
    RefCase{"modMain", "total = Helper(p.X)", "Helper", 0, "modMain.Helper"},
    RefCase{"modMain", "Helper = total + gCount", "total", 0, "modMain.Helper/total"},
    RefCase{"modMain", "Helper = total + gCount", "Helper", 0, "modMain.Helper"},
    RefCase{"modMain", "Helper = total + gCount", "gCount", 0, "modMain.gCount"},
    RefCase{"modMain", "p.X = MAX_ITEMS", "p", 0, "modMain.Main/p"},
    RefCase{"modMain", "p.X = MAX_ITEMS", "X", 0, "modMain.X"},
    RefCase{"modMain", "Dim x As Colour", "Colour", 0, "modMain.Colour"},
    RefCase{"modMain", "x = Blue + Colour.Red", "Blue", 0, "modMain.Blue"},
    RefCase{"modMain", "x = Blue + Colour.Red", "Red", 0, "modMain.Red"},
    RefCase{"modUtil", "Log \"util\"", "Log", 0, "modMain.Log"},
    RefCase{"modMain", "Debug.Print text", "text", 0, "modMain.Log/text"},
    RefCase{"modMain", "Debug.Print text", "Debug", 0, "unresolved"}));

INSTANTIATE_TEST_SUITE_P(Qualified, Resolver, testing::Values(
    RefCase{"modMain", "Call modUtil.Shared", "Shared", 0, "modUtil.Shared"},
    RefCase{"modMain", "Call modUtil.Shared", "modUtil", 0, "modUtil"},
    RefCase{"modMain", "frmMain.Show", "Show", 0, "unresolved"},
    RefCase{"frmMain", "cmdGo(Index).Caption", "MAX_ITEMS", 0, "modMain.MAX_ITEMS"},
    RefCase{"frmMain", "cmdGo(Index).Caption", "cmdGo", 0, "frmMain.cmdGo"},
    RefCase{"frmMain", "cmdGo(Index).Caption", "Index", 0, "frmMain.cmdGo_Click/Index"},
    RefCase{"frmMain", "cmdGo(Index).Caption", "Caption", 0, "unresolved"},
    RefCase{"frmMain", "Me.txtName.Text", "txtName", 0, "frmMain.txtName"},
    RefCase{"frmMain", "    txtName.Text = \"x\"", "txtName", 0, "frmMain.txtName"},
    RefCase{"frmMain", "m_counter.Increment", "Increment", 0, "clsCounter.Increment"},
    RefCase{"frmMain", "        .Increment", "Increment", 0, "clsCounter.Increment"},
    RefCase{"frmMain", "Set m_counter = New clsCounter", "clsCounter", 0, "clsCounter"},
    RefCase{"clsCounter", "Me.Value = Me.Value + 1", "Value", 0, "clsCounter.Value"},
    RefCase{"clsCounter", "RaiseEvent Changed", "Changed", 0, "clsCounter.Changed"},
    RefCase{"modUtil", "obj.Refresh", "Refresh", 0, "unresolved"}));

INSTANTIATE_TEST_SUITE_P(Reach, Resolver, testing::Values(
    // Shared is public in two standard modules: inside one, its own wins; elsewhere, either.
    RefCase{"modUtil", "    Shared", "Shared", 0, "modUtil.Shared"},
    RefCase{"frmMain", "    Shared", "Shared", 0, "ambiguous"},
    // Declared in both arms of #If: one definition, not two.
    RefCase{"modMain", "total = Helper(p.X)", "GetTickCount", 0, "modMain.GetTickCount"},
    // A call continued on the next line, with a name of CP932 bytes (trail byte 0x5F).
    RefCase{"modUtil", "\x95\x5C\x8E\xA6\x83\x5F a, _", "\x95\x5C\x8E\xA6\x83\x5F", 0,
            "modUtil.\x95\x5C\x8E\xA6\x83\x5F"},
    RefCase{"modUtil", "        b", "b", 0, "modUtil.Report/b"},
    RefCase{"frmMain", "    Helper value", "value", 0, "frmMain.m_counter_Changed/value"}));

TEST(ProjectIndex, ReadsMembersAndTheirDefinitions)
{
    const ProjectIndex &index = sample();
    ASSERT_EQ(index.members().size(), 4u);
    for (const MemberIndex &m : index.members())
        EXPECT_EQ(m.error, 0) << m.path;
    const std::uint32_t form = memberNamed(index, "frmMain");
    std::vector<std::string> controls;
    for (const Definition &d : index.members()[form].definitions) {
        if (d.kind == DefKind::Control)
            controls.push_back(std::string(d.name) + (d.controlArray ? "()" : "") + " "
                               + std::string(d.typeName));
    }
    EXPECT_EQ(controls, (std::vector<std::string>{"cmdGo() VB.CommandButton", "txtName VB.TextBox"}));

    const DefinitionsAnswer ticks = index.definitions("GetTickCount");
    EXPECT_EQ(ticks.resolution, Resolution::Resolved) << "#If twins are one";
    EXPECT_EQ(ticks.definitions.size(), 2u);
    EXPECT_EQ(index.definitions("Shared").resolution, Resolution::Ambiguous);
    const DefinitionsAnswer qualified = index.definitions("modutil.shared");
    ASSERT_EQ(qualified.resolution, Resolution::Resolved);
    EXPECT_EQ(index.qualifiedName(qualified.definitions[0]), "modUtil.Shared");
    EXPECT_EQ(index.definitions("frmMain.cmdGo").resolution, Resolution::Resolved);
    EXPECT_EQ(index.definitions("NoSuchName").resolution, Resolution::Unresolved);

    const DefId click = index.definitions("cmdGo_Click").definitions.at(0);
    const Definition &handler = index.definition(click);
    ASSERT_NE(handler.container, kNoIndex) << "bound to its control";
    EXPECT_EQ(index.members()[form].definitions[handler.container].name, "cmdGo");
}

std::vector<std::string> lines(const ProjectIndex &index, const std::vector<ReferenceHit> &hits)
{
    std::vector<std::string> out;
    for (const ReferenceHit &h : hits)
        out.push_back(index.members()[h.member].name + ":" + std::to_string(h.line)
                      + (h.resolution == Resolution::Ambiguous ? "?" : ""));
    return out;
}

TEST(ProjectIndex, ReferencesSkipStringsAndComments)
{
    const ProjectIndex &index = sample();
    const DefId helper = index.definitions("Helper").definitions.at(0);
    // Main calls it, it assigns its own result, m_counter_Changed calls it; the comment, the
    // string and the control's caption in the object definition are not counted.
    EXPECT_EQ(lines(index, index.references(helper)),
              (std::vector<std::string>{"frmMain:36", "modMain:25", "modMain:33"}));
    std::vector<std::string> callers;
    for (const ReferenceHit &h : index.callers(helper))
        callers.push_back(index.qualifiedName(h.procedure));
    EXPECT_EQ(callers, (std::vector<std::string>{"frmMain.m_counter_Changed", "modMain.Main",
                                                 "modMain.Helper"}));

    const DefId shared = index.definitions("modMain.Shared").definitions.at(0);
    EXPECT_EQ(lines(index, index.references(shared)), (std::vector<std::string>{"frmMain:25?"}));

    // Get and Let of one property are one name.
    const DefId value = index.definitions("clsCounter.Value").definitions.at(0);
    EXPECT_EQ(lines(index, index.references(value)).size(), 3u);
}

TEST(ProjectIndex, CalleesOfAProcedure)
{
    const ProjectIndex &index = sample();
    const DefId main = index.definitions("Main").definitions.at(0);
    std::vector<std::string> got;
    for (const Callee &c : index.callees(main))
        got.push_back((c.definition != kNoIndex ? index.qualifiedName(c.definition) : c.name)
                      + (c.resolution == Resolution::Unresolved ? " (unresolved)" : ""));
    EXPECT_EQ(got, (std::vector<std::string>{"modMain.Helper", "modMain.GetTickCount",
                                             "SHOW (unresolved)", "modUtil.Shared", "modMain.Log"}));
}

TEST(ProjectIndex, UnusedAndExposed)
{
    const ProjectIndex &index = sample();
    std::vector<std::string> unused, exposed;
    for (const UnusedDefinition &u : index.unused())
        (u.exposed ? exposed : unused).push_back(index.qualifiedName(u.definition));
    // Report is called by nobody; Hidden only by its name in a CallByName string.
    EXPECT_EQ(unused, (std::vector<std::string>{"frmMain.Unused", "modMain.NeverCalled",
                                                "modUtil.Report"}));
    EXPECT_EQ(exposed, (std::vector<std::string>{
                           "frmMain.Form_Load", "frmMain.cmdGo_Click",
                           "frmMain.m_counter_Changed", "modMain.Main", "modUtil.Hidden", "clsCounter.Class_Initialize"}));
}

TEST(ProjectIndex, RebuildsOnlyWhatChanged)
{
    ScratchDir dir;
    const std::string a = dir.write("A.bas", crlf({"Attribute VB_Name = \"A\"", "Public Sub Go()",
                                                    "End Sub"}));
    const std::string b = dir.write("B.bas", crlf({"Attribute VB_Name = \"B\"", "Sub Run()",
                                                    "    Go", "End Sub"}));
    ProjectIndex index;
    RecordingReporter reporter;
    ASSERT_TRUE(index.addTarget(dir.path(), reporter));
    index.build(1);
    ASSERT_EQ(index.members().size(), 2u);
    EXPECT_EQ(index.members()[1].references.at(0).resolution, Resolution::Resolved);

    // Go leaves A: the reference in the unchanged B is resolved again.
    dir.write("A.bas", crlf({"Attribute VB_Name = \"A\"", "Public Sub Went()", "End Sub", ""}));
    index.build(1);
    EXPECT_EQ(index.members()[1].references.at(0).resolution, Resolution::Unresolved);
    std::filesystem::remove(b);
    index.build(1);
    EXPECT_NE(index.members()[1].error, 0);
    EXPECT_TRUE(index.members()[1].references.empty());
    (void)a;
}

/// Everything an index answers about its references, as text.
std::string allAnswers(const ProjectIndex &index)
{
    std::string out;
    for (const MemberIndex &m : index.members()) {
        for (const Reference &r : m.references)
            out += std::to_string(r.line) + ":" + std::to_string(r.column) + "="
                   + std::to_string(static_cast<int>(r.resolution)) + "/"
                   + (r.resolution == Resolution::Resolved ? index.qualifiedName(r.target) : "")
                   + "\n";
    }
    return out;
}

TEST(ProjectIndexDeathTest, ManyThreadsGiveWhatOneGives)
{
    // In a child process, so the threads' memory stays out of this one.
    EXPECT_EXIT(
        {
            ProjectIndex index;
            RecordingReporter reporter;
            index.addTarget(fixture("projects"), reporter);
            index.build(4);
            const std::string many = allAnswers(index);
            SearchQuery q;
            q.text = "Sub";
            const TextPattern pattern(q);
            const std::size_t hits = searchProject(index, pattern, 4).hits.size();
            ProjectIndex one;
            one.addTarget(fixture("projects"), reporter);
            one.build(1);
            std::_Exit(many == allAnswers(one) && !many.empty() && hits == searchProject(one, pattern, 1).hits.size()
                           ? 0
                           : 1);
        },
        testing::ExitedWithCode(0), "");
}

/// The references to what name (bytes in nameIn) defines, as "member:line" rows.
std::vector<std::string> referenceRows(const ProjectIndex &index, std::string_view name,
                                       Encoding nameIn)
{
    std::vector<std::string> rows;
    for (const DefId id : index.definitions(name, nameIn).definitions) {
        for (const ReferenceHit &h : index.references(id))
            rows.push_back(index.members()[h.member].path.substr(
                               index.members()[h.member].path.rfind('/') + 1)
                           + ":" + std::to_string(h.line));
    }
    return rows;
}

// A Windows-1252 member beside a CP932 one (tests/fixtures/projects/encodings): "Cálculo" is
// called as "CáLCULO", which is the same name only when "á" is one byte; "ヂ数" and "ア数"
// (trail bytes "a" and "A") are two names only when the trail byte is part of a character.
struct MixedCase
{
    const char *name;
    EncodingChoice choice;
    std::string lookFor; ///< in nameIn
    Encoding nameIn;
    std::vector<std::string> rows;
};
std::ostream &operator<<(std::ostream &out, const MixedCase &c) { return out << c.name; }

class MixedEncodings : public testing::TestWithParam<MixedCase> {};

TEST_P(MixedEncodings, EachMemberFoldsInItsOwn)
{
    const MixedCase &c = GetParam();
    ProjectIndex index(c.choice);
    RecordingReporter reporter;
    ASSERT_TRUE(index.addTarget(fixture("projects/encodings"), reporter));
    index.build(1);
    EXPECT_EQ(referenceRows(index, c.lookFor, c.nameIn), c.rows);
}

const std::string kCalculo = "C\xE1lculo";          // Windows-1252
const std::string kDiSu = "\x83\x61\x90\x94";       // ヂ数 in CP932

INSTANTIATE_TEST_SUITE_P(
    Choices, MixedEncodings,
    testing::Values(
        MixedCase{"detected_1252_folds_the_letter_after_a", std::nullopt, kCalculo,
                  Encoding::Cp1252, {"cuentas.bas:4", "cuentas.bas:8"}},
        MixedCase{"detected_cp932_keeps_its_trail_bytes", std::nullopt, kDiSu, Encoding::Cp932,
                  {"hyouji.bas:8"}},
        // One page for both: each file read wrong shows what the per-member step mends.
        MixedCase{"all_cp932_a_swallows_the_l", Encoding::Cp932, kCalculo, Encoding::Cp932,
                  {"cuentas.bas:4"}},
        MixedCase{"all_1252_folds_a_trail_byte", Encoding::Cp1252, kDiSu, Encoding::Cp1252,
                  {"hyouji.bas:7", "hyouji.bas:8"}}));

TEST(MixedEncodings, DetectionGivesEachMemberItsPage)
{
    ProjectIndex index(std::nullopt);
    RecordingReporter reporter;
    ASSERT_TRUE(index.addTarget(fixture("projects/encodings"), reporter));
    index.readMembers(1);
    ASSERT_EQ(index.members().size(), 2u);
    EXPECT_EQ(index.members()[0].encoding, Encoding::Cp1252); // cuentas.bas
    EXPECT_EQ(index.members()[1].encoding, Encoding::Cp932);  // hyouji.bas
    EXPECT_EQ(index.members()[1].name, "\x95\x5C\x8E\xA6");   // 表示, its VB_Name
}

TEST(MixedEncodings, AProjectsOwnChoiceWinsForItsMembers)
{
    ScratchDir dir;
    // Both members in one project read as 1252 by its own choice, over the index's CP932.
    const std::string dirPath = dir.path();
    for (const char *f : {"cuentas.bas", "hyouji.bas"})
        dir.write(f, readBytes(fixture(std::string("projects/encodings/") + f)));
    const std::string vbp =
        dir.write("Mixed.vbp", crlf({"Type=Exe", "Module=Cuentas; cuentas.bas",
                                     "Module=Hyouji; hyouji.bas"}));
    ProjectIndex index(Encoding::Cp932);
    std::vector<std::string> asked;
    index.setProjectChoice([&](const std::string &project) -> std::optional<EncodingChoice> {
        asked.push_back(project);
        return EncodingChoice(Encoding::Cp1252);
    });
    RecordingReporter reporter;
    ASSERT_TRUE(index.addTarget(vbp, reporter));
    index.build(1);
    EXPECT_EQ(asked, std::vector<std::string>{vbp});
    for (const MemberIndex &m : index.members())
        EXPECT_EQ(m.encoding, Encoding::Cp1252) << m.path;
    EXPECT_EQ(referenceRows(index, kCalculo, Encoding::Cp1252).size(), 2u);
}

/// Hits by place and by the names they mean: ids differ where members were read for their
/// headers alone.
std::string hitsText(const ProjectIndex &index, const std::vector<ReferenceHit> &hits)
{
    std::string out;
    for (const ReferenceHit &h : hits)
        out += std::to_string(h.member) + ":" + std::to_string(h.line) + ":"
               + std::to_string(h.column) + ":"
               + (h.procedure == kNoIndex ? "-" : index.qualifiedName(h.procedure)) + ":"
               + std::to_string(static_cast<int>(h.resolution)) + " ";
    return out;
}

std::string calleesText(const ProjectIndex &index, const std::vector<Callee> &callees)
{
    std::string out;
    for (const Callee &c : callees)
        out += (c.definition == kNoIndex ? "-" : index.qualifiedName(c.definition)) + ":"
               + c.name + ":" + std::to_string(static_cast<int>(c.resolution)) + ":"
               + std::to_string(c.count) + " ";
    return out;
}

std::vector<std::string> namesOf(const ProjectIndex &index, const std::vector<DefId> &ids)
{
    std::vector<std::string> out;
    for (const DefId id : ids)
        out.push_back(index.qualifiedName(id));
    return out;
}

/// The sample project read as refs, calls and defs read it: the lookups, nothing resolved;
/// forName: read for that name alone, other members for their headers.
void readForAnswers(ProjectIndex &index, const std::string *forName)
{
    RecordingReporter reporter;
    index.addTarget(fixture("projects/index/Index.vbp"), reporter);
    if (forName)
        index.readMembersFor({*forName}, 1);
    else
        index.readMembers(1);
    index.buildLookups(1);
}

// What refs and calls resolve of the index must answer as the whole build does, for every
// name and procedure of the hand-checked project: qualifiers, With, Me. and types included.
TEST(PartialResolution, EveryNameAnswersAsTheWholeBuild)
{
    const ProjectIndex &whole = sample();
    std::vector<std::string> names;
    for (DefId id = 0; id < whole.definitionCount(); ++id) {
        const Definition &d = whole.definition(id);
        if (d.kind != DefKind::Parameter && d.kind != DefKind::Local)
            names.emplace_back(d.name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    ASSERT_GT(names.size(), 20u);
    std::size_t headersOnly = 0;
    for (const std::string &name : names) {
        for (const bool alone : {false, true}) {
            SCOPED_TRACE(name + (alone ? " (read for it alone)" : ""));
            ProjectIndex part;
            readForAnswers(part, alone ? &name : nullptr);
            const DefinitionsAnswer answer = part.definitions(name);
            const DefinitionsAnswer expected = whole.definitions(name);
            EXPECT_EQ(namesOf(part, answer.definitions), namesOf(whole, expected.definitions));
            part.resolveNamed({name}, 1);
            const std::size_t both =
                std::min(answer.definitions.size(), expected.definitions.size());
            for (std::size_t k = 0; k < both; ++k)
                EXPECT_EQ(hitsText(part, part.references(answer.definitions[k])),
                          hitsText(whole, whole.references(expected.definitions[k])));
            if (alone && part.definitionCount() < whole.definitionCount())
                ++headersOnly;
        }
    }
    EXPECT_GT(headersOnly, 0u); // some members were read for their headers alone
}

TEST(PartialResolution, EveryProcedureCallsAsInTheWholeBuild)
{
    const ProjectIndex &whole = sample();
    std::size_t procedures = 0;
    for (DefId id = 0; id < whole.definitionCount(); ++id) {
        const Definition &d = whole.definition(id);
        if (!isProcedureKind(d.kind))
            continue;
        const std::string name = whole.qualifiedName(id);
        SCOPED_TRACE(name);
        ++procedures;
        ProjectIndex part;
        const std::string bare(d.name);
        readForAnswers(part, &bare);
        const std::vector<DefId> found = part.definitions(name).definitions;
        ASSERT_FALSE(found.empty());
        const auto same = std::find_if(found.begin(), found.end(), [&](DefId f) {
            return part.definition(f).line == d.line;
        });
        ASSERT_NE(same, found.end());
        part.resolveWithin(*same);
        EXPECT_EQ(calleesText(part, part.callees(*same)), calleesText(whole, whole.callees(id)));
        // A whole build after a partial one forgets nothing and keeps nothing stale.
        if (procedures == 1) {
            part.build(1);
            EXPECT_EQ(allAnswers(part), allAnswers(whole));
        }
    }
    EXPECT_GT(procedures, 5u);
}

} // namespace
