#pragma once
// The whole making of a site at a folder, as both front ends do it: the folder checked, the
// pages written beside it, and an old site of ours replaced only when the caller agrees.

#include "core/html/htmlsite.h"
#include "core/index/projectindex.h"

#include <functional>
#include <string>

namespace tovrik {

struct SiteExport
{
    enum class Status {
        Written,     ///< the site is at the folder
        OtherThere,  ///< something not ours is there; nothing was written
        OldSiteKept, ///< a site of ours is there and was not to be replaced
        Failed,      ///< error says why; what was there is as it was
    };
    Status status = Status::Written;
    int error = 0; ///< the classic error number when Failed
};

/// The site's heading: the project's name and settings when target is a project file, the
/// target's name else.
SiteHeading siteHeadingOf(const std::string &target);

/// Writes the site of index (built from target) to folder. mayReplaceOldSite is asked, once
/// the new pages are whole, only when a site of ours is in the way.
SiteExport exportSite(const ProjectIndex &index, const std::string &target,
                      const std::string &folder, const std::function<bool()> &mayReplaceOldSite);

} // namespace tovrik
