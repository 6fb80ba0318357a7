#pragma once
// How the core tells the user something: the GUI shows message boxes and the busy
// pointer, the command-line lister writes to stderr, tests record.

#include <string>

namespace tovrik {

enum class MessageIcon { None, Exclamation, Information, Question, Critical };

/// A modal message with an OK button. Texts are UTF-8.
struct Message
{
    std::string text;
    std::string title;
    MessageIcon icon = MessageIcon::None;
};

class Reporter
{
public:
    virtual ~Reporter() = default;
    virtual void showMessage(const Message &message) = 0;
    /// Calls nest: each setBusy(true) is matched by one setBusy(false).
    virtual void setBusy(bool busy) = 0;
};

/// Shows the busy pointer for its lifetime, so every way out restores it.
class BusyScope
{
public:
    explicit BusyScope(Reporter &reporter) : m_reporter(reporter) { m_reporter.setBusy(true); }
    ~BusyScope() { m_reporter.setBusy(false); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    Reporter &m_reporter;
};

} // namespace tovrik
