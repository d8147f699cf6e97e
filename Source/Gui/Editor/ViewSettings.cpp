/*
 * Turns the editor's window layout into an XML settings document and back. Reading starts from the
 * defaults, overlays what the document holds, and then limits the values in a fixed order: the
 * size percentages first, then the scale taken from them, then the window's width and height,
 * whose minimum depends on that scale. The standalone flag decides which of the two sections is
 * treated as the program's own and which is carried along for the other kind of build. Writing
 * must be given the same flag as reading, or the two sections change places.
 */
#include "Gui/Editor/ViewSettings.h"

#include "Gui/Editor/EditorLayout.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Patch/XmlGuard.h"
#include "Dsp/Base/ModuleModel.h"

namespace
{
    // The fallback applies when the attribute is missing. One that is present goes through
    // parseLeadingInt whatever its text, so the result still has to be limited by the caller.
    int readInt (const juce::XmlElement& element, const char* name, int fallback)
    {
        if (! element.hasAttribute (name))
            return fallback;
        return ModuleXml::parseLeadingInt (element.getStringAttribute (name));
    }

    void readSection (const juce::XmlElement* element, ViewSectionSettings& section)
    {
        if (element == nullptr)
            return;
        // Each field passes its current value as the fallback, so a section that lacks some
        // attributes keeps the defaults for just those.
        section.width = readInt (*element, "width", section.width);
        section.height = readInt (*element, "height", section.height);
        section.minWidth = readInt (*element, "minWidth", section.minWidth);
        section.minHeight = readInt (*element, "minHeight", section.minHeight);
        section.moduleListViewType = readInt (*element, "moduleListViewType", section.moduleListViewType);
        section.macroParameterViewType = readInt (*element, "macroParameterViewType", section.macroParameterViewType);
        section.macroParameterRowType = readInt (*element, "macroParameterRowType", section.macroParameterRowType);
        section.viewSizeType = readInt (*element, "viewSizeType", section.viewSizeType);
    }

    // A section as the layout can use it. The row type keeps its stored
    // value (anything but 1 means swapped) and so does an unknown size
    // type, which only means "no size ticked, scale 1".
    void clampSection (ViewSectionSettings& s)
    {
        using namespace EditorLayout;
        s.moduleListViewType = toPosition (s.moduleListViewType);
        s.macroParameterViewType = toPosition (s.macroParameterViewType);
        s.minWidth = juce::jlimit (1, ViewSettings::maximumExtent, s.minWidth);
        s.minHeight = juce::jlimit (1, ViewSettings::maximumExtent, s.minHeight);
    }

    // The attribute names must match those in readSection exactly; a name changed on one side
    // would make that setting return to its default at the next read.
    void writeSection (juce::XmlElement& parent, const char* name, const ViewSectionSettings& s)
    {
        auto* e = parent.createNewChildElement (name);
        e->setAttribute ("width", s.width);
        e->setAttribute ("height", s.height);
        e->setAttribute ("minWidth", s.minWidth);
        e->setAttribute ("minHeight", s.minHeight);
        e->setAttribute ("moduleListViewType", s.moduleListViewType);
        e->setAttribute ("macroParameterViewType", s.macroParameterViewType);
        e->setAttribute ("macroParameterRowType", s.macroParameterRowType);
        e->setAttribute ("viewSizeType", s.viewSizeType);
    }
}

const std::array<const char*, ViewSettings::numCopyFlags>& ViewSettings::copyFlagNames()
{
    // The position in this list is also the index into presetCopied. Reordering the names would
    // attach stored flags to the wrong entry.
    static const std::array<const char*, numCopyFlags> names { "v100Copied", "v102Copied", "v103Copied",
                                                               "v105Copied", "v110Copied", "v111Copied",
                                                               "v114Copied", "v115Copied", "v116Copied",
                                                               "v117Copied" };
    return names;
}

juce::File ViewSettings::defaultFile()
{
    return Platform::settingsFolder().getChildFile (fileName);
}

