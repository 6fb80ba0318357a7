// html: the site is checked by a link checker of our own, tidy and a headless chromium.

#include "cli/lister.h"

#include "core/html/sitefolder.h"
#include "core/text/codec.h"
#include "tests/cli/listerrun.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tovrik::test::readBytes;
using tovrik::test::ScratchDir;

// Builds HTML sites from fixture projects with the html subcommand and judges the result from
// outside: by comparing text, by following links, and by running tidy and Chromium on the pages.
// Most tests start from a Site, whose construction runs the lister into a scratch folder, and must
// assert its status before reading pages. brokenLinks gathers the ids of the whole folder first
// and then resolves each href against them. The last tests cover when an existing folder may be
// replaced and how CP932 file names turn into page names.
int lister(const std::vector<std::string> &args, std::string *err = nullptr)
{
    const tovrik::test::ListerOutcome run = tovrik::test::runListerArgs(args);
    if (err)
        *err = run.err;
    return run.status;
}

// Turns %XX back into bytes, so an href can be compared with a file name on disk: "%E8%A1%A8"
// becomes the three UTF-8 bytes of "表".
std::string percentDecoded(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must exist, so a "%" among the last two characters is copied as it is. Two
        // characters that are not hex make std::stoi throw.
        if (s[i] == '%' && i + 2 < s.size() + 0) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

/// Every href of every page that names no page of the site or no id on it.
std::vector<std::string> brokenLinks(const std::string &site)
{
    // The raw strings need the delimiter "re" because the patterns themselves contain )" which
    // would end a plain one. The \b stops a match inside a longer word.
    const std::regex idRe(R"re(\bid="([^"]*)")re");
    const std::regex hrefRe(R"re(\bhref="([^"]*)")re");
    std::map<std::string, std::set<std::string>> ids;
    std::map<std::string, std::string> pages;
    // A pass of its own, since a page may link to one that the folder iterator returns later.
    for (const auto &e : fs::directory_iterator(site)) {
        const std::string name = e.path().filename().string();
        pages[name] = readBytes(e.path().string());
        // Makes an entry even for a file without ids, so a link to style.css counts as resolved.
        auto &set = ids[name];
        for (std::sregex_iterator it(pages[name].begin(), pages[name].end(), idRe), end;
             it != end; ++it)
            set.insert((*it)[1]);
    }
    std::vector<std::string> broken;
    for (const auto &[name, text] : pages) {
        for (std::sregex_iterator it(text.begin(), text.end(), hrefRe), end; it != end; ++it) {
            const std::string href = (*it)[1];
            const std::size_t hash = href.find('#');
            // "#L31" points into the page itself. Without a "#", hash is npos and substr takes the
            // whole href.
            const std::string file =
                hash == 0 ? name : percentDecoded(href.substr(0, hash));
            const std::string fragment =
                hash == std::string::npos ? std::string() : href.substr(hash + 1);
            const auto page = ids.find(file);
            // An href without a fragment needs only the file. An address outside the site names no
            // file here and would be reported too.
            if (page == ids.end() || (!fragment.empty() && !page->second.count(fragment)))
                broken.push_back(name + ": " + href);
        }
    }
    return broken;
}

// Members are initialised in declaration order, and status does the work: it runs the lister on
// folder, which in turn needs dir. Reordering them would use a member before it exists.
struct Site
{
    ScratchDir dir;
    std::string folder = dir.path("site");
    int status = lister({"html", tovrik::test::fixture("projects/index/Index.vbp"), "-o",
                         folder});
};

TEST(HtmlSite, EveryLinkAndAnchorResolves)
{
    Site s;
    ASSERT_EQ(s.status, 0);
    // The whole folder is compared, hidden marker included, so an extra file fails as well as a
    // missing one.
    const auto names = tovrik::test::entries(s.folder);
    EXPECT_EQ(names, (std::vector<std::string>{".tovrik-site", "clsCounter.cls.html",
                                               "frmMain.frm.html", "index.html",
                                               "modMain.bas.html", "modUtil.bas.html",
                                               "names.html", "style.css"}));
    // Comparing with an empty list makes a failure print each bad link with its page.
    EXPECT_EQ(brokenLinks(s.folder), std::vector<std::string>{});
}

TEST(HtmlSite, LinksNamesToTheirDefinitionsAndListsTheirUsers)
{
    Site s;
    ASSERT_EQ(s.status, 0);
    const std::string main = readBytes(s.folder + "/modMain.bas.html");
    // Main calls Helper (line 31) and modUtil.Shared (modUtil line 4).
    EXPECT_NE(main.find("<a class=\"x\" href=\"modMain.bas.html#L31\">Helper</a>"),
              std::string::npos);
    EXPECT_NE(main.find("<a class=\"x\" href=\"modUtil.bas.html#L4\">Shared</a>"),
              std::string::npos);
    // The parameter total hides the module's: its use in Helper is no link to line 12.
    EXPECT_EQ(main.find("href=\"modMain.bas.html#L12\">total</a> + gCount"), std::string::npos);
    // Helper's header is followed by who calls it.
    const std::size_t header = main.find("id=\"L31\"");
    ASSERT_NE(header, std::string::npos);
    const std::size_t list = main.find("<span class=\"r\">", header);
    // The list of callers has to start before the next line's anchor, or it would belong to
    // another line. If there is no list, npos fails the check.
    EXPECT_LT(list, main.find("id=\"L32\""));
    EXPECT_NE(main.find("modMain.Main</a>", list), std::string::npos);

    const std::string form = readBytes(s.folder + "/frmMain.frm.html");
    EXPECT_NE(form.find("<details>\n<summary>"), std::string::npos);
    EXPECT_LT(form.find("</details>"), form.find("id=\"L17\"")); // Attribute VB_Name
    const std::string index = readBytes(s.folder + "/index.html");
    EXPECT_NE(index.find("IndexSample"), std::string::npos); // the Name setting
    EXPECT_NE(index.find("<td class=\"num\">48</td>"), std::string::npos);
    const std::string names = readBytes(s.folder + "/names.html");
    EXPECT_NE(names.find("<h2 id=\"letter-H\">H</h2>"), std::string::npos);
    EXPECT_NE(names.find("href=\"modUtil.bas.html#L21\">表示ダ</a>"), std::string::npos);
}

TEST(HtmlSite, PagesAreValidForTidy)
{
    Site s;
    ASSERT_EQ(s.status, 0);
    for (const std::string &name : tovrik::test::entries(s.folder)) {
        // The length test comes first: with a shorter name size() - 5 would wrap round and substr
        // would throw.
        if (name.size() < 5 || name.substr(name.size() - 5) != ".html")
            continue;
        const auto run = tovrik::test::runChild(
            {"/usr/bin/tidy", "-e", "-q", s.folder + "/" + name}, s.dir.path("tidy.out"),
            s.dir.path("tidy.err"));
        // 0 clean, 1 warnings only, 2 errors.
        EXPECT_LT(run.status, 2) << name << "\n" << readBytes(s.dir.path("tidy.err"));
        // A negative status would pass the check for less than 2, so it is ruled out separately.
        EXPECT_GE(run.status, 0) << name;
    }
}

TEST(HtmlSite, ChromiumRendersAMemberPage)
{
    Site s;
    ASSERT_EQ(s.status, 0);
    // A profile in the scratch folder keeps the run away from the user's own, and the switches
    // turn off background traffic the test does not need.
    std::vector<std::string> argv{"/usr/bin/chromium", "--headless", "--disable-gpu",
                                  "--disable-quic", "--disable-background-networking",
                                  "--disable-component-update", "--disable-sync",
                                  "--no-first-run", "--user-data-dir=" + s.dir.path("profile")};
    // Chromium will not start as root with its sandbox; nobody else needs it off.
    if (::geteuid() == 0)
        argv.push_back("--no-sandbox");
    // The page comes after the optional sandbox switch. --dump-dom writes the document to stdout
    // as it stands after parsing, which runChild sends to dom.html.
    argv.insert(argv.end(), {"--dump-dom", "file://" + s.folder + "/frmMain.frm.html"});
    const auto run = tovrik::test::runChild(argv, s.dir.path("dom.html"),
                                            s.dir.path("chromium.err"));
    ASSERT_EQ(run.status, 0) << readBytes(s.dir.path("chromium.err"));
    const std::string dom = readBytes(s.dir.path("dom.html"));
    // The parsed document: the code block, the folded object definition and a resolved link.
    EXPECT_NE(dom.find("<pre class=\"code\">"), std::string::npos) << dom.substr(0, 400);
    EXPECT_NE(dom.find("<details>"), std::string::npos);
    EXPECT_NE(dom.find("id=\"L20\""), std::string::npos);
    EXPECT_NE(dom.find("href=\"clsCounter.cls.html#L19\">Increment</a>"), std::string::npos);
}

TEST(HtmlSite, FolderIsReplacedOnlyWhenOursAndAsked)
{
    Site s;
    ASSERT_EQ(s.status, 0);
    const std::string target = tovrik::test::fixture("projects/index/Index.vbp");
    std::string err;
    // Ours, not asked (no terminal): kept, and told.
    fs::remove(s.folder + "/names.html");
    // names.html was removed beforehand as a probe: it stays missing if the folder was left alone
    // and is back once the site has been written again.
    EXPECT_EQ(lister({"html", target, "-o", s.folder}, &err), 1);
    EXPECT_NE(err.find("--force"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(s.folder + "/names.html"));
    EXPECT_EQ(lister({"html", target, "-o", s.folder, "--force"}, &err), 0) << err;
    EXPECT_TRUE(fs::exists(s.folder + "/names.html"));
    // Nothing is left beside it.
    EXPECT_EQ(tovrik::test::entries(s.dir.path()), std::vector<std::string>{"site"});

    // A file of the user's inside makes it no longer ours; a folder of the user's never is.
    s.dir.write("site/notes.txt", "mine");
    // --force is no override here: with a foreign file inside, the command fails and the file
    // survives.
    EXPECT_EQ(lister({"html", target, "-o", s.folder, "--force"}, &err), 1);
    EXPECT_EQ(readBytes(s.folder + "/notes.txt"), "mine");
    fs::create_directory(s.dir.path("other"));
    // A page name that a site also uses does not make the folder ours.
    s.dir.write("other/index.html", "mine");
    EXPECT_EQ(lister({"html", target, "-o", s.dir.path("other"), "--force"}, &err), 1);
    EXPECT_EQ(readBytes(s.dir.path("other/index.html")), "mine");
    const std::string file = s.dir.write("file", "mine");
    EXPECT_EQ(lister({"html", target, "-o", file, "--force"}, &err), 1);
    EXPECT_EQ(readBytes(file), "mine");
    // The refused runs must leave no temporary folder behind either.
    EXPECT_EQ(tovrik::test::entries(s.dir.path()),
              (std::vector<std::string>{"file", "other", "site"}));
}

TEST(HtmlSite, Cp932FileNamesBecomeUtf8PageNames)
{
    ScratchDir dir;
    // "表示.bas" in CP932 on disk.
    const std::string name = tovrik::utf8ToCp932("表示.bas");
    dir.write(name, "Attribute VB_Name = \"Show\"\r\nSub A()\r\nEnd Sub\r\n");
    ASSERT_EQ(lister({"html", dir.path(name), "-o", dir.path("site")}), 0);
    EXPECT_TRUE(fs::exists(dir.path("site/表示.bas.html")));
    // The checker decodes each href before looking it up, so links must lead to the UTF-8 name on
    // disk.
    EXPECT_EQ(brokenLinks(dir.path("site")), std::vector<std::string>{});
}

} // namespace
