// html TARGET -o FOLDER [--force]: a browsable site of a project.

#include "cli/command.h"
#include "cli/indextargets.h"
#include "cli/lister.h"

#include "core/html/siteexport.h"
#include "core/html/sitefolder.h"
#include "core/text/codec.h"
#include "core/text/errors.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <ostream>

namespace tovrik {

namespace {

// Filled in two steps: the parser writes folder and force, and the check copies target and
// encoding from the subcommand once the operands are known to be right.
struct HtmlInvocation
{
    std::string target;
    std::string folder;
    bool force = false;
    std::optional<EncodingChoice> encoding;
};

/// Asks on the terminal whether the old site may go; anything but yes keeps it.
bool askReplace(const std::string &folder, std::ostream &err)
{
    // Flushed before the read, so the question is on the screen while the program waits.
    err << "tovrik-list: " << displayPath(folder) << " にある前回の出力を置き換えますか? (y/N) "
        << std::flush;
    std::string answer;
    // End of input counts as a no.
    if (!std::getline(std::cin, answer))
        return false;
    // The comparison is exact: "Yes" or "y " with a space keeps the old site.
    return answer == "y" || answer == "Y" || answer == "yes";
}

// The folder is looked at twice: here before the index is built, and again by exportSite, whose
// OtherThere status covers what it finds at writing time. Both cases give the same message through
// otherThere.
int runHtml(const HtmlInvocation &inv, const ListerEnv &env, std::ostream &err)
{
    const auto otherThere = [&] {
        err << "tovrik-list: " << displayPath(inv.folder)
            << ": there is something other than a site of this program; nothing was written\n";
        return exitcode::Failed;
    };
    // Before the project is read, so a wrong folder costs nothing.
    if (folderAtTarget(inv.folder) == FolderAtTarget::Other)
        return otherThere();
    ProjectIndex &index = targetIndex(inv.encoding, err);
    // Kept apart from the return value: when only members failed, the site is still written and
    // the last line turns the result into Failed.
    bool membersFailed = false;
    if (!buildTargetIndex(index, {inv.target}, err, membersFailed))
        return exitcode::Failed;
    const SiteExport done = exportSite(index, inv.target, inv.folder, [&] {
        // --force answers without asking. Otherwise the question is put only when both err and
        // standard input are terminals, so a script gets a no and does not wait for an answer.
        return inv.force
               || (env.errIsTerminal && ::isatty(STDIN_FILENO) && askReplace(inv.folder, err));
    });
    switch (done.status) {
    case SiteExport::Status::Written:
        break;
    case SiteExport::Status::OtherThere:
        return otherThere();
    case SiteExport::Status::OldSiteKept:
        err << "tovrik-list: " << displayPath(inv.folder)
            << " holds an earlier site; --force replaces it\n";
        return exitcode::Failed;
    case SiteExport::Status::Failed:
        err << "tovrik-list: " << displayPath(inv.folder) << ": " << genericErrorText(done.error)
            << '\n';
        return exitcode::Failed;
    }
    return membersFailed ? exitcode::Failed : exitcode::Done;
}

} // namespace

void addHtmlCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values,
                    const ListerEnv &env)
{
    auto inv = std::make_shared<HtmlInvocation>();
    // The check keeps a reference to this element, so it holds only as long as commands does not
    // reallocate before the check has run.
    Subcommand &html = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, html, "html", "a browsable site of a project");
    app->add_option("-o", inv->folder);
    app->add_flag("--force", inv->force);
    values["-o"] = "a file name";
    // The fields are copied only after all three tests pass, so runHtml can rely on one target and
    // a folder name that is not empty.
    html.check = [&html, inv]() -> std::optional<std::string> {
        if (html.operands.empty())
            return "no TARGET given";
        if (html.operands.size() > 1)
            return "html takes one TARGET";
        if (inv->folder.empty())
            return "html needs -o FOLDER";
        inv->target = html.operands[0];
        inv->encoding = html.encoding;
        return std::nullopt;
    };
    // env is held by reference and has to outlive the run.
    html.run = [inv, &env](std::ostream &, std::ostream &err) { return runHtml(*inv, env, err); };
}

} // namespace tovrik
