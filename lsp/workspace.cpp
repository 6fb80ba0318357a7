/*
 * Keeps a project index in step with the files on disk and with the texts an editor holds. Changes
 * mark the index as stale, and refresh() then builds it again or starts over from the folder. One
 * member number indexes m_paths, m_texts and the index's members, so these are renewed together,
 * and a number kept across a rebuild may mean another file. Editor texts are keyed by normalPath,
 * which lets them be put back after a rebuild.
 */
#include "lsp/workspace.h"

#include "lsp/textpos.h"

#include "core/project/filekinds.h"
#include "core/text/fileencoding.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace tovrik::lsp {

// weakly_canonical resolves links in the part that exists and tidies the rest by its spelling, so
// a file not yet saved gets a key too. If that fails, the absolute path is tidied by spelling
// alone.
std::string normalPath(const std::string &path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        p = std::filesystem::absolute(path, ec).lexically_normal();
    return p.string();
}

void Workspace::open(const std::string &root, Reporter &reporter)
{
    m_root = root;
    m_reporter = &reporter;
    rebuildAll();
}

void Workspace::rebuildAll()
{
    m_index = ProjectIndex();
    if (!m_root.empty()) {
        std::vector<std::string> projects;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(m_root, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_regular_file(ec) && FileExtensionOf(it->path().string()) == ".VBP")
                projects.push_back(it->path().string());
        }
        // A directory is read in no fixed order; sorting adds the projects in the same order at
        // each rebuild.
        std::sort(projects.begin(), projects.end());
        for (const std::string &p : projects)
            m_index.addProject(p, *m_reporter);
        if (projects.empty())
            m_index.addFolder(m_root);
    }
    // The loop below asks m_byPath which extra files are already members, so the map must be
    // filled first.
    reindexPaths();
    // Files opened from outside the workspace stay, each a project of its own.
    for (const std::string &p : m_extraFiles) {
        if (!m_byPath.count(p))
            m_index.addFiles({p});
    }
    // Extra files may just have become members; without a second pass their open texts would find
    // no number here.
    reindexPaths();
    for (const auto &[path, bytes] : m_open) {
        if (const auto m = memberOfPath(path))
            m_index.setMemberText(*m, bytes);
    }
    m_index.build();
    // Member numbers may have shifted, so each cached text goes and text() loads it again.
    m_texts.assign(m_index.members().size(), {});
    m_dirty = false;
    m_rebuild = false;
}

void Workspace::reindexPaths()
{
    m_byPath.clear();
    m_paths.clear();
    const auto &members = m_index.members();
    for (std::uint32_t i = 0; i < members.size(); ++i) {
        m_paths.push_back(normalPath(members[i].path));
        // emplace keeps the first entry: if two members share a path, lookups give the lower
        // number.
        m_byPath.emplace(m_paths.back(), i);
    }
}

void Workspace::refresh()
{
    if (m_rebuild) {
        rebuildAll();
        return;
    }
    if (!m_dirty)
        return;
    m_index.build();
    m_dirty = false;
}

void Workspace::fileChanged(const std::string &path, bool createdOrDeleted)
{
    const FileKind kind = fileKindOfPath(path);
    // A source that came or went changes the set of members; a saved one needs only a new build.
    if (createdOrDeleted && (isSourceKind(kind) || kind == FileKind::Project))
        m_rebuild = true;
    else if (kind == FileKind::Project)
        m_rebuild = true; // its member list may have changed
    else
        m_dirty = true;
}

void Workspace::setText(const std::string &path, std::string_view utf8)
{
    const std::string key = normalPath(path);
    auto m = memberOfPath(key);
    if (!m) {
        if (!isSourceKind(fileKindOfPath(key)))
            return;
        m_extraFiles.push_back(key);
        // Not indexed yet: in what its file on disk tells.
        m_open[key] = utf8ToSource(encodingOfFile(key, std::nullopt), utf8);
        m_rebuild = true;
        return;
    }
    std::string bytes = utf8ToSource(encodingOf(*m), utf8);
    m_index.setMemberText(*m, bytes);
    m_texts[*m] = {};
    // Moved last, since the index has to be given bytes first.
    m_open[key] = std::move(bytes);
    m_dirty = true;
}

