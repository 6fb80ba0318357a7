#pragma once
// Lines of lists and drop-downs with room for the whole glyph: some Japanese fonts draw "_"
// and the lowest strokes below their descent, which a tight line cuts off.

class QAbstractItemView;
class QComboBox;

namespace tovrik {

void giveGlyphsRoom(QAbstractItemView *view);
void giveGlyphsRoom(QComboBox *combo);

} // namespace tovrik
