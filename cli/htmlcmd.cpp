// html TARGET -o FOLDER [--force]: a browsable site of a project.

#include "cli/command.h"
#include "cli/indextargets.h"
#include "cli/lister.h"

#include "core/html/htmlsite.h"
#include "core/html/sitefolder.h"
#include "core/project/filekinds.h"
#include "core/project/projectfile.h"
#include "core/text/codec.h"
#include "core/text/errors.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <ostream>

namespace tovrik {

namespace {

struct HtmlInvocation
{
    std::string target;
    std::string folder;
    bool force = false;
};

/// The project's name and settings when target is a project file; its name else.
SiteHeading headingOf(const std::string &target)
{
    SiteHeading heading;
    heading.title = displayPath(target);
    if (fileKindOfPath(target) != FileKind::Project || FileExtensionOf(target) == ".VBG")
        return heading;
    CollectingReporter quiet; // the index has told of a project it could not read
    ProjectRecord record;
    if (!LoadProject(target, record, quiet).ok())
        return heading;
    heading.projectPath = target;
    heading.dataText = record.ProjectDataText;
    return heading;
}

/// Asks on the terminal whether the old site may go; anything but yes keeps it.
bool askReplace(const std::string &folder, std::ostream &err)
{
    err << "tovrik-list: " << displayPath(folder) << " にある前回の出力を置き換えますか? (y/N) "
        << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

int runHtml(const HtmlInvocation &inv, const ListerEnv &env, std::ostream &err)
{
    const FolderAtTarget there = folderAtTarget(inv.folder);
    if (there == FolderAtTarget::Other) {
        err << "tovrik-list: " << displayPath(inv.folder)
            << ": there is something other than a site of this program; nothing was written\n";
        return exitcode::Failed;
    }
    ProjectIndex index;
    bool membersFailed = false;
    if (!buildTargetIndex(index, {inv.target}, err, membersFailed))
        return exitcode::Failed;
    SiteFolder site;
    if (const int e = site.begin(inv.folder)) {
        err << "tovrik-list: " << displayPath(inv.folder) << ": " << genericErrorText(e) << '\n';
        return exitcode::Failed;
    }
    const SiteHeading heading = headingOf(inv.target);
    const int written = writeSite(index, heading, [&](const std::string &name,
                                                      std::string_view bytes) {
        return site.write(name, bytes);
    });
    if (written != 0) {
        err << "tovrik-list: " << displayPath(inv.folder) << ": " << genericErrorText(written)
            << '\n';
        return exitcode::Failed;
    }
    bool replace = inv.force;
    if (!replace && there == FolderAtTarget::OurSite && env.errIsTerminal
        && ::isatty(STDIN_FILENO))
        replace = askReplace(inv.folder, err);
    const int e = site.commit(replace);
    if (e == kSiteExists) {
        err << "tovrik-list: " << displayPath(inv.folder)
            << " holds an earlier site; --force replaces it\n";
        return exitcode::Failed;
    }
    if (e != 0) {
        err << "tovrik-list: " << displayPath(inv.folder) << ": " << genericErrorText(e) << '\n';
        return exitcode::Failed;
    }
    return membersFailed ? exitcode::Failed : exitcode::Done;
}

} // namespace

void addHtmlCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values,
                    const ListerEnv &env)
{
    auto inv = std::make_shared<HtmlInvocation>();
    Subcommand &html = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, html, "html", "a browsable site of a project");
    app->add_option("-o", inv->folder);
    app->add_flag("--force", inv->force);
    values["-o"] = "a file name";
    html.check = [&html, inv]() -> std::optional<std::string> {
        if (html.operands.empty())
            return "no TARGET given";
        if (html.operands.size() > 1)
            return "html takes one TARGET";
        if (inv->folder.empty())
            return "html needs -o FOLDER";
        inv->target = html.operands[0];
        return std::nullopt;
    };
    html.run = [inv, &env](std::ostream &, std::ostream &err) { return runHtml(*inv, env, err); };
}

} // namespace tovrik
