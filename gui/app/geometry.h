#pragma once
// Window geometry: the forms' design units and placing a window on the screen.

class QWidget;

namespace tovrik {

/// Form sizes and positions are kept in twips, as the forms were designed.
inline constexpr int kTwipsPerPixel = 15;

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

} // namespace tovrik
