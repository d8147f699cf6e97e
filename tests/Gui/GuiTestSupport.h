#pragma once

// Helpers for the GUI tests: real mouse events for a component's own
// handlers, a recorder for action messages (delivered by the message loop),
// filmstrip fixtures whose frame k is painted in colour k, and painting a
// component into an image to see which frame it drew.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <vector>

namespace GuiTest
{
    inline juce::MouseEvent mouse (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                   int clicks = 1, bool dragged = false, juce::Point<float> downAt = {})
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, time, dragged ? downAt : position, time, clicks, dragged);
    }

    inline juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    inline juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
    inline juce::ModifierKeys none() { return {}; }

    // Lets the message loop deliver what is pending (action messages,
    // asynchronous updates).
    inline void pump (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Lets the message loop run until `done` holds or the limit passes, and
    // says whether it held. Timers and asynchronous updates arrive late on a
    // loaded machine, so a test waits for what it needs, never a fixed time.
    template <typename Condition>
    bool pumpUntil (Condition&& done, int limitMilliseconds = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            pump (10);
        }
        return true;
    }

    struct Recorder : juce::ActionListener
    {
        std::vector<juce::String> messages;
        void actionListenerCallback (const juce::String& message) override { messages.push_back (message); }
        std::vector<juce::String> take()
        {
            pump();
            auto out = messages;
            messages.clear();
            return out;
        }
    };

    // A view's drag gesture as a player makes it, twice over: two moves and
    // the release each time give one "<sender> mouseDrag" and one
    // "<sender> mouseUp" message per press, however many moves it has.
    template <typename View>
    void expectOneDragMessagePerPress (View& view, Recorder& recorder, juce::Point<float> from, juce::Point<float> to,
                                       juce::Point<float> downAt, const juce::String& sender)
    {
        for (int press = 0; press < 2; ++press)
        {
            view.mouseDrag (mouse (view, from, left(), 1, true, downAt));
            view.mouseDrag (mouse (view, to, left(), 1, true, downAt));
            view.mouseUp (mouse (view, to, none()));
            EXPECT_EQ (recorder.take(), (std::vector<juce::String> { sender + " mouseDrag", sender + " mouseUp" }))
                << "press " << press;
        }
    }

    // One drag on `target` (pressed at `downAt`, now at `at`) and its
    // release: the messages the recorder hears for them.
    inline std::vector<juce::String> dragAndRelease (juce::Component& target, juce::Point<float> downAt, juce::Point<float> at,
                                                     Recorder& recorder)
    {
        target.mouseDrag (mouse (target, at, left(), 1, true, downAt));
        target.mouseUp (mouse (target, at, none()));
        return recorder.take();
    }

    // What a module panel sends for a drag that moves it in the rack.
    inline const std::vector<juce::String> panelMoveMessages { "ModuleViewController mouseDrag", "ModuleViewController mouseUp" };

    // The colour that marks frame k of a fixture strip.
    inline juce::Colour frameColour (int k)
    {
        return juce::Colour ((juce::uint8) (10 + k * 2), (juce::uint8) (250 - k * 2), (juce::uint8) (k * 37 % 256));
    }

    inline juce::Image fixtureStrip (int frames, int width = 8, int frameHeight = 8)
    {
        juce::Image image (juce::Image::ARGB, width, frames * frameHeight, true);
        juce::Graphics g (image);
        for (int k = 0; k < frames; ++k)
        {
            g.setColour (frameColour (k));
            g.fillRect (0, k * frameHeight, width, frameHeight);
        }
        return image;
    }

    // The folder an environment variable names for a test's pictures (made
    // where it is missing; a relative name is below the working folder), or
    // juce::File() where the variable is unset or empty: the test then skips.
    inline juce::File shotFolder (const char* variable)
    {
        const char* name = std::getenv (variable);
        if (name == nullptr || *name == 0)
            return {};
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (name);
        folder.createDirectory();
        return folder;
    }

    // An image as a PNG file, over whatever the file held.
    inline void writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // The macro names a panel hands its controls' menus: the eight toggles
    // and the two expression pedals.
    inline const juce::StringArray& macroNames()
    {
        static const juce::StringArray names { "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "Exp A", "Exp B" };
        return names;
    }

    inline juce::Image render (juce::Component& component, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale)),
                           juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale)), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        return image;
    }

    // The fixture frame seen at a pixel, -1 when none matches, and the
    // pixel's alpha (for the disabled opacity).
    inline int frameAt (const juce::Image& image, int x, int y, int frames, float* alpha = nullptr)
    {
        const auto pixel = image.getPixelAt (x, y);
        if (alpha != nullptr)
            *alpha = pixel.getFloatAlpha();
        const auto opaque = pixel.withAlpha (1.0f);
        for (int k = 0; k < frames; ++k)
        {
            const auto c = frameColour (k);
            if (std::abs (c.getRed() - opaque.getRed()) <= 4 && std::abs (c.getGreen() - opaque.getGreen()) <= 4
                && std::abs (c.getBlue() - opaque.getBlue()) <= 4)
                return k;
        }
        return -1;
    }

    inline int centreFrame (juce::Component& component, int frames, float* alpha = nullptr)
    {
        auto image = render (component);
        return frameAt (image, component.getWidth() / 2, component.getHeight() / 2, frames, alpha);
    }

    // The items of a menu, flattened with sub-menus: id, text, enabled, ticked.
    struct MenuEntry
    {
        int id;
        juce::String text;
        bool enabled, ticked, separator;
    };

    inline std::vector<MenuEntry> entries (const juce::PopupMenu& menu, bool intoSubMenus = true)
    {
        std::vector<MenuEntry> out;
        juce::PopupMenu::MenuItemIterator it (menu, intoSubMenus);
        while (it.next())
        {
            auto& item = it.getItem();
            if (item.subMenu != nullptr && ! intoSubMenus)
                continue;
            out.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator });
        }
        return out;
    }
}
