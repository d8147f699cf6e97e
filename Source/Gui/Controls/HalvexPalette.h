#pragma once

// The colours of the whole user interface, shared by the look-and-feel, the
// controls and the artwork generator (which includes this header on its own,
// with juce_graphics only), so pictures and widgets cannot drift apart.

#include <juce_graphics/juce_graphics.h>

namespace HalvexPalette
{
    // The interface colours.
    inline juce::Colour ink() noexcept { return juce::Colour (18, 16, 17); }
    inline juce::Colour panel() noexcept { return juce::Colour (35, 35, 35); }
    inline juce::Colour thumb() noexcept { return juce::Colour (53, 53, 53); }
    inline juce::Colour cream() noexcept { return juce::Colour (253, 237, 162); }
    inline juce::Colour cream45() noexcept { return cream().withAlpha (0.45f); }
    inline juce::Colour red() noexcept { return juce::Colour (255, 0, 0); }

    // Engraving: the dark groove and its lit twin below/right of it.
    inline juce::Colour groove() noexcept { return juce::Colour (22, 22, 22); }
    inline juce::Colour grooveLight() noexcept { return juce::Colour (56, 55, 56); }
    inline juce::Colour edgeLight() noexcept { return juce::Colour (56, 56, 56); }
    inline juce::Colour edgeDark() noexcept { return juce::Colour (27, 27, 27); }

    // Plates and hardware of the artwork.
    inline juce::Colour plateDark() noexcept { return juce::Colour (29, 29, 29); }
    inline juce::Colour metal() noexcept { return juce::Colour (150, 148, 142); }
    inline juce::Colour knobBody() noexcept { return juce::Colour (32, 30, 31); }
    inline juce::Colour ledRed() noexcept { return juce::Colour (255, 48, 32); }
    inline juce::Colour ledGreen() noexcept { return juce::Colour (120, 240, 120); }
    inline juce::Colour amber() noexcept { return juce::Colour (255, 176, 48); }

    // WCAG relative luminance and contrast ratio, for the legend checks.
    inline double luminance (juce::Colour c) noexcept
    {
        auto channel = [] (juce::uint8 v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    // Text colour over an opaque background; a translucent text colour is
    // first blended onto the background, as the eye sees it.
    inline double contrast (juce::Colour text, juce::Colour background) noexcept
    {
        const auto seen = background.overlaidWith (text);
        const double a = luminance (seen) + 0.05, b = luminance (background) + 0.05;
        return a > b ? a / b : b / a;
    }

    constexpr double minimumLegendContrast = 4.5;
    constexpr float minimumLegendHeight = 9.0f;
}
