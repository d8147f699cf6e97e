#pragma once

// AudioCursor: the player's position display. It shows the elapsed and the
// total time of the loaded file, a "RECORDING" text that pulses while the
// player records (one step of 32 per repaint, invisible to full and back),
// and a marker along a 151-pixel track that the player drags to move the
// position. Every 40 ms it is drawn again where what it shows moved (the
// times, the marker, the recording state; while recording, always, for the
// pulse), and, when a file that does not loop has played to its end, it
// broadcasts "AudioCursor stopButton clicked" so its owner stops and rewinds.
//
// Message thread only.

#include "Gui/Controls/RefreshTick.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class SpoolixPlayer;

class AudioCursor : public juce::Component
    , public juce::ActionBroadcaster
{
public:
    static constexpr int tickMs = 40;
    static constexpr int trackStart = 13, trackLength = 151;
    static constexpr const char* endMessage = "AudioCursor stopButton clicked";

    AudioCursor (SpoolixPlayer& player, const juce::String& name);
    ~AudioCursor() override;

    // "mm:ss" of the whole seconds; the minutes run on past 99.
    static juce::String formatTime (double seconds);

    void setMarker (const juce::Image& twoFrames) { marker = twoFrames; }
    // The pulse starts again from invisible.
    void restartPulse() noexcept
    {
        pulse = 0;
        pulseRising = true;
    }
    int getPulse() const noexcept { return pulse; }
    // Where the marker stands for the current position (x of its left edge),
    // -1 while nothing is loaded.
    int markerX() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // One tick (every 40 ms, on the window's refresh), for tests.
    void tick();
    // The repaints the ticks asked for (tests).
    int getRepaintsAsked() const noexcept { return repaintsAsked; }

private:
    void dragTo (int x);

    SpoolixPlayer& player;
    juce::Image marker;
    bool dragging = false;
    int pulse = 0;
    bool pulseRising = true;
    // What the cursor last showed: the position's and the length's whole
    // seconds, the marker's place, whether it recorded.
    std::array<int, 4> shown { -1, -1, -2, -1 };
    int repaintsAsked = 0;
    RefreshTick ticks;
};
