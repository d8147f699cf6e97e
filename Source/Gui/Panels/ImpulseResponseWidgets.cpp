/*
 * Fills a slot's file list from the folder of its current file, and turns a response's first
 * samples into bars. refreshItems builds the items and the path list in step, so that
 * getSelectedPath can look up the chosen row by index. The thumbnail keeps its own copy of the
 * samples and computes the bars anew at each paint.
 */
#include "Gui/Panels/ImpulseResponseWidgets.h"

#include "Dsp/IrLoader/IRQuadImpulseBuilder.h"
#include "Platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>

ComboBoxIRQuad::ComboBoxIRQuad() : ComboBoxCustom (juce::String()) { }

void ComboBoxIRQuad::refreshItems (const juce::String& t)
{
    clear (juce::dontSendNotification);
    pathList.clear();
    // Without a file there is no folder to list, so the path list stays empty.
    if (t == drySignal || t == empty)
    {
        addItem (drySignal, 1);
        addItem (empty, 2);
        setSelectedItemIndex (t == drySignal ? 0 : 1, juce::dontSendNotification);
        return;
    }

    const auto current = Platform::fileFromStoredPath (t);
    std::vector<juce::File> files;
    const auto folder = current.getParentDirectory();
    if (t.isNotEmpty() && folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            if (entry.getFile().getFileExtension().equalsIgnoreCase (".wav"))
                files.push_back (entry.getFile());
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFileName().compareNatural (b.getFileName(), false) < 0;
    });

    // Stays 0 when no name matches, which selects the first file, or "dry signal" if none was
    // found.
    int select = 0;
    const auto currentName = current.getFileNameWithoutExtension();
    for (int i = 0; i < (int) files.size(); ++i)
    {
        pathList.add (files[(size_t) i].getFullPathName());
        const auto name = files[(size_t) i].getFileNameWithoutExtension();
        addItem (name, i + 1);
        if (name == currentName)
            select = i;
    }
    const int n = (int) files.size();
    // A separator does not count as an item, so item i still belongs to path i.
    if (n > 0)
        addSeparator();
    // Ids start at 1 because 0 means no selection in a combo box; three files make these two 4 and
    // 5.
    addItem (drySignal, n + 1);
    addItem (empty, n + 2);
    setSelectedItemIndex (select, juce::dontSendNotification);
}

juce::String ComboBoxIRQuad::getSelectedPath() const
{
    const int index = getSelectedItemIndex();
    if (index < 0)
        return {};
    const auto text = getItemText (index);
    if (text == drySignal || text == empty)
        return text;
    return pathList[index];
}

// Uses the module's own test, so the knob's text agrees with the range that is applied.
void HalvexKnobIRQuadDelay::followSampleRate (float rate) { halfRange = IRQuad::isLowRate (rate); }

//==============================================================================
void IRThumbnail::setThumbnailData (const double* data)
{
    // The source must hold at least 150 values; it is copied, so it need not outlive the call.
    if (data != nullptr)
        std::copy (data, data + numStored, samples.begin());
    repaint();
}

juce::Colour IRThumbnail::getTint() const
{
    // Red (1, 0.1, 0.1) and green (0.1, 1, 0.1) as red, green and blue at
    // half opacity: the right trace over the left stays readable on the
    // panel's dark slot boxes.
    return rightChannel ? juce::Colour::fromFloatRGBA (1.0f, 0.1f, 0.1f, 0.5f) : juce::Colour::fromFloatRGBA (0.1f, 1.0f, 0.1f, 0.5f);
}

juce::RectangleList<int> IRThumbnail::makeBars() const
{
    juce::RectangleList<int> bars;
    for (int k = 0; k < numDrawn; ++k)
    {
        const double s = samples[(size_t) k];
        // NaN draws nothing; anything past full scale is clipped to the half height.
        const double scaled = halfHeight * std::abs (s);
        // Rounds towards zero: 0.5 gives 6 pixels, while 0.05 gives 0.6 and so no bar.
        const int h = ! (scaled == scaled) ? 0 : scaled >= halfHeight ? halfHeight
                                                                      : (int) scaled;
        if (h == 0)
            continue;
        // Row 12 is the centre line. At height 6 a positive bar fills rows 6 to 11 and a negative
        // one rows 13 to 18.
        if (s > 0.0)
            bars.add (k, halfHeight - h, 1, h);
        else
            bars.add (k, halfHeight + 1, 1, h);
    }
    // Added whatever the samples are, so silence still shows a line.
    bars.add (0, halfHeight, numDrawn, 1);
    return bars;
}

void IRThumbnail::paint (juce::Graphics& g)
{
    g.setColour (getTint());
    // The bars do not overlap, so the half-transparent colour is even throughout.
    g.fillRectList (makeBars());
}
