#pragma once
// The project index: every member's definitions and the references in its code, resolved by
// VB's scope rules where that is certain. Built in parallel over members from the one section
// index and the one tokenizer; a member is read again only when its size or time changes.

#include "core/text/encoding.h"
#include "core/text/fileencoding.h"
#include "core/project/filekinds.h"
#include "core/vb/tokenizer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovrik {

class Reporter;

inline constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

enum class DefKind : std::uint8_t {
    Member, ///< the module, form or class itself, by its VB_Name
    Sub,
    Function,
    PropertyGet,
    PropertyLet,
    PropertySet,
    Variable,
    Constant,
    Type,
    TypeMember,
    Enum,
    EnumMember,
    Declare,
    Event,
    Control, ///< of the object definition; a control array is one definition
    Parameter,
    Local,
};

/// Sub, Function, Property, Declare: what a call can reach.
bool isProcedureKind(DefKind kind);

enum class DefScope : std::uint8_t { Local, Module, Public };

/// How sure an answer is: one definition, several that could be meant, or none known.
enum class Resolution : std::uint8_t { Resolved, Ambiguous, Unresolved };

/// One definition. Links to other definitions (procedure, container, twin) are indexes into
/// the same member's definitions. Its texts point into its member's text block.
struct Definition
{
    std::string_view name;     ///< as written, in the member's encoding
    std::string_view typeName; ///< the "As" type as written, without New; empty when none
    std::uint32_t line = 0;   ///< 1-based line of the file
    std::uint32_t column = 0; ///< 0-based byte column of the name
    std::uint32_t endLine = 0; ///< a procedure's last line; line for the others
    std::uint32_t procedure = kNoIndex; ///< the procedure a parameter or local belongs to
    /// The enum or type of a member; for an event procedure, the control or WithEvents
    /// variable it handles.
    std::uint32_t container = kNoIndex;
    std::uint32_t twin = kNoIndex;  ///< the first definition of its #If twins, or kNoIndex
    std::uint32_t localsEnd = 0;    ///< a procedure's parameters and locals end here
    DefKind kind = DefKind::Variable;
    DefScope scope = DefScope::Module;
    bool withEvents : 1 = false;
    bool controlArray : 1 = false;
    bool ownEvent : 1 = false; ///< Form_*, Class_*, UserControl_* and the like
};

enum RefFlag : std::uint8_t {
    kRefMe = 1,        ///< "Me.Name"
    kRefLeadingDot = 2, ///< ".Name" inside With
    kRefOpaque = 4,    ///< after "." on what is no name: "f(1).Name"
    kRefSettled = 8,   ///< resolved (or found unresolvable) since the last lookups were made
};

/// One identifier in code, as written at line:column of its member.
struct Reference
{
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::uint32_t name = 0;               ///< index into the member's names
    std::uint32_t qualifier = kNoIndex;   ///< the reference before "." (or With's), if any
    std::uint32_t target = kNoIndex;      ///< a global definition id, or candidates' offset
    Resolution resolution = Resolution::Unresolved;
    std::uint8_t flags = 0;
};

/// One procedure's lines, for finding the procedure of a line.
struct ProcedureSpan
{
    std::uint32_t firstLine = 0; ///< the header line
    std::uint32_t lastLine = 0;
    std::uint32_t definition = 0; ///< local definition index
};

struct MemberIndex
{
    std::string path;  ///< native path
    std::string name;  ///< VB_Name (CP932), else the form's name, else the file's stem
    FileKind kind = FileKind::None;
    bool formLike = false; ///< has an object definition of controls
    std::uint32_t project = 0;
    std::uint64_t size = 0;
    std::int64_t mtime = 0; ///< nanoseconds
    bool built = false;
    int error = 0; ///< the error number when the file could not be read
    std::uint32_t lineCount = 0;
    /// What the member's bytes are in: names, lines and texts the index hands out are its
    /// bytes, and whoever shows them decodes them with this.
    Encoding encoding = Encoding::Cp932;

    std::vector<Definition> definitions; ///< definitions[0] is the member itself
    std::vector<ProcedureSpan> procedures;
    std::vector<Reference> references;
    std::vector<std::string_view> names;      ///< folded reference names
    std::vector<std::uint32_t> candidates;    ///< ambiguous answers: count, then that many ids
    std::vector<std::string_view> callByName; ///< folded texts of strings in CallByName calls
    std::uint32_t firstDefinition = 0;        ///< global id of definitions[0]
    /// The bytes every text above points into, one block per reading: copies share it.
    std::shared_ptr<const char[]> text;
    std::size_t textBytes = 0;
};

