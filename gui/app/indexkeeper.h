#pragma once
// The project index of what is open: the project, or the folder of the open file. Built off
// the GUI thread and shared, read-only, by the windows that ask it questions.

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tovrik {

class ProjectIndex;
class Reporter;

class IndexKeeper : public QObject
{
    Q_OBJECT

public:
    using Ready = std::function<void(const std::shared_ptr<const ProjectIndex> &)>;

    explicit IndexKeeper(Reporter &reporter, QObject *parent = nullptr);
    ~IndexKeeper() override;

    /// Makes each new index (on the GUI thread): how its members are read. By default, a
    /// plain index.
    void setIndexMaker(std::function<ProjectIndex()> make) { m_make = std::move(make); }

    /// What the index is of: a project (.vbp, .mak), a group or a folder. Another target
    /// drops the index of the one before.
    void setTarget(const std::string &path);
    const std::string &target() const { return m_target; }

    /// Calls ready here, on the GUI thread, with the target's index: at once when it is
    /// built and no member changed since, else once the build has ended. Dropped when
    /// context goes first, or when there is no target.
    void withIndex(QObject *context, Ready ready);
    /// The index as last built, or nullptr (none yet, or a rebuild under way).
    std::shared_ptr<const ProjectIndex> current() const { return m_index; }
    bool building() const { return m_thread != nullptr; }
    /// Waits for the build under way, if any, and delivers its index.
    void waitForBuild();

signals:
    void buildStarted();
    void buildFinished();

private:
    void startBuild();
    void finishBuild();
    bool stale() const;

    Reporter &m_reporter;
    std::function<ProjectIndex()> m_make;
    std::string m_target;
    std::shared_ptr<const ProjectIndex> m_index;
    QThread *m_thread = nullptr;
    std::shared_ptr<ProjectIndex> m_building;
    std::string m_buildTarget;
    std::vector<std::pair<QPointer<QObject>, Ready>> m_waiting;
    struct Outcome;
    std::shared_ptr<Outcome> m_outcome;
};

} // namespace tovrik
