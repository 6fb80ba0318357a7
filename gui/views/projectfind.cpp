#include "gui/views/projectfind.h"

#include "core/index/projectindex.h"
#include "core/reporter.h"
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
#include <QRegularExpression>
#include <QThread>

#include <atomic>

namespace tovrik {

namespace {
constexpr const char *kTitle = "プロジェクト内検索";
/// Hits go to the list at least this often while a search runs.
constexpr int kBatchMilliseconds = 30;
} // namespace

struct ProjectFind::Run
{
    std::atomic<bool> cancel{false};
    QThread *thread = nullptr;
};

ProjectFind::ProjectFind(Workspace &workspace, IndexKeeper &index, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectFind>()), m_workspace(workspace),
      m_index(index)
{
    m_ui->setupUi(this);
    setFont(displayFont("ＭＳ ゴシック", 9));
    m_ui->HitList->setFont(optionFont(m_workspace.state()));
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

ProjectFind::~ProjectFind()
{
    cancelSearch();
    if (m_run && m_run->thread) {
        m_run->thread->wait();
        delete m_run->thread;
    }
}

void ProjectFind::setContext(const std::string &path, const std::string &procedure)
{
    m_contextPath = path;
    m_contextProcedure = procedure;
}

HitList *ProjectFind::results() const
{
    return m_ui->HitList;
}

bool ProjectFind::searching() const
{
    return m_run && m_run->thread && !m_run->thread->isFinished();
}

void ProjectFind::cancelSearch()
{
    if (m_run)
        m_run->cancel = true;
}

void ProjectFind::startSearch()
{
    if (m_ui->TxtFind->text().isEmpty())
        return;
    if (m_ui->ChkRegex->isChecked()) {
        const QRegularExpression check(m_ui->TxtFind->text());
        if (!check.isValid()) {
            m_workspace.reporter().showMessage(
                {"正規表現が正しくありません。\r\n" + check.errorString().toStdString(), kTitle,
                 MessageIcon::Exclamation});
            return;
        }
    }
    cancelSearch();
    const int generation = ++m_generation;
    m_ui->HitList->clearRows();
    m_ui->Progress->setValue(0);
    m_ui->LblStatus->setText(QStringLiteral("索引を作成しています..."));
    m_ui->Cmd_Cancel->setEnabled(true);
    m_index.withIndex(this, [this, generation](const std::shared_ptr<const ProjectIndex> &index) {
        if (generation == m_generation)
            runOn(index, generation);
    });
}

void ProjectFind::runOn(const std::shared_ptr<const ProjectIndex> &index, int generation)
{
    // The thread of the search before ends at its next member; it is collected here.
    if (m_run && m_run->thread) {
        m_run->thread->wait();
        delete m_run->thread;
    }
    auto run = std::make_shared<Run>();
    m_run = run;

    SearchQuery query;
    query.text = toCp932(m_ui->TxtFind->text());
    query.wholeWord = m_ui->ChkWord->isChecked();
    query.matchCase = m_ui->ChkCase->isChecked();
    static constexpr SearchWhere wheres[] = {SearchWhere::All, SearchWhere::Code,
                                             SearchWhere::Comments, SearchWhere::Strings};
    query.where = wheres[std::clamp(m_ui->CboWhere->currentIndex(), 0, 3)];

    ProjectIndex::LineMatcher matcher;
    if (m_ui->ChkRegex->isChecked()) {
        QString pattern = m_ui->TxtFind->text();
        if (query.wholeWord)
            pattern = QStringLiteral("\\b(?:%1)\\b").arg(pattern);
        QRegularExpression re(pattern, query.matchCase
                                           ? QRegularExpression::NoPatternOption
                                           : QRegularExpression::CaseInsensitiveOption);
        matcher = [re](std::string_view line,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>> &out) {
            const QString text = fromCp932(line);
            for (auto it = re.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedLength() == 0)
                    continue;
                const auto begin = toCp932(text.left(m.capturedStart())).size();
                const auto length = toCp932(m.captured()).size();
                out.emplace_back(static_cast<std::uint32_t>(begin),
                                 static_cast<std::uint32_t>(length));
            }
        };
    }

    // Which members, and which of their lines.
    std::vector<std::uint32_t> members;
    std::uint32_t firstLine = 0;
    std::uint32_t lastLine = 0xFFFFFFFFu;
    const int scope = m_ui->CboScope->currentIndex();
    for (std::uint32_t m = 0; m < index->members().size(); ++m) {
        if (scope == WholeProject || index->members()[m].path == m_contextPath)
            members.push_back(m);
    }
    if (scope == CurrentProcedure && members.size() == 1 && !m_contextProcedure.empty()) {
        const MemberIndex &m = index->members()[members[0]];
        const std::string wanted = foldName(m_contextProcedure);
        for (const ProcedureSpan &span : m.procedures) {
            if (foldName(m.definitions[span.definition].name) == wanted) {
                firstLine = span.firstLine;
                lastLine = span.lastLine;
                break;
            }
        }
    }
    m_ui->Progress->setRange(0, static_cast<int>(members.size()));
    m_ui->LblStatus->setText(QStringLiteral("検索しています..."));

    run->thread = QThread::create([this, run, index, query, matcher, members, firstLine,
                                   lastLine, generation] {
        std::vector<HitRow> batch;
        std::size_t total = 0;
        QElapsedTimer sincePost;
        sincePost.start();
        bool posted = false;
        const auto post = [&](std::size_t done, bool last) {
            std::vector<HitRow> rows = std::move(batch);
            batch.clear();
            const bool cancelled = run->cancel;
            QMetaObject::invokeMethod(
                this,
                [this, rows = std::move(rows), done, last, cancelled, total, generation] {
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
        std::size_t done = 0;
        for (const std::uint32_t m : members) {
            if (run->cancel)
                break;
            for (const TextHit &hit : index->searchMember(m, query, matcher, firstLine, lastLine)) {
                batch.push_back(hitRow(*index, hit));
                ++total;
            }
            ++done;
            // The first hits at once, then in batches.
            if ((!posted && !batch.empty()) || sincePost.elapsed() >= kBatchMilliseconds)
                post(done, false);
        }
        post(done, true);
    });
    run->thread->start();
}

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
