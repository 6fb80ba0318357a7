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

/// Where the data window opens, in twips: at the project window's right edge, as wide as
/// the rest of the document area but at most 4740, and 4035 high.
struct DataPlacement
{
    int left = 0;
    int width = 0;
};
DataPlacement dataWindowPlacement(int areaWidth, int projectWidth);
inline constexpr int kDataHeight = 4035;

} // namespace tovrik
