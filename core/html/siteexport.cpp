/*
 * Makes a site at a folder from an index: checks what is there, lets writeSite fill a scratch
 * folder through SiteFolder, then commits that under the real name. The heading comes from loading
 * the project file separately. An early return leaves the scratch folder to SiteFolder's
 * destructor.
 */
#include "core/html/siteexport.h"

#include "core/html/sitefolder.h"
#include "core/project/filekinds.h"
#include "core/project/projectfile.h"
#include "core/reporter.h"
#include "core/text/codec.h"

namespace tovrik {

namespace {

// The index has told of a project it could not read; the heading need not again.
class QuietReporter : public Reporter
{
public:
    void showMessage(const Message &) override {}
    void setBusy(bool) override {}
};

} // namespace

SiteHeading siteHeadingOf(const std::string &target)
{
    SiteHeading heading;
    heading.title = displayPath(target);
    // Such a target, like a project that fails to load, keeps just the title; the index page then
    // shows no path and no settings.
    if (fileKindOfPath(target) != FileKind::Project || FileExtensionOf(target) == ".VBG")
        return heading;
    QuietReporter quiet;
    ProjectRecord record;
    if (!LoadProject(target, record, quiet).ok())
        return heading;
    heading.projectPath = target;
    heading.dataText = record.ProjectDataText;
    heading.dataEncoding = record.encoding;
    return heading;
}

SiteExport exportSite(const ProjectIndex &index, const std::string &target,
                      const std::string &folder, const std::function<bool()> &mayReplaceOldSite)
{
    using Status = SiteExport::Status;
    if (folderAtTarget(folder) == FolderAtTarget::Other)
        return {Status::OtherThere, 0};
    SiteFolder site;
    if (const int e = site.begin(folder))
        return {Status::Failed, e};
    const int written = writeSite(index, siteHeadingOf(target),
                                  [&](const std::string &name, std::string_view bytes) {
                                      // Called on several threads at once; write only reads the
                                      // scratch path.
                                      return site.write(name, bytes);
                                  });
    if (written != 0)
        return {Status::Failed, written};
    // Asked late, so a question left open costs nothing but the new pages.
    const bool replace = folderAtTarget(folder) == FolderAtTarget::OurSite && mayReplaceOldSite
                         && mayReplaceOldSite();
    // An empty mayReplaceOldSite counts as a refusal. commit checks the folder again, so a site
    // that appeared since then comes back as kSiteExists.
    const int e = site.commit(replace);
    if (e == kSiteExists)
        return {Status::OldSiteKept, 0};
    if (e != 0)
        return {Status::Failed, e};
    return {Status::Written, 0};
}

} // namespace tovrik
