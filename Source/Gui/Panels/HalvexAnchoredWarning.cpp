#include "Gui/Panels/HalvexAnchoredWarning.h"

#include "Gui/Controls/MouseToParent.h"

HalvexAnchoredWarning::HalvexAnchoredWarning (const juce::String& name) : juce::Component (name)
{
    addAndMakeVisible (warningText);
    warningText.setText (text, juce::dontSendNotification);
    warningText.setJustificationType (juce::Justification::centred);
    warningText.setColour (juce::Label::textColourId, juce::Colours::white);
    warningText.setInterceptsMouseClicks (false, false);
}

juce::String HalvexAnchoredWarning::folderLine (const juce::File& folder)
{
    return "Looked in: " + folder.getFullPathName();
}

void HalvexAnchoredWarning::setFolder (const juce::File& folder)
{
    const juce::String sentence (text);
    warningText.setText (folder == juce::File() ? sentence : sentence + "\n\n" + folderLine (folder),
                         juce::dontSendNotification);
}

void HalvexAnchoredWarning::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.2f);
}

void HalvexAnchoredWarning::resized() { warningText.setBounds (10, 10, getWidth() - 20, getHeight() - 20); }

void HalvexAnchoredWarning::mouseDown (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDown); }

void HalvexAnchoredWarning::mouseDrag (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDrag); }

void HalvexAnchoredWarning::mouseUp (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseUp); }