void Workspace::closeText(const std::string &path)
{
    const std::string key = normalPath(path);
    if (m_open.erase(key) == 0)
        return;
    if (const auto m = memberOfPath(key)) {
        m_index.clearMemberText(*m);
        m_texts[*m] = {};
    }
    m_dirty = true;
}

std::optional<std::uint32_t> Workspace::memberOfPath(const std::string &path) const
{
    // Keys are normalized, so a path already in that form is found without asking the file system.
    auto it = m_byPath.find(path);
    if (it == m_byPath.end())
        it = m_byPath.find(normalPath(path));
    if (it == m_byPath.end())
        return std::nullopt;
    return it->second;
}

const MemberText &Workspace::text(std::uint32_t member)
{
    MemberText &t = m_texts[member];
    const MemberIndex &m = m_index.members()[member];
    const auto open = m_open.find(m_paths[member]);
    if (open != m_open.end()) {
        if (!t.loaded) {
            t.bytes = open->second;
            t.lines = splitLines(t.bytes);
            t.loaded = true;
        }
        return t;
    }
    // The index has read the file as it was at its size and time; read the same one.
    if (!t.loaded || t.size != m.size || t.mtime != m.mtime) {
        FileBytes bytes = readWholeFile(m.path);
        // An unreadable file counts as empty, and since size and mtime are stored all the same, it
        // is not read again until the index has others.
        t.bytes = bytes.ok() ? std::move(bytes.bytes) : std::string();
        t.lines = splitLines(t.bytes);
        t.size = m.size;
        t.mtime = m.mtime;
        t.loaded = true;
    }
    return t;
}

std::string_view Workspace::lineText(std::uint32_t member, std::uint32_t line)
{
    const MemberText &t = text(member);
    if (line == 0 || line > t.lines.size())
        return {};
    return t.lines[line - 1].text;
}

std::vector<DefId> Workspace::targets(std::uint32_t member, const Reference &r) const
{
    std::vector<DefId> out;
    if (r.resolution == Resolution::Resolved) {
        out.push_back(r.target);
    } else if (r.resolution == Resolution::Ambiguous) {
        const auto &c = m_index.members()[member].candidates;
        // candidates holds a count followed by that many ids: with r.target 5 and c[5] = 2, the
        // result is c[6] and c[7].
        const std::uint32_t count = c[r.target];
        out.assign(c.begin() + r.target + 1, c.begin() + r.target + 1 + count);
    }
    return out;
}

std::optional<SymbolAt> Workspace::symbolAt(std::uint32_t member, std::uint32_t line,
                                            std::uint32_t column) const
{
    const MemberIndex &m = m_index.members()[member];
    for (std::uint32_t d = 0; d < m.definitions.size(); ++d) {
        const Definition &def = m.definitions[d];
        // Both ends count: a name of 4 bytes at column 5 is hit from 5 to 9. Definitions are tried
        // first and win over a reference at the same place.
        if (def.kind == DefKind::Member || def.line != line || column < def.column ||
            column > def.column + def.name.size())
            continue;
        SymbolAt s;
        s.line = line;
        s.column = def.column;
        s.length = static_cast<std::uint32_t>(def.name.size());
        s.resolution = Resolution::Resolved;
        s.definitions.push_back(m_index.globalId(member, d));
        return s;
    }
    const auto &refs = m.references;
    // The binary search needs the references sorted by line.
    auto it = std::lower_bound(refs.begin(), refs.end(), line,
                               [](const Reference &r, std::uint32_t l) { return r.line < l; });
    for (; it != refs.end() && it->line == line; ++it) {
        const auto length = static_cast<std::uint32_t>(m.names[it->name].size());
        // The end counts too: a cursor just after a name is still on it.
        if (column < it->column || column > it->column + length)
            continue;
        SymbolAt s;
        s.line = line;
        s.column = it->column;
        s.length = length;
        s.resolution = it->resolution;
        s.definitions = targets(member, *it);
        return s;
    }
    return std::nullopt;
}

} // namespace tovrik::lsp
