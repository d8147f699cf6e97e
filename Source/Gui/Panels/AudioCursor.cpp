/*
 * Shows a player's position and length as times, with a marker that can be dragged to seek. A
 * timer polls the player and asks for a repaint only when something visible has changed, or
 * throughout a recording, whose label fades in and out. The same tick reports when playback has
 * reached the end.
 */
#include "Gui/Panels/AudioCursor.h"

#include "Dsp/Player/SpoolixPlayer.h"
#include "Gui/Controls/HalvexArtwork.h"

namespace
{
    const juce::Colour ink (100, 100, 100);
    const juce::Colour recordingColour (255, 128, 128);
    constexpr int markerY = 68, markerHeight = 16;

    juce::String twoDigits (int value) { return value < 10 ? "0" + juce::String (value) : juce::String (value); }
}

AudioCursor::AudioCursor (SpoolixPlayer& p, const juce::String& name)
    : juce::Component (name), player (p), ticks (*this, tickMs, [this] { tick(); })
{
    ticks.start();
}

// The timer callback uses this object, so ticking stops before the members go.
AudioCursor::~AudioCursor() { ticks.stop(); }

juce::String AudioCursor::formatTime (double seconds)
{
    // Zero, negative, NaN and huge values all show as 00:00, which keeps the cast in range.
    // Minutes run past 59: 3725 seconds gives 62:05.
    const int s = seconds > 0.0 && seconds < 2.0e9 ? (int) seconds : 0;
    return twoDigits (s / 60) + ":" + twoDigits (s % 60);
}

int AudioCursor::markerX() const
{
    const double length = player.getLengthInSeconds();
    // Written as a negation so that NaN is caught too; -1 means there is no position to show.
    if (! (length > 0.0))
        return -1;
    const double position = juce::jlimit (0.0, length, player.getPlayPosition());
    return (int) (position / length * trackLength);
}

void AudioCursor::dragTo (int x)
{
    const double length = player.getLengthInSeconds();
    // Positions beyond either end of the track clamp to the start or the end. The inner jmax keeps
    // the upper limit from falling below the lower one.
    player.setPlayPosition (juce::jlimit (0.0, juce::jmax (0.0, length), length * (x - trackStart) / trackLength));
    repaint();
}

void AudioCursor::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    // Only a press inside the marker's strip starts a drag; after that the pointer may leave the
    // strip and still seek.
    if (at.x < 0 || at.x > getWidth() - 1 || at.y < markerY || at.y > markerY + markerHeight - 1)
        return;
    dragging = true;
    dragTo (at.x);
}

void AudioCursor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragTo (e.getPosition().x);
}

void AudioCursor::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
        dragTo (e.getPosition().x);
    dragging = false;
}

void AudioCursor::tick()
{
    // Repeats on each tick until the player stops, loops or moves back from its end.
    if (player.isPlaying() && ! player.isLooping() && player.getPlayPosition() >= player.getLengthInSeconds())
        sendActionMessage (endMessage);
    const auto wholeSeconds = [] (double seconds) { return seconds > 0.0 && seconds < 2.0e9 ? (int) seconds : 0; };
    // Holds the values as displayed, in whole seconds and pixels. The recording flag gives one
    // last repaint that clears the label.
    const std::array<int, 4> now { wholeSeconds (player.getPlayPosition()), wholeSeconds (player.getLengthInSeconds()),
                                   markerX(), player.isRecording() ? 1 : 0 };
    if (now != shown || player.isRecording())
    {
        shown = now;
        ++repaintsAsked;
        repaint();
    }
}

void AudioCursor::paint (juce::Graphics& g)
{
    g.setFont (juce::Font (HalvexArtwork::getTypeface (false)).withHeight (14.0f));
    if (player.isRecording())
    {
        // The fade advances one step per paint, which is why tick repaints constantly while
        // recording.
        pulse = juce::jlimit (0, 31, pulse + (pulseRising ? 1 : -1));
        g.setColour (recordingColour.withAlpha ((float) pulse / 31.0f));
        g.drawFittedText ("RECORDING", { 43, 10, 90, 23 }, juce::Justification::centred, 1);
        if (pulse <= 0)
            pulseRising = true;
        else if (pulse >= 31)
            pulseRising = false;
    }
    g.setColour (ink);
    g.drawFittedText (formatTime (player.getPlayPosition()), { 9, 35, 79, 18 }, juce::Justification::centredLeft, 1);
    g.drawFittedText (formatTime (player.getLengthInSeconds()), { 87, 35, 79, 18 }, juce::Justification::centredRight, 1);

    if (! marker.isValid())
        return;
    const int frameHeight = marker.getHeight() / 2;
    const int x = markerX();
    // The image holds two frames, one above the other: the lower is used when there is a position,
    // the upper, drawn at the left edge, when there is none.
    const juce::Rectangle<int> frame (0, x >= 0 ? frameHeight : 0, marker.getWidth(), frameHeight);
    HalvexArtwork::drawFrame (g, marker, frame, frame.withPosition (juce::jmax (0, x), markerY));
}
