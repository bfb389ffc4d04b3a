/*
 * Carries a talk switch outward: to the output routing of the module's own channel, to the "talk
 * on" of the picked destination busses and, on one console variant, to the control room. Changes
 * arrive in ProcessOutput. A change of the talk switch walks all controllers through
 * SwitchTalkToAuxes, while a buss picked during talk goes straight to SwitchTalkToAux. A table
 * kept in the session finds a module by its talkback channel number; the constructor enters the
 * module there and the destructor takes it out.
 */
#include "modules/TalkbackTrimModule.h"

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"

namespace zx {

namespace {

// The talkback input (channel type 12, channel 0).
constexpr uint16_t TalkbackInputID = ctTalkbackInput * 256;

// The talkback trim modules of the session by talkback channel number.
struct tTalkbackTrimTable : tSessionPart {
    std::array<tTalkbackTrimModule*, 256> Modules{};
};

std::array<tTalkbackTrimModule*, 256>& Table() { return Session().Part<tTalkbackTrimTable>().Modules; }

// Climbs to the root of the tree the module hangs in, and falls back to the global console when
// that root is not a tConsole.
tConsole* TalkbackTrimModuleConsoleOf(const tModule& Module) {
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

// The destination channel of a talk-to controller; 0 for any other controller.
uint16_t TalkDestination(const tController& c) {
    switch (c.ID.Parameter) {
        // A channel ID holds the type in its high byte and the number in its low byte, so band 3
        // gives ctMatrixOutputs * 256 + 3.
        case ctlTalkToMatrix: return static_cast<uint16_t>(ctMatrixOutputs * 256 + c.ID.Band);
        case ctlTalkToGroup: return static_cast<uint16_t>(ctGroupOutputs * 256 + c.ID.Band);
        case ctlTalkToAux: return static_cast<uint16_t>(ctAuxOutputs * 256 + c.ID.Band);
        default: return 0;
    }
}

// A null channel, or one without the fader control, is skipped, so callers may pass a lookup
// result unchecked.
void SetTalkOn(tChannel* Channel, bool IsOn) {
    if (tController* talk = Channel ? Channel->FindController(mtFader, 0, ctlFaderTalkOn) : nullptr)
        talk->SetFromSurface(false, IsOn ? 1.0f : 0.0f);
}

} // namespace

tTalkbackTrimModule* TalkbackTrimModule(uint8_t nChannel) { return Table()[nChannel]; }

tTalkbackTrimModule::tTalkbackTrimModule(tChannel* Parent, const tControlID& aID) : tGenericInputModule(Parent, aID) {
    // A later module with the same number takes over the entry, which is why the destructor clears
    // it only if it still points to itself.
    Table()[ID.Channel] = this;
    TalkOnControl = FindController(0, ctlTalkOn);
    TalkAutoControl = FindController(0, ctlTalkAuto);
    TalkAuxRouteTallyControl = FindController(0, ctlTalkBusses);
}

tTalkbackTrimModule::~tTalkbackTrimModule() {
    // A module of a session already swapped out is in no table.
    if (auto* t = Session().FindPart<tTalkbackTrimTable>(); t && t->Modules[ID.Channel] == this)
        t->Modules[ID.Channel] = nullptr;
}

tEngineHeader tTalkbackTrimModule::ResultSignalID() const {
    const tConsole* console = TalkbackTrimModuleConsoleOf(*this);
    const tChannel* input = console ? console->FindChannelID(TalkbackInputID) : nullptr;
    return input ? zx::ResultSignalID(*input) : tEngineHeader{};
}

void tTalkbackTrimModule::ResendControllers() {
    tGenericInputModule::ResendControllers();
    if (TalkOnControl) ProcessOutput(*TalkOnControl);
}

void tTalkbackTrimModule::ProcessOutput(tController& Controller) {
    tChannel* ch = Channel();
    switch (Controller.ID.Parameter) {
        case ctlTalkOn: {
            const bool talking = Controller.OutputValue != 0;
            if (tController* on = ch ? ch->FindController(mtOutputRouting, 0, ctlTalkOn) : nullptr)
                on->SetFromSurfaceNow(false, Controller.OutputValue);
            SwitchTalkToAuxes(talking);
            if (ConsoleVariantFlag(3) && ID.Channel < 8)
                if (tModule* cr = ModuleRefs().ControlRoomModule) cr->SetTalkbackActive(ID.Channel, talking);
            break;
        }
        case ctlTalkToMatrix:
        case ctlTalkToGroup:
        case ctlTalkToAux:
            // SwitchTalkToAuxes visits only controllers that are on, so a buss dropped during talk
            // has to be switched off here or it would stay on after the talk ends. With talk off,
            // a pick waits for the next press.
            if (TalkOnControl && TalkOnControl->OutputValue != 0) SwitchTalkToAux(Controller, Controller.OutputValue != 0);
            // Toggled so that whoever shows the picked busses sees a change.
            if (TalkAuxRouteTallyControl)
                TalkAuxRouteTallyControl->SetOutputValue(true, true,
                                                         TalkAuxRouteTallyControl->OutputValue == 0 ? 1.0f : 0.0f);
            break;
        default: break;
    }
}

void tTalkbackTrimModule::SwitchTalkToAuxes(bool IsOn) {
    // Controllers that are no talk-to, the talk switch included, drop out in SwitchTalkToAux
    // because their destination is 0.
    for (tController* c : *this)
        if (c->OutputValue != 0) SwitchTalkToAux(*c, IsOn);
}

void tTalkbackTrimModule::SwitchTalkToAux(const tController& aController, bool IsOn) {
    const uint16_t id = TalkDestination(aController);
    tConsole* console = TalkbackTrimModuleConsoleOf(*this);
    tChannel* dest = (id != 0 && console) ? console->FindChannelID(id) : nullptr;
    if (!dest) return;
    SetTalkOn(dest, IsOn);
    // The further legs of a multi-signal buss are the buss channels after its first.
    const int32_t legs = dest->DataRec.StereoMode;
    // BussID is the channel of the second leg: StereoMode 2 switches BussID alone, 6 switches
    // BussID to BussID + 4, and 0 or 1 switches nothing more.
    for (int32_t k = 0; legs >= 2 && k <= legs - 2; ++k)
        SetTalkOn(console->FindChannelID(static_cast<uint16_t>(dest->DataRec.BussID + k)), IsOn);
}

} // namespace zx
