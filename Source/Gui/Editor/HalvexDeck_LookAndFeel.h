#pragma once

// HalvexDeck_LookAndFeel: the program's dark palette with cream text for
// every standard JUCE widget (menus, combo boxes, text boxes, buttons,
// scroll bars, file browsers, tooltips, the audio-device dialog), a handful
// of widgets redrawn flat, and the embedded interface font in place of
// "Arial" and JUCE's default sans-serif, so text looks the same on every
// system.
//
// HalvexLookAndFeelScope installs one shared instance as JUCE's default for
// as long as any owner (an editor, the standalone application) holds a
// scope; a second editor therefore keeps the look when the first one closes,
// and JUCE's own default returns only when the last owner goes.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class HalvexDeck_LookAndFeel : public juce::LookAndFeel_V3
{
public:
    HalvexDeck_LookAndFeel();

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool highlighted, bool down) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    // "Arial" and the default sans-serif resolve to the embedded face.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
};

class HalvexLookAndFeelScope
{
public:
    HalvexLookAndFeelScope() = default;
    HalvexDeck_LookAndFeel& get() noexcept { return installation->lookAndFeel; }

    // The shared installation; public only so SharedResourcePointer can make it.
    struct Installation
    {
        Installation();
        ~Installation();
        HalvexDeck_LookAndFeel lookAndFeel;
    };

private:
    juce::SharedResourcePointer<Installation> installation;
};
