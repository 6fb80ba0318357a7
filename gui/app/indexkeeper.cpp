#include "gui/app/indexkeeper.h"

#include "core/index/projectindex.h"
#include "core/reporter.h"

#include <sys/stat.h>

#include <filesystem>

namespace tovrik {

namespace {

/// Keeps what the build says, for the GUI thread to show once it has ended.
class HeldReporter : public Reporter
{
public:
    void showMessage(const Message &message) override { messages.push_back(message); }
    void setBusy(bool) override {}
    std::vector<Message> messages;
};

} // namespace

struct IndexKeeper::Outcome
{
    HeldReporter reporter;
    bool failed = false;
};

IndexKeeper::IndexKeeper(Reporter &reporter, QObject *parent)
    : QObject(parent), m_reporter(reporter)
{
}

IndexKeeper::~IndexKeeper()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void IndexKeeper::setTarget(const std::string &path)
{
    if (path == m_target)
        return;
    m_target = path;
    m_index.reset();
}

bool IndexKeeper::stale() const
{
    // A stat a member: cheap next to reading it, and enough to tell a change.
    for (const MemberIndex &m : m_index->members()) {
        struct stat st {};
        if (::stat(m.path.c_str(), &st) != 0)
            return m.built;
        const std::int64_t mtime =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (static_cast<std::uint64_t>(st.st_size) != m.size || mtime != m.mtime)
            return true;
    }
    return false;
}

void IndexKeeper::withIndex(QObject *context, Ready ready)
{
    if (m_target.empty())
        return;
    if (m_index && !m_thread && !stale()) {
        ready(m_index);
        return;
    }
    m_waiting.emplace_back(context, std::move(ready));
    if (!m_thread)
        startBuild();
}

void IndexKeeper::startBuild()
{
    // An index nobody else reads is brought up to date in place: only changed members are
    // read again. One still read by a search is left to it, and a new one made.
    std::shared_ptr<ProjectIndex> index;
    if (m_index && m_index.use_count() == 1)
        index = std::const_pointer_cast<ProjectIndex>(std::exchange(m_index, nullptr));
    m_index.reset();
    const bool fresh = !index;
    if (fresh)
        index = m_make ? std::make_shared<ProjectIndex>(m_make()) : std::make_shared<ProjectIndex>();
    m_building = index;
    m_buildTarget = m_target;
    auto outcome = std::make_shared<Outcome>();
    m_outcome = outcome;
    const std::string target = m_target;
    m_thread = QThread::create([index, outcome, target, fresh] {
        if (fresh) {
            std::error_code ec;
            const bool folder = std::filesystem::is_directory(target, ec);
            if (folder)
                index->addFolder(target);
            else if (!index->addTarget(target, outcome->reporter))
                outcome->failed = true;
        }
        if (!outcome->failed)
            index->build();
    });
    connect(m_thread, &QThread::finished, this, &IndexKeeper::finishBuild, Qt::QueuedConnection);
    emit buildStarted();
    m_thread->start(QThread::LowPriority);
}

void IndexKeeper::finishBuild()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const std::shared_ptr<Outcome> outcome = std::move(m_outcome);
    for (const Message &message : outcome->reporter.messages)
        m_reporter.showMessage(message);
    std::shared_ptr<ProjectIndex> built = std::move(m_building);
    if (m_buildTarget != m_target) {
        // Built for a target given up meanwhile: the new one is what the waiting asked for.
        emit buildFinished();
        if (!m_waiting.empty())
            startBuild();
        return;
    }
    if (!outcome->failed)
        m_index = std::move(built);
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    emit buildFinished();
    if (!m_index)
        return;
    const auto index = m_index;
    for (auto &[context, ready] : waiting) {
        if (context)
            ready(index);
    }
}

void IndexKeeper::waitForBuild()
{
    if (m_thread) {
        m_thread->wait();
        finishBuild();
    }
}

} // namespace tovrik
