/*
 * Turns changes of an insert rack's controls into engine messages, stereo pairing, gang membership
 * and recall protection. The constructor looks the controls up once, and ProcessOutput then hands
 * a changed control to the step for its parameter, often finishing in the generic input's own
 * handling. Pairing works on two neighbouring channels: the even rack copies its values to the odd
 * one, and both join one gang through a pending gang number that racks share. That number carries
 * over from one rack's call to the next, so the even rack has to claim the gang before the odd one
 * follows.
 */
#include "modules/CargoRackModule.h"

#include <algorithm>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/Module.h"
#include "modules/CargoRackModule_p.h"

namespace zx {

using namespace cargorack;

namespace {

// A pending gang number that forms a new gang at the next join.
constexpr uint8_t NewGangPending = 255;

// Shared between racks rather than held per rack: ProcessGang leaves a gang number here for the
// next rack that joins. 0 means that no gang is waiting.
uint8_t& PendingGang() { return PendingGangs().Numbers[0]; }
// Holds the pending number while a stereo pair forms, so that pairing does not disturb a gang the
// user was in the middle of building.
uint8_t& SavedPendingGang() { return PendingGangs().Saved; }

} // namespace

// ==== Creation ====

tCargoRackModule::tCargoRackModule(tChannel* Parent, const tControlID& aID) : tGenericInputModule(Parent, aID) {
    TypeControl = FindController(0, ctlType);
    StereoLinkControl = FindController(0, ctlStereoLink);
    GangControl = FindController(0, ctlGang);
    SafeControl = FindController(0, ctlFullSafe);
    BypassAllControl = FindController(0, ctlAllBypass);
    ListenSourceControl = FindController(0, ctlListenSource);
    ListenDestControl = FindController(0, ctlListenDest);
    SideChainRouteControl = FindController(0, ctlSideChainRoute);
    RightOutputMeter = FindController(0, ctlRightOutputMeter);
    for (uint8_t b = 0; b < BandCount; ++b) {
        ExternalSideChainControl[b] = FindController(b, ctlExternalSideChain);
        BypassBandControl[b] = FindController(b, ctlBandBypass);
        SoloBandControl[b] = FindController(b, ctlBandSolo);
    }
    BandTypeControl[0] = FindController(0, ctlFilterType);
    // Band 0 is bound above, so this takes the first filter type found on another band, whichever
    // band that is, and stops there.
    for (tController* c : *this)
        if (c->ID.Parameter == ctlFilterType && c->ID.Band != 0) {
            BandTypeControl[1] = c;
            break;
        }
    BandQControl[0] = FindController(0, ctlQ);
    BandQControl[1] = FindController(5, ctlQ);
    for (uint8_t p : {ctlAttack, ctlRelease})
        if (tController* c = FindController(0, p)) BuildAttackReleaseCurve(*c);
    if (ListenDestControl) {
        // Starts from the state the control already has, so that ProcessListenDest sends a message
        // only on a later change.
        DestructiveListen = ListenDestControl->OutputValue == 0;
        const int32_t d = RoundValue(ListenDestControl->OutputValue);
        // The value is read as two bits: 1 is solo 1, 2 is solo 2, 3 is both and 0 is neither,
        // which is the destructive listen.
        Solo1Listen = d & 1;
        Solo2Listen = d & 2;
    }
}

tCargoRackModule::~tCargoRackModule() {
    // A channel of a session state that was swapped out keeps its engine channels: the
    // running session's racks hold them now.
    tChannel* ch = Channel();
    if (ch && ch->nAudioChannel != -1 && ch->OfSwappedInSession()) CargoRackUnAssignEngineChannels(*ch);
}

void tCargoRackModule::BuildAttackReleaseCurve(tController& Controller) {
    tControllerLibrary* def = Controller.Lib;
    // The table belongs to the definition, so without a table or a first seed point there is
    // nothing to fill or to scale from.
    if (!def || !def->ResponseLUT || !def->ResponseSeed || def->ResponseSeed->nPoints < 1 ||
        !def->ResponseSeed->ResponsePoints)
        return;
    tResponseLUT& table = *def->ResponseLUT;
    // A first entry other than 0 shows that an earlier rack with this definition has filled the
    // table already.
    if (table[0] != 0) return;
    // Three decades from the seed's first point.
    const double first = def->ResponseSeed->ResponsePoints[0].Value;
    // Each step multiplies by the same factor: entry 0 is the first point itself, entry 85 ten
    // times it (3 * 85 / 255 = 1) and entry 170 a hundred times it.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<float>(std::pow(10.0, 3.0 * static_cast<double>(i) / 255.0) * first);
}

// ==== Engine output ====

tEngineHeader tCargoRackModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tGenericInputModule::GetEngineHeader(ControlID, nSignal);
    // An empty header goes back untouched, because callers test for emptiness to decide whether to
    // send at all.
    if (EngineHeaderEmpty(h)) return h;
    if (ControlID.Parameter == ctlSideChainRoute) {
        SetEngineHeaderAddress(h, SideChainAddress);
        h.Parameter = 0;
    } else if (ControlID.Parameter == ctlExternalSideChain) {
        // The engine knows a band's external key switch under the route's parameter number, 22
        // instead of 23; the band in the header is left as it was.
        h.Parameter = ctlSideChainRoute;
    }
    return h;
}

