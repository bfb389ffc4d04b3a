#pragma once
// The KLANG in-ear monitor processor: its console-wide state (enabled, bypassed, the two aux
// links in the console's external options), the commands of section 550 it answers through
// the command bridge ("/KD/..."), and the copies between the aux sends and their KLANG
// parameters.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

inline constexpr uint8_t ElementKlangEnabled = 3, ElementAuxCopiedToKlang = 10, ElementKlangCopiedToAux = 11,
                         ElementKlangBypassed = 12, ElementKlangRecall = 13;

struct tKlangState {
    // A reply came from the processor since KLANG was last enabled.
    bool KlangConnected = false;
    // The last value "Enable KLANG" saw (the panel's enable button also sets it when it
    // refreshes).
    int32_t LastKlangEnableValue = 255;
};
tKlangState& KlangState();

// 550/12 and 550/13: KLANG enabled or bypassed (-1 toggles). 550/12 with the value it saw last
// does nothing at all.
void EnableKlangCommand(int32_t Index, int32_t Value, bool ToNetwork);
void BypassKlangCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 550/14: the bypass state to the processor.
void BypassKlangRequest();
// 550/11: everything the processor keeps of the console.
void KlangRequestAll();
// 550/20: the console's address, the KLANG device's receive port, the audio master flag and
// the software version, to the last KLANG device of the bridge's list; nothing without one.
void KlangConsoleDescription();
// 550/21: the first reply since KLANG was enabled marks it connected.
void KlangReply();
// 550/39: passed to the processor, and with ToNetwork to the mirrored consoles.
void EnableMappedKlangChannels(int32_t Index, int32_t Value, bool ToNetwork);

// The aux sends (of the input channels, then the group busses) into their KLANG parameters:
// the gains, with Mutes the on switches, with Pans the modes (2 for a send in KLANG), the
// azimuths and on stereo channels the widths.
void CopyAuxToKlang(bool Mutes, bool Pans);
// The KLANG gains and unmutes of the sends in KLANG into the sends' gains and on switches.
void CopyKlangToAux();

// The panel's connection light: 1 while enabled, on line and connected.
int32_t KlangConnectionIndicator();

// The handlers of 550/11-14, 18-21 and 39 in the command registry.
void KlangCommandHandler(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);

// A true call into the windows that show KLANG: after KLANG was enabled, disabled or
// bypassed they follow (the aux node and KLANG panels close, the strips switch their KLANG
// rows, the surfaces bind their faders again, the aux-to-masters view and the global scope
// refresh).
class tKlangFormCalls {
public:
    virtual ~tKlangFormCalls() = default;
    virtual void KlangSwitched() { NoteUnregisteredCall("KlangForms.KlangSwitched"); }
};
inline tKlangFormCalls& KlangFormCalls() { return tUpward<tKlangFormCalls>::Get(); }

} // namespace zx
