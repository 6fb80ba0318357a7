#pragma once
// Find in project: a text, a word or a regular expression over the current procedure, the
// current module or the whole project. Runs off the GUI thread over the files as they are,
// the current member first; hits show as they come.

#include "gui/app/codeplace.h"

#include <QWidget>

#include <memory>
#include <string>

namespace Ui {
class ProjectFind;
}

namespace tovrik {

class HitList;
class IndexKeeper;
class Workspace;

class ProjectFind : public QWidget
{
    Q_OBJECT

public:
    enum Scope { CurrentProcedure, CurrentModule, WholeProject };

    ProjectFind(Workspace &workspace, IndexKeeper &index, QWidget *parent = nullptr);
    ~ProjectFind() override;

    /// The file and procedure (CP932 name, may be empty) the scopes "current" mean.
    void setContext(const std::string &path, const std::string &procedure);
    /// Starts a search of what the controls say; one under way is stopped first.
    void startSearch();
    void cancelSearch();
    bool searching() const;
    HitList *results() const;

signals:
    void placeRequested(const CodePlace &place);
    /// The print button: the result lines as the listing's text.
    void printRequested(const std::string &text);

private:
    struct Run;
    void runOn(const std::shared_ptr<const class TextPattern> &pattern, int generation);
    void finish(bool cancelled);

    const std::unique_ptr<Ui::ProjectFind> m_ui;
    Workspace &m_workspace;
    IndexKeeper &m_index;
    std::string m_contextPath;
    std::string m_contextProcedure;
    std::shared_ptr<Run> m_run;
    int m_generation = 0;
};

} // namespace tovrik
