#pragma once

// The Hydrane bass amps Valve, Fet and Drive (ids 124 to 126): one channel,
// ten knobs (the two mid frequencies in hertz) and three switches: the
// compressor beside its knob and a boost over each of Low and High.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Hydrane
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr auto controls = rows (
        power ({ 333, 75, 40, 62 }, "POWER", L::above),
        knob ("Gain", { 25, 29, 40, 48 }, "GAIN"),
        knob ("Compressor", { 25, 100, 40, 48 }, "COMP"),
        knob ("Contour", { 25, 171, 40, 48 }, "CONTOUR"),
        knob ("OutputVolume", { 333, 171, 40, 48 }, "VOLUME"),
        knobs ({ 105, 91, 40, 48 }, 50, { { "Low", "LOW" }, { "MidLow", "MID LOW" }, { "MidHigh", "MID HIGH" }, { "High", "HIGH" } },
               L::below),
        knob ("MidLowFreq", { 149, 33, 40, 48 }, "FREQ", L::above, "knob", "text=midLowFrequency"),
        knob ("MidHighFreq", { 213, 33, 40, 48 }, "FREQ", L::above, "knob", "text=midHighFrequency"),
        toggle ("CompressorOn", { 61, 90, 20, 20 }, "comp", "ON", L::right),
        toggle ("LowBoostOn", { 116, 55, 19, 30 }, "amp_boost_19x60", "BOOST", L::above),
        toggle ("HighBoostOn", { 266, 55, 19, 30 }, "amp_boost_19x60", "BOOST", L::above),
        cog ({ 370, 13, 17, 17 }));

    // Valve and Drive share their pictures; Fet has its own compressor
    // button and the dark cog.
    inline constexpr const char* valvePictures =
        "power=amp_power_40x124 knob=knob_amp_chrome_40 comp=amp_comp_20x40 cog=amp_cog_white_17x51";

    inline constexpr FaceRow faces[] = {
        face (124, "amp_hydrane_valve_400x244", controls, valvePictures),
        face (125, "amp_hydrane_fet_400x244", controls,
              "power=amp_power_40x124 knob=knob_amp_chrome_40 comp=amp_chbutton_20x40 cog=amp_cog_dark_17x51"),
        face (126, "amp_hydrane_drive_400x244", controls, valvePictures),
    };

    inline const Family family { faces };
}
