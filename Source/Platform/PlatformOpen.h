#pragma once

// Showing a folder or a document in the desktop's own program (file manager,
// viewer). The path is handed over as one argument, never through a shell.
// On Linux the desktop's opener ("xdg-open") runs detached, so no ended
// child is left behind; when none is installed nothing is started and the
// caller tells the player where the file is.

#include <juce_core/juce_core.h>

namespace Platform
{
    // True when the opener was started (not whether it found a program).
    bool openInDesktop (const juce::File& fileOrFolder);

    // The opener's program searched for on PATH; the tests point it elsewhere.
    juce::String& desktopOpenerName();
}
