#pragma once

// The pitch faces: the pitch shifter (id 1800) and the harmonizer (1801).
//
// The shifter glides between its heel and toe intervals as the pedal knob
// moves: two step displays with their step buttons, the pedal, the dry and
// wet knobs, and the options gear whose menu links the two channels' pitch
// trackers. The dry knob returns to half, not to its silent default.
//
// The harmonizer: six level faders (dry, the four voices, the output), the
// four voices' interval displays with their step buttons, the swell, low-pass
// and detune groups on the right, and the gear that opens its settings
// overlay (the five pans and two switches, with captions of their own).
// The toggles, the cent knob and the overlay's controls take no macro.

#include "Gui/Faces/EffectFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::PitchFx
{
    using namespace Faces::Effect;
    using L = Legend;

    // A step display over a choice and where its two buttons stand.
    constexpr ControlRow steps (const char* key, Box bounds, const char* legend, Legend at, const char* options)
    {
        return { "stepDisplay", key, bounds, "display", -1, legend, at, options };
    }

    inline constexpr ControlRow shifter[] = {
        power ({ 167, 7, 28, 28 }),
        knob ("PedalPosition", { 55, 91, 90, 108 }, "Pedal", L::below, nullptr, "pedal"),
        knob ("DryLevel", { 149, 32, 40, 48 }, "Dry", L::below, "reset=0.5"),
        knob ("WetLevel", { 106, 32, 40, 48 }, "Wet"),
        steps ("PitchStart", { 3, 162, 40, 28 }, "Heel", L::above, "text=semitones50 up=43,163,12,12 down=43,175,12,12"),
        steps ("PitchEnd", { 157, 162, 40, 28 }, "Toe", L::above, "text=semitones50 up=145,163,12,12 down=145,175,12,12"),
        options(),
        option ("LinkOn", "LR Pitch Tracker Link"),
    };

    //==============================================================================
    // The harmonizer. Its faders return to 0 dB (gain 1 of the level law),
    // also the voices', whose default is silence.
    constexpr const char* unity = "text=log15 reset=0.808878839"; // ln 16.5 / ln 32 in single precision

    constexpr ControlRow fader (const char* key, int x, const char* legend, Legend at)
    {
        return { "slider", key, { x, 47, 22, 144 }, "thumb", -1, legend, at, unity };
    }

    constexpr ControlRow toggle (const char* key, int y, const char* legend)
    {
        return { "switch", key, { 208, y, 12, 12 }, "toggle", -1, legend, L::right, "plain" };
    }

    constexpr ControlRow small (const char* key, int x, int y, const char* legend, const char* options = nullptr)
    {
        return { "knob", key, { x, y, 30, 30 }, "small", -1, legend, L::below, options };
    }

    // A group's name, over its frame when it has one (the artwork draws both).
    constexpr ControlRow group (Box caption, const char* name, const char* frame = nullptr)
    {
        return { "caption", nullptr, caption, nullptr, -1, name, L::inside, frame };
    }

    // The settings overlay's rows stand on its layer and carry no printed
    // legend: the layer's captions are its own, drawn live.
    constexpr ControlRow pan (const char* key, int x)
    {
        return { "knob", key, { x, 62, 20, 20 }, "pan", -1, nullptr, L::none, "text=leftRight reset=0.5 plain on=settingComponent_" };
    }

    constexpr ControlRow layerCaption (Box bounds, const char* text, const char* options)
    {
        return { "label", nullptr, bounds, nullptr, -1, text, L::none, options };
    }

    inline constexpr ControlRow harmonizer[] = {
        power ({ 367, 7, 28, 28 }),
        fader ("DryLevel", 21, "Dry", L::above),
        fader ("Pitch1Level", 59, nullptr, L::none),
        fader ("Pitch2Level", 98, nullptr, L::none),
        fader ("Pitch3Level", 136, nullptr, L::none),
        fader ("Pitch4Level", 174, nullptr, L::none),
        fader ("Level", 336, "Level", L::above),
        steps ("Pitch1SemiTone", { 54, 191, 32, 24 }, "Pitch 1", L::none, "text=semitones49 down=54,215,14,16 up=72,215,14,16"),
        steps ("Pitch2SemiTone", { 94, 191, 32, 24 }, "Pitch 2", L::none, "text=semitones49 down=93,215,14,16 up=111,215,14,16"),
        steps ("Pitch3SemiTone", { 131, 191, 32, 24 }, "Pitch 3", L::none, "text=semitones49 down=131,215,14,16 up=149,215,14,16"),
        steps ("Pitch4SemiTone", { 169, 191, 32, 24 }, "Pitch 4", L::none, "text=semitones49 down=169,215,14,16 up=187,215,14,16"),
        toggle ("DetuneDryIn", 162, "Dry"),
        toggle ("DetuneP1P2In", 175, "P1P2"),
        toggle ("DetuneP3P4In", 188, "P3P4"),
        toggle ("EnvelopeDryIn", 55, "Dry"),
        toggle ("LowpassDryIn", 113, "Dry"),
        small ("DetuneCent", 246, 162, "Cent", "text=plusMinus50 reset=0.5 plain"),
        small ("DetuneLevel", 277, 162, "Level"),
        small ("EnvelopeSensitivity", 246, 42, "Sens"),
        small ("EnvelopeAttack", 277, 42, "Attack", "text=envelopeAttack reset=0.5"),
        small ("LowpassQ", 277, 102, "Q"),
        small ("LowpassFreq", 246, 102, "Freq", "text=frequency100To20000 reset=1"),
        group ({ 59, 34, 137, 11 }, "PITCH"),
        group ({ 208, 31, 100, 10 }, "SWELL", "frame=203_29_110_61"),
        group ({ 208, 92, 100, 10 }, "LOW PASS FILTER", "frame=203_90_110_58"),
        group ({ 208, 151, 100, 10 }, "DETUNE", "frame=203_149_110_60"),
        { "overlay", nullptr, gearBox, "gear", -1, nullptr, L::none,
          "name=prefButton_ layer=settingComponent_ frame=100_28_200_83" },
        layerCaption ({ 165, 33, 70, 20 }, "PANNING", "name=panningCaption_ on=settingComponent_"),
        layerCaption ({ 106, 82, 40, 25 }, "DRY", "name=dryPanCaption_ on=settingComponent_"),
        layerCaption ({ 173, 82, 40, 25 }, "P1", "name=p1PanCaption_ on=settingComponent_"),
        layerCaption ({ 203, 82, 40, 25 }, "P2", "name=p2PanCaption_ on=settingComponent_"),
        layerCaption ({ 233, 82, 40, 25 }, "P3", "name=p3PanCaption_ on=settingComponent_"),
        layerCaption ({ 263, 82, 40, 25 }, "P4", "name=p4PanCaption_ on=settingComponent_"),
        layerCaption ({ 2, 68, 100, 25 }, "DRY SIGNAL\nALIGN", "name=alignCaption_ centred on=settingComponent_"),
        layerCaption ({ 297, 68, 100, 25 }, "LR ENVELOPE\nLINK", "name=linkCaption_ centred on=settingComponent_"),
        pan ("DryPanning", 115),
        pan ("Pitch1Panning", 175),
        pan ("Pitch2Panning", 205),
        pan ("Pitch3Panning", 235),
        pan ("Pitch4Panning", 265),
        { "switch", "DryAlignOn", { 43, 40, 20, 20 }, "ring", -1, nullptr, L::none, "plain on=settingComponent_" },
        { "switch", "EnvelopeLinkOn", { 337, 40, 20, 20 }, "ring", -1, nullptr, L::none, "plain on=settingComponent_" },
    };

    inline constexpr FaceRow faces[] = {
        { 1800, "fx_pitch_bendroo_200x244", "options", shifter, (int) std::size (shifter),
          "power=fxface_power_28x56 knob=knob_fx_pitch_40 pedal=knob_fx_pedal_90 display=fxpitch_display50_40x1400 "
          "stepUp=fxpitch_up_12x24 stepDown=fxpitch_down_12x24 gear=amp_cog_white_17x51" },
        { 1801, "fx_pitch_chordamatic_400x244", "effect", harmonizer, (int) std::size (harmonizer),
          "power=fxface_power_28x56 thumb=fxpitch_thumb_22x18 display=fxpitch_display49_32x1176 "
          "stepUp=fxpitch_right_14x32 stepDown=fxpitch_left_14x32 toggle=fxpitch_toggle_12x24 small=knob_fx_pitch_30 "
          "pan=knob_fx_pan_40 ring=fxpitch_ring_18x36 gear=amp_cog_white_17x51" },
    };

    inline const Family family { faces };
}
