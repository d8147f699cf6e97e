#pragma once

// Reading the answers of the alert window and the file browser.
//
// An answer is recognised by how it begins and by its tag compared whole,
// never by finding a text somewhere in it: a path or another caller's tag
// must not be able to pose as an answer ("...okButtonClicked overwrite_"
// must not satisfy a caller waiting for tag "overwrite").
//
//   HalvexAlertComponent okButtonClicked[ conditionStateTrue][ <tag>]
//   HalvexAlertComponent cancelButtonClicked[ <tag>]
//   HalvexFileBrowser okButtonClicked [conditionStateTrue ][<tag> ]saveFile path:<path>
//   HalvexFileBrowser cancelButtonClicked [conditionStateTrue ][<tag> ]saveFile

#include <juce_core/juce_core.h>

namespace DialogResult
{
    struct Answer
    {
        bool valid = false;
        bool ok = false; // OK (or the main button) rather than CANCEL
        bool conditionTicked = false;
        juce::String tag;
        juce::String kind; // browser: "saveFile", "openFile" or "openDirectory"
        juce::String path; // browser: the chosen path (may hold any text)
    };

    Answer readAlert (const juce::String& message);
    Answer readBrowser (const juce::String& message);

    // True for an alert answer of that button with exactly this tag.
    bool isAlertAnswer (const juce::String& message, bool ok, const juce::String& tag);
}
