#pragma once

// The Cabinet Modeler (id 200): two microphones, A and B, mirrored about the
// power and stereo switches. Each has its cabinet and microphone lists with
// their arrows, the cabinet, angle and phase switches, the delay knob and
// the position pad over its speaker (or DI box, whose microphone has no
// angle); along the bottom the mix and volume faders in mono, or a pan and a
// volume fader per microphone in stereo, each layout on its own strip.

#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Cabinet
{
    using L = Legend;

    constexpr ControlRow picture (const char* name, Box bounds, const char* image, const char* shown)
    {
        return { "picture", name, bounds, image, -1, nullptr, L::none, shown };
    }

    constexpr ControlRow toggle (const char* key, Box bounds, const char* image, const char* legend = nullptr,
                                 Legend at = L::none, const char* options = nullptr)
    {
        return { "switch", key, bounds, image, -1, legend, at, options };
    }

    constexpr ControlRow list (const char* key, Box bounds, const char* options)
    {
        return { "cabinetList", key, bounds, nullptr, -1, nullptr, L::none, options };
    }

    constexpr ControlRow fader (const char* key, Box bounds, const char* thumb, const char* legend, const char* options)
    {
        return { "slider", key, bounds, thumb, -1, legend, L::left, options };
    }

    // The legend of a control of one microphone ("DELAY" beside A's and B's
    // own labels), printed over the control's box.
    constexpr ControlRow caption (Box bounds, const char* text, Legend at, const char* shown = nullptr)
    {
        return { "caption", nullptr, bounds, nullptr, -1, text, at, shown };
    }

    inline constexpr ControlRow controls[] = {
        // Behind everything: what each microphone stands before, and the strip
        // of the fader layout.
        picture ("speakerA_", { 60, 68, 124, 122 }, "cab_speaker_a_124x122", "unless=CabTypeA=DI%20Box"),
        picture ("diA_", { 60, 68, 124, 122 }, "cab_di_a_124x122", "when=CabTypeA=DI%20Box"),
        picture ("speakerB_", { 216, 68, 124, 122 }, "cab_speaker_b_124x122", "unless=CabTypeB=DI%20Box"),
        picture ("diB_", { 216, 68, 124, 122 }, "cab_di_b_124x122", "when=CabTypeB=DI%20Box"),
        picture ("monoStrip_", { 0, 192, 400, 52 }, "cab_strip_mono_400x52", "unless=StereoOn"),
        picture ("stereoStrip_", { 0, 192, 400, 52 }, "cab_strip_stereo_400x52", "when=StereoOn"),

        toggle ("OnBypass", { 188, 12, 24, 25 }, "cab_power_24x50", "POWER", L::above),
        toggle ("CabOnA", { 7, 10, 28, 28 }, "cab_cabinet_28x56"),
        toggle ("CabOnB", { 365, 10, 28, 28 }, "cab_cabinet_28x56"),
        list ("CabTypeA", { 37, 15, 138, 17 }, "arrows=174,16 upPicture=cab_arrow_up_6x8 downPicture=cab_arrow_down_6x8"),
        list ("MicTypeA", { 37, 44, 138, 17 }, "cabinet=CabTypeA arrows=174,45 upPicture=cab_arrow_up_6x8 downPicture=cab_arrow_down_6x8"),
        list ("CabTypeB", { 225, 15, 138, 17 }, "arrows=216,16 upPicture=cab_arrow_up_6x8 downPicture=cab_arrow_down_6x8"),
        list ("MicTypeB", { 225, 44, 138, 17 }, "cabinet=CabTypeB arrows=216,45 upPicture=cab_arrow_up_6x8 downPicture=cab_arrow_down_6x8"),
        toggle ("MicPhaseOnA", { 17, 73, 28, 28 }, "cab_phase_28x56"),
        toggle ("MicPhaseOnB", { 355, 73, 28, 28 }, "cab_phase_28x56"),
        toggle ("MicAngleA", { 7, 40, 28, 28 }, "cab_angle_a_28x56", nullptr, L::none, "unless=CabTypeA=DI%20Box"),
        toggle ("MicAngleB", { 365, 40, 28, 28 }, "cab_angle_b_28x56", nullptr, L::none, "unless=CabTypeB=DI%20Box"),
        { "knob", "MicDelayA", { 6, 113, 50, 60 }, "cab_knob_50x60", -1, nullptr, L::none, "text=delay1Ms plain interval=0.01 reset=0" },
        caption ({ 6, 113, 50, 60 }, "DELAY", L::below),
        { "knob", "MicDelayB", { 344, 113, 50, 60 }, "cab_knob_50x60", -1, nullptr, L::none, "text=delay1Ms plain interval=0.01 reset=0" },
        caption ({ 344, 113, 50, 60 }, "DELAY", L::below),
        { "pad", "MicAxisA", { 75, 81, 108, 108 }, "cab_thumb_mic_23x50", -1, nullptr, L::none, "y=MicDistanceA invertX cabinet=CabTypeA angle=MicAngleA travel=3,5,80,80 angled=cab_thumb_angled_a_41x41 "
                                                                                                "angledTravel=-16,5,80,80 di=cab_thumb_di_19x19 diTravel=5,5,80,80 framePicture=cab_frame_a_124x122 frameAt=-15,-13" },
        { "pad", "MicAxisB", { 217, 81, 108, 108 }, "cab_thumb_mic_23x50", -1, nullptr, L::none, "y=MicDistanceB cabinet=CabTypeB angle=MicAngleB travel=3,5,80,80 angled=cab_thumb_angled_b_41x41 "
                                                                                                 "angledTravel=3,5,80,80 di=cab_thumb_di_19x19 diTravel=5,5,80,80 framePicture=cab_frame_b_124x122 frameAt=-1,-13" },
        toggle ("StereoOn", { 189, 45, 22, 16 }, "cab_stereo_22x32", "STEREO", L::below),
        fader ("MicMixAB", { 137, 196, 126, 14 }, "cab_thumb_14x14", "MIX", "horizontal text=aToB reset=0.5 unless=StereoOn"),
        fader ("MicVolumeAB", { 137, 216, 126, 14 }, "cab_thumb_14x14", "VOLUME", "horizontal text=times10 reset=0.5 unless=StereoOn"),
        fader ("MicPanningA", { 43, 196, 125, 14 }, "cab_thumb_15x14", nullptr, "horizontal text=leftRight reset=0.5 when=StereoOn"),
        caption ({ 43, 196, 125, 14 }, "PAN", L::left, "when=StereoOn"),
        fader ("MicVolumeA", { 43, 216, 125, 14 }, "cab_thumb_15x14", nullptr, "horizontal text=times10 reset=0.5 when=StereoOn"),
        caption ({ 43, 216, 125, 14 }, "VOL", L::left, "when=StereoOn"),
        fader ("MicPanningB", { 232, 196, 125, 14 }, "cab_thumb_15x14", nullptr, "horizontal text=leftRight reset=0.5 when=StereoOn"),
        caption ({ 232, 196, 125, 14 }, "PAN", L::left, "when=StereoOn"),
        fader ("MicVolumeB", { 232, 216, 125, 14 }, "cab_thumb_15x14", nullptr, "horizontal text=times10 reset=0.5 when=StereoOn"),
        caption ({ 232, 216, 125, 14 }, "VOL", L::left, "when=StereoOn"),
    };

    inline constexpr FaceRow faces[] = {
        { 200, "cab_face_400x244", "cabinet", controls, (int) std::size (controls) },
    };

    inline const Family family { faces };
}
