#pragma once
// A browsable site of a project, from the project index: static UTF-8 pages that need no
// server and no script. An index page (the project's settings, the members by kind), an
// A-Z index of procedures and public declarations, and one page per member with its source
// coloured by the tokenizer, every line anchored (#L12), every name the index resolves
// linked to its definition and every definition followed by what refers to it.

#include "core/index/projectindex.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

struct SiteHeading
{
    std::string title;       ///< UTF-8: the project's name, or the target
    std::string projectPath; ///< native; empty for a folder or files
    std::string dataText;    ///< display lines, each ended by CR LF (ProjectDataText)
    Encoding dataEncoding = Encoding::Cp932; ///< what dataText's bytes are in
};

/// Takes one file of the site by its name; 0 or the error number, which stops the writing.
/// Called from several threads at once, a different name each time.
using SiteSink = std::function<int(const std::string &name, std::string_view bytes)>;

/// One page name per member, in member order: the file's name in UTF-8 (a CP932 name
/// decoded) with ".html", characters a link or a file system would stumble over replaced,
/// made unique whatever the letter case.
std::vector<std::string> memberPageNames(const ProjectIndex &index);

/// "%"-escapes what an href must not hold as it is (non-ASCII bytes, space, "#", "%", ...).
std::string hrefOf(std::string_view name);

/// Writes the stylesheet, index.html, names.html and the member pages. Members are read
/// again for their text; one that cannot be read gets a page that says so. 0 or the
/// first error the sink returned.
int writeSite(const ProjectIndex &index, const SiteHeading &heading, const SiteSink &sink);

} // namespace tovrik
