#pragma once
// What a window may ask of the frame it lives in. Windows take this, never the main window:
// whatever else they need of the frame (open a file, print, another window) they ask for by
// a signal, and the frame connects it.

class QWidget;

namespace tovrik {

class Reporter;
struct ProgramState;

class Workspace
{
public:
    virtual ~Workspace() = default;

    virtual ProgramState &state() = 0;
    virtual Reporter &reporter() = 0;
    /// The frame's own window: the parent of the dialogs a window opens.
    virtual QWidget *frameWindow() = 0;
};

} // namespace tovrik
