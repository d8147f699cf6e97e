#pragma once

// UndoHistory: the program's list of undo entries.
//
// An entry is an XML element named after the change, holding the old and the
// new state; the history knows nothing about its meaning. It keeps at most
// 255 entries, oldest first, and a position: the number of entries currently
// applied. Entries at the position and after form the redo tail, which a new
// entry deletes. The 256th entry drops the oldest one.
//
// Every operation (undo, redo, and an add that asks for it) steps a counter by
// 0.0001, wrapping to 0 above 1, and hands it to the notification callback:
// the processor writes it into a host parameter so that the host sees the
// project as modified.
//
// Message thread only; no lock.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class UndoHistory
{
public:
    static constexpr int maxEntries = 255;
    static constexpr float notificationStep = 0.0001f;

    UndoHistory() = default;

    // Called with the counter after every step (may be empty).
    void setNotificationCallback (std::function<void (float)> callback) { onNotify = std::move (callback); }

    // Takes ownership. A null entry is ignored (there is nothing to replay).
    void addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify);

    // The entry to revert / apply again, still owned by the history; nullptr
    // at the start / end of the history (the notification step still happens).
    juce::XmlElement* undo();
    juce::XmlElement* redo();

    bool canUndo() const noexcept { return position > 0; }
    bool canRedo() const noexcept { return position < (int) entries.size(); }

    int getNumEntries() const noexcept { return (int) entries.size(); }
    int getPosition() const noexcept { return position; }
    const juce::XmlElement* getEntry (int index) const;
    float getNotificationCounter() const noexcept { return counter; }

    void clear();

private:
    void notifyHost();

    std::vector<std::unique_ptr<juce::XmlElement>> entries;
    int position = 0;
    float counter = 0.0f;
    std::function<void (float)> onNotify;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};
