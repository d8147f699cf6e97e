/*
 * Describes one effect face as constant data: a table of control rows, a face row that ties the
 * table to id 2105 and its background, and a family object built from that. Nothing here draws or
 * handles input. A row gives its kind, parameter key, bounds, picture, step, legend, legend side
 * and an options string, and trailing fields may be left out. Rows refer to each other only by key
 * inside those strings, so a renamed key has to be changed there too.
 */
#pragma once

// The IRQuad (id 2105): four impulse-response slots, one row each (on,
// pan, level, file list and browse button, polarity, delay, the built
// response's two thumbnails), under the power and stereo switches, the
// routing picture with its arrows and the output level.

#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::IRQuad
{
    using L = Legend;

    // Shared by the four pan knobs so that they behave alike: reset goes to the middle, 0.5, and
    // enabledWhen names the key of the STEREO switch row below.
    inline constexpr const char* stereoRule = "text=leftRight plain reset=0.5 enabledWhen=StereoOn";

    // Slots are placed by hand, not computed. Knobs, switches and level sliders step by 44 pixels,
    // file boxes and thumbnails by 43: slot 3's delay knob is at 67 + 2 * 44 = 155, its file box
    // at 70 + 2 * 43 = 156. Moving a slot also means editing the browse rectangle in its options
    // string. DELAY and PAN are separate captions on the first knob's bounds, so one heading
    // serves the column.
    inline constexpr ControlRow controls[] = {
        { "switch", "OnBypass", { 7, 6, 24, 25 }, "irq_power_24x50", -1, "POWER", L::right },
        { "switch", "StereoOn", { 8, 38, 22, 16 }, "irq_stereo_22x32", -1, "STEREO", L::right },
        { "stepper", "IRType", { 148, 4, 67, 59 }, "irq_routing_67x295", -1, "ROUTING", L::left, "previous=215,11,22,22 next=215,33,22,22 upPicture=irq_arrow_up_22x44 downPicture=irq_arrow_down_22x44" },
        { "irFile", "IR1Path", { 78, 70, 106, 15 }, nullptr, -1, nullptr, L::none, "browse=193,67,16,18 browsePicture=irq_browse_16x36" },
        { "irFile", "IR2Path", { 78, 113, 106, 15 }, nullptr, -1, nullptr, L::none, "browse=193,111,16,18 browsePicture=irq_browse_16x36" },
        { "irFile", "IR3Path", { 78, 156, 106, 15 }, nullptr, -1, nullptr, L::none, "browse=193,155,16,18 browsePicture=irq_browse_16x36" },
        { "irFile", "IR4Path", { 78, 199, 106, 15 }, nullptr, -1, nullptr, L::none, "browse=193,199,16,18 browsePicture=irq_browse_16x36" },
        { "switch", "IR1On", { 10, 70, 28, 28 }, "irq_slot_a_28x56" },
        { "switch", "IR2On", { 10, 114, 28, 28 }, "irq_slot_b_28x56" },
        { "switch", "IR3On", { 10, 158, 28, 28 }, "irq_slot_c_28x56" },
        { "switch", "IR4On", { 10, 202, 28, 28 }, "irq_slot_d_28x56" },
        { "knob", "IR1Delay", { 211, 67, 34, 34 }, "knob_exp_40", -1, nullptr, L::none, "text=irQuadDelay reset=0.5" },
        { "caption", nullptr, { 211, 67, 34, 34 }, nullptr, -1, "DELAY", L::above }, // over the four slots' knobs
        { "knob", "IR2Delay", { 211, 111, 34, 34 }, "knob_exp_40", -1, nullptr, L::none, "text=irQuadDelay reset=0.5" },
        { "knob", "IR3Delay", { 211, 155, 34, 34 }, "knob_exp_40", -1, nullptr, L::none, "text=irQuadDelay reset=0.5" },
        { "knob", "IR4Delay", { 211, 199, 34, 34 }, "knob_exp_40", -1, nullptr, L::none, "text=irQuadDelay reset=0.5" },
        { "knob", "IR1Pan", { 38, 67, 34, 34 }, "knob_exp_40", -1, nullptr, L::none, stereoRule },
        { "caption", nullptr, { 38, 67, 34, 34 }, nullptr, -1, "PAN", L::above },
        { "knob", "IR2Pan", { 38, 111, 34, 34 }, "knob_exp_40", -1, nullptr, L::none, stereoRule },
        { "knob", "IR3Pan", { 38, 155, 34, 34 }, "knob_exp_40", -1, nullptr, L::none, stereoRule },
        { "knob", "IR4Pan", { 38, 199, 34, 34 }, "knob_exp_40", -1, nullptr, L::none, stereoRule },
        { "knob", "OutputLevel", { 346, 10, 34, 34 }, "knob_exp_40", -1, "OUTPUT", L::left, "reset=0.2" },
        { "switch", "IR1PhaseOn", { 193, 86, 16, 18 }, "irq_polarity_16x36" },
        { "switch", "IR2PhaseOn", { 193, 130, 16, 18 }, "irq_polarity_16x36" },
        { "switch", "IR3PhaseOn", { 193, 174, 16, 18 }, "irq_polarity_16x36" },
        { "switch", "IR4PhaseOn", { 193, 218, 16, 18 }, "irq_polarity_16x36" },
        { "slider", "IR1Level", { 72, 85, 120, 19 }, "irq_thumb_19x19", -1, nullptr, L::none, "horizontal text=mixLevel reset=1" },
        { "slider", "IR2Level", { 72, 129, 120, 19 }, "irq_thumb_19x19", -1, nullptr, L::none, "horizontal text=mixLevel reset=1" },
        { "slider", "IR3Level", { 72, 173, 120, 19 }, "irq_thumb_19x19", -1, nullptr, L::none, "horizontal text=mixLevel reset=1" },
        { "slider", "IR4Level", { 72, 217, 120, 19 }, "irq_thumb_19x19", -1, nullptr, L::none, "horizontal text=mixLevel reset=1" },
        { "irThumbnail", "impulseA_", { 248, 72, 139, 25 }, nullptr, -1, "RESPONSE", L::above, "slot=0" },
        { "irThumbnail", "impulseB_", { 248, 115, 139, 25 }, nullptr, -1, nullptr, L::none, "slot=1" },
        { "irThumbnail", "impulseC_", { 248, 158, 139, 25 }, nullptr, -1, nullptr, L::none, "slot=2" },
        { "irThumbnail", "impulseD_", { 248, 201, 139, 25 }, nullptr, -1, nullptr, L::none, "slot=3" },
    };

    // The picture list that other faces put last is left out, since these rows name their pictures
    // directly. The count comes from the array, so added rows are included.
    inline constexpr FaceRow faces[] = {
        { 2105, "irq_face_400x244", "irquad", controls, (int) std::size (controls) },
    };

    // Being inline, this is one object however many sources include the header.
    inline const Family family { faces };
}
