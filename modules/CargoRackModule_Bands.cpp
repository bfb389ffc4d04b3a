// The insert rack's band solo and listen destination, its side chain and its bypasses.
#include <bitset>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "modules/CargoRackModule.h"
#include "modules/CargoRackModule_p.h"
#include "modules/ModuleMachinery.h"

namespace zx {

using namespace cargorack;

namespace {

// Input sockets of the console and of the racks: channel types 27..76.
constexpr uint16_t FirstInputSocketID = 0x1B00;
// The channel type sits in the high byte: 0x4C is 76, and the low byte 0xFF takes in the last
// channel number of that type.
constexpr uint16_t LastInputSocketID = 0x4CFF;
// The channel's EQ module stands for the channel in a key taken from these channel types.
constexpr uint8_t EQModuleType = 4;

// Relies on the order of the channel type constants: the types from inputs to group outputs are
// taken as one range, with two single types added.
bool TakesEQResult(uint8_t ChannelType) {
    return (ChannelType >= ctInputs && ChannelType <= ctGroupOutputs) || ChannelType == ctTalkbackInput ||
           ChannelType == ctMatrixOutputs;
}

// Solo bus nSolo (0, 1) hears the change of a band solo.
void ActivateSoloIn(int32_t nSolo, tController& Solo) {
    // The index is used unchecked, so nSolo has to be 0 or 1. A solo module that is not there is
    // skipped.
    if (tModule* solo = ModuleRefs().SoloModules[static_cast<size_t>(nSolo)]) solo->ActivateSolo(Solo);
}

} // namespace

// ==== Band solo ====

void tCargoRackModule::CancelBandSolo() {
    if (SoloedBand < 0) return;
    // Goes through the solo control itself, so that its value falls to 0 along with the rack's own
    // record of the soloed band.
    if (tController* solo = SoloBandControl[static_cast<size_t>(SoloedBand)])
        solo->DirectInput(TransportState().Timecode.load(), 0.0f);
    SoloedBand = -1;
}

void tCargoRackModule::DeactivateSolos() {
    CancelBandSolo();
    const tChannel* ch = Channel();
    // Calls the partner's CancelBandSolo and not its DeactivateSolos, which would call back here
    // without end while both racks carry the pair bit.
    if (ch && (ch->DataRec.ModuleSubType & StereoPairBit))
        if (tCargoRackModule* partner = PartnerRack()) partner->CancelBandSolo();
}

void tCargoRackModule::ProcessBandSolo(tController& Solo) {
    // One band at a time.
    CancelBandSolo();
    // A solo switched off leaves SoloedBand at -1, so the steps below send value 0 to the engine
    // and zero gains to the busses.
    if (Solo.OutputValue != 0 && Solo.ID.Band < BandCount) SoloedBand = Solo.ID.Band;
    SendBandSolo(Solo);
    // Gains go out before the busses are told of the solo, so each bus already has its mix of this
    // rack when it reacts.
    if (Solo1Listen) SetSoloCoefficients(0);
    if (Solo2Listen) SetSoloCoefficients(1);
    if (Solo1Listen) ActivateSoloIn(0, Solo);
    if (Solo2Listen) ActivateSoloIn(1, Solo);
}

void tCargoRackModule::SendBandSolo(const tController& Solo) {
    uint32_t value = 0;
    // The engine gets 0 for no solo, 1 for a solo with the listen source at 0, and 2 for a solo
    // with it at any other value.
    if (SoloedBand >= 0) value = (ListenSourceControl && ListenSourceControl->OutputValue != 0) ? 2 : 1;
    SendEngineMessageIfSet(GetEngineHeader(Solo.ID, 0), value);
}

void tCargoRackModule::ProcessListenDest() {
    // Cancels while Solo1Listen and Solo2Listen still name the old destination; after they change,
    // the old bus would no longer be reached by this rack's solo steps.
    CancelBandSolo();
    if (!ListenDestControl) return;
    const bool destructive = ListenDestControl->OutputValue == 0;
    // Sends on a change only. ResendControllers relies on this test: it stores the opposite state
    // first to force the message out.
    if (destructive != DestructiveListen) {
        DestructiveListen = destructive;
        SendEngineMessageIfSet(GetEngineHeader(ListenDestControl->ID, 0), destructive ? 1u : 0u);
    }
    const int32_t d = RoundValue(ListenDestControl->OutputValue);
    Solo1Listen = d & 1;
    Solo2Listen = d & 2;
}

// Sends one gain for each pair of rack signal and solo bus signal, and zero gains when no band is
// soloed, which takes the rack off the bus again.
void tCargoRackModule::SetSoloCoefficients(int32_t nSolo) {
    const tChannel* ch = Channel();
    if (!ch || ch->nAudioChannel < 0 || nSolo < 0 || nSolo > 1) return;
    const int32_t rackSignals = (StereoLinkControl && StereoLinkControl->OutputValue != 0) ? 2 : 1;
    // The even rack of a pair covers both signals.
    if (rackSignals == 2 && !EvenChannel()) return;
    const tModule* solo = ModuleRefs().SoloModules[static_cast<size_t>(nSolo)];
    const tChannel* soloChannel = solo ? solo->Channel() : nullptr;
    if (!soloChannel) return;
    const int32_t soloSignals = soloChannel->DataRec.StereoMode;
    int32_t base = 0;
    if (nSolo == 1) {
        const tModule* first = ModuleRefs().SoloModules[0];
        const tChannel* firstChannel = first ? first->Channel() : nullptr;
        if (!firstChannel) return;
        // Solo 2's coefficients start as far in as its engine channel lies behind solo 1's: with
        // solo 1 on 40 and solo 2 on 42, base is 2.
        base = soloChannel->nAudioChannel - firstChannel->nAudioChannel;
    }
    tEngineHeader h;
    InitEngineHeaderBytes(SoloMixParameter, SoloMixModule, static_cast<uint16_t>(base), h, 0,
                          static_cast<uint16_t>(ch->nAudioChannel + SoloMixChannelOffset));
    const float on = SoloedBand >= 0 ? 1.0f : 0.0f;
    // A stereo rack on engine channel 10 and a stereo solo bus with base 2 give four messages:
    // channel 266 at addresses 2 and 3, then channel 267 at 2 and 3.
    for (int32_t i = 0; i < rackSignals; ++i) {
        int32_t address = base;
        for (int32_t j = 0; j < soloSignals; ++j) {
            SetEngineHeaderAddress(h, static_cast<uint16_t>(address));
            SendEngineMessageIfSetFloat(h, StereoModeMixGain(rackSignals, i, soloSignals, j) * on);
            ++address;
        }
        h.Channel = static_cast<uint16_t>(h.Channel + 1);
    }
}

// ==== Side chain ====

void tCargoRackModule::ProcessSideChainRoute(tController& Controller) {
    tController& c = Controller;
    // The old key is released before the new one is claimed, so choosing the same socket again
    // ends with it in use.
    DisconnectSideChain(SingleBits(c.PrevOutputValue));
    // A refused or missing source shows as no route on the control, in step with the 0 that
    // ConnectSideChain stored.
    if (!ConnectSideChain(SingleBits(c.OutputValue))) c.SetOutputValue(true, false, 0.0f);
    // Without a key there is nothing external to listen to, so the bands go back to their internal
    // signal. A recall leaves the band switches alone.
    if (!(c.OutputValue > 0) && !(c.Changes & chgFromSnapshot)) SwitchAllInternalSideChain();
    // The odd rack of a pair takes the even one's key.
    if (StereoLinkControl && StereoLinkControl->NextValue != 0 && EvenChannel()) {
        const tConsole* console = OwnConsole();
        const tChannel* next = console ? console->FindChannelID(static_cast<uint16_t>(ID.IDhi() + 1)) : nullptr;
        tController* key = (next && next->Count() > 0) ? next->Items(0)->FindController(0, ctlSideChainRoute) : nullptr;
        // The odd rack handles this as a route change of its own, and the chain ends there because
        // it fails the even test above.
        if (key) key->SetFromSurface(false, c.NextValue);
    }
}

bool tCargoRackModule::ConnectSideChain(int32_t Route) {
    const tConsole* console = OwnConsole();
    tChannel* source = (console && Route != 0) ? console->FindChannelID(RouteChannelID(Route)) : nullptr;
    // Route 0 finds no source either, so clearing the route also returns false and takes the path
    // below that stores and sends 0.
    bool result = source != nullptr;
    if (source && source->DataRec.ID >= FirstInputSocketID && source->DataRec.ID <= LastInputSocketID &&
        source->Count() > 0) {
        const bool fromSnapshot = SideChainRouteControl && (SideChainRouteControl->Changes & chgFromSnapshot);
        // An input socket may turn the request down; other sources are accepted as soon as their
        // channel is found.
        result = source->Items(0)->SetSocketUse(*this, true, fromSnapshot);
    }
    if (!result) Route = 0;
    if (tChannel* ch = Channel()) ch->DataRec.KeyRoute = Route;
    // Sent for route 0 as well: the message then names no signal, which replaces the key the
    // engine had.
    SendSideChainRoute(Route);
    return result;
}

void tCargoRackModule::DisconnectSideChain(int32_t Route) {
    const tConsole* console = OwnConsole();
    tChannel* source = (console && Route != 0) ? console->FindChannelID(RouteChannelID(Route)) : nullptr;
    if (source && IsSocketRoute(Route) && source->Count() > 0) source->Items(0)->SetSocketUse(*this, false, false);
    tChannel* ch = Channel();
    // Clears the record only if it still holds this route, so releasing an old route cannot wipe a
    // newer one.
    if (ch && ch->DataRec.KeyRoute == Route) ch->DataRec.KeyRoute = 0;
}

void tCargoRackModule::SendSideChainRoute(int32_t Route) {
    // The route word is taken apart here: the channel type is in the top byte, and the leg index
    // is in bits 8 to 15.
    const uint8_t type = static_cast<uint8_t>(static_cast<uint32_t>(Route) >> 24);
    uint8_t kind = RouteModule(Route);
    if (TakesEQResult(type)) kind = EQModuleType;
    const tConsole* console = OwnConsole();
    const tChannel* source = (console && Route != 0) ? console->FindChannelID(RouteChannelID(Route)) : nullptr;
    const uint8_t index = static_cast<uint8_t>((static_cast<uint32_t>(Route) >> 8) & 0xFF);
    // A leg of a multi-leg aux or group output is its buss.
    if (source && (type == ctAuxOutputs || type == ctGroupOutputs) && source->DataRec.StereoMode > 1 && index != 0)
        source = console->FindChannelID(static_cast<uint16_t>(source->DataRec.BussID + index - 1));
    tEngineHeader signal;
    // With a module named, the key is that module's result; with 0, it is the channel's output.
    // Without a source, signal stays as it was constructed.
    if (source) signal = kind != 0 ? ModuleResultSignalID(*source, kind, RouteBand(Route)) : zx::OutputSignalID(*source);
    tEngineHeader h = GetEngineHeader(ID, 0);
    if (EngineHeaderEmpty(h)) return;
    h.Parameter = 0;
    h.Band = SideChainAddress;
    SendEngineMessage8(h, signal.IDbytes());
}

void tCargoRackModule::SwitchAllInternalSideChain() {
    // Applied at once rather than queued, to each band that has the switch; null entries are
    // skipped.
    for (tController* c : ExternalSideChainControl)
        if (c) c->SetFromSurfaceNow(false, 0.0f);
}

// ==== Bypass ====

void tCargoRackModule::SwitchAllBypass(bool Bypassed) {
    // The band changes below forget the memory (CheckAllBypass): read it first.
    const std::bitset<8> memory = BypassedBands;
    // Collected apart from BypassedBands, which is reset while the bands change. With bands 0 and
    // 3 bypassed, switching on remembers those two and bypasses all; switching off leaves 0 and 3
    // bypassed and frees the others.
    std::bitset<8> remembered;
    for (size_t b = 0; b < BypassBandControl.size(); ++b) {
        tController* band = BypassBandControl[b];
        if (!band) continue;
        float target;
        if (Bypassed) {
            remembered.set(b, band->NextValue != 0);
            target = 1.0f;
        } else {
            target = memory.test(b) ? 1.0f : 0.0f;
        }
        // Bands already at the target get no input, which spares needless messages and automation
        // entries.
        if (band->NextValue != target) band->DirectInput(TransportState().Timecode.load(), target);
    }
    // Written last, after the band changes have done their resets; switching off leaves the memory
    // empty.
    BypassedBands = Bypassed ? remembered : std::bitset<8>();
}

void tCargoRackModule::CheckAllBypass() {
    // Bands without a control do not count, so in a definition with six bands those six decide.
    bool all = true;
    for (const tController* band : BypassBandControl)
        if (band && band->NextValue == 0) all = false;
    const float value = all ? 1.0f : 0.0f;
    // Only the all-bypass control's value is brought into line here; the bands keep their own
    // settings.
    if (BypassAllControl && BypassAllControl->NextValue != value) BypassAllControl->SetOutputValue(true, false, value);
    // A band changed by hand ends the memory.
    BypassedBands.reset();
}

} // namespace zx
