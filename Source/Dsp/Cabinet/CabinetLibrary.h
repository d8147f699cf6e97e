#pragma once

// The cabinet library as the panel lists it: one sub-folder per cabinet,
// named after it, and in it one ".dat" file per microphone, named after the
// microphone; a cabinet folder named "DI Box" holds a direct-injection
// recording. Both lists are in natural order (runs of digits by their value,
// letters without regard to case), hidden entries included.
//
// A name is used only as a name inside the library: a cabinet that is not a
// plain name (a separator, "..", a drive) or whose folder leads outside the
// library once links are resolved lists no microphones, and only regular
// files count as microphones, as the engine reads them (CabinetData).

#include <juce_core/juce_core.h>

namespace CabinetLibrary
{
    constexpr const char* diBox = "DI Box";
    constexpr const char* microphoneExtension = ".dat";

    // Sorts in place by file name, natural order, case ignored.
    void sortFilesByName (juce::Array<juce::File>& files);

    // The cabinets of the library folder, in list order.
    juce::StringArray cabinets (const juce::File& library);
    // The microphones of one cabinet (file names without ".dat"), in list order.
    juce::StringArray microphones (const juce::File& library, const juce::String& cabinet);
}
