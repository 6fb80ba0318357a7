#pragma once
// What the server knows of the client's folder or project: the project index, the text of
// every member (the file's, or the editor's while it holds unsaved text), and the lookups
// from a place in a file to what is written there.

#include "core/index/projectindex.h"
#include "core/text/textfile.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrik::lsp {

/// A member's text, split into lines once.
struct MemberText
{
    std::string bytes;
    std::vector<Line> lines;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    bool loaded = false;
};

/// What stands at a place: a definition's name, or a reference and what it may mean.
struct SymbolAt
{
    std::uint32_t line = 0;   ///< 1-based
    std::uint32_t column = 0; ///< bytes
    std::uint32_t length = 0; ///< bytes
    Resolution resolution = Resolution::Unresolved;
    std::vector<DefId> definitions;
};

class Workspace
{
public:
    /// The folder root (with a .vbp in it, that project; without, every source below it).
    void open(const std::string &root, Reporter &reporter);
    /// Builds the index if something changed since the last build.
    void refresh();
    /// A file changed on disk: rebuilt at the next refresh. created: a file came or went.
    void fileChanged(const std::string &path, bool createdOrDeleted);
    /// The editor's text of path (UTF-8) is indexed instead of the file's until closeText.
    void setText(const std::string &path, std::string_view utf8);
    void closeText(const std::string &path);

    const ProjectIndex &index() const { return m_index; }
    std::optional<std::uint32_t> memberOfPath(const std::string &path) const;
    /// What member's bytes are in, as the index read them.
    Encoding encodingOf(std::uint32_t member) const { return m_index.members()[member].encoding; }
    const MemberText &text(std::uint32_t member);
    /// Line number (1-based) of member's text; empty past its end.
    std::string_view lineText(std::uint32_t member, std::uint32_t line);

    std::optional<SymbolAt> symbolAt(std::uint32_t member, std::uint32_t line,
                                     std::uint32_t column) const;
    /// What reference r of member means.
    std::vector<DefId> targets(std::uint32_t member, const Reference &r) const;

private:
    void rebuildAll();
    void reindexPaths();

    std::string m_root;
    Reporter *m_reporter = nullptr;
    ProjectIndex m_index;
    std::vector<MemberText> m_texts;
    std::unordered_map<std::string, std::uint32_t> m_byPath;
    std::vector<std::string> m_paths; ///< each member's normalPath
    /// Editors' texts by path (source bytes); they outlive a rebuild of the index.
    std::unordered_map<std::string, std::string> m_open;
    std::vector<std::string> m_extraFiles; ///< opened files outside the workspace
    bool m_dirty = false;
    bool m_rebuild = false;
};

/// The one form a path takes as a key: absolute, without "." and "..", links resolved where
/// they exist.
std::string normalPath(const std::string &path);

} // namespace tovrik::lsp
