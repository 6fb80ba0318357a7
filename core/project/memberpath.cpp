#include "core/project/memberpath.h"

#include "core/index/parallelfor.h"
#include "core/project/filekinds.h"
#include "core/project/projectfile.h"
#include "core/text/codec.h"
#include "core/text/sjistext.h"
#include "core/text/utilities.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <unistd.h>
#include <thread>

namespace fs = std::filesystem;

namespace tovrik {

std::string foldLetterCase(std::string_view utf8)
{
    std::string out(utf8);
    const auto trail = [&out](std::size_t k) {
        return k < out.size() && (static_cast<unsigned char>(out[k]) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            out[i] = asciiUpper(out[i]);
        } else if (c == 0xEF && trail(i + 1) && trail(i + 2)) {
            // The full-width letters are three bytes, EF BC xx or EF BD xx; a fold stays
            // within them.
            const auto b1 = static_cast<unsigned char>(out[i + 1]);
            const auto b2 = static_cast<unsigned char>(out[i + 2]);
            const char32_t cp = 0xF000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            const char32_t up = foldLetterUpper(cp);
            out[i + 1] = static_cast<char>(0x80 | ((up >> 6) & 0x3F));
            out[i + 2] = static_cast<char>(0x80 | (up & 0x3F));
            i += 2;
        }
    }
    return out;
}

namespace {

bool existsAsWritten(const fs::path &p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

/// The member path in the file system's encoding, with "/" between folders. Decoding comes
/// first: in 表 or ソ the second byte is 0x5C, which is no "\\".
std::string nativeMemberText(std::string_view target, Encoding encoding)
{
    std::string rel = decodeToUtf8(encoding, Trim(target));
    for (char &c : rel) {
        if (c == '\\')
            c = '/';
    }
    return rel;
}

} // namespace

std::string MemberFolders::uniqueNameIgnoringCase(const std::string &folder,
                                                  const std::string &name)
{
    std::lock_guard<std::mutex> held(m_lock);
    auto [it, added] = m_folders.try_emplace(folder);
    auto &names = it->second;
    if (added) {
        std::error_code ec;
        for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec)) {
            std::string candidate = d->path().filename().string();
            auto [slot, first] = names.try_emplace(foldLetterCase(candidate), candidate);
            if (!first)
                slot->second.clear(); // two names differ only in case: no guess
        }
    }
    const auto found = names.find(foldLetterCase(name));
    return found == names.end() ? std::string() : found->second;
}

std::string resolveMemberPath(const std::string &projectDir, std::string_view target,
                              MemberFolders *folders, Encoding encoding)
{
    const std::string rel = nativeMemberText(target, encoding);

    // A relative project folder gives relative member paths: taken from the current folder
    // as the project's own path is, however deep that folder lies. Made absolute, they could
    // outgrow what the system opens.
    const fs::path dir(projectDir);
    const bool absolute = dir.is_absolute();

    // The names from the root (or the current folder) down, with "." and ".." worked out;
    // ".." at the root stays there, and above the current folder it is kept.
    std::vector<std::string> names;
    const auto step = [&names, absolute](const std::string &name) {
        if (name.empty() || name == ".")
            return;
        if (name == "..") {
            if (!names.empty() && names.back() != "..")
                names.pop_back();
            else if (!absolute)
                names.push_back(name);
            return;
        }
        names.push_back(name);
    };
    for (const fs::path &part : dir.relative_path())
        step(part.string());
    std::size_t start = 0;
    while (start <= rel.size()) {
        const auto slash = rel.find('/', start);
        const auto end = slash == std::string::npos ? rel.size() : slash;
        step(rel.substr(start, end - start));
        start = end + 1;
    }

    const fs::path top = absolute ? fs::path("/") : fs::path();
    fs::path written = top;
    for (const std::string &n : names)
        written /= n;
    if (written.empty())
        written = ".";
    if (existsAsWritten(written))
        return written.string();

    // Windows ignores letter case, so projects name INIT.BAS for init.bas.
    MemberFolders once;
    MemberFolders &known = folders ? *folders : once;
    fs::path found = top;
    bool matching = true;
    for (const std::string &n : names) {
        fs::path next = found / n;
        if (matching && !existsAsWritten(next)) {
            const std::string other =
                known.uniqueNameIgnoringCase(found.empty() ? "." : found.string(), n);
            if (!other.empty())
                next = found / other;
            else
                matching = false;
        }
        found = std::move(next);
    }
    return found.string();
}

bool isSkippedMember(const std::string &path)
{
    return fileKindOfPath(path) == FileKind::Binary;
}

ResolvedMember resolveMember(const std::string &projectDir, const MemberEntry &member,
                             MemberFolders *folders, Encoding encoding)
{
    ResolvedMember out;
    out.entry = member.text;
    // Controls, libraries and programs are never opened, so their folders are not searched.
    if (isSkippedMember(nativeMemberText(member.target, encoding)))
        return out;
    out.path = resolveMemberPath(projectDir, member.target, folders, encoding);
    out.kind = classifyPath(out.path, &out.id);
    // Readable is all that is left to ask of a regular file: one call, not an open.
    out.exists = out.kind == PathKind::Regular && ::access(out.path.c_str(), R_OK) == 0;
    return out;
}

std::vector<ResolvedMember> resolveMembers(const ProjectRecord &project)
{
    // A member is a few system calls: below a few dozen, starting a thread costs more than
    // it saves, and a few threads take even a large project's in a millisecond or two.
    constexpr std::size_t kMembersPerThread = 32;
    constexpr unsigned kMostThreads = 4;
    const std::vector<MemberEntry> &entries = project.MemberEntries;
    const unsigned threads = static_cast<unsigned>(std::clamp<std::size_t>(
        entries.size() / kMembersPerThread, 1,
        std::min(kMostThreads, std::max(1u, std::thread::hardware_concurrency()))));
    std::vector<ResolvedMember> out(entries.size());
    MemberFolders folders;
    // Out of memory on a worker is thrown here, as it would be without the workers.
    std::mutex failureLock;
    std::exception_ptr failure;
    parallelForEach(entries.size(), threads, [&](std::size_t i) {
        try {
            out[i] = resolveMember(project.ProjectDir, entries[i], &folders, project.encoding);
        } catch (...) {
            std::lock_guard<std::mutex> held(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return out;
}

std::vector<ResolvedMember> sourceMembers(const ProjectRecord &project)
{
    std::vector<ResolvedMember> out;
    for (ResolvedMember &m : resolveMembers(project)) {
        if (isSourceKind(fileKindOfPath(m.path)))
            out.push_back(std::move(m));
    }
    return out;
}

} // namespace tovrik