bool ViewSettings::parseFlag (const juce::String& text) noexcept
{
    // Only the first character after blanks counts, so "true" and "Yes" are true, and so is "10".
    // A missing attribute arrives as an empty string, whose first character is the terminating
    // null, and reads as false.
    const auto first = text.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

int ViewSettings::clampViewSize (int percent) noexcept
{
    return juce::jlimit (minimumViewSize, maximumViewSize, percent);
}

double ViewSettings::scaleForSelectedSize() const noexcept
{
    const int type = own.viewSizeType;
    // A type outside the table must not be used as an index and means the unscaled size.
    if (type < 0 || type > 3)
        return 1.0;
    // Converts percent to a factor, so 90 becomes 0.9. The factor is above zero as long as the
    // sizes have been through clampViewSize, which readXml does before calling this.
    return viewSizes[(size_t) type] * 0.01;
}

void ViewSettings::read (const juce::File& file, bool standalone)
{
    *this = ViewSettings();
    // Through the guard: the file is read at every start, so one that fails
    // (a document nested deep enough to overflow the reader's stack, say)
    // is set aside and the next start is clean.
    if (auto read = XmlGuard::parseStartFile (file, XmlGuard::viewSettingsLimits); read.root != nullptr)
    {
        readXml (*read.root, standalone);
        return;
    }
    // Reached when no document could be read. All fields hold their defaults, and size type 1 at
    // 100 percent gives a scale of 1.0.
    viewScale = scaleForSelectedSize();
}

void ViewSettings::readXml (const juce::XmlElement& root, bool standalone)
{
    *this = ViewSettings();
    // The flag picks the section for own and its negation the one for other. A section that is
    // absent gives a null element, which readSection leaves at the defaults.
    readSection (root.getChildByName (sectionName (standalone)), own);
    readSection (root.getChildByName (sectionName (! standalone)), other);

    if (auto* shared = root.getChildByName ("SharedProperties"))
        for (int i = 0; i < 4; ++i)
            viewSizes[(size_t) i] = readInt (*shared, ("viewSize" + juce::String (i + 1)).toRawUTF8(), viewSizes[(size_t) i]);

    if (auto* presets = root.getChildByName ("PresetProperties"))
        for (int i = 0; i < numCopyFlags; ++i)
            presetCopied[(size_t) i] = parseFlag (presets->getStringAttribute (copyFlagNames()[(size_t) i]));

    // Has to run before the scale is computed: a stored size of 0 becomes 50 here and then gives
    // 0.5 instead of a zero scale.
    for (auto& size : viewSizes)
        size = clampViewSize (size);
    clampSection (own);
    clampSection (other);
    viewScale = scaleForSelectedSize();

    // Width and height can only be judged against the minimum of the
    // positions and scale just read.
    const int minWidth = EditorLayout::nearest (EditorLayout::unscaledWidth * viewScale);
    // Uses the positions after clampSection, since the required height depends on where the two
    // views are placed.
    const int minHeight = EditorLayout::nearest (
        EditorLayout::requiredHeight (own.moduleListViewType, own.macroParameterViewType) * viewScale);
    own.width = juce::jlimit (minWidth, maximumExtent, own.width);
    own.height = juce::jlimit (minHeight, maximumExtent, own.height);
    // The other section gets just the general limits. Its own minimum would depend on its
    // positions and size type, and no scale is worked out for it here.
    other.width = juce::jlimit (1, maximumExtent, other.width);
    other.height = juce::jlimit (1, maximumExtent, other.height);
}

std::unique_ptr<juce::XmlElement> ViewSettings::createXml (bool standalone) const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    writeSection (*root, sectionName (standalone), own);
    writeSection (*root, sectionName (! standalone), other);
    auto* shared = root->createNewChildElement ("SharedProperties");
    for (int i = 0; i < 4; ++i)
        shared->setAttribute ("viewSize" + juce::String (i + 1), viewSizes[(size_t) i]);
    auto* presets = root->createNewChildElement ("PresetProperties");
    // Written as words, which parseFlag recognises by their first letter when the file is read
    // again.
    for (int i = 0; i < numCopyFlags; ++i)
        presets->setAttribute (copyFlagNames()[(size_t) i], presetCopied[(size_t) i] ? "true" : "false");
    return root;
}

bool ViewSettings::write (const juce::File& file, bool standalone) const
{
    // The settings folder may not exist yet, and the file could not be created without it. An
    // already existing folder counts as success.
    if (! file.getParentDirectory().createDirectory())
        return false;
    return createXml (standalone)->writeTo (file);
}
