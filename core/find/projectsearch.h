#pragma once
// Find over the members of a project index, in their files as they are now: the index need
// only have its targets added, not be built.

#include "core/find/textmatch.h"
#include "core/text/fileencoding.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tovrik {

class ProjectIndex;

/// One member's hits, for front ends that show them as they come and can stop between
/// members; each member is decoded in its project's choice (the index's own for files and
/// folders). error: the error number when the file cannot be read, else 0.
std::vector<TextHit> searchMember(const ProjectIndex &index, std::uint32_t member,
                                  TextMatcher &matcher, int &error);

struct MemberError
{
    std::uint32_t member = 0;
    int error = 0;
};

struct ProjectHits
{
    std::vector<TextHit> hits;       ///< in member order
    std::vector<MemberError> errors; ///< the members whose files could not be read
};

/// Every member's hits, searched in parallel (threads 0: one per processor).
ProjectHits searchProject(const ProjectIndex &index, const TextPattern &pattern,
                          unsigned threads = 0);

/// Takes one member's hits; false stops the search.
using TakeHits = std::function<bool(std::uint32_t member, std::vector<TextHit> &&hits)>;

/// Searches members on up to threads threads (0: one per processor) and hands each one's
/// hits to take in the order members gives, on the calling thread, as soon as it and those
/// before it are done: what a list that shows hits as they come needs. The search runs only
/// a few members ahead of take, so hits nobody has taken yet stay few.
void searchInOrder(const ProjectIndex &index, const std::vector<std::uint32_t> &members,
                   const TextPattern &pattern, unsigned threads,
                   const TakeHits &take);

} // namespace tovrik
