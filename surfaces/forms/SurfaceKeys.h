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

// The smart keys of every master section show the macros of the shown smart-key bank (a macro
// key whose state matches, or the first macro of a key): the name on the key's LCD in its
// colour; keys without a macro are cleared. A bank reserved for the transport gives the keys to
// the transport panel instead.
void TallySmartKeys();
// A master section with bank keys lights the shown bank's key only; one without shows the macros
// of keys 0..7 whose state matches.
void TallyMacroButtons();

// The surfaces' side of the model's calls into them; the smart keys, the floating macro labels
// and the info bars follow the macro list's changes.
void RegisterSurfaceCalls();

} // namespace zx