void tCargoRackModule::ResendControllers() {
    tGenericInputModule::ResendControllers();
    // The opposite of what the destination asks, so that its message goes out below.
    DestructiveListen = ListenDestControl && ListenDestControl->OutputValue != 0;
    for (tController* c : *this) {
        const uint8_t p = c->ID.Parameter;
        // The gang is left out because ProcessGang toggles membership: running it again would take
        // a ganged rack out of its gang.
        if (c->Lib && c->Lib->SnapshotType != 0 && p != ctlGang) ProcessOutput(*c);
        if (p == ctlCVMeter) c->SetOutputValue(true, true, CVMeterRest);
    }
    // Pairs again from the stored link value, which also puts the right leg's meter back on the
    // list.
    if (StereoLinkControl && StereoLinkControl->NextValue != 0) SwitchStereo();
}

void tCargoRackModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        case ctlSourceRoute:
            // A change that came from a gang or peer, or from a recall, leaves the link alone;
            // only a direct route change may switch it.
            if (!(c.Changes & (chgNoGangInput | chgFromSnapshot))) CheckStereoSource();
            tGenericInputModule::ProcessOutput(c);
            break;
        case ctlAllBypass:
            // The band bypasses are left as they are when the change carries the no-gang mark.
            if (!(c.Changes & chgNoGangInput)) SwitchAllBypass(c.OutputValue != 0);
            tGenericInputModule::ProcessOutput(c);
            break;
        case ctlBandBypass:
            CheckAllBypass();
            tGenericInputModule::ProcessOutput(c);
            break;
        case ctlFilterType:
            // The engine knows one filter type only.
            if (c.OutputValue != 1) c.SetOutputValue(true, true, 1.0f);
            tGenericInputModule::ProcessOutput(c);
            break;
        case ctlSideChainRoute: ProcessSideChainRoute(c); break;
        case ctlBandSolo: ProcessBandSolo(c); break;
        case ctlListenDest: ProcessListenDest(); break;
        case ctlStereoLink:
            if (c.OutputValue != 0) SwitchStereo();
            else SwitchMono();
            tGenericInputModule::ProcessOutput(c);
            break;
        case ctlType:
        case ctlName: break;
        case ctlListenSource:
            // The listen source has no message of its own: it decides whether the solo message
            // carries 1 or 2, so the running band solo is sent again.
            if (SoloedBand >= 0 && SoloBandControl[static_cast<size_t>(SoloedBand)])
                SendBandSolo(*SoloBandControl[static_cast<size_t>(SoloedBand)]);
            break;
        case ctlGang: ProcessGang(c); break;
        case ctlFullSafe: ProcessSafe(c); break;
        default: tGenericInputModule::ProcessOutput(c); break;
    }
}

