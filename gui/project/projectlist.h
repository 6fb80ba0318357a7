#pragma once
// The project window: the members of the open project, from which a member opens as a
// source file, and the button that shows the project's settings.

#include "core/project/projectfile.h"

#include <QWidget>

#include <memory>
#include <string>

namespace Ui {
class ProjectList;
}

namespace tovrik {

class Workspace;

class ProjectList : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectList(Workspace &workspace, QWidget *parent = nullptr);
    ~ProjectList() override;

    /// Reads the project file path and shows it; what was read before a failure stays.
    void load(const std::string &path);

    /// Asks for the selected member to be opened; does nothing when none is selected.
    void openSelectedMember();
    /// The project file shown, as load was given it.
    const std::string &path() const { return m_path; }

signals:
    void memberOpenRequested(const std::string &projectDir, const MemberEntry &member);
    /// The project data button: the project's settings (CP932 lines, each ending CR LF).
    void dataRequested(const std::string &text);
    /// The list's menu: find in this project.
    void findRequested();
    /// The list's menu: what nothing in the project refers to.
    void unusedRequested();
    /// The list's menu: a browsable site of the project, written to a folder.
    void siteRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();

    const std::unique_ptr<Ui::ProjectList> m_ui;
    Workspace &m_workspace;
    ProjectRecord m_record;
    std::string m_path;
    bool m_evening = false;
};

} // namespace tovrik
