#pragma once
// The procedure list window: one line per section of the file opened last.

#include "core/listing/sourcecache.h"
#include "core/source/proctable.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class ListF;
}

namespace tovrik {

class CountColumn;
class Workspace;

class ListF : public QWidget
{
    Q_OBJECT

public:
    explicit ListF(Workspace &workspace, QWidget *parent = nullptr);
    ~ListF() override;

    /// Shows entries of path (a copy: the window keeps what it shows) with the scan's counts.
    /// When memory runs out, error 7 is shown and the window left empty.
    void fill(const std::string &path, const ProcTable &entries, std::int32_t lines,
              std::int32_t comments);
    const std::string &path() const { return m_path; }
    const ProcTable &entries() const { return m_entries; }

    /// Sorts the window's entries by name, aligns their kinds and refills the list.
    void sortEntries();
    /// Asks for the current entry to be opened in a new code view window.
    void openCurrentEntry();
    /// The text the list print hands to the listing: caption, then every entry whole.
    std::string listPrintText() const;
    /// Names of the selected entries, in list order, for the procedure print.
    std::vector<std::string> selectedNames() const;
    /// Which section each selected entry is; whole when selected is every entry.
    ListingPlaces selectedPlaces(std::size_t selected) const;
    /// The current entry's name, trimmed (CP932), alone; empty when there is none.
    std::vector<std::string> currentNames() const;
    /// Asks for a print preview: of the list itself, or of the selected entries (the list's
    /// when none is selected).
    void preview(bool listItself = false);

    /// The reference-count column's texts for entries of path, one per entry; an empty list
    /// hides the column.
    using ReferenceCounter =
        std::function<QStringList(const std::string &path, const ProcTable &entries)>;
    /// Asked each time the entries are shown; nothing set: no column.
    void setReferenceCounter(ReferenceCounter counter);
    /// Asks the counter again, as after the index was built or the option changed.
    void refreshReferenceCounts();
    /// The column's text for entry row, empty when it has none or the column is hidden.
    QString referenceCount(int row) const;

signals:
    /// Entry index of names (every entry of path, in list order), in a code view of its own.
    void openRequested(const std::string &path, const std::vector<std::string> &names,
                       int index);
    void listPrintRequested(const std::string &text);
    /// places tells which section each name is, so same-named entries each print their own.
    void procedurePrintRequested(const std::string &path, const std::vector<std::string> &names,
                                 const ListingPlaces &places);
    void listPreviewRequested(const std::string &text);
    void procedurePreviewRequested(const std::string &path, const std::vector<std::string> &names,
                                   const ListingPlaces &places);
    /// The context menu: who refers to the entry name (CP932) of path, or what it calls.
    void referencesRequested(const std::string &path, const std::string &name, bool callees);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();
    QStringList displayLines(const ProcTable &entries) const;
    void showLines(const QStringList &lines);
    /// What is left after memory ran out: an empty window, which can be filled again.
    void clearEntries();

    const std::unique_ptr<Ui::ListF> m_ui;
    Workspace &m_workspace;
    std::string m_path;
    std::string m_caption; ///< the path is native (UTF-8), the rest ASCII
    ProcTable m_entries;
    ReferenceCounter m_counter;
    CountColumn *m_countColumn = nullptr;
};

} // namespace tovrik
