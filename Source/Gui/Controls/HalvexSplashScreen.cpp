/*
 * Draws a fixed-layout box from one artwork image and lets a surrounding frame scale and drag it.
 * The box handles no mouse press or drag itself: both go on to its parent, where the frame's
 * dragger moves box and frame together. The version text has to be supplied through
 * setVersionText().
 */
#include "Gui/Controls/HalvexSplashScreen.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Gui/Controls/MouseToParent.h"

HalvexSplashScreen::HalvexSplashScreen (const juce::String& name) : juce::Component (name)
{
    image = HalvexArtwork::get ("about_710x430");

    versionLabel.setJustificationType (juce::Justification::centredLeft);
    versionLabel.setFont (juce::Font ("Arial", 16.0f, juce::Font::plain));
    versionLabel.setColour (juce::Label::textColourId, HalvexPalette::cream());
    // Clicks on the label fall through to the box, so a drag can start on the version text too.
    versionLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (versionLabel);
    versionLabel.setBounds (235, 82, 100, 30);

    closeButton.setImage (HalvexArtwork::get ("close_24x48"), false);
    addAndMakeVisible (closeButton);
    closeButton.setBounds (650, 33, 24, 24);

    setWantsKeyboardFocus (false);
    // Without valid artwork the box still gets a usable size.
    setSize (image.isValid() ? image.getWidth() : 710, image.isValid() ? image.getHeight() : 430);
}

void HalvexSplashScreen::setVersionText (const juce::String& text)
{
    versionLabel.setText (text, juce::dontSendNotification);
}

void HalvexSplashScreen::paint (juce::Graphics& g)
{
    HalvexArtwork::drawFrame (g, image, image.getBounds(), getLocalBounds());
}

void HalvexSplashScreen::mouseDown (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDown); }

void HalvexSplashScreen::mouseDrag (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDrag); }

HalvexSplashScreenComponentDragger::HalvexSplashScreenComponentDragger (juce::Component* c, float s, const juce::String& name)
    : juce::Component (name), content (c), scale (s)
{
    if (content != nullptr)
    {
        addAndMakeVisible (content);
        setSize (content->getWidth(), content->getHeight());
    }
    // Each amount exceeds any real frame size, so the constrainer keeps the whole frame inside its
    // parent.
    constrainer.setMinimumOnscreenAmounts (65536, 65536, 65536, 65536);
}

void HalvexSplashScreenComponentDragger::resized()
{
    // The content keeps its own size, the artwork's: the scale draws it at
    // the frame's size (content as large as the frame would be scaled twice).
    if (content != nullptr)
        content->setTopLeftPosition (0, 0);
    for (auto* child : getChildren())
        child->setTransform (juce::AffineTransform::scale (scale));
}

void HalvexSplashScreenComponentDragger::mouseDown (const juce::MouseEvent& e)
{
    // Records where the press fell; dragComponent() measures from it, so the press must arrive
    // before the drags.
    dragger.startDraggingComponent (this, e);
}

void HalvexSplashScreenComponentDragger::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, &constrainer);
}
