/*
 * Processes a graphic EQ channel's controllers: gains and trim are limited and sent to the engine,
 * while the safe and gang switches change the channel's record. ResendControllers passes
 * ProcessOutput only the route, in switch, gains and trim, not the gang switch, whose processing
 * would count as a press. One pending gang number, shared by the graphic EQ modules, carries a
 * gang from one press to the next.
 */
#include "modules/GraphicEQModule.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Names.h"
#include "foundation/Module.h"

namespace zx {

namespace {

constexpr uint8_t ctlRoute = 0;
constexpr uint8_t ctlGraphicEQModuleIn = 2;
constexpr uint8_t ctlGang = 5;
constexpr uint8_t ctlBandGain = 7;
constexpr uint8_t ctlTrim = 60;
constexpr uint8_t ctlFullSafe = 240;

// A pending gang number that forms a new gang at the next join.
constexpr uint8_t NewGangPending = 255;

// 0 means that no gang is waiting for further members.
uint8_t& PendingGang() { return PendingGangs().Numbers[0]; }

} // namespace

void tGraphicEQModule::ResendControllers() {
    tGenericInputModule::ResendControllers();
    for (tController* c : *this) {
        const uint8_t p = c->ID.Parameter;
        if (p == ctlRoute || p == ctlGraphicEQModuleIn || p == ctlBandGain || p == ctlTrim) ProcessOutput(*c);
    }
}

void tGraphicEQModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    if (c.ID.ChannelType != ctGraphicEQs) {
        tGenericInputModule::ProcessOutput(c);
        return;
    }
    switch (c.ID.Parameter) {
        case ctlRoute:
        case ctlGraphicEQModuleIn: tGenericInputModule::ProcessOutput(c); break;
        case ctlGang: ProcessGang(c); break;
        case ctlBandGain: SendLimited(c, MaxBandGainDB, false); break;
        case ctlTrim: SendLimited(c, MaxTrimDB, true); break;
        case ctlFullSafe: ProcessSafe(c); break;
        default: break;   // meters and the name
    }
}

void tGraphicEQModule::SendLimited(const tController& Controller, float Limit, bool Linear) {
    const tEngineHeader h = GetEngineHeader(Controller.ID, 0);
    float v = std::clamp(Controller.OutputValue, -Limit, Limit);
    if (Linear) v = DBToLinear(v);
    SendEngineMessageIfSetFloat(h, v);
}

void tGraphicEQModule::ProcessSafe(tController& SafeControl) {
    tChannel* ch = Channel();
    if (!ch) return;
    // Clearing first removes other bits as well, so the set ends as bit 0 alone or empty.
    ch->DataRec.SnapshotSafe.reset();
    if (SafeControl.OutputValue != 0) ch->DataRec.SnapshotSafe.set(0);
}

void tGraphicEQModule::ProcessGang(tController& GangControl) {
    tController& c = GangControl;
    tChannel* ch = Channel();
    if (!ch) return;
    const bool joining = ch->DataRec.GangMember == 0;
    uint8_t& pending = PendingGang();
    if (c.Changes & (chgNoGangInput | chgFromSnapshot)) {
        // A recall or a peer console names the gang the channel is to be in (0: none).
        SetGangMember(*ch, static_cast<uint8_t>(std::clamp(RoundValue(c.OutputValue), 0, 255)));
    } else {
        // The first press with pending 0 asks for 255. If the channel gets gang 3, pending becomes
        // 3 and the next channel pressed joins gang 3; pressing a member again takes it to 0.
        if (joining && pending == 0) pending = NewGangPending;
        SetGangMember(*ch, joining ? pending : 0);
    }
    // The number is read back from the channel, because a request with 255 ends as the number of
    // the gang formed.
    c.SetOutputValue(true, false, static_cast<float>(ch->DataRec.GangMember));
    // The next graphic EQ pressed joins the gang this one claimed.
    if (!(c.Changes & chgFromSnapshot) && joining && pending == NewGangPending) pending = ch->DataRec.GangMember;
    SetSessionModified(true);
}

} // namespace zx
