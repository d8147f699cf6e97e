#pragma once

// The Spoolix player (id 2104): the file's name and the position display in
// one window, the record, stop, play, loop and load buttons under it and the
// output level. It has no power switch.

#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Spoolix
{
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        { "cursor", "audioCursor_", { 12, 36, 178, 83 }, "spx_marker_26x32" },
        { "fileLoad", "AudioFilePath", { 156, 122, 27, 27 }, "spx_load_27x54", -1, "LOAD", L::below },
        { "fileName", "fileName_", { 18, 19, 164, 17 }, nullptr, -1, nullptr, L::none, "text=AudioFilePath" },
        { "transport", "playButton_", { 87, 122, 26, 27 }, "spx_play_26x54", -1, "PLAY", L::below, "action=play" },
        { "transport", "loopButton_", { 113, 122, 26, 27 }, "spx_loop_26x54", -1, "LOOP", L::below, "action=loop" },
        { "transport", "stopButton_", { 61, 122, 26, 27 }, "spx_stop_26x54", -1, "STOP", L::below, "action=stop" },
        { "knob", "OutputLevel", { 130, 159, 54, 60 }, "spx_knob_54x60", -1, "LEVEL", L::below, "plain" },
        { "transport", "recordingButton_", { 18, 123, 42, 43 }, "spx_record_42x86", -1, "REC", L::below, "action=record" },
    };

    inline constexpr FaceRow faces[] = {
        { 2104, "spx_face_200x244", "player", controls, (int) std::size (controls), nullptr,
          "OnBypass: the player has no power switch; RecordedAudioFilePath: written by the save after a recording" },
    };

    inline const Family family { faces };
}
