#pragma once
// A code view window: the text of one section of a file, with its counts.

#include "core/source/extract.h"
#include "core/text/encoding.h"
#include "gui/app/codeoptions.h"

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class CodeSrcF;
}

namespace tovrik {

class VbHighlighter;
class Workspace;

class CodeSrcF : public QWidget
{
    Q_OBJECT

public:
    /// A window for slot (the creator puts it there) showing sections of path; names fill the
    /// combo box, entry i at position i. path is read in the encoding of project (the project
    /// file it is a member of, or empty).
    CodeSrcF(Workspace &workspace, int slot, const std::string &path,
             std::vector<std::string> names, const std::string &project = {},
             QWidget *parent = nullptr);
    ~CodeSrcF() override;

    int slot() const { return m_slot; }
    const std::string &path() const { return m_path; }
    /// Selects entry i, which loads its text.
    SourceStatus selectEntry(int i);
    /// Loads the selected entry's text from the window's own file. A long read shows a
    /// cancel box; cancelled, it leaves the window as it was and gives Cancelled.
    SourceStatus LoadEntry();
    /// Places the window by its slot, cascading in steps of 300 twips.
    void placeBySlot();
    /// The name of the entry shown (CP932), empty when none.
    std::string currentName() const;
    /// The name under the caret (CP932), with its qualifier when written "Module.Name".
    std::string wordAtCursor() const;
    /// Selects length bytes at column of the shown line whose text is lineText: the first
    /// such line at or after line offset from the top, else the nearest.
    void selectPlace(const std::string &lineText, int offset, int column, int length);
    /// Asks for the definition of the name under the caret, as F12 does.
    void requestDefinition();
    /// Where the caret is in the file: its line (1-based; 0 when the text shown is not the
    /// file's lines) and the byte column of its line in the file's encoding.
    std::pair<int, int> caretPlace() const;

    /// The encoding the file is read in.
    Encoding encoding() const { return m_encoding; }
    /// Reads the file again in encoding, the entry shown staying chosen.
    SourceStatus reopenWithEncoding(Encoding encoding);
    /// Colour and line numbers as the options now say, the encoding as the program state and
    /// the project's own choice say; a file the user reopened in a page of his own keeps it.
    void applyOptions(const CodeViewOptions &options);
    /// Ctrl+G: asks for a line of the file and moves there.
    void askForLine();
    /// Asks for a print preview of the section shown.
    void preview();

signals:
    /// The find button, with the text box focused: the find dialog for it.
    void findRequested();
    /// The print button: the section shown, from the window's own file; occurrence is its
    /// entry's place among the entries of its name (entryOccurrences).
    void printRequested(const std::string &path, const std::string &name, std::size_t occurrence);
    void previewRequested(const std::string &path, const std::string &name, std::size_t occurrence);
    /// F12 or Ctrl+double-click: where word (CP932) is defined, seen from path at the
    /// caret's line and byte column (caretPlace).
    void definitionRequested(const std::string &path, const std::string &word, int line,
                             int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutControls();
    void updateStatus();
    void relabelEntries();
    QString decoded(std::string_view bytes) const;

    const std::unique_ptr<Ui::CodeSrcF> m_ui;
    Workspace &m_workspace;
    int m_slot;
    std::string m_path;
    std::string m_project;
    std::vector<std::string> m_names;
    std::vector<std::size_t> m_occurrences; ///< of each name, so twins load their own section
    SourceStatus m_lastStatus = SourceStatus::NotFound;
    int m_shown = -1; ///< the entry whose text is shown
    CodeViewOptions m_options;
    Encoding m_encoding = Encoding::Cp932;
    bool m_encodingChosen = false; ///< reopened in a page the user named
    VbHighlighter *m_highlighter = nullptr;
};

/// " N(" + " M" + ")", as the counts label shows them.
QString countDisplay(std::int32_t lines, std::int32_t comments);

} // namespace tovrik
