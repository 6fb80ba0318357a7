#pragma once
// The kinds of child window the main frame tells apart.

class QMdiSubWindow;

namespace tovrik {

/// A child window's kind, given to BaseForm::addChildWindow. The Edit menu and the window
/// commands act on it; windows without a kind of their own are None.
enum class WindowKind {
    None,
    ListF,
    CodeSrcF,
    ProjectList,
    ProjectData,
    FileRead,
    ProjectFind,
    RefList,
};

/// The property of a child window (its QMdiSubWindow) that holds its kind.
inline constexpr const char *kKindProperty = "windowKind";

/// The kind of a child window; None for nullptr and for windows added without one.
WindowKind kindOf(const QMdiSubWindow *sub);

} // namespace tovrik
