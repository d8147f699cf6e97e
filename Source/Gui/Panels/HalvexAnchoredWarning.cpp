/*
 * Covers its parent with a translucent veil and a centred warning, optionally followed by a
 * folder's path. setFolder composes the text and stores it unbroken in the label; line breaks are
 * worked out only when the label paints, from its current font and width. Mouse events skip the
 * label, reach the veil and are handed to the parent.
 */
#include "Gui/Panels/HalvexAnchoredWarning.h"

#include "Gui/Controls/MouseToParent.h"

HalvexAnchoredWarning::HalvexAnchoredWarning (const juce::String& name) : juce::Component (name)
{
    addAndMakeVisible (warningText);
    warningText.setText (text, juce::dontSendNotification);
    warningText.setJustificationType (juce::Justification::centred);
    warningText.setColour (juce::Label::textColourId, juce::Colours::white);
    // Otherwise the label, which fills most of the veil, would take the clicks and the handlers
    // below would not see them.
    warningText.setInterceptsMouseClicks (false, false);
}

juce::String HalvexAnchoredWarning::folderLine (const juce::File& folder)
{
    return "Looked in: " + folder.getFullPathName();
}

void HalvexAnchoredWarning::setFolder (const juce::File& folder)
{
    // Starts from the bare sentence each time, so repeated calls replace the folder line instead
    // of stacking them.
    const juce::String sentence (text);
    warningText.setText (folder == juce::File() ? sentence : sentence + "\n\n" + folderLine (folder),
                         juce::dontSendNotification);
}

juce::String HalvexAnchoredWarning::breakAtSeparators (const juce::String& text, const juce::Font& font, float width)
{
    const auto separator = juce::File::getSeparatorChar();
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        // Lines without a separator are left for the label's own fitting to wrap.
        if (! line.containsChar (separator) || font.getStringWidthFloat (line) <= width)
        {
            lines.add (line);
            continue;
        }
        // Whole pieces, each ending at a separator or a blank, while they fit.
        juce::String current;
        int start = 0;
        for (int i = 0; i < line.length(); ++i)
        {
            const auto c = line[i];
            // The last character also closes a piece, so a tail without a separator is kept:
            // "/ab/cd e" splits into "/", "ab/", "cd " and "e".
            if (c != separator && c != ' ' && i + 1 < line.length())
                continue;
            const auto piece = line.substring (start, i + 1);
            start = i + 1;
            // The check for empty keeps a piece wider than the line from adding a blank line
            // before itself.
            if (current.isNotEmpty() && font.getStringWidthFloat (current + piece) > width)
            {
                lines.add (current.trimEnd());
                current.clear();
            }
            current += piece;
        }
        lines.add (current.trimEnd());
    }
    return lines.joinIntoString ("\n");
}

void HalvexAnchoredWarning::WarningText::paint (juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    const auto font = lookAndFeel.getLabelFont (*this);
    // The text is broken for the same width it is drawn in, border excluded; otherwise the lines
    // could wrap a second time.
    const auto area = lookAndFeel.getLabelBorderSize (*this).subtractedFrom (getLocalBounds());
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (font);
    // As many lines as fit the height, at least one: 100 pixels at a font height of 15 allow 6.
    g.drawFittedText (breakAtSeparators (getText(), font, (float) area.getWidth()), area, getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), getMinimumHorizontalScale());
}

void HalvexAnchoredWarning::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.2f);
}

// A margin of 10 on each side, so a width of 200 leaves 180 for the text.
void HalvexAnchoredWarning::resized() { warningText.setBounds (10, 10, getWidth() - 20, getHeight() - 20); }

void HalvexAnchoredWarning::mouseDown (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDown); }

void HalvexAnchoredWarning::mouseDrag (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDrag); }

void HalvexAnchoredWarning::mouseUp (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseUp); }
