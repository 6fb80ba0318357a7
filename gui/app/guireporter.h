#pragma once
// The core's messages as modal message boxes, its busy state as the wait cursor.

#include "core/reporter.h"

class QWidget;

namespace tovrik {

class GuiReporter : public Reporter
{
public:
    explicit GuiReporter(QWidget *parent = nullptr) : m_parent(parent) {}
    void showMessage(const Message &message) override;
    void setBusy(bool busy) override;
    /// The window message boxes are centred on.
    void setParent(QWidget *parent) { m_parent = parent; }

private:
    QWidget *m_parent;
};

} // namespace tovrik
