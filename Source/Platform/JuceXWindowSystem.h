#pragma once

// JUCE's X window system and its table of Xlib functions, for the few files
// that reach JUCE's connection to the X server (Linux and BSD only).
//
// They are declared only with the X headers in front of them, which the rest
// of the program keeps out (their macros clash with ordinary names), so a
// file that includes this takes them, in the order and with the options
// juce_gui_basics.h would use.

#if JUCE_LINUX || JUCE_BSD

#include <juce_gui_basics/juce_gui_basics.h>

#if ! JUCE_GUI_BASICS_INCLUDE_XHEADERS
#include <X11/Xlib.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xmd.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <unistd.h>
#if JUCE_USE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#if JUCE_USE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif
#if JUCE_USE_XSHM
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif
#if JUCE_USE_XRENDER
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrender.h>
#endif
#if JUCE_USE_XCURSOR
#include <X11/Xcursor/Xcursor.h>
#endif
#undef SIZEOF
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

#include <juce_gui_basics/native/x11/juce_linux_X11_Symbols.h>
#endif

#endif
