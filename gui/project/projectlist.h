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

class BaseForm;

class ProjectList : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectList(BaseForm &main, QWidget *parent = nullptr);
    ~ProjectList() override;

    /// Reads the project file path and shows it; what was read before a failure stays.
    void load(const std::string &path);
    const ProjectRecord &record() const { return m_record; }

    /// Opens the selected member; does nothing when no member is selected.
    void openSelectedMember();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();

    const std::unique_ptr<Ui::ProjectList> m_ui;
    BaseForm &m_main;
    ProjectRecord m_record;
    bool m_evening = false;
};

/// Shows the project window for the current file (state.CurrentFilePath): creates it at the
/// document area's top-left, or reloads the open one where it stands, and brings it to the
/// front.
ProjectList *ShowProjectList(BaseForm &main);

/// The one project window, or nullptr when it is not open.
ProjectList *projectListWindow(BaseForm &main);

/// Makes member the current file and, unless it is a control, library or program, opens it
/// in the procedure list window.
void OpenProjectMember(BaseForm &main, const std::string &projectDir, const MemberEntry &member);

/// The project windows keep their outer height an even number of pixels: a child window
/// whose height is odd grows by one pixel (shrinks, when it reaches the document area's
/// bottom edge), once per resize, unless it is minimized or maximized. adjusting guards
/// against the resize this causes.
void keepOuterHeightEven(QWidget &content, bool &adjusting);

} // namespace tovrik
