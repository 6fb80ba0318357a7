#pragma once
// A list of places the index gave: references (参照元), calls (呼出先), the definitions to
// choose from, the unused ones. Each row opens like a find result.

#include "gui/app/codeplace.h"
#include "gui/views/hitlist.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class RefList;
}

namespace tovrik {

class Workspace;

class RefList : public QWidget
{
    Q_OBJECT

public:
    explicit RefList(Workspace &workspace, QWidget *parent = nullptr);
    ~RefList() override;

    /// Shows rows under title (the window's) and caption (what they answer).
    void fill(const QString &title, const QString &caption, const std::vector<HitRow> &rows);
    HitList *results() const;

signals:
    void placeRequested(const CodePlace &place);
    void printRequested(const std::string &text);

private:
    const std::unique_ptr<Ui::RefList> m_ui;
    Workspace &m_workspace;
};

} // namespace tovrik
