// tovrik-list tags and html against ctags -R over the same files, whole processes, medians of
// a few runs in one go, and the site's size against the sources'. Usage:
//   tovrik_site_bench TARGET [RUNS]   (bench/gen_index_project.py makes a project). By hand.

#include "tests/support/spawn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives -1 as soon as one run exits with a status other than 0, dropping the times gathered so
// far. Otherwise it takes the element at size / 2 after sorting: the third smallest of five runs,
// and of four runs the upper of the two middle ones, without averaging.
double medianMs(const std::vector<std::string> &argv, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto run = tovrik::test::runChild(argv, "/dev/null", "/dev/null");
        if (run.status != 0)
            return -1;
        ms.push_back(run.ms);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Walks the folder with all its subfolders and adds up file sizes in bytes. With sourcesOnly set,
// the extension has to equal one of the four exactly, in lower case; without it, each regular file
// counts, as wanted for the generated site.
std::uintmax_t bytesUnder(const fs::path &folder, bool sourcesOnly)
{
    std::uintmax_t total = 0;
    for (const auto &e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        const std::string ext = e.path().extension().string();
        if (!sourcesOnly || ext == ".bas" || ext == ".cls" || ext == ".frm" || ext == ".ctl")
            total += e.file_size();
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TARGET [RUNS]\n", argv[0]);
        return 2;
    }
    // Made absolute first because parent_path() of a bare file name is empty, which would leave
    // ctags and bytesUnder without a folder to walk.
    const std::string target = fs::absolute(argv[1]).string();
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path folder = fs::is_directory(target) ? fs::path(target)
                                                     : fs::path(target).parent_path();
    const fs::path scratch = fs::temp_directory_path() / "tovrik-site-bench";
    // The scratch folder has a fixed name, so what an earlier run left there goes first and cannot
    // be counted into the site's size.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string lister = TOVRIK_LIST_PATH;
    const std::string site = (scratch / "site").string();

    const double ctags = medianMs({"/usr/bin/ctags", "-R", "--languages=Basic",
                                   "--langmap=Basic:.bas.cls.frm.ctl", "-f",
                                   (scratch / "ctags").string(), folder.string()},
                                  runs);
    const double tags = medianMs({lister, "tags", target, "-o", (scratch / "tags").string()}, runs);
    const double etags = medianMs(
        {lister, "tags", "--etags", target, "-o", (scratch / "TAGS").string()}, runs);
    const double html = medianMs({lister, "html", target, "-o", site, "--force"}, runs);
    // Sizes are printed in units of 1e6 bytes, so 2,500,000 bytes show as 2.5 MB.
    const std::uintmax_t source = bytesUnder(folder, true);
    const std::uintmax_t output = bytesUnder(site, false);
    std::printf("source %.1f MB; medians of %d runs\n", source / 1e6, runs);
    std::printf("ctags -R         %8.1f ms\n", ctags);
    std::printf("tags             %8.1f ms   ratio %.2f (target <= 1.0)\n", tags, tags / ctags);
    std::printf("tags --etags     %8.1f ms   ratio %.2f\n", etags, etags / ctags);
    std::printf("html             %8.1f ms   ratio %.2f (target <= 3.0)\n", html, html / ctags);
    std::printf("site %.1f MB: %.2fx the source (target < 10)\n", output / 1e6,
                static_cast<double>(output) / static_cast<double>(source));
    fs::remove_all(scratch);
    return 0;
}
