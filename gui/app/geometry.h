#pragma once
// Window geometry: the forms' design units and placing a window on the screen.

class QSize;
class QWidget;

namespace tovrik {

/// Form sizes and positions are kept in twips, as the forms were designed.
inline constexpr int kTwipsPerPixel = 15;
/// A twip is 1/1440 inch, on screen and on paper.
inline constexpr double kTwipsPerInch = 1440.0;

constexpr int twipsToPixels(int twips)
{
    return twips / kTwipsPerPixel;
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

/// Moves a top-level widget to the centre of the primary screen.
void CenterOnScreen(QWidget *w);

/// Whether w's child window or the main window is minimized: w's size then says nothing
/// about how its controls should be laid out.
bool isMinimizedAround(const QWidget &w);

/// A dialog's size as designed (in twips), or more where its fonts need more room.
QSize designedSize(const QWidget &dialog, int widthTwips, int heightTwips);
/// Makes the designed size the dialog's least size and its size.
void setUpDesignSize(QWidget &dialog, int widthTwips, int heightTwips);

/// The project windows keep their outer height an even number of pixels: a child window
/// whose height is odd grows by one pixel (shrinks, when it reaches the document area's
/// bottom edge), once per resize, unless it is minimized or maximized. adjusting guards
/// against the resize this causes.
void keepOuterHeightEven(QWidget &content, bool &adjusting);

/// Closes the child window w sits in, or w itself when it is no child window.
void closeOwnWindow(QWidget &w);

} // namespace tovrik
