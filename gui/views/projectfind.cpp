/*
 * Searches the members of a project for a text on a worker thread and feeds the hits to the list
 * in batches. startSearch checks the input, ends the search before and raises m_generation; runOn
 * copies what the thread needs and starts it. The thread leaves the widgets alone: it posts queued
 * calls that add rows and move the progress on the window's own thread, and the last of them calls
 * finish. Calls of an older generation are dropped, and a shared Run carries the cancel flag and
 * the count of batches still on their way.
 */
#include "gui/views/projectfind.h"

#include "core/find/projectsearch.h"
#include "core/index/projectindex.h"
#include "core/listing/sourcecache.h"
#include "core/reporter.h"
#include "core/settings/encodingsettings.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/indexkeeper.h"
#include "gui/app/text.h"
#include "gui/app/workspace.h"
#include "gui/views/hitlist.h"
#include "ui_projectfind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <filesystem>

namespace tovrik {

namespace {
constexpr const char *kTitle = "プロジェクト内検索";
/// Hits go to the list at least this often while a search runs, and in batches no larger.
constexpr int kBatchMilliseconds = 30;
constexpr std::size_t kBatchRows = 5000;
} // namespace

// State shared by the window and one search thread, held by m_run, the thread's function and the
// posted calls, so it outlives whichever ends first. The thread object is not owned here:
// startSearch or the destructor waits for it and deletes it.
struct ProjectFind::Run
{
    std::atomic<bool> cancel{false};
    std::atomic<int> pending{0}; ///< batches posted and not yet in the list
    QThread *thread = nullptr;
};

ProjectFind::ProjectFind(Workspace &workspace, IndexKeeper &index, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectFind>()), m_workspace(workspace),
      m_index(index)
{
    m_ui->setupUi(this);
    setFont(displayFont("ＭＳ ゴシック", 9));
    m_ui->HitList->setFont(optionFont(m_workspace.state()));
    // The scope constants double as indexes of the combo box, and runOn compares currentIndex with
    // them, so the box's entries must keep that order.
    m_ui->CboScope->setCurrentIndex(WholeProject);
    connect(m_ui->Cmd_Find, &QPushButton::clicked, this, &ProjectFind::startSearch);
    connect(m_ui->TxtFind, &QLineEdit::returnPressed, this, &ProjectFind::startSearch);
    connect(m_ui->Cmd_Cancel, &QPushButton::clicked, this, &ProjectFind::cancelSearch);
    connect(m_ui->Cmd_Close, &QPushButton::clicked, this, [this] { closeOwnWindow(*this); });
    connect(m_ui->HitList, &HitList::placeRequested, this, &ProjectFind::placeRequested);
    connect(m_ui->Cmd_Print, &QPushButton::clicked, this, [this] {
        if (m_ui->HitList->rowCount() > 0)
            emit printRequested(m_ui->HitList->listingText(
                QStringLiteral("%1: %2").arg(QString::fromUtf8(kTitle), m_ui->TxtFind->text())));
    });
}

// The thread's function uses this, so it must have ended before the members go. Cancelling comes
// first: it ends the search early and also releases a thread waiting for its batches to be taken
// in, which could not happen while this thread is blocked in wait.
ProjectFind::~ProjectFind()
{
    cancelSearch();
    if (m_run && m_run->thread) {
        m_run->thread->wait();
        delete m_run->thread;
    }
}

// runOn copies both values when a search starts, so a change made during a search counts from the
// next one.
void ProjectFind::setContext(const std::string &path, const std::string &procedure)
{
    m_contextPath = path;
    m_contextProcedure = procedure;
}

HitList *ProjectFind::results() const
{
    return m_ui->HitList;
}

// Turns false as soon as the thread has ended, even if its last batch is still queued and finish
// has not run yet.
bool ProjectFind::searching() const
{
    return m_run && m_run->thread && !m_run->thread->isFinished();
}

// Only raises the flag; the thread sees it at its next member and still posts a last batch,
// through which finish reports the stop.
void ProjectFind::cancelSearch()
{
    if (m_run)
        m_run->cancel = true;
}

void ProjectFind::startSearch()
{
    if (m_ui->TxtFind->text().isEmpty() || m_index.target().empty())
        return;
    SearchQuery query;
    query.text = m_ui->TxtFind->text().toStdString();
    query.wholeWord = m_ui->ChkWord->isChecked();
    query.matchCase = m_ui->ChkCase->isChecked();
    query.regex = m_ui->ChkRegex->isChecked();
    static constexpr SearchWhere wheres[] = {SearchWhere::All, SearchWhere::Code,
                                             SearchWhere::Comments, SearchWhere::Strings};
    // The table follows the order of the combo box's entries. With no entry chosen currentIndex is
    // -1, which the clamp turns into 0, SearchWhere::All.
    query.where = wheres[std::clamp(m_ui->CboWhere->currentIndex(), 0, 3)];
    auto pattern = std::make_shared<const TextPattern>(std::move(query));
    // A faulty expression is reported before anything is cancelled or cleared, so a running search
    // and the rows already listed stay as they are.
    if (!pattern->problem().empty()) {
        m_workspace.reporter().showMessage({"正規表現が正しくありません。\r\n" + pattern->problem(),
                                            kTitle, MessageIcon::Exclamation});
        return;
    }
    cancelSearch();
    // The thread of the search before ends at its next member; it is collected here.
    if (m_run && m_run->thread) {
        m_run->thread->wait();
        delete m_run->thread;
    }
    // The old thread is gone, but calls it posted may still be queued. They carry the old number,
    // say 3, find m_generation at 4 and add nothing to the list cleared below.
    const int generation = ++m_generation;
    m_ui->HitList->clearRows();
    // The search first: the progress bar paints at once, and after a long list that paint
    // takes a while.
    runOn(pattern, generation);
    // The thread is already running, yet its queued calls cannot be handled before this function
    // returns, so these starting values do not overwrite its progress.
    m_ui->Progress->setValue(0);
    m_ui->LblStatus->setText(QStringLiteral("検索しています..."));
    m_ui->Cmd_Cancel->setEnabled(true);
}

void ProjectFind::runOn(const std::shared_ptr<const TextPattern> &pattern, int generation)
{
    auto run = std::make_shared<Run>();
    m_run = run;
    // Widgets, settings and context are read here, on the window's thread, and handed over as
    // copies; the thread must not reach for them itself.
    const int scope = m_ui->CboScope->currentIndex();
    const std::string target = m_index.target();
    const std::string settingsPath = m_workspace.state().SettingsPath;
    const EncodingChoice fallback = m_workspace.state().SourceEncoding;
    // The files are read as they are now: the index, when there is one, only lists them,
    // and none is waited for, so the first hits come as soon as the first file is read.
    const std::shared_ptr<const ProjectIndex> built = m_index.current();
    const std::string contextPath = m_contextPath;
    // An empty procedure means no filter by name. With CurrentProcedure chosen but no procedure
    // known, the search therefore covers the whole current member. The name is folded once here
    // and compared with each hit's folded name.
    const std::string procedure = scope == CurrentProcedure && !m_contextProcedure.empty()
                                      ? foldName(m_contextProcedure)
                                      : std::string();

    run->thread = QThread::create([this, run, pattern, built, target, settingsPath, fallback,
                                   scope, contextPath, procedure, generation] {
        std::shared_ptr<const ProjectIndex> index = built;
        // With no index built yet the thread makes one for itself, from a folder or a single
        // target. Messages of a failed addTarget are held and shown on the window's thread; the
        // search then goes on with the members there are, possibly none.
        if (!index) {
            auto own = std::make_shared<ProjectIndex>(indexReadingAs(settingsPath, fallback));
            std::error_code ec;
            HeldMessages held;
            if (std::filesystem::is_directory(target, ec))
                own->addFolder(target);
            else if (!own->addTarget(target, held))
                QMetaObject::invokeMethod(
                    this,
                    [this, messages = std::move(held.messages)] {
                        for (const Message &m : messages)
                            m_workspace.reporter().showMessage(m);
                    },
                    Qt::QueuedConnection);
            index = own;
        }
        // The current member first, then those after it and those before: what the user
        // looks at is what is found first.
        const auto &all = index->members();
        std::vector<std::uint32_t> members;
        std::uint32_t current = 0;
        for (std::uint32_t m = 0; m < all.size(); ++m) {
            if (all[m].path == contextPath)
                current = m;
        }
        for (std::uint32_t k = 0; k < all.size(); ++k) {
            // Wraps round from the current member: with 5 members and current 3 the order is 3, 4,
            // 0, 1, 2. If contextPath matches no member, current stays 0 and the order is the
            // index's own. With no members the loop does not run, so there is no division by zero.
            const auto m = static_cast<std::uint32_t>((current + k) % all.size());
            if (scope == WholeProject || all[m].path == contextPath)
                members.push_back(m);
        }

        std::vector<HitRow> batch;
        std::size_t total = 0;
        QElapsedTimer sincePost;
        sincePost.start();
        bool posted = false;
        // Hands the collected rows to the window and starts an empty batch. total, done and the
        // cancel flag are copied at this moment, so the queued call shows the state that belongs
        // to its rows.
        const auto post = [&](std::size_t done, bool last) {
            std::vector<HitRow> rows = std::move(batch);
            batch.clear();
            const bool cancelled = run->cancel;
            // Counted before the call is posted; otherwise the window could take the batch in and
            // count it down first.
            ++run->pending;
            QMetaObject::invokeMethod(
                this,
                [this, run, rows = std::move(rows), done, last, cancelled, total, generation] {
                    // Comes before the generation check, so that a batch that is dropped is still
                    // counted off.
                    --run->pending;
                    if (generation != m_generation)
                        return;
                    m_ui->HitList->addRows(rows);
                    m_ui->Progress->setValue(static_cast<int>(done));
                    if (last)
                        finish(cancelled);
                    else
                        m_ui->LblStatus->setText(
                            QStringLiteral("検索しています... %1 件").arg(total));
                },
                Qt::QueuedConnection);
            sincePost.restart();
            posted = true;
        };
        // Posted ahead of the batches; queued calls to one object run in order, so the range is
        // set before the first value arrives.
        QMetaObject::invokeMethod(
            this,
            [this, count = members.size(), generation] {
                if (generation == m_generation)
                    m_ui->Progress->setRange(0, static_cast<int>(count));
            },
            Qt::QueuedConnection);
        std::size_t done = 0;
        searchInOrder(*index, members, *pattern, 0,
                      [&](std::uint32_t, std::vector<TextHit> &&hits) {
                          if (run->cancel)
                              return false;
                          // total counts rows, not TextHits: one hit line can add several rows,
                          // and a line outside the wanted procedure adds none.
                          const std::size_t before = batch.size();
                          for (const TextHit &hit : hits) {
                              if (procedure.empty() || foldName(hit.procedureName) == procedure)
                                  appendHitRows(*index, hit, batch);
                          }
                          total += batch.size() - before;
                          ++done;
                          // The first hits at once, then in batches the list takes in a
                          // moment each; the list is let catch up, so the windows never wait
                          // on a flood of rows.
                          // A longer list takes longer to take rows in: batches come
                          // less often as it grows.
                          const auto every = kBatchMilliseconds + static_cast<qint64>(total / 1000);
                          // Time alone is enough to post, even with an empty batch, which keeps
                          // the progress moving where nothing is found. The interval grows by a
                          // millisecond per thousand rows: at 20000 rows it is 30 + 20 = 50 ms.
                          if ((!posted && !batch.empty()) || sincePost.elapsed() >= every ||
                              batch.size() >= kBatchRows) {
                              // One batch may be under way while the thread searches on; a second
                              // makes it wait until the window has taken one in. The cancel test
                              // in the loop matters, as a window waiting for this thread takes in
                              // no more batches.
                              post(done, false);
                              while (run->pending > 1 && !run->cancel)
                                  QThread::msleep(2);
                          }
                          return true;
                      });
        // Runs after a cancelled search too: it delivers the rows left over and is the one call
        // that leads to finish.
        post(done, true);
    });
    run->thread->start();
}

// Called right after the last rows were added, so rowCount is the full number. A stop is reported
// as such even with no rows, since an unfinished search cannot say that nothing was found.
void ProjectFind::finish(bool cancelled)
{
    m_ui->Cmd_Cancel->setEnabled(false);
    const auto count = static_cast<qulonglong>(m_ui->HitList->rowCount());
    if (cancelled)
        m_ui->LblStatus->setText(QStringLiteral("中止しました。 %1 件").arg(count));
    else if (count == 0)
        m_ui->LblStatus->setText(QStringLiteral("見つかりませんでした。"));
    else
        m_ui->LblStatus->setText(QStringLiteral("%1 件見つかりました。").arg(count));
}

} // namespace tovrik
