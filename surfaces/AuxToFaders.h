#pragma once
// Aux sends to faders: picking the aux whose sends go onto the channel faders (the aux's fader
// module does the switching and switches the previous aux off), the option that makes picking
// an aux also solo it, and the commands of section 2100 that the form and macros share.
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

class tChannel;
class tController;

inline constexpr uint16_t AuxToFadersCommandSection = 2100;
inline constexpr uint16_t AuxToFadersPanelSubID = 0, AuxToFadersSoloSubID = 1, AuxToFadersClearSubID = 2;
inline constexpr uint16_t AuxToFadersMacroGroup = 202;

// Kept in the console settings file under the field names.
struct tAuxToFadersOptions {
    bool AuxToFadersIncludesSolo = false;   // picking an aux also solos it
    bool AuxToFadersClearOnClose = false;   // closing the form clears aux-to-faders
};
tAuxToFadersOptions& AuxToFadersOptions();
// An option changed (by the command, a macro or the network): the open form shows it again.
tListenerList<>& AuxToFadersOptionsChanged();

// The aux-to-faders controller of the aux on the faders; null when none.
tController* ActiveAuxToFadersControl();
// The controllers of an aux's fader module; null when it has none.
tController* AuxToFadersControlOf(const tChannel& Aux);
tController* AuxSoloControlOf(const tChannel& Aux);

// The aux goes onto the faders, or comes off them when it is the one on them; with the solo
// option it is soloed (or unsoloed) with it.
void PickAuxToFaders(tChannel& Aux);
// The aux on the faders comes off them; with the solo option every soloed aux is unsoloed.
void AuxToFadersClearCommand();
// -1 toggles the solo option, else option := Value != 0.
void AuxToFadersSoloCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 2100/1 and 2100/2; the panel command belongs to the form.
void RegisterAuxToFadersCommands();

} // namespace zx
