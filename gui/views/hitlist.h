#pragma once
// The result list of the project-wide questions: one row per place (member, procedure,
// line, the line's text with the hit marked). Enter or a double-click asks for the place.

#include "core/text/encoding.h"
#include "gui/app/codeplace.h"

#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace tovrik {

class ProjectIndex;
struct ReferenceHit;
struct TextHit;

/// A row: the place, and a note where the text column says something else (a kind, a mark).
struct HitRow
{
    CodePlace place;
    QString member;
    QString note; ///< shown in place of the line's text when set
    Encoding encoding = Encoding::Cp932; ///< what the place's texts are in
};

/// The rows of a find result's line, one for each hit in it, appended to rows.
void appendHitRows(const ProjectIndex &index, const TextHit &hit, std::vector<HitRow> &rows);
/// Rows of references: each member's file is read once for the lines' texts. length is the
/// referred name's length in bytes.
std::vector<HitRow> referenceRows(const ProjectIndex &index,
                                  const std::vector<ReferenceHit> &hits, std::uint32_t length);
/// The row of a definition: its header or declaration line, with note as the text when given.
HitRow definitionRow(const ProjectIndex &index, std::uint32_t id, const QString &note = {});

class HitList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit HitList(QWidget *parent = nullptr);

    void addRows(const std::vector<HitRow> &rows);
    void clearRows();
    std::size_t rowCount() const { return m_places.size(); }
    const CodePlace &place(std::size_t row) const { return m_places[row]; }
    /// The rows as lines of text (CP932, each ending CR LF): what print and save list.
    std::string listingText(const QString &caption) const;
    /// Asks for the current row's place, as Enter does.
    void activateCurrent();

signals:
    void placeRequested(const CodePlace &place);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::vector<CodePlace> m_places;
};

} // namespace tovrik
