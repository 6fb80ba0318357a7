#pragma once
// The listing as a text file: built in a private scratch file, then saved under a name the
// user gives.

#include "core/listing/listing.h"
#include "core/files/safefile.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// How the text device asks the user where to save.
class SavePrompt
{
public:
    virtual ~SavePrompt() = default;
    /// The native path to save to; "" saves nothing.
    virtual std::string askFileName() = 0;
    /// Something exists at name: may it be replaced?
    virtual bool confirmOverwrite(const std::string &name) = 0;
    /// name is a file the listing reads: say that it is not saved.
    virtual void refuseName(const std::string &name) = 0;
};

/// The overwrite question (UTF-8) about the native path name.
std::string overwriteQuestion(const std::string &name);
/// The refusal of an output that is a file the listing reads (UTF-8), with the native path.
std::string sameFileText(const std::string &name);
/// Its title, and the prompt of the file-name input box (UTF-8).
extern const char *const kOverwriteTitle;
extern const char *const kSavePrompt;

/// Lines in the source's bytes, each piece of a folded line on a line of its own, ended by CR
/// LF or the line end set; no pages.
class TextFileDevice : public ListingDevice
{
public:
    explicit TextFileDevice(SavePrompt &prompt) : m_prompt(prompt) {}

    int startJob() override;
    int emitLine(LinePieces pieces) override;
    int endOfItem() override { return 0; }
    int finishJob() override;
    void abortJob() override;

    /// Files the listing reads: a name that is one of them is refused, never replaced.
    void setReadFiles(std::vector<std::string> files) { m_readFiles = std::move(files); }

    /// What ends each line: CR LF, or LF for a UTF-8 listing.
    void setLineEnd(std::string_view end) { m_lineEnd = end; }

    /// The name the listing was saved under; empty when nothing was saved.
    const std::string &savedName() const { return m_saved; }

private:
    SavePrompt &m_prompt;
    PrivateTempFile m_temp;
    std::string m_saved;
    std::vector<std::string> m_readFiles;
    std::string_view m_lineEnd = "\r\n";
};

} // namespace tovrik
