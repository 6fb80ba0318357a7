/*
 * Gives a subcommand its project index in two steps, an empty one from targetIndex that
 * buildTargetIndex then fills, with what went wrong written to err on the way.
 */
#include "cli/indextargets.h"

#include "cli/indexcmd.h"
#include "cli/lister.h"
#include "cli/output.h"
#include "core/text/codec.h"
#include "core/text/errors.h"

#include <ostream>

namespace tovrik {

ProjectIndex &targetIndex(std::optional<EncodingChoice> given, std::ostream &err)
{
    IndexInvocation aim;
    aim.encoding = given;
    CollectingReporter reporter;
    ProjectIndex &index = runIndex(aim, reporter);
    printMessages(reporter.messages(), err);
    return index;
}

bool buildTargetIndex(ProjectIndex &index, const std::vector<std::string> &targets,
                      std::ostream &err, bool &membersFailed, bool resolve)
{
    CollectingReporter reporter;
    bool ok = true;
    // addTarget stands left of the && so that each target is tried even after one has failed, and
    // all their messages come out together. One failure still ends the call before build or
    // readMembers, with membersFailed left as the caller had it.
    for (const std::string &t : targets)
        ok = index.addTarget(t, reporter) && ok;
    printMessages(reporter.messages(), err);
    if (!ok)
        return false;
    if (resolve)
        index.build();
    else
        index.readMembers();
    membersFailed = false;
    for (const MemberIndex &m : index.members()) {
        if (m.error == 0)
            continue;
        if (m.error == err::FileNotFound || m.error == err::PathNotFound) {
            err << "tovrik-list: missing, skipped: " << displayPath(m.path) << '\n';
            continue;
        }
        printMessages({{readerErrorText(m.error, m.path), kAppTitle, MessageIcon::None}}, err);
        // The call still returns true, so a caller has to look at membersFailed as well.
        membersFailed = true;
    }
    return true;
}

std::vector<std::string> filesRead(const ProjectIndex &index,
                                   const std::vector<std::string> &targets)
{
    // Nothing is deduplicated: a path that is both a target and a member is listed twice.
    std::vector<std::string> files = targets;
    for (const MemberIndex &m : index.members())
        files.push_back(m.path);
    return files;
}

} // namespace tovrik
