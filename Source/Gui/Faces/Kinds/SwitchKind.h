#pragma once

// "switch": a two-state image switch over a switch parameter (the power
// switch, the Pistrel bright switch, the Hydrane compressor and boost
// switches), macro-assignable to the eight toggle switches. A click writes
// 1 or 0 and the switch reports the change itself ("Halvex2StateButton");
// it shows "on" above 0.5. Option "invert": the strip's frames swapped;
// "plain": a switch that takes no macro.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind switchKind;
inline const FaceKinds::Registration switchRegistration { switchKind };
