/*
 * Fills JUCE's colour table from one small palette and replaces the drawing of a few widgets with
 * flat shapes. The drawing methods look most of their colours up again by id, so a component that
 * sets its own colour for such an id can still override the table. Fonts pass through a lookup
 * that substitutes the embedded face for two family names and leaves the others to JUCE. The
 * installation at the end makes this look the default and clears the typeface cache on both
 * changes, since cached faces depend on the look in force.
 */
#include "Gui/Editor/HalvexDeck_LookAndFeel.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Dsp/Base/ModuleModel.h"

namespace P = HalvexPalette;

HalvexDeck_LookAndFeel::HalvexDeck_LookAndFeel()
{
    const auto ink = P::ink(), panel = P::panel(), thumb = P::thumb(), cream = P::cream(), cream45 = P::cream45();
    // Pairs of colour id and palette colour. Highlighted entries swap the usual roles, with
    // panel-coloured text on cream.
    const std::pair<int, juce::Colour> table[] = {
        { juce::ComboBox::backgroundColourId, ink },
        { juce::ComboBox::textColourId, cream },
        { juce::ComboBox::outlineColourId, cream45 },
        { juce::ComboBox::buttonColourId, cream },
        { juce::ComboBox::arrowColourId, cream },
        { juce::ComboBox::focusedOutlineColourId, cream45 },
        { juce::PopupMenu::backgroundColourId, panel },
        { juce::PopupMenu::textColourId, cream },
        { juce::PopupMenu::highlightedBackgroundColourId, cream },
        { juce::PopupMenu::highlightedTextColourId, panel },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, cream },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, panel },
        { juce::DirectoryContentsDisplayComponent::textColourId, cream },
        { juce::ListBox::backgroundColourId, ink },
        { juce::ListBox::textColourId, cream },
        { juce::ListBox::outlineColourId, cream45 },
        { juce::TextEditor::backgroundColourId, ink },
        { juce::TextEditor::textColourId, cream },
        { juce::TextEditor::highlightColourId, cream },
        { juce::TextEditor::highlightedTextColourId, panel },
        { juce::TextEditor::focusedOutlineColourId, cream45 },
        { juce::TextEditor::outlineColourId, cream45 },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, cream },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, ink },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, cream },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, ink },
        { juce::FileBrowserComponent::filenameBoxTextColourId, cream },
        { juce::Label::textColourId, cream },
        { juce::Label::backgroundWhenEditingColourId, ink },
        { juce::Label::textWhenEditingColourId, cream },
        { juce::Label::outlineWhenEditingColourId, cream45 },
        { juce::CaretComponent::caretColourId, cream },
        { juce::ScrollBar::thumbColourId, thumb },
        { juce::ScrollBar::trackColourId, thumb },
        { juce::TextButton::buttonColourId, panel },
        { juce::TextButton::buttonOnColourId, ink },
        { juce::TextButton::textColourOnId, cream },
        { juce::TextButton::textColourOffId, cream45 },
        { juce::AlertWindow::backgroundColourId, panel },
        { juce::AlertWindow::textColourId, cream },
        { juce::AlertWindow::outlineColourId, cream45 },
        { juce::TooltipWindow::backgroundColourId, panel },
        { juce::TooltipWindow::textColourId, cream },
        { juce::TooltipWindow::outlineColourId, cream45 },
        { juce::BubbleComponent::backgroundColourId, panel },
        { juce::BubbleComponent::outlineColourId, cream45 },
        { juce::ToggleButton::textColourId, cream45 },
        { juce::ToggleButton::tickColourId, cream },
        { juce::ToggleButton::tickDisabledColourId, cream45 },
        { juce::Slider::textBoxTextColourId, cream },
        { juce::Slider::textBoxBackgroundColourId, ink },
        { juce::Slider::textBoxHighlightColourId, cream },
        { juce::Slider::textBoxOutlineColourId, cream45 },
    };
    // Colours set here are defaults: findColour reaches them only when the component has none of
    // its own.
    for (auto& entry : table)
        setColour (entry.first, entry.second);
}

void HalvexDeck_LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                            bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Without a thumb there is nothing to draw; the track is not painted in any case.
    if (thumbSize <= 0)
        return;
    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);
    // A slight shift in brightness marks hovering and dragging alike.
    if (isMouseOver || isMouseDown)
        colour = colour.contrasting (0.05f);
    g.setColour (colour);
    // The thumb's start and size run along the bar's long axis, so they replace y and height in a
    // vertical bar, x and width in a horizontal one.
    if (vertical)
        g.fillRect (x, thumbStart, width, thumbSize);
    else
        g.fillRect (thumbStart, y, thumbSize, height);
}

