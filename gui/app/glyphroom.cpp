#include "gui/app/glyphroom.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tovrik {

namespace {

/// Draws items as usual on lines a little taller than the font, the text centred.
class GlyphRoomDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics fm(option.font);
        // Room below the descent, and as much above so the text stays centred.
        const int room = std::max(2, fm.descent() / 2);
        size.setHeight(std::max(size.height(), fm.height() + 2 * room));
        return size;
    }
};

} // namespace

void giveGlyphsRoom(QAbstractItemView *view)
{
    view->setItemDelegate(new GlyphRoomDelegate(view));
}

void giveGlyphsRoom(QComboBox *combo)
{
    combo->setItemDelegate(new GlyphRoomDelegate(combo));
}

} // namespace tovrik
