#pragma once
// What the project-wide subcommands (grep, refs, calls, defs, unused, xref) share: reading
// their TARGETs into the index, naming definitions, and printing places as grep does.

#include "cli/command.h"
#include "cli/lister.h"

#include "core/index/projectindex.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrik {

class JsonLine;

/// Exit statuses of the project-wide subcommands, as grep's.
namespace indexexit {
constexpr int Found = 0;
constexpr int NotFound = 1;
constexpr int Error = 2;
} // namespace indexexit

/// The index's bytes, in encoding (its member's), as UTF-8: the one place these subcommands
/// decode.
void appendIndexText(std::string &out, std::string_view bytes,
                     Encoding encoding = Encoding::Cp932);
std::string indexText(std::string_view bytes, Encoding encoding = Encoding::Cp932);

/// What the user typed (UTF-8) in the bytes of encoding; false when it holds a character
/// that encoding cannot, so that nothing in it can match it.
bool typedToIndex(std::string_view typed, std::string &bytes,
                  Encoding encoding = Encoding::Cp932);

/// What the user typed (UTF-8) in each encoding the index's members are read in that can
/// hold it: the bytes to look a name up by.
std::vector<std::pair<Encoding, std::string>> typedInMembers(const ProjectIndex &index,
                                                             std::string_view typed);

/// NAME (UTF-8, as typed) in every encoding that can hold it, each spelling once.
std::vector<std::string> typedInEveryEncoding(std::string_view typed);

/// Adds every TARGET (project, group, folder; files together as one project) and builds.
/// Problems go to reporter: a target that is not there or cannot be read, a member that
/// cannot be read. False when there was any.
bool loadTargets(ProjectIndex &index, const std::vector<std::string> &targets,
                 Reporter &reporter);
/// The same for answers about NAME (UTF-8, as typed) alone: only the lookups by name are
/// made, nothing is resolved (refs, calls and defs resolve what NAME needs themselves), and
/// members that cannot hold NAME are read for their headers.
bool loadTargetsFor(ProjectIndex &index, const std::vector<std::string> &targets,
                    Reporter &reporter, const std::string &name);
/// The same, and the members' read errors, without resolving anything: for grep.
bool addTargets(ProjectIndex &index, const std::vector<std::string> &targets,
                Reporter &reporter);

const char *kindName(DefKind kind);
const char *resolutionName(Resolution resolution);

/// "Module.Name" in UTF-8.
std::string displayName(const ProjectIndex &index, DefId id);
/// The procedure's name in UTF-8, empty for kNoIndex (module level).
std::string procedureName(const ProjectIndex &index, DefId procedure);

/// The text of a member's lines, read when first asked for.
class MemberLines
{
public:
    explicit MemberLines(const ProjectIndex &index) : m_index(index) {}
    /// Line (1-based) of member, as UTF-8; empty when there is no such line.
    std::string text(std::uint32_t member, std::uint32_t line);
    /// The same line's bytes, as the index's columns count them.
    std::string_view bytes(std::uint32_t member, std::uint32_t line);

private:
    struct Text
    {
        bool read = false;
        std::string bytes;
        std::vector<std::string_view> lines;
    };
    const ProjectIndex &m_index;
    std::vector<Text> m_members;
};

/// {"name", "kind", "scope", "path", "line", "column"} of a definition.
nlohmann::json definitionJson(const ProjectIndex &index, DefId id);
/// {"path", "line", "column", "procedure", "resolution", "text"} of a reference.
nlohmann::json referenceJson(const ProjectIndex &index, const ReferenceHit &hit,
                             MemberLines &lines);

/// "path:line:Module.Name:kind", the way defs and unused print a definition.
std::string definitionLine(const ProjectIndex &index, DefId id);
/// "path:line:procedure:resolution:text", the way refs prints a reference.
std::string referenceLine(const ProjectIndex &index, const ReferenceHit &hit, MemberLines &lines);

/// The operands and flags every project-wide subcommand has.
struct IndexInvocation
{
    std::vector<std::string> targets;
    std::string name; ///< NAME of refs, calls and defs (UTF-8, as typed)
    bool json = false;
    bool help = false;
    std::optional<EncodingChoice> encoding; ///< --encoding, over the settings' choice
};

/// An empty index for one run, reading members as --encoding says, else as the settings
/// file does (a project's own choice first). It outlives the run: the process ends without
/// tearing a big index down, which costs a good part of building it. The one before is
/// freed when the next is asked for, so a process running many commands holds one.
ProjectIndex &runIndex(const IndexInvocation &inv, Reporter &reporter);

using IndexRun = std::function<int(const IndexInvocation &, std::ostream &, std::ostream &)>;

/// Adds the subcommand with --json and --help (which prints usage); the check takes NAME
/// (called nameOperand in messages) first unless that is null, then one TARGET or more.
CLI::App *addIndexSubcommand(CLI::App &parent, std::vector<Subcommand> &commands,
                             const std::string &name, const std::string &description,
                             const char *usage, const char *nameOperand,
                             std::shared_ptr<IndexInvocation> inv, IndexRun run);

/// What NAME (UTF-8, as typed) names, in whichever encoding its member is read in: the
/// first of #If twins for each, in id order.
DefinitionsAnswer lookUp(const ProjectIndex &index, const std::string &name);

/// On err: that name may mean any of ids, which the answer covers all of.
void noteAmbiguous(const ProjectIndex &index, const std::string &name,
                   const std::vector<DefId> &ids, std::ostream &err);

/// The keys refs and defs begin their JSON object with: "definitions" (what NAME names),
/// "messages", "name" and "ok".
void writeAnswerHead(JsonLine &json, const ProjectIndex &index, const IndexInvocation &inv,
                     const std::vector<Message> &messages, bool ok,
                     const DefinitionsAnswer &answer);

/// 2 when something could not be read, else 0 when found, else 1.
int indexStatus(bool ok, bool found);

/// The text answer of refs, calls and defs to NAME: the messages, then that NAME is not
/// defined, or that it names several (ids), then lines on out. Returns the exit status.
int printAnswer(const ProjectIndex &index, const IndexInvocation &inv,
                const std::vector<Message> &messages, bool ok, const std::vector<DefId> &ids,
                const std::string &lines, std::ostream &out, std::ostream &err);

/// Writes text to out and empties it once it holds atLeast bytes: big answers go out a
/// megabyte at a time.
void writeOut(std::string &text, std::ostream &out, std::size_t atLeast = 0);
inline constexpr std::size_t kWriteAt = 1 << 20;

/// grep, refs, calls, defs, unused and xref.
void addGrepCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values);
void addRefsCommand(CLI::App &parent, std::vector<Subcommand> &commands);
void addCallsCommand(CLI::App &parent, std::vector<Subcommand> &commands);
void addDefsCommand(CLI::App &parent, std::vector<Subcommand> &commands);
void addUnusedCommand(CLI::App &parent, std::vector<Subcommand> &commands);
void addXrefCommand(CLI::App &parent, std::vector<Subcommand> &commands);

} // namespace tovrik
