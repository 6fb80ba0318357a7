#pragma once
// The project window: the members of the open project, grouped by kind and narrowed by a
// filter, from which a member opens as a source file; the button that shows the project's
// settings; and the project's own encoding.

#include "core/project/projectfile.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QTreeWidgetItem;

namespace Ui {
class ProjectList;
}

namespace tovrik {

class Workspace;

/// The groups of the member list, in the order they are shown.
enum class MemberGroup { Form, Module, Class, UserControl, Other };

/// The group a member falls in, by the extension of the file it names: .FRM, .BAS, .CLS,
/// .CTL; references, controls, property pages and the rest are Other.
MemberGroup memberGroupOf(const MemberEntry &member);

/// The group's heading: "フォーム", "標準モジュール", ...
QString memberGroupTitle(MemberGroup group);

class ProjectList : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectList(Workspace &workspace, QWidget *parent = nullptr);
    ~ProjectList() override;

    /// Reads the project file path (in the project's own encoding) and shows it; what was
    /// read before a failure stays. The filter is kept.
    void load(const std::string &path);

    /// Asks for the selected member to be opened; does nothing when none is selected.
    void openSelectedMember();
    /// The project file shown, as load was given it.
    const std::string &path() const { return m_path; }
    const ProjectRecord &record() const { return m_record; }

    /// Shows only the members whose text holds text, ignoring letter case; empty: all.
    void setFilter(const QString &text);
    /// The members shown, as indexes into record().MemberEntries, top to bottom.
    std::vector<std::size_t> shownMembers() const;
    /// Makes member index the current one; false when it is not shown.
    bool selectMember(std::size_t index);
    /// The member whose item is current, if any.
    std::optional<std::size_t> currentMember() const;

    /// True when one of the members is the file at path (native): the project it is read as
    /// a member of.
    bool holdsMember(const std::string &path) const;

    /// The project's own encoding: saved for this project file (never written itself), the
    /// window read again in it. Nothing when the settings could not be written (told).
    void chooseEncoding(EncodingChoice choice);

signals:
    void memberOpenRequested(const ProjectRecord &project, const MemberEntry &member);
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutControls();
    void fillTree();
    void applyFilter();
    void fitColumn();
    void markEncoding();
    QString shownText(const MemberEntry &member) const;

    const std::unique_ptr<Ui::ProjectList> m_ui;
    Workspace &m_workspace;
    ProjectRecord m_record;
    std::string m_path;
    /// The members' files, resolved when first asked for.
    mutable std::optional<std::vector<std::string>> m_memberPaths;
    std::vector<QTreeWidgetItem *> m_groups;
    QMenu *m_encodingMenu = nullptr;
    bool m_evening = false;
};

} // namespace tovrik
