#pragma once
// The folder a site is written to: built as a new folder beside the target and renamed into
// place when whole, so a failed run leaves the old site (or nothing) as it was. An existing
// folder is replaced only when it holds nothing but a site of ours.

#include <string>
#include <string_view>

namespace tovrik {

/// commit's answer when a site of ours is there and may not be replaced (VB's "file exists").
inline constexpr int kSiteExists = 58;

/// The file that marks a folder as a site this program wrote.
inline constexpr const char *kSiteMarkerName = ".tovrik-site";

enum class FolderAtTarget {
    None,    ///< nothing there: the site is renamed into place
    OurSite, ///< a site of ours (the marker, and only pages and the stylesheet beside it)
    Other,   ///< anything else: never replaced
};

/// What stands at folder now (links are not followed: a link is Other).
FolderAtTarget folderAtTarget(const std::string &folder);

class SiteFolder
{
public:
    SiteFolder() = default;
    ~SiteFolder(); ///< removes the new folder when it was not put in place
    SiteFolder(const SiteFolder &) = delete;
    SiteFolder &operator=(const SiteFolder &) = delete;

    /// Makes the new folder beside target. 0 or the error number.
    int begin(const std::string &target);
    /// A new file of the site, by its plain name. 0 or the error number (a full disk too).
    int write(const std::string &name, std::string_view bytes);
    /// Marks the site as ours, flushes it and puts it at the target; an OurSite there is
    /// replaced when replace says so, else the answer is 58 (file exists). 0 or the error.
    int commit(bool replace);
    /// Where the files are being written.
    const std::string &scratch() const { return m_scratch; }

private:
    std::string m_target;
    std::string m_scratch;
};

/// Removes the files of a folder that folderAtTarget calls OurSite, and the folder.
int removeOurSite(const std::string &folder);

} // namespace tovrik
