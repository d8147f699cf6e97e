#pragma once

// ComboBoxCustom: the program's drop-down list. It keeps juce::ComboBox's
// items, selection, notification, keyboard and wheel behaviour, and changes
// what the eye and the editor see: no arrow, the text fills the whole box in
// the box's own font (at most 0.85 of its height), a flat fill with a thin
// outline unless the box itself has the focus, pop-up items as tall as the
// box (12 to 24 pixels), and its own listener interface so one class can
// listen to these boxes and to plain juce::ComboBoxes apart.
//
// Message thread only.

#include "Gui/Controls/LiveObjectCount.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ComboBoxCustom : public juce::ComboBox
    , public LiveObjectCount<ComboBoxCustom>
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxCustomChanged (ComboBoxCustom* box) = 0;
    };

    explicit ComboBoxCustom (const juce::String& name = {});
    ~ComboBoxCustom() override;

    // A separator waits for the next item or heading, so a trailing one is
    // never shown.
    void addItem (const juce::String& text, int id);
    void addItemList (const juce::StringArray& texts, int firstId);
    void addSeparator();
    void addSectionHeading (const juce::String& heading);
    void clear (juce::NotificationType notification = juce::sendNotificationAsync);
    // Of several items with the text, the last one is chosen.
    void setText (const juce::String& text, juce::NotificationType notification = juce::sendNotificationAsync);

    // The older forms with a flag in place of the notification: true sends
    // no change message, false a normal (asynchronous) one.
    using juce::ComboBox::setSelectedId;
    using juce::ComboBox::setSelectedItemIndex;
    void setSelectedId (int id, bool dontSendChangeMessage) { setSelectedId (id, notificationFor (dontSendChangeMessage)); }
    void setSelectedItemIndex (int index, bool dontSendChangeMessage)
    {
        setSelectedItemIndex (index, notificationFor (dontSendChangeMessage));
    }
    void setText (const juce::String& text, bool dontSendChangeMessage) { setText (text, notificationFor (dontSendChangeMessage)); }
    void clear (bool dontSendChangeMessage) { clear (notificationFor (dontSendChangeMessage)); }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Takes effect at the next layout; set it before the bounds.
    void setFont (const juce::Font& font);
    juce::Font getTextFont() const;

    // The item height the pop-up uses for this box.
    int getPopupItemHeight() const noexcept { return juce::jlimit (12, 24, getHeight()); }
    juce::PopupMenu createPopupMenu();

    void showPopup() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Label* getTextLabel() const;

private:
    struct Relay;
    static juce::NotificationType notificationFor (bool dontSend) noexcept
    {
        return dontSend ? juce::dontSendNotification : juce::sendNotificationAsync;
    }

    juce::String fontName { "Arial" };
    float fontHeight = 12.0f;
    int fontStyle = juce::Font::plain;
    juce::ListenerList<Listener> customListeners;
    std::unique_ptr<Relay> relay;
    bool menuOpen = false;
    bool separatorPending = false;
    void insertPendingSeparator();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxCustom)
};

// The impulse-response loader's box, ComboBoxIRQuad, lives with the slot
// thumbnail in Gui/Panels/ImpulseResponseWidgets.h.
