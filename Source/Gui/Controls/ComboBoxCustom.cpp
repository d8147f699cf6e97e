/*
 * Puts a thin layer over juce::ComboBox that replaces its drawing, text layout, pop-up and
 * listener list, while the base class keeps the items and the selection. Changes arrive through
 * the Relay, which passes them to the box's own listeners. Several methods hide base methods of
 * the same name, so calls meant for the base are written with its full name. The text label
 * belongs to the base and can be replaced, so it is looked up at each use and styled again in
 * lookAndFeelChanged.
 */
#include "Gui/Controls/ComboBoxCustom.h"

// Forwards juce::ComboBox's change notification to the box's own listeners,
// the last added first, stopping if a listener deletes the box.
struct ComboBoxCustom::Relay : juce::ComboBox::Listener
{
    explicit Relay (ComboBoxCustom& b) : box (b) { }
    void comboBoxChanged (juce::ComboBox*) override
    {
        juce::Component::BailOutChecker checker (&box);
        auto& listeners = box.customListeners.getListeners();
        // The checker is asked before the list is touched again, because the list dies with the
        // box. The size test inside covers listeners removed during a callback: if three shrink to
        // one, index 1 is skipped and index 0 still called.
        for (int i = listeners.size(); --i >= 0 && ! checker.shouldBailOut();)
            if (i < listeners.size())
                listeners.getUnchecked (i)->comboBoxCustomChanged (&box);
    }
    ComboBoxCustom& box;
};

ComboBoxCustom::ComboBoxCustom (const juce::String& name) : juce::ComboBox (name), relay (std::make_unique<Relay> (*this))
{
    juce::ComboBox::addListener (relay.get());
    // While the base constructor runs, virtual calls do not reach this class, so the first label
    // has to be styled here.
    lookAndFeelChanged();
}

ComboBoxCustom::~ComboBoxCustom()
{
    // The relay is destroyed before the base class, which would otherwise be left holding a
    // dangling pointer.
    juce::ComboBox::removeListener (relay.get());
}

void ComboBoxCustom::insertPendingSeparator()
{
    if (separatorPending)
        juce::ComboBox::addSeparator();
    separatorPending = false;
}

void ComboBoxCustom::addItem (const juce::String& text, int id)
{
    // Id 0 means "nothing selected" in juce::ComboBox. Refusing before the separator is inserted
    // leaves it waiting for a real item.
    if (text.isEmpty() || id == 0)
        return;
    insertPendingSeparator();
    juce::ComboBox::addItem (text, id);
}

void ComboBoxCustom::addItemList (const juce::StringArray& texts, int firstId)
{
    for (int i = 0; i < texts.size(); ++i)
        addItem (texts[i], firstId + i);
}

void ComboBoxCustom::addSeparator()
{
    // An empty list gets no leading separator, and repeated calls before the next item yield just
    // one.
    separatorPending = getRootMenu()->getNumItems() > 0;
}

void ComboBoxCustom::addSectionHeading (const juce::String& heading)
{
    if (heading.isEmpty())
        return;
    insertPendingSeparator();
    juce::ComboBox::addSectionHeading (heading);
}

void ComboBoxCustom::clear (juce::NotificationType notification)
{
    // A separator left pending would otherwise appear above the first item of the new list.
    separatorPending = false;
    juce::ComboBox::clear (notification);
}

void ComboBoxCustom::setText (const juce::String& text, juce::NotificationType notification)
{
    for (int i = getNumItems(); --i >= 0;)
    {
        if (getItemText (i) == text)
        {
            setSelectedId (getItemId (i), notification);
            return;
        }
    }
    juce::ComboBox::setText (text, notification);
}

void ComboBoxCustom::addListener (Listener* listener)
{
    customListeners.add (listener);
}

void ComboBoxCustom::removeListener (Listener* listener)
{
    customListeners.remove (listener);
}

void ComboBoxCustom::setFont (const juce::Font& font)
{
    fontName = font.getTypefaceName();
    fontHeight = font.getHeight();
    fontStyle = font.getStyleFlags();
}

juce::Font ComboBoxCustom::getTextFont() const
{
    // A 12-point font stays 12 in a box 20 high (limit 17) but shrinks to 10.2 in a box 12 high.
    return juce::Font (fontName, juce::jmin (fontHeight, 0.85f * (float) getHeight()), fontStyle);
}

juce::Label* ComboBoxCustom::getTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

void ComboBoxCustom::resized()
{
    // The base version is not called, as it would let the look and feel place the label. An empty
    // box is left alone, since its font height would be zero.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    if (auto* label = getTextLabel())
    {
        label->setBounds (getLocalBounds());
        label->setFont (getTextFont());
    }
}

// juce::ComboBox makes a new label whenever its look or colours change
// (colourChanged runs lookAndFeelChanged); each new label gets our look.
void ComboBoxCustom::lookAndFeelChanged()
{
    // Has to run first, because it creates the label that is styled below.
    juce::ComboBox::lookAndFeelChanged();
    if (auto* label = getTextLabel())
    {
        const auto text = findColour (juce::ComboBox::textColourId);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setColour (juce::Label::textColourId, text);
        label->setColour (juce::TextEditor::textColourId, text);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        label->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::highlightColourId));
    }
    // A new label has no bounds or font of ours until this call.
    resized();
}

void ComboBoxCustom::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ComboBox::backgroundColourId));
    // The argument false leaves out child components, so the outline stays while the label's
    // editor has the focus.
    if (! (isEnabled() && hasKeyboardFocus (false)))
    {
        g.setColour (findColour (juce::ComboBox::outlineColourId));
        g.drawRect (getLocalBounds(), 1);
    }

    auto* label = getTextLabel();
    if (label != nullptr && getTextWhenNothingSelected().isNotEmpty() && label->getText().isEmpty()
        && ! label->isBeingEdited())
    {
        const auto font = label->getFont();
        g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
        g.setFont (font);
        // Drawn under the label, whose background is transparent. The line count is what fits: a
        // label 30 high with a 12-high font gives 2, and never less than 1.
        g.drawFittedText (getTextWhenNothingSelected(), label->getBounds().reduced (2, 1), label->getJustificationType(),
                          juce::jmax (1, (int) ((float) label->getHeight() / font.getHeight())), label->getMinimumHorizontalScale());
    }
}

juce::PopupMenu ComboBoxCustom::createPopupMenu()
{
    // Ticks are set on this copy, so the stored menu stays unchanged.
    auto menu = *getRootMenu();
    if (menu.getNumItems() == 0)
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
        return menu;
    }
    const int selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        // Separators and headings have id 0, which would match an empty selection and be ticked.
        if (item.itemID != 0)
            item.isTicked = item.itemID == selected;
    }
    return menu;
}

void ComboBoxCustom::showPopup()
{
    // The menu is asynchronous, so a second call can arrive while it is still open.
    if (menuOpen)
        return;
    menuOpen = true;

    auto menu = createPopupMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (getSelectedId())
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getPopupItemHeight());

    // The box may be deleted before the menu closes; the callback then finds a null pointer and
    // stops.
    juce::Component::SafePointer<ComboBoxCustom> safe (this);
    menu.showMenuAsync (options,
                        [safe] (int result) {
                            if (safe == nullptr)
                                return;
                            safe->menuOpen = false;
                            safe->hidePopup(); // clears juce::ComboBox's own open flag
                            // A result of 0 means the menu was dismissed, and the selection is
                            // kept.
                            if (result != 0)
                                safe->setSelectedId (result);
                        });
}