struct IndexedProject
{
    std::string path; ///< empty for a folder or a list of files
    bool activeX = false; ///< Type=OleDll, OleExe or Control: public members are used from outside
    EncodingChoice encoding; ///< what its members are read in: its own choice, else the index's
};

/// A definition's global id: the member's firstDefinition plus its index there.
using DefId = std::uint32_t;

struct DefinitionsAnswer
{
    Resolution resolution = Resolution::Unresolved;
    std::vector<DefId> definitions;
};

struct ReferenceHit
{
    std::uint32_t member = 0;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    DefId procedure = kNoIndex; ///< the enclosing procedure, kNoIndex at module level
    Resolution resolution = Resolution::Resolved; ///< Ambiguous: it may mean another one
};

struct Callee
{
    DefId definition = kNoIndex; ///< kNoIndex when unresolved
    std::string name;            ///< as the first call writes it
    Resolution resolution = Resolution::Unresolved;
    std::uint32_t count = 0;
};

struct UnusedDefinition
{
    DefId definition = 0;
    bool exposed = false; ///< may be used from outside: events, Sub Main, ActiveX, CallByName
};

class ProjectIndex
{
public:
    /// choice: what members are read in, a page or (by default) detection file by file; a
    /// project with a choice of its own (setProjectChoice) reads its members in that.
    explicit ProjectIndex(EncodingChoice choice = std::nullopt);
    // Its tables point into the definitions: a copy would point into the original.
    ProjectIndex(const ProjectIndex &) = delete;
    ProjectIndex &operator=(const ProjectIndex &) = delete;
    ProjectIndex(ProjectIndex &&) = default;
    ProjectIndex &operator=(ProjectIndex &&) = default;

    /// A project's own choice of encoding for its members, by the project file's path;
    /// nothing where it has none. Asked as projects are added.
    void setProjectChoice(std::function<std::optional<EncodingChoice>(const std::string &)> own)
    {
        m_projectChoice = std::move(own);
    }

    /// Adds what path names: a project (.vbp, .mak), a group (.vbg), a folder (every source
    /// below it) or one source file. False, reported, when it cannot be read.
    bool addTarget(const std::string &path, Reporter &reporter);
    bool addProject(const std::string &path, Reporter &reporter);
    bool addGroup(const std::string &path, Reporter &reporter);
    void addFolder(const std::string &path);
    /// Files of one project of their own (an empty path).
    void addFiles(const std::vector<std::string> &paths);

    /// Reads the members that are new or changed (size, modification time), then resolves
    /// every reference. threads 0: one per processor.
    void build(unsigned threads = 0);
    /// After readMembers: the lookups by name, with nothing resolved. Enough for
    /// definitions(); resolveNamed and resolveWithin then resolve what one answer needs.
    void buildLookups(unsigned threads = 0);
    /// Resolves only the references spelled like the last part of one of names ("Name" or
    /// "Module.Name", in any member's encoding) and the qualifiers before them: references()
    /// and callers() of what those names define answer as after build().
    void resolveNamed(const std::vector<std::string> &names, unsigned threads = 0);
    /// Resolves the references in procedure's lines: its callees() answer as after build().
    void resolveWithin(DefId procedure);
    /// Text to index instead of member's file (an editor's unsaved buffer), until
    /// clearMemberText; the next build reads it. The file itself is never touched.
    void setMemberText(std::uint32_t member, std::string bytes);
    void clearMemberText(std::uint32_t member);
    /// Only the reading: definitions and references as written, none resolved, no lookup
    /// by name (the queries below need build() or buildLookups()). For what needs the
    /// definitions alone (a tags file).
    void readMembers(unsigned threads = 0);
    /// readMembers for answers about names alone ("Name" or "Module.Name", each spelling
    /// in any encoding): a member whose bytes hold none of their last parts (letter case
    /// aside) is read for its module-level definitions and procedure headers only, which
    /// is all such answers need of it, and is read whole again by the next build.
    void readMembersFor(const std::vector<std::string> &names, unsigned threads = 0);

    const std::vector<MemberIndex> &members() const { return m_members; }
    const std::vector<IndexedProject> &projects() const { return m_projects; }
    std::size_t definitionCount() const { return m_definitionCount; }
    const Definition &definition(DefId id) const;
    std::uint32_t memberOf(DefId id) const;
    DefId globalId(std::uint32_t member, std::uint32_t local) const
    {
        return m_members[member].firstDefinition + local;
    }
    /// The procedure whose lines hold line, kNoIndex at module level.
    DefId procedureAt(std::uint32_t member, std::uint32_t line) const;
    /// "Module.Proc" or "Proc": how answers name a definition.
    std::string qualifiedName(DefId id) const;

