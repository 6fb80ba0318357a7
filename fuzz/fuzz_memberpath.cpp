// The member path resolution: whatever a project file writes as a member, the path to open
// is absolute, never climbs above the root, holds no "." or ".." step, no empty step and no
// "\"; and a member that takes no ".." step stays inside the project's folder.

#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/text/codec.h"
#include "core/text/sjistext.h"
#include "core/text/utilities.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

using namespace tovrik;

namespace {

/// A small project tree, made once: names that differ in case only, a folder, a file that
/// shares a folder's name but for case.
const std::string &projectRoot()
{
    static const std::string root = [] {
        namespace fs = std::filesystem;
        const fs::path proj = fs::path(fuzz::inputFile("anchor", "")).parent_path() / "proj";
        for (const char *name : {"Init.BAS", "sub/Form1.frm", "sub/FORM2.FRM", "sub/form2.frm",
                                 "SUB2/m.bas"}) {
            fs::create_directories((proj / name).parent_path());
            std::ofstream((proj / name).string()).put('\n');
        }
        return proj.string();
    }();
    return root;
}

void checkPath(const std::string &dir, std::string_view target, const std::string &path)
{
    TOVRIK_FUZZ_CHECK(path.starts_with('/'));
    TOVRIK_FUZZ_CHECK(path.find('\\') == std::string::npos);
    // Every step between the slashes is a name: "/" alone is the root.
    if (path != "/") {
        std::size_t start = 1;
        while (start <= path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            const std::string_view step(path.data() + start, slash - start);
            TOVRIK_FUZZ_CHECK(!step.empty() && step != "." && step != "..");
            start = slash + 1;
        }
    }
    // Without a ".." the member lies below the project's folder (dir holds no "." step).
    std::string rel = cp932ToUtf8(Trim(target));
    for (char &c : rel) {
        if (c == '\\')
            c = '/';
    }
    bool climbs = false;
    for (std::size_t start = 0; start <= rel.size(); ) {
        const std::size_t slash = std::min(rel.find('/', start), rel.size());
        climbs = climbs || std::string_view(rel.data() + start, slash - start) == "..";
        start = slash + 1;
    }
    if (!climbs)
        TOVRIK_FUZZ_CHECK(path == dir || path.starts_with(dir == "/" ? dir : dir + "/"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string &root = projectRoot();
    const std::array<std::string, 4> dirs{root, root + "/sub", "/", root + "/missing/x"};
    const std::string &dir = dirs[input.ConsumeIntegralInRange<std::size_t>(0, dirs.size() - 1)];
    const bool trailingSlash = input.ConsumeBool();
    const std::string projectDir = dir == "/" || !trailingSlash ? dir : dir + "/";
    const std::string target = input.ConsumeRemainingBytesAsString();

    checkPath(dir, target, resolveMemberPath(projectDir, target));

    // The same through the member line a project file holds.
    if (const auto member = memberEntryOf(target)) {
        const ResolvedMember r = resolveMember(projectDir, *member);
        if (!r.path.empty())
            checkPath(dir, member->target, r.path);
    }
    return 0;
}
