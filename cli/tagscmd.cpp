// tags TARGET... [-o FILE] [--etags]: a tags file for vim, Emacs and the other editors.

#include "cli/command.h"
#include "cli/indextargets.h"
#include "cli/lister.h"

#include "core/files/safefile.h"
#include "core/tags/tagsfile.h"
#include "core/text/codec.h"
#include "core/text/errors.h"

#include <memory>
#include <ostream>

namespace tovrik {

namespace {

struct TagsInvocation
{
    std::vector<std::string> targets;
    // Empty when -o is not given, which selects a default name; "-" stands for standard output.
    std::string output;
    bool etags = false;
    std::optional<EncodingChoice> encoding;
};

// Builds the index, collects the tags and formats them as one text before the output is touched,
// so a failure up to that point leaves an existing tags file as it was.
int runTags(const TagsInvocation &inv, std::ostream &out, std::ostream &err)
{
    const bool toStdout = inv.output == "-";
    const std::string output = !inv.output.empty() ? inv.output : inv.etags ? "TAGS" : "tags";
    ProjectIndex &index = targetIndex(inv.encoding, err);
    bool membersFailed = false;
    // A false result ends the run with nothing written. membersFailed is weaker: the tags are
    // still written, and just the exit status tells of it.
    if (!buildTargetIndex(index, inv.targets, err, membersFailed, false))
        return exitcode::Failed;
    // Comes after the index is built, because filesRead asks it what was read, and before the
    // write, which would replace one of the user's sources by the tags.
    if (!toStdout && isFileAmong(output, filesRead(index, inv.targets))) {
        err << "tovrik-list: the output is a file the run reads: " << displayPath(output)
            << '\n';
        return exitcode::Failed;
    }
    std::vector<TagEntry> tags = collectTags(index, toStdout ? std::string() : output, inv.etags);
    // ctagsText takes the list over by move, so tags must not be used after this line.
    const std::string text = inv.etags ? etagsText(tags) : ctagsText(std::move(tags));
    if (toStdout) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else if (const int e = replaceFileWith(output, text, SaveFlush::System)) {
        // Reached when replaceFileWith returns a nonzero error number, which becomes the message's
        // text.
        err << "tovrik-list: " << displayPath(output) << ": " << genericErrorText(e) << '\n';
        return exitcode::Failed;
    }
    return membersFailed ? exitcode::Failed : exitcode::Done;
}

} // namespace

void addTagsCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values)
{
    auto inv = std::make_shared<TagsInvocation>();
    Subcommand &tags = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, tags, "tags", "a tags file for editors");
    app->add_option("-o", inv->output);
    app->add_flag("--etags", inv->etags);
    values["-o"] = "a file name";
    // Copies operands and encoding into the invocation, which is all that the run callback sees.
    tags.check = [&tags, inv]() -> std::optional<std::string> {
        if (tags.operands.empty())
            return "no TARGET given";
        inv->targets = tags.operands;
        inv->encoding = tags.encoding;
        return std::nullopt;
    };
    tags.run = [inv](std::ostream &out, std::ostream &err) { return runTags(*inv, out, err); };
}

} // namespace tovrik
