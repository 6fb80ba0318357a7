#pragma once
// The project data window: the open project's settings, one readable line each.

#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class ProjectData;
}

namespace tovrik {

class BaseForm;

class ProjectData : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectData(QWidget *parent = nullptr);
    ~ProjectData() override;

    /// One row per CR LF-ended line of text (CP932); text after the last CR LF is not shown.
    void fill(std::string_view text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();

    const std::unique_ptr<Ui::ProjectData> m_ui;
    bool m_evening = false;
};

/// Fills the project data window with text, creating it beside the project window when it
/// is not open, and brings it to the front.
void ShowProjectData(BaseForm &main, std::string_view text);

/// The one project data window, or nullptr when it is not open.
ProjectData *projectDataWindow(BaseForm &main);

/// Where the data window opens, in twips: at the project window's right edge, as wide as
/// the rest of the document area but at most 4740.
struct DataPlacement
{
    int left = 0;
    int width = 0;
};
DataPlacement dataWindowPlacement(int areaWidth, int projectWidth);

} // namespace tovrik