    /// The definitions name names: "Name" anywhere but locals, or "Module.Name". Its bytes
    /// are in encoding, else in the index's choice (CP932 for detection).
    DefinitionsAnswer definitions(std::string_view name,
                                  std::optional<Encoding> encoding = {}) const;
    /// Every reference that means id (or one of its #If twins), and those that may.
    std::vector<ReferenceHit> references(DefId id) const;
    /// Every reference with what it means, in member order: visit(leader, hit) once for a
    /// resolved one, once per candidate for an ambiguous one; leader is the first of #If
    /// twins. What the whole cross-reference is made of in one pass.
    void eachReference(const std::function<void(DefId leader, const ReferenceHit &hit)> &visit) const;
    /// The first of id's #If twins (id itself when it has none): what references point to.
    DefId twinOf(DefId id) const { return twinLeader(id); }
    /// The procedures whose code refers to id, one hit each (its first); kNoIndex for
    /// references at module level.
    std::vector<ReferenceHit> callers(DefId id) const;
    /// What the procedure id calls, in order of first call.
    std::vector<Callee> callees(DefId id) const;
    /// Procedures and module-level declarations nothing refers to, in member order.
    std::vector<UnusedDefinition> unused() const;
    /// Bytes the index holds, roughly: what the memory check compares with the sources.
    std::size_t memoryBytes() const;

    /// A name's key in the lookups (theirs alone): one hash per letter-case folding.
    struct NameKey
    {
        std::uint32_t hash = 0;
        std::uint32_t id = 0; ///< a local index or a DefId, as the lookup says
        auto operator<=>(const NameKey &) const = default;
    };

private:
    void addMember(const std::string &path, std::uint32_t project);
    void readMembers(unsigned threads, const std::vector<std::string> *names);
    void resolveMember(std::uint32_t m);
    void resolveReference(std::uint32_t m, std::uint32_t r);
    /// Forgets what the references of member m meant: a reading of another may change it.
    void unsettle(std::uint32_t m);
    CharStep stepOf(std::uint32_t member) const;
    void lookInMember(std::uint32_t member, std::string_view folded, bool publicOnly,
                      std::vector<DefId> &out) const;
    void lookInProject(std::uint32_t project, std::string_view folded,
                       std::vector<DefId> &out) const;
    void typeMembers(DefId type, std::string_view folded, std::vector<DefId> &out) const;
    std::uint32_t memberDefining(const Definition &typeUser, std::uint32_t m) const;
    Resolution settle(std::vector<DefId> &found) const;
    DefId twinLeader(DefId id) const;

    EncodingChoice m_choice;
    CharStep m_step; ///< of m_choice's page, CP932 for detection: what search folds with
    std::function<std::optional<EncodingChoice>(const std::string &)> m_projectChoice;
    std::vector<IndexedProject> m_projects;
    std::vector<MemberIndex> m_members;
    std::size_t m_definitionCount = 0;
    // Sorted keys: a hash of the folded name, then the definition; equal hashes are told
    // apart by the names themselves.
    /// Per member: its definitions but parameters and locals (local indexes).
    std::vector<std::vector<NameKey>> m_names;
    /// Per project: what its code reaches without qualification.
    std::vector<std::vector<NameKey>> m_public;
    /// Per member: whether its references were resolved since it was read.
    std::vector<std::uint8_t> m_resolved;
    /// Members indexed from text given to setMemberText rather than their files.
    std::unordered_map<std::uint32_t, std::string> m_texts;
};

/// The letter-case folding of VB names: ASCII letters, character by character, so a trail
/// byte never folds.
std::string foldName(std::string_view name, CharStep step = cp932CharBytes);
/// foldName(name, step) == folded, without making the folding.
bool foldsTo(std::string_view name, std::string_view folded, CharStep step = cp932CharBytes);
/// The hash of foldName(name, step), the same for the folded name itself.
std::uint32_t foldedHash(std::string_view name, CharStep step = cp932CharBytes);

/// An empty index that reads members as the settings file at settingsPath says: a project's
/// own choice ([ProjectEncoding]), else fallback; or given for every member when there is
/// one (--encoding, say).
ProjectIndex indexReadingAs(const std::string &settingsPath, EncodingChoice fallback,
                            std::optional<EncodingChoice> given = std::nullopt);

} // namespace tovrik