void HalvexDeck_LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // Text and box scale with the button up to a 15-pixel font. A height of 16 gives font 12, a
    // box of 13.2 placed 1.4 from the top, and text starting at 23.
    const float fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const float tick = fontSize * 1.1f;
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tick) * 0.5f, tick, tick, button.getToggleState(),
                 button.isEnabled(), highlighted, down);

    g.setColour (button.findColour (juce::ToggleButton::textColourId, false));
    g.setFont (fontSize);
    // Must follow setColour, which would reset the opacity. Only the text fades when disabled,
    // because the tick box ignores the enabled flag.
    if (! button.isEnabled())
        g.setOpacity (0.5f);
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (ModuleXml::roundHalfEven (tick) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

void HalvexDeck_LookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                          bool ticked, bool, bool, bool)
{
    // The frame uses the "disabled" tick colour in every state; only the tick itself has the
    // normal one.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (x, y, w, h, 4.0f, 1.0f);
    if (ticked)
    {
        auto tick = getTickShape (0.75f);
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        // The tick is stretched, without keeping its proportions, into the box less 4 pixels at
        // each side and 5 at top and bottom. A 13.2 box leaves 5.2 by 3.2; the lower limit of 0
        // keeps tiny boxes from giving negative sizes.
        g.fillPath (tick, tick.getTransformToScaleToFit (x + 4.0f, y + 5.0f, juce::jmax (w - 8.0f, 0.0f),
                                                         juce::jmax (h - 10.0f, 0.0f), false));
    }
}

juce::Button* HalvexDeck_LookAndFeel::createFileBrowserGoUpButton()
{
    // The caller takes ownership of the returned button.
    auto* button = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);
    juce::Path arrow;
    // Runs from y 100 up to y 0, so it points upwards: the shaft is 40 wide, the head 100 wide and
    // 50 long. The button scales it to fit.
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);
    juce::DrawablePath image;
    image.setPath (arrow);
    image.setFill (findColour (juce::TextButton::textColourOffId));
    // The button keeps its own copy of the drawable, so the local one may go out of scope. Its
    // colour is therefore fixed at creation.
    button->setImages (&image);
    return button;
}

void HalvexDeck_LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    // The border is derived from the text colour, so it follows any change to that.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.45f));
    g.drawRect (0, 0, width, height, 1);
}

void HalvexDeck_LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const float fw = (float) w, fh = (float) h;
    const float t = juce::jmin (fw, fh) * 0.075f;
    // Four steps, at 0, 0.3, 0.6 and 0.9, each a dark diagonal with a light one beside it, shifted
    // by the line thickness to look like a groove.
    for (float i = 0.0f; i < 1.0f; i += 0.3f)
    {
        g.setColour (P::edgeDark());
        g.drawLine (fw * i, fh + 1.0f, fw + 1.0f, fh * i, t);
        g.setColour (P::edgeLight());
        g.drawLine (fw * i + t, fh + 1.0f, fw + 1.0f, fh * i + t, t);
    }
}

void HalvexDeck_LookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    g.setColour (P::ink());
    g.fillRect (0, 0, width, height);
    g.setColour (P::cream45());
    g.drawRect (0.0f, 0.0f, (float) width, (float) height, 1.0f);

    // The level is expected as 0 to 1: 0.6 gives 4.2 and lights four cells. A level above 1 simply
    // lights all seven, since the loop ends there.
    const int lit = ModuleXml::roundHalfEven ((double) level * 7.0);
    // Two pixels on either side stay free for the frame. A width of 74 gives cells of 10, each
    // filled for 9.4 so that a gap remains.
    const float cell = (float) (width - 4) / 7.0f;
    for (int i = 0; i < 7; ++i)
    {
        // Cells above the level stay visible as faint cream; the last cell turns red only when it
        // is lit.
        if (i >= lit)
            g.setColour (P::cream().withAlpha (0.5f));
        else
            g.setColour (i < 6 ? P::cream() : P::red());
        g.fillRect (2.0f + (float) i * cell + 0.03f * cell, 2.0f, 0.94f * cell, (float) height - 4.0f);
    }
}

juce::Typeface::Ptr HalvexDeck_LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    // Only the bold flag picks the variant, so an italic request gets an upright face. If no
    // embedded face is available, JUCE's own lookup below takes over.
    if (name == "Arial" || name == juce::Font::getDefaultSansSerifFontName())
        if (auto face = HalvexArtwork::getTypeface (font.isBold()))
            return face;
    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

//==============================================================================
HalvexLookAndFeelScope::Installation::Installation()
{
    // The member is fully built before this body runs, so JUCE receives a pointer to a finished
    // object.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // Fonts already resolved under the previous default would keep their face.
    juce::Typeface::clearTypefaceCache();
}

HalvexLookAndFeelScope::Installation::~Installation()
{
    // Resets the default only while it is still this one; a look that other code has installed
    // since is left in place. This has to happen here, before the member is destroyed, or JUCE
    // would keep a dangling pointer. Null brings back JUCE's own look.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // Drops the cached embedded faces, so that later text is resolved under the new default.
    juce::Typeface::clearTypefaceCache();
}
