#pragma once
// The about box.

#include <QDialog>
#include <QIcon>

#include <memory>

namespace Ui {
class Version;
}

namespace tovrik {

/// The program's own icon, from the resources linked into the GUI library.
QIcon programIcon();

class Version : public QDialog
{
    Q_OBJECT

public:
    explicit Version(QWidget *parent = nullptr);
    ~Version() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const std::unique_ptr<Ui::Version> m_ui;
};

} // namespace tovrik
