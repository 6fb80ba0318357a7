#include "core/find/projectsearch.h"

#include "core/index/parallelfor.h"
#include "core/index/projectindex.h"
#include "core/project/filekinds.h"
#include "core/text/textfile.h"

namespace tovrik {

std::vector<TextHit> searchMember(const ProjectIndex &index, std::uint32_t member,
                                  TextMatcher &matcher, EncodingChoice choice, int &error)
{
    error = 0;
    if (member >= index.members().size())
        return {};
    const MemberIndex &m = index.members()[member];
    const FileBytes bytes = readWholeFile(m.path);
    error = bytes.error;
    if (!bytes.ok())
        return {};
    matcher.setEncoding(resolveEncoding(choice, std::string_view(bytes.bytes).substr(
                                                    0, kDetectionPrefix)));
    std::vector<TextHit> hits = findInSource(bytes.bytes, hasObjectDefinition(m.kind), matcher);
    for (TextHit &h : hits)
        h.member = member;
    return hits;
}

ProjectHits searchProject(const ProjectIndex &index, const TextPattern &pattern,
                          EncodingChoice choice, unsigned threads)
{
    ProjectHits out;
    if (!pattern.usable())
        return out;
    const std::size_t count = index.members().size();
    std::vector<std::vector<TextHit>> perMember(count);
    std::vector<int> errors(count, 0);
    parallelForEach(count, threads, [&](std::size_t i) {
        TextMatcher matcher(pattern);
        perMember[i] = searchMember(index, static_cast<std::uint32_t>(i), matcher, choice, errors[i]);
    });
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (errors[i] != 0)
            out.errors.push_back({static_cast<std::uint32_t>(i), errors[i]});
        total += perMember[i].size();
    }
    out.hits.reserve(total);
    for (auto &hits : perMember)
        std::move(hits.begin(), hits.end(), std::back_inserter(out.hits));
    return out;
}

} // namespace tovrik
