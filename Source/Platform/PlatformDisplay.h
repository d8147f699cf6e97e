#pragma once

// The plug-in's connection to the X server.
//
// JUCE's plug-in wrappers start a message thread for each loaded plug-in, and
// that thread opens JUCE's X connection at once (to ":0.0" when DISPLAY is
// not set), although nothing the processor does needs a display. A host that
// never opens an editor (a render farm, a command-line export) then depends
// on an X server it does not use: when that server goes away, Xlib's default
// handler of a broken connection ends the whole host process from our thread.
//
// So a plug-in gives the connection back while it has no editor, and takes
// it again when an editor is made; and a connection that breaks while an
// editor is open no longer ends the process: the program stops reading it and
// goes on (the editor is then dead, the audio is not). The framework has no
// option to leave the connection unopened, so it is closed just after the
// wrapper opens it, on the message thread. Once an editor has been made in
// the process the connection stays: JUCE keeps per-connection resources
// (cursors) that a new connection would not know.
//
// Message thread, except releaseDisplayUntilAnEditorOpens (any thread).

namespace Platform
{
    // For a processor made by a plug-in wrapper: closes JUCE's X connection on
    // the message thread soon after, unless an editor has been made.
    void releaseDisplayUntilAnEditorOpens();

    // Before a plug-in's editor is made: JUCE's connection opened (again, if
    // it was released) and kept, guarded against a server that goes away.
    void openDisplayForEditor();

    // A broken connection to `display` (an Xlib Display*) returns to the
    // program instead of ending the process, which stops reading it; other
    // connections (a host's own) keep the handling they had. False where
    // this libX11 cannot (before 1.7, no XSetIOErrorExitHandler).
    bool surviveLossOfDisplay (void* display);
}
