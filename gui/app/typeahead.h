#pragma once
// Typing in a list jumps to the next entry that starts with what was typed, as in any
// list box; entries indented with spaces (a folder tree) are matched by their names.

class QListWidget;

namespace tovrik {

void jumpByTypedNames(QListWidget *list);

} // namespace tovrik
