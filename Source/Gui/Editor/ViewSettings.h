#pragma once

// ViewSettings: the editor's window layout between runs, kept in
// "FerrocantoDeck.setting" (in the settings folder of the user's documents).
//
// The file has one section for the standalone program and one for the
// plug-ins, so that each keeps its own window, a section both share (the four
// view-size percentages) and the factory-preset copy flags. A deliverable
// reads both sections and writes its own first, passing the other one
// through as it found it.
//
// Values read are made safe before anyone lays a window out with them: view
// sizes to 50..400 percent, positions to 0..4 (anything else hides), widths
// and heights to [minimum, 10000]. The scale is then never zero, and no
// layout divides by it or asks for a window of a million pixels.
//
// Message thread only.

#include <juce_core/juce_core.h>

#include <array>

struct ViewSectionSettings
{
    int width = 1080, height = 748, minWidth = 1080, minHeight = 748;
    int moduleListViewType = 1, macroParameterViewType = 4, macroParameterRowType = 1, viewSizeType = 1;

    bool operator== (const ViewSectionSettings& o) const noexcept
    {
        return width == o.width && height == o.height && minWidth == o.minWidth && minHeight == o.minHeight
               && moduleListViewType == o.moduleListViewType && macroParameterViewType == o.macroParameterViewType
               && macroParameterRowType == o.macroParameterRowType && viewSizeType == o.viewSizeType;
    }
};

struct ViewSettings
{
    static constexpr const char* fileName = "FerrocantoDeck.setting";
    static constexpr const char* rootTag = "halvexFDekProperty";
    static constexpr int numCopyFlags = 10;
    static constexpr int minimumViewSize = 50, maximumViewSize = 400;
    static constexpr int maximumExtent = 10000;

    // The copy flags' attribute names, oldest factory folder first.
    static const std::array<const char*, numCopyFlags>& copyFlagNames();

    ViewSectionSettings own, other;
    double viewScale = 1.0;
    std::array<int, 4> viewSizes { 90, 100, 110, 120 };
    std::array<bool, numCopyFlags> presetCopied {};

    // The section names for a deliverable.
    static const char* sectionName (bool standalone) noexcept
    {
        return standalone ? "StandaloneProperties" : "PluginProperties";
    }

    // The file in the platform's settings folder.
    static juce::File defaultFile();

    // Defaults, then whatever the file holds (any root name), clamped; the
    // scale from the selected view size (1.0 for a size outside 0..3). The
    // file is read through the XML guard: one that fails it is set aside
    // (XmlGuard::parseStartFile) and read as no file.
    void read (const juce::File& file, bool standalone);
    void readXml (const juce::XmlElement& root, bool standalone);

    // The document: own section first, the other, shared, copy flags.
    std::unique_ptr<juce::XmlElement> createXml (bool standalone) const;

    // Writes through a temporary sibling and a rename; false on failure.
    bool write (const juce::File& file, bool standalone) const;

    // The scale the selected view size gives.
    double scaleForSelectedSize() const noexcept;

    // "1", "t", "T", "y" or "Y" after blanks is true; anything else false.
    static bool parseFlag (const juce::String& text) noexcept;
    static int clampViewSize (int percent) noexcept;
};
