#pragma once
// tovrik-list: the procedure list and the section texts of one source file, on the
// command line. Everything it prints is UTF-8.

#include "core/listing/listingstyle.h"
#include "core/reporter.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// Keeps what the core reports so that it can go to stderr or into the JSON object once
/// the command is done. There is no pointer to make busy.
class CollectingReporter : public Reporter
{
public:
    void showMessage(const Message &message) override { m_messages.push_back(message); }
    void setBusy(bool) override {}
    const std::vector<Message> &messages() const { return m_messages; }

private:
    std::vector<Message> m_messages;
};

namespace exitcode {
constexpr int Done = 0;
constexpr int Failed = 1; ///< the file was refused or could not be read
constexpr int Usage = 2;
} // namespace exitcode

/// The usage text, ending with a line end.
const char *listerUsage();

/// What "tovrik-list NAME --help" prints for a command without a usage of its own: its
/// lines of listerUsage. Empty for a name it has not.
std::string commandUsage(std::string_view name);

/// Writes "tovrik-list: problem" and the usage to err; returns the usage exit status.
int usageError(std::ostream &err, const std::string &problem);

class PageSurface;

/// What the program running the lister adds to the core.
struct ListerEnv
{
    /// The pages of a PDF file to be written at path. Empty in tovrik-list itself, which
    /// has no Qt and hands listing --pdf to its helper tovrik-list-pdf.
    /// Its pages are of style, in type of fontPoints.
    std::function<std::unique_ptr<PageSurface>(const std::string &path, const ListingStyle &style,
                                               int fontPoints)>
        pdf;
    /// stdout and stderr are terminals: control characters in what is written there are
    /// shown as "?" (TerminalSafeBuf), so a file name or a text cannot drive the terminal.
    bool outIsTerminal = false;
    bool errIsTerminal = false;
};

/// Runs one command line; args leaves out the program name. Returns the exit status.
int runLister(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
              const ListerEnv &env = {});

} // namespace tovrik