// ==== Stereo pairing ====

bool tCargoRackModule::EvenChannel() const { return (ID.Channel & 1) == 0; }

// Flipping the lowest bit finds the neighbour from either side: channel 6 gives 7 and channel 7
// gives 6.
tChannel* tCargoRackModule::PartnerChannel() const {
    const tConsole* console = OwnConsole();
    return console ? console->FindChannelID(static_cast<uint16_t>(ID.IDhi() ^ 1)) : nullptr;
}

// Null as well when the partner channel exists but holds no rack module, so callers have to test
// the result.
tCargoRackModule* tCargoRackModule::PartnerRack() const {
    const tChannel* partner = PartnerChannel();
    return partner ? dynamic_cast<tCargoRackModule*>(partner->FindFirstModule(mtCargoRack)) : nullptr;
}

tChannel* tCargoRackModule::RouteMainChannel(int32_t Route) const {
    const tConsole* console = OwnConsole();
    tChannel* c = console ? console->FindChannelID(RouteChannelID(Route)) : nullptr;
    if (c && c->ChannelGroup() == ctBusses) c = GetMainChannel(*c);
    return c;
}

void tCargoRackModule::CheckStereoSource() {
    if (!RoutingSwitchesStereo || !SourceRouteControl || !StereoLinkControl) return;
    tController& link = *StereoLinkControl;
    if (SourceRouteControl->OutputValue > 0) {
        // A stereo source makes a mono rack stereo, a mono source a stereo rack mono.
        const tChannel* source = RouteMainChannel(SingleBits(SourceRouteControl->OutputValue));
        // With a mono link, a source of mode 2 differs and sets the link to 1; with a stereo link,
        // a source of mode 1 sets it to 0. A stereo link and a mode 2 source agree, and nothing is
        // sent.
        if (source && (link.NextValue == 0) != (source->DataRec.StereoMode == 1))
            link.SetFromSurface(false, source->DataRec.StereoMode == 2 ? 1.0f : 0.0f);
    } else {
        // The route was cleared, so the source it had before decides: losing a source of two or
        // more signals ends the pairing.
        const tChannel* previous = RouteMainChannel(SingleBits(SourceRouteControl->PrevOutputValue));
        if (previous && previous->DataRec.StereoMode >= 2) link.SetFromSurface(false, 0.0f);
    }
}

void tCargoRackModule::SwitchStereo() {
    // Solos end before the pair changes, since the gains sent to the solo busses depend on whether
    // the rack counts as one signal or two.
    DeactivateSolos();
    tChannel* ch = Channel();
    if (!ch) return;
    tChannel* partner = PartnerChannel();
    if (!partner || partner->CargoRackType() != ch->CargoRackType()) {
        // Refused: a pair needs a partner of the same rack type.
        if (StereoLinkControl) StereoLinkControl->SetOutputValue(true, true, 0.0f);
        return;
    }
    // The pair bit may not be set yet, in which case DeactivateSolos above has not reached the
    // partner; its rack is therefore told directly.
    if (tCargoRackModule* rack = PartnerRack()) rack->DeactivateSolos();
    const bool even = EvenChannel();
    if (even) {
        CopyControllers(*partner);
        // With a pending number of 3, the 3 is put aside and 0 makes ProcessGang form a new gang,
        // say 5. The odd rack then joins 5, and the pending number goes back to 3.
        SavedPendingGang() = PendingGang();
        PendingGang() = 0;
    }
    if (GangControl) {
        // A channel outside a gang joins one: the even rack claims it, the odd one follows.
        GangControl->Changes |= chLocalOnly;
        GangControl->SetFromSurfaceNow(false, 1.0f);
    }
    ch->DataRec.ModuleSubType |= StereoPairBit;
    if (even && RightOutputMeter) {
        // The right leg runs on the second engine channel.
        tEngineHeader h = ResultSignalID();
        if (!EngineHeaderEmpty(h)) {
            h.Channel = static_cast<uint16_t>(h.Channel + 1);
            RightOutputMeter->AudioID = h;
            DMAListAddMeter(*RightOutputMeter);
        }
    }
}

