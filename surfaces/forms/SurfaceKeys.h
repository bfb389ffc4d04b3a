#pragma once
// Surface keys bound to on-screen buttons: the transport panel's keys on the master sections'
// macro keys, and the surfaces' side of the model's calls into them.
#include "surfaces/Surfaces.h"

namespace zx {

class TTransportForm;

// On: macro keys 0..4 of every master section take the panel's Rewind, FForward, Play, Stop
// and Record buttons with their pictures, lit in colour 21 while the button is on; macro LCDs
// 5..9 are blanked. Off: keys 0..4 are released and blanked and the macro keys go back to the
// macros. The panel keeps the state; nothing without a panel.
void AssignAutomationMacroKeys(TTransportForm* TransportPanel, bool On);

// The surfaces' side of the model's calls into them.
void RegisterSurfaceCalls();

} // namespace zx
