/*
 * Undo and redo only shift the position and lend out a raw pointer, which stays valid until an add
 * drops that entry or clear empties the list.
 */
#include "Processor/Edit/UndoHistory.h"

void UndoHistory::addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify)
{
    if (entry == nullptr)
        return;

    if (position < (int) entries.size())
        entries.erase (entries.begin() + position, entries.end());

    entries.push_back (std::move (entry));
    ++position;
    if (position > maxEntries)
    {
        // Erasing the oldest entry moves the others down one place, so position 256 becomes 255
        // and still marks the end.
        position = maxEntries;
        entries.erase (entries.begin());
    }

    if (notify)
        notifyHost();
}

juce::XmlElement* UndoHistory::undo()
{
    notifyHost();
    if (position < 1)
        return nullptr;
    --position;
    return entries[(size_t) position].get();
}

juce::XmlElement* UndoHistory::redo()
{
    notifyHost();
    if (position >= (int) entries.size())
        return nullptr;
    // With two of three entries applied, this returns entries[2] and leaves the position at 3.
    return entries[(size_t) position++].get();
}

const juce::XmlElement* UndoHistory::getEntry (int index) const
{
    return index >= 0 && index < (int) entries.size() ? entries[(size_t) index].get() : nullptr;
}

void UndoHistory::clear()
{
    entries.clear();
    position = 0;
}

void UndoHistory::notifyHost()
{
    counter += notificationStep;
    if (counter > 1.0f)
        counter = 0.0f;
    if (onNotify)
        onNotify (counter);
}