void tCargoRackModule::SwitchMono() {
    // Has to come before the pair bit is cleared below, because DeactivateSolos uses that bit to
    // find out whether a partner's solo must end too.
    DeactivateSolos();
    if (GangControl) {
        GangControl->Changes |= chLocalOnly;
        GangControl->SetFromSurfaceNow(false, 0.0f);
    }
    if (RightOutputMeter) DMAListRemoveMeter(*RightOutputMeter);
    if (tChannel* ch = Channel()) ch->DataRec.ModuleSubType &= static_cast<uint8_t>(~StereoPairBit);
}

void tCargoRackModule::CopyControllers(tChannel& ToChannel) {
    tChannel* ch = Channel();
    // The rack is the only module of its channel, so the target is the first item. Copying to
    // itself or to an empty channel does nothing.
    tModule* target = ToChannel.Count() > 0 ? ToChannel.Items(0) : nullptr;
    if (!ch || !target || target == this) return;
    for (int32_t i = 0; i < Count() && i < target->Count(); ++i) {
        const tController* c = Items(i);
        const uint8_t p = c->ID.Parameter;
        if (p == ctlSourceRoute || p == ctlListenDest || p == ctlStereoLink || p == ctlGang || p == ctlName) continue;
        // Meter values are measurements of the source rack and mean nothing on the target.
        if (c->Lib && c->Lib->DataType == dtMeterData) continue;
        tController* t = target->Items(i);
        // Racks of one type have their controllers at the same places.
        if (t->ID.Parameter != p || t->ID.Band != c->ID.Band) continue;
        t->SetFromSurface(false, c->NextValue);
    }
    ToChannel.DataRec.Preset = ch->DataRec.Preset;
    SetChannelName(ToChannel, ch->DataRec.Title.str(), true, false, true);
}

// ==== Safe and gang ====

void tCargoRackModule::ProcessSafe(tController& Controller) {
    tChannel* ch = Channel();
    if (!ch) return;
    // The whole rack is protected as one unit: bit 0 stands for all of it, and other bits are
    // cleared so that none is left over.
    ch->DataRec.SnapshotSafe.reset();
    if (Controller.OutputValue != 0) ch->DataRec.SnapshotSafe.set(0);
}

void tCargoRackModule::ProcessGang(tController& Controller) {
    tController& c = Controller;
    tChannel* ch = Channel();
    if (!ch) return;
    // Membership is toggled: a channel without a gang joins, and one that has a gang leaves it,
    // whatever number is pending or named.
    const bool joining = ch->DataRec.GangMember == 0;
    uint8_t& pending = PendingGang();
    uint8_t n;
    if (c.Changes & (chgNoGangInput | chgFromSnapshot)) {
        // A recall or a peer console names the gang.
        n = static_cast<uint8_t>(std::clamp(RoundValue(c.OutputValue), 0, 255));
    } else {
        // The first rack to join while nothing is pending asks for a new gang; the real number is
        // known only after SetGangMember has run.
        if (joining && pending == 0) pending = NewGangPending;
        n = pending;
    }
    SetGangMember(*ch, joining ? n : 0);
    // Reads the number back from the channel record, so the control shows the gang really given
    // instead of the 255 that asked for a new one.
    c.SetOutputValue(true, true, static_cast<float>(ch->DataRec.GangMember));
    if (joining && !(c.Changes & chgFromSnapshot)) {
        // The next rack pressed joins the gang this one claimed; the odd rack of a pair gives
        // back the number the even one put aside.
        if (pending == NewGangPending) pending = ch->DataRec.GangMember;
        else if (!EvenChannel()) pending = SavedPendingGang();
    }
    SetSessionModified(true);
}

} // namespace zx
