/*
 * Parses the answer texts of two dialogs from left to right. readHead matches sender and verb,
 * then each reader takes the optional condition word, the tag and, for the browser, the kind and
 * path. A reader that gives up early can leave some fields already filled, so callers must test
 * valid before they use the others; isAlertAnswer does so for one expected button and tag.
 */
#include "Gui/Controls/DialogResult.h"

#include "Processor/Edit/ActionMessage.h"

namespace
{
    const juce::String conditionPrefix ("conditionStateTrue");

    // The part after "<sender> <verb>", with the verb deciding ok/cancel.
    bool readHead (const juce::String& message, const char* sender, DialogResult::Answer& answer, juce::String& rest)
    {
        const juce::String okHead = juce::String (sender) + " okButtonClicked";
        const juce::String cancelHead = juce::String (sender) + " cancelButtonClicked";
        for (auto [head, ok] : { std::pair<juce::String, bool> { okHead, true }, { cancelHead, false } })
        {
            if (! ActionMessage::isCommand (message, head.toRawUTF8()))
                continue;
            rest = message.substring (head.length());
            // On success rest is empty or starts with a space; both readers rely on this when they
            // drop its first character.
            if (rest.isNotEmpty() && ! rest.startsWithChar (' '))
                return false; // "okButtonClickedX" is another word
            answer.ok = ok;
            return true;
        }
        return false;
    }
}

DialogResult::Answer DialogResult::readAlert (const juce::String& message)
{
    Answer answer;
    juce::String rest;
    if (! readHead (message, "HalvexAlertComponent", answer, rest))
        return answer;

    rest = rest.substring (rest.isEmpty() ? 0 : 1);
    // The condition word counts only as a whole word and only after OK; after a cancel it stays
    // part of the tag.
    if (answer.ok && (rest == conditionPrefix || rest.startsWith (conditionPrefix + " ")))
    {
        answer.conditionTicked = true;
        // The limit covers the bare word, which has no space after it to skip.
        rest = rest.substring (juce::jmin (rest.length(), conditionPrefix.length() + 1));
    }
    answer.tag = rest;
    answer.valid = true;
    return answer;
}

DialogResult::Answer DialogResult::readBrowser (const juce::String& message)
{
    Answer answer;
    juce::String rest;
    if (! readHead (message, "HalvexFileBrowser", answer, rest) || rest.isEmpty())
        return answer;

    rest = rest.substring (1);
    if (rest.startsWith (conditionPrefix + " "))
    {
        answer.conditionTicked = true;
        rest = rest.substring (conditionPrefix.length() + 1);
    }

    // The tag ends at the first kind word that starts a word; the path is
    // everything after its key, whatever it contains.
    static const char* const kinds[] = { "saveFile", "openFile", "openDirectory" };
    int best = -1;
    juce::String bestKind;
    for (auto* kind : kinds)
    {
        // Later hits of the same kind lie further right, so the search stops at the first that
        // starts a word. The earliest across the kinds wins: "saveFile path:/a openFile" is read
        // as saveFile, and the second kind word stays in the path.
        for (int at = rest.indexOf (kind); at >= 0; at = rest.indexOf (at + 1, kind))
        {
            if (at == 0 || rest[at - 1] == ' ')
            {
                if (best < 0 || at < best)
                {
                    best = at;
                    bestKind = kind;
                }
                break;
            }
        }
    }
    if (best < 0)
        return answer;

    answer.tag = rest.substring (0, best).trim();
    answer.kind = bestKind;
    const auto tail = rest.substring (best + bestKind.length());
    // OK needs the path key directly after the kind, while a cancel must end with the kind word.
    if (answer.ok)
    {
        if (! tail.startsWith (" path:"))
            return answer;
        answer.path = tail.substring (6);
    }
    else if (tail.isNotEmpty())
    {
        return answer;
    }
    answer.valid = true;
    return answer;
}

bool DialogResult::isAlertAnswer (const juce::String& message, bool ok, const juce::String& tag)
{
    const auto answer = readAlert (message);
    return answer.valid && answer.ok == ok && answer.tag == tag;
}
