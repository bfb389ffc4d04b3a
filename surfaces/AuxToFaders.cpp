/*
 * Puts the sends of one aux on the channel faders, and takes them off again, by giving that aux's
 * controller surface input; the fader module does the actual switching. ModuleRefs holds the
 * controller that is active now, and comparing with it decides whether a pick means on or off. The
 * solo option sits in a global that a unit reset clears, and it decides whether solos follow the
 * pick. The command list reaches the same functions once RegisterAuxToFadersCommands has run.
 */
#include "surfaces/AuxToFaders.h"

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "modules/FaderModule.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Bit 4 of a controller's Changes: set on the aux-to-faders switch when the aux is taken off
// with its solo, so that the fader module does not unsolo it a second time.
constexpr uint16_t chSoloWithFaders = 0x0010;

struct tAuxToFadersGlobals {
    tAuxToFadersOptions Options;
};

tAuxToFadersGlobals& AuxToFadersGlobals() {
    static tAuxToFadersGlobals g;
    return g;
}

// Assigning a fresh struct puts both options back to false. The listener list is a separate
// static, so its subscribers stay.
void ResetAuxToFaders() { AuxToFadersGlobals() = tAuxToFadersGlobals{}; }
[[maybe_unused]] const bool AuxToFadersResetRegistered = RegisterUnitReset("AuxToFaders", &ResetAuxToFaders);

int32_t Now() { return TransportState().Timecode.load(); }

// The cast gives null both for a channel without a fader module and for a module of another type;
// the two lookups below pass that null on to their callers.
tFaderModule* FaderOf(const tChannel& Channel) { return dynamic_cast<tFaderModule*>(Channel.FaderModule); }

} // namespace

tAuxToFadersOptions& AuxToFadersOptions() { return AuxToFadersGlobals().Options; }

tListenerList<>& AuxToFadersOptionsChanged() {
    static tListenerList<> list("AuxToFaders.OptionsChanged");
    return list;
}

tController* ActiveAuxToFadersControl() { return ModuleRefs().AuxSendsToFadersController; }

tController* AuxToFadersControlOf(const tChannel& Aux) {
    const tFaderModule* f = FaderOf(Aux);
    return f ? f->AuxToFadersControl : nullptr;
}

tController* AuxSoloControlOf(const tChannel& Aux) {
    const tFaderModule* f = FaderOf(Aux);
    return f ? f->SoloControl : nullptr;
}

void PickAuxToFaders(tChannel& Aux) {
    tController* toFaders = AuxToFadersControlOf(Aux);
    if (!toFaders) return;
    float value = 0;
    // Picking the aux that is already active leaves value at 0, which takes it off. Any other aux
    // gets 3 when bit 0x02 of MoreMiscOptions is set, else 1.
    if (toFaders != ActiveAuxToFadersControl()) value = (ConsoleMapGlobals().ConsoleRec.MoreMiscOptions & 0x02) ? 3.0f : 1.0f;
    const bool withSolo = AuxToFadersOptions().AuxToFadersIncludesSolo;
    if (withSolo)
        if (tController* solo = AuxSoloControlOf(Aux)) {
            solo->Changes &= uint16_t(~chSoloWithFaders);
            solo->SetFromSurface(false, value);
            CopyControllerUpdate(Aux, solo->ID, false, false, false, false, false, false, value);
        }
    // Only taking off together with the solo sets the mark; each other pick clears it, so a stale
    // mark cannot suppress a later unsolo. This has to come before SurfaceInput, which sets the
    // switching off.
    if (withSolo && value == 0) toFaders->Changes |= chSoloWithFaders;
    else toFaders->Changes &= uint16_t(~chSoloWithFaders);
    toFaders->SurfaceInput(Now(), value);
}

void AuxToFadersClearCommand() {
    // Done whatever the option says; the option only decides whether the solos are cleared as
    // well.
    if (tController* c = ActiveAuxToFadersControl()) c->SurfaceInput(Now(), 0.0f);
    if (!AuxToFadersOptions().AuxToFadersIncludesSolo) return;
    const tConsole* console = Console();
    const tGroup* auxes = console ? console->FindGroup(ctAuxOutputs) : nullptr;
    if (!auxes) return;
    // Goes through the whole aux group, not just the aux that was on the faders, and leaves solos
    // alone whose output is already 0.
    for (int32_t i = 0; i < auxes->Count(); ++i)
        if (const tChannel* aux = auxes->Items(i))
            if (tController* solo = AuxSoloControlOf(*aux); solo && solo->OutputValue != 0) solo->SetFromSurface(false, 0.0f);
}

void AuxToFadersSoloCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    bool& option = AuxToFadersOptions().AuxToFadersIncludesSolo;
    option = Value == -1 ? !option : Value != 0;
    AuxToFadersOptionsChanged().Announce();
    // With ToNetwork false the change stays on this unit; listeners have been told in either case.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(AuxToFadersCommandSection, AuxToFadersSoloSubID, Index, Value);
}

void RegisterAuxToFadersCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Looking each entry up first lets this function run again without adding a command twice.
    if (!list.Find(AuxToFadersCommandSection, AuxToFadersSoloSubID))
        list.CreateItem(AuxToFadersCommandSection, AuxToFadersSoloSubID, "Aux to Faders activates Solo",
                        AuxToFadersMacroGroup,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                            AuxToFadersSoloCommand(Index, Value, ToNetwork);
                        },
                        0, 1);
    if (!list.Find(AuxToFadersCommandSection, AuxToFadersClearSubID))
        list.CreateItem(AuxToFadersCommandSection, AuxToFadersClearSubID, "Aux to Faders clear", AuxToFadersMacroGroup,
                        [](tCommandList*, uint16_t, int32_t, int32_t, bool) { AuxToFadersClearCommand(); }, 0, 0);
}

} // namespace zx
