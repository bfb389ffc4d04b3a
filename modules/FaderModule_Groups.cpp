// The fader module's memberships: control groups, the join-leave switch, channel safes,
// gangs, multis, aux pan links and the aux-sends assignments.
#include <typeinfo>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "modules/FaderModule.h"
#include "modules/FaderModule_p.h"
#include "modules/ModuleNotices.h"
#include "modules/SendModules.h"

namespace zx {

using namespace fader;

namespace {

// One controller carries at most 24 groups. A bit pattern up to 0xFFFFFF has at most the lowest
// exponent bit of a float set, so no mask can become a NaN or an infinity while it travels as a
// controller value.
constexpr uint32_t Mask24 = 0xFFFFFF;

uint32_t MaskOf(const tController* c) { return c ? static_cast<uint32_t>(SingleBits(c->NextValue)) & Mask24 : 0; }
float MaskValue(uint32_t Mask) { return BitsSingle(static_cast<int32_t>(Mask & Mask24)); }

// The branded safes on models with Tamblor processing: module type, parameter, set member.
struct tBrandedSafe {
    // Member is the bit in SnapshotSafe. Parameters 241, 244 and 245 are also numbers of the fader
    // module's own safes, which use the parameter number as their bit, so the branded ones take
    // 251 to 253 to stay apart.
    uint8_t Module, Parameter, Member;
};
constexpr tBrandedSafe kBrandedSafes[] = {{26, 241, 251}, {28, 244, 252}, {29, 245, 253}};

bool SafeApplies(const tChannel& Channel, uint8_t Parameter) {
    const tConsole* console = Console();
    return console && console->ChannelSafeValid(Channel.DataRec.ID, Parameter);
}

// Whether the console has a node channel (the nodal processing group): a send's nodal
// processor is one, and it is where the send's processor safe is set.
bool HasNodeChannels() {
    const tConsole* console = Console();
    const tGroup* nodes = console ? console->FindGroup(ctNodal) : nullptr;
    return nodes && nodes->Count() > 0;
}

// The input channels of the console (types 1..4).
std::vector<tChannel*> InputChannels() {
    std::vector<tChannel*> list;
    if (tConsole* console = Console())
        for (uint8_t t = 1; t <= 4; ++t)
            if (tGroup* g = console->FindGroup(t))
                for (tChannel* ch : *g) list.push_back(ch);
    return list;
}

} // namespace

// ==== Control groups ====

tControlGroupSet tFaderModule::GetCGbits() const {
    // Controller 0 supplies groups 0 to 23 and controller 1 groups 24 to 47, so bit 6 of the
    // second mask becomes group 30. SetControlGroups splits a set by the same rule and
    // ProcessJoinLeave finds its bit by it; the three must change together.
    const uint64_t bits = uint64_t(MaskOf(ControlGroupsControl[0])) | (uint64_t(MaskOf(ControlGroupsControl[1])) << 24);
    return tControlGroupSet(bits);
}

// Works on the difference between the stored set and NewSet. Each group left or joined adjusts a
// running VCA level and mute, and only the totals are sent at the end. The first loop neither
// leaves nor joins a group that is in both sets.
void tFaderModule::SetControlGroups(const tControlGroupSet& NewSet, bool FromRecall, bool UpdateOption, bool Deferred) {
    tChannel* ch = Channel();
    if (!ch) return;
    tChannelRec& rec = ch->DataRec;
    const uint8_t selected = FaderModuleSettings().SelectedControlGroup;
    tController* joinLeave = FindController(ID.Band, 23);
    float level = VCAControl ? VCAControl->NextValue : 0.0f;
    bool cgMute = VCAMuteControl && VCAMuteControl->NextValue != 0;
    bool autoMuteHit = false;
    const tControlGroupSet oldSet = rec.ControlGroups;
    for (int32_t i = 0; i < MaxControlGroups; ++i) {
        tModule* g = ControlGroupModule(i);
        if (!g) continue;
        const tController* mode = GroupController(*g, 25);
        const tController* fader = GroupController(*g, 33);
        const tController* mute = GroupController(*g, 34);
        const tController* autoMute = GroupController(*g, 22);
        const bool postFader = mode && mode->Value != 0;
        if (oldSet.test(size_t(i)) && !NewSet.test(size_t(i))) {
            g->Leave(*this);
            if (i == selected && joinLeave) joinLeave->SetOutputValue(true, true, 0.0f);
            // The level is a running sum of group faders, so leaving takes back what joining
            // added: a total of -10 that leaves a group at -10 and joins one at -3 ends at -3.
            if (postFader && fader) level -= fader->OutputValue;
            if (!FromRecall) autoMuteHit = autoMuteHit || On(autoMute);
            // Provisional: another muted group may still hold the channel, and the later pass over
            // the new memberships puts that right.
            if (On(mute)) cgMute = false;
        }
        if (NewSet.test(size_t(i)) && !oldSet.test(size_t(i))) {
            g->JoinAt(*this, g->MemberCount());
            if (i == selected && joinLeave) joinLeave->SetOutputValue(true, true, 1.0f);
            if (postFader && fader) level += fader->OutputValue;
            if (!FromRecall) autoMuteHit = autoMuteHit || On(autoMute);
            if (mute && mute->NextValue != 0) cgMute = true;
        }
    }
    const bool muteChanged = VCAMuteControl && VCAMuteControl->NextValue != (cgMute ? 1.0f : 0.0f);
    if (muteChanged) VCAMuteControl->Changes |= chInternal | chRecalled;
    // A channel that belongs to no control group is muted, one that belongs to one unmuted.
    if (autoMuteHit && ChannelMuteControl) {
        const float v = NewSet.none() ? 1.0f : 0.0f;
        // autoMuteHit stays set only if the channel mute really changes, because together with a
        // level change it later decides whether parameter 35 goes to the engine.
        if (ChannelMuteControl->OutputValue != v) ChannelMuteControl->SetFromSurface(UpdateOption, v);
        else autoMuteHit = false;
    }
    if (NewSet != rec.ControlGroups) {
        rec.ControlGroups = NewSet;
        if (CGReadoutControl) CGReadoutControl->StoreTallyOutput(true);
        const uint64_t bits = NewSet.to_ullong();
        if (ControlGroupsControl[0])
            ControlGroupsControl[0]->SetOutputValue(false, false, MaskValue(static_cast<uint32_t>(bits)));
        if (ControlGroupsControl[1])
            ControlGroupsControl[1]->SetOutputValue(false, false, MaskValue(static_cast<uint32_t>(bits >> 24)));
    }
    const bool levelChanged = VCAControl && VCAControl->NextValue != level;
    if (levelChanged) VCAControl->Changes |= chRecalled | chLevelSet;
    // Sent only when a mute and the level change together, once per signal and ahead of the new
    // VCA values. The header is looked up under parameter 34 and then turned to 35; a signal with
    // an empty header is skipped and the others still go.
    if ((muteChanged || autoMuteHit) && levelChanged) {
        const tControlID id = ParameterID(34);
        for (int32_t s = 0; s < nSignals; ++s) {
            tEngineHeader h = GetEngineHeader(id, s);
            if (EngineHeaderEmpty(h)) continue;
            h.Parameter = 35;
            SendEngineMessage(h, 1);
        }
    }
    // One muted group is enough to keep the mute. A member of muted groups 3 and 7 that leaves 3
    // has cgMute at false here, and group 7 sets it back to true. muteChanged was decided earlier
    // and stays set, so the control is sent 1.
    for (int32_t i = 0; i < MaxControlGroups; ++i)
        if (rec.ControlGroups.test(size_t(i)))
            if (tModule* g = ControlGroupModule(i); g && On(GroupController(*g, 34))) cgMute = true;
    if (Deferred) {
        if (muteChanged) VCAMuteControl->SurfaceInput(Now(), cgMute ? 1.0f : 0.0f);
        if (levelChanged) VCAControl->SurfaceInput(Now(), level);
    } else {
        if (muteChanged) VCAMuteControl->DirectInput(Now(), cgMute ? 1.0f : 0.0f);
        if (levelChanged) VCAControl->DirectInput(Now(), level);
        // Outside a recall nothing else releases a message held back just now.
        if (!FromRecall) SendDeferredEngineMessages(true);
    }
    for (int32_t i = 0; i < MaxControlGroups; ++i)
        if (rec.ControlGroups.test(size_t(i)))
            if (tModule* g = ControlGroupModule(i); g && On(GroupController(*g, 34)))
                g->CheckFlashingMute();
}

// Changes the selected group's bit in its mask controller and keeps the other bits; the joining
// itself is not done here. Group 30 means controller 30 / 24 = 1 and bit 30 % 24 = 6. Without a
// valid selection the switch falls back to 0.
void tFaderModule::ProcessJoinLeave(tController& Controller) {
    tController& c = Controller;
    const uint8_t g = FaderModuleSettings().SelectedControlGroup;
    if (g == NoControlGroupSelected || g >= MaxControlGroups) {
        c.SetOutputValue(true, true, 0.0f);
        return;
    }
    tController* member = ControlGroupsControl[g / 24];
    if (!member) return;
    uint32_t mask = MaskOf(member);
    const uint32_t bit = 1u << (g % 24);
    mask = c.OutputValue != 0 ? (mask | bit) : (mask & ~bit);
    member->SetFromSurface((c.Changes & chUpdateOption) != 0, MaskValue(mask));
}

// ==== Safes ====

void tFaderModule::ProcessSafe(tController& Controller) {
    tController& c = Controller;
    tChannel* ch = Channel();
    if (ch && SafeApplies(*ch, c.ID.Parameter)) {
        CheckFullSafe();
        if (c.ID.Parameter == 242 && !(c.Changes & chRecalled)) CopyAuxSafeToNodalProcessing(c.OutputValue != 0);
    } else {
        c.SetOutputValue(true, true, 0.0f);
    }
}

// Switches the single safes and leaves 240 alone, since CheckFullSafe derives that one from them.
// Safes that do not apply or have no controller are passed over.
void tFaderModule::SwitchFullSafe(bool IsSafe) {
    tChannel* ch = Channel();
    if (!ch) return;
    const float v = IsSafe ? 1.0f : 0.0f;
    for (uint8_t p = 241; p <= 250; ++p)
        if (SafeApplies(*ch, p))
            if (tController* safe = FindController(ID.Band, p)) safe->SurfaceInput(Now(), v);
    if (VantleProcessingEnabled())
        for (const tBrandedSafe& b : kBrandedSafes)
            if (SafeApplies(*ch, b.Parameter))
                if (tController* safe = ch->FindController(b.Module, 0, b.Parameter)) safe->SurfaceInput(Now(), v);
}

// Rebuilds the channel's safe bits from the controllers and derives full safe on the way. With 241
// on, 242 off and both applying, full ends false and 240 is switched off if it was on. A safe that
// applies but has no controller does not count against full safe.
void tFaderModule::CheckFullSafe() {
    tChannel* ch = Channel();
    if (!ch) return;
    auto& safeSet = ch->DataRec.SnapshotSafe;
    // "full safe" applies where the channel has any safe of its own.
    bool full = false;
    // Starting at true would make a channel without safes look fully safe, because the loops below
    // can only clear the flag. Branded safes are not asked here, so they alone do not give full
    // safe.
    for (uint8_t p = 241; p <= 250; ++p) full = full || SafeApplies(*ch, p);
    for (uint8_t p = 241; p <= 250; ++p) {
        if (!SafeApplies(*ch, p)) continue;
        const tController* safe = FindController(ID.Band, p);
        if (!safe) continue;
        full = full && On(safe);
        safeSet.set(p, On(safe));
    }
    if (VantleProcessingEnabled())
        for (const tBrandedSafe& b : kBrandedSafes) {
            if (!SafeApplies(*ch, b.Parameter)) continue;
            const tController* safe = ch->FindController(b.Module, 0, b.Parameter);
            if (!safe) continue;
            full = full && On(safe);
            safeSet.set(b.Member, On(safe));
        }
    if (tController* fullSafe = FindController(ID.Band, 240); fullSafe && On(fullSafe) != full)
        fullSafe->SetOutputValue(true, true, full ? 1.0f : 0.0f);
    safeSet.set(240, full);
    SetNameColour(*ch, 0);
    if (StatusControl) StatusControl->StoreTallyOutput(true);
}

// A processor is safe when either end of its send is. An aux visits its send on each input,
// another channel visits its own sends, and both combine IsSafe with safe 242 of the other end.
// Switching an aux's safe off therefore leaves the processor safe while the input still is.
void tFaderModule::CopyAuxSafeToNodalProcessing(bool IsSafe) {
    tChannel* ch = Channel();
    // Without node channels no send has a processor to take the safe: the walk over every
    // input (from each aux master) would find nothing.
    if (!ch || !HasNodeChannels()) return;
    auto hasProcessor = [](const tModule& send) { return send.GetNodalProcessorID() != 0; };
    if (ID.ChannelType == ctAuxOutputs) {
        const uint8_t n = static_cast<uint8_t>(ch->DataRec.ID & 0xFF);
        for (tChannel* input : InputChannels())
            if (tModule* send = input->FindModule(2, n); send && hasProcessor(*send))
                send->SetNodalProcessorSafe(IsSafe || input->DataRec.SnapshotSafe.test(242));
        return;
    }
    std::vector<tModule*> sends;
    for (tModule* m : *ch)
        if (m->ID.Module == 2) sends.push_back(m);
    tConsole* console = Console();
    for (tModule* send : sends) {
        if (!hasProcessor(*send)) continue;
        // 1280 is 0x500, so the send's band becomes the low byte of the aux channel's ID: band 3
        // gives 0x503. The aux branch above goes the other way with ID & 0xFF.
        const tChannel* aux = console ? console->FindChannelID(static_cast<uint16_t>(1280 + send->ID.Band)) : nullptr;
        send->SetNodalProcessorSafe(IsSafe || (aux && aux->DataRec.SnapshotSafe.test(242)));
    }
}

// ==== Gangs, multis, pan links ====

void tFaderModule::ProcessGang(tController& GangController) {
    tController& c = GangController;
    tChannel* ch = Channel();
    if (c.Value == 0 && GangTouchControl) GangTouchControl->SetOutputValue(true, true, 0.0f);
    if (!ch) return;
    const int32_t n = c.Value != 0 ? RoundValue(c.OutputValue) : 0;
    SetGangMember(*ch, static_cast<uint8_t>(n));
    // Written from the record after the change, so the control shows the gang that was stored even
    // if it differs from the one asked for.
    c.SetOutputValue(true, false, ch->DataRec.GangMember);
    SetSessionModified(true);
}

void tFaderModule::SetMultiChannel() {
    tChannel* ch = Channel();
    if (!ch || !MultiChannelControl) return;
    // One controller value carries two numbers as raw bits: the multi's channel ID in the lower 16
    // and JoinMultiChannel's last argument in the upper 16. 0x00020405 gives channel 0x405 and 2.
    const uint32_t bits = static_cast<uint32_t>(SingleBits(MultiChannelControl->OutputValue));
    const uint16_t multi = static_cast<uint16_t>(bits & 0xFFFF);
    const tConsole* console = Console();
    // An ID of 0 needs no lookup and goes on to JoinMultiChannel. An ID the console does not have
    // resets the control, and no join is attempted.
    if (multi != 0 && !(console && console->FindChannelID(multi))) {
        MultiChannelControl->SetOutputValue(true, false, 0.0f);
        return;
    }
    JoinMultiChannel(*ch, multi, static_cast<int32_t>(bits >> 16));
}

void tFaderModule::LinkAuxPans(bool Linked, bool Reverse, bool UpdateOption) {
    const tChannel* ch = Channel();
    if (!ch) return;
    const uint8_t n = static_cast<uint8_t>(ch->DataRec.ID & 0xFF);
    const float v = static_cast<float>((Reverse ? 1 : 0) + (Linked ? 1 : 0));
    for (tChannel* input : InputChannels()) {
        // The send's bound pan link is the one the search finds when it carries the aux's band
        // (it is the send's first parameter-5 controller): taken without walking the send. The
        // exact class is asked, cheaper than a cast; anything else takes the search.
        const tModule* m = input->FindModule(mtAuxSend, n);
        const auto* send = m && typeid(*m) == typeid(tAuxSendModule) ? static_cast<const tAuxSendModule*>(m) : nullptr;
        tController* link = send && send->PanLinkControl && send->PanLinkControl->ID.Band == n
                                ? send->PanLinkControl
                                : input->FindController(mtAuxSend, n, 5);
        if (link) link->SetFromSurface(UpdateOption, v);
    }
}

// ==== Aux sends onto faders and masters ====

void tFaderModule::AssignAuxSendsToFaders(tController& AssignController) {
    tController& c = AssignController;
    const bool on = On(&c);
    if (tChannel* ch = Channel()) SetNameColour(*ch, on ? 2 : 0);
    // A reference into ModuleRefs, so assigning to it changes the shared record. One controller at
    // a time holds the faders: a new one switches the old one off, and switching off a controller
    // that is not the holder leaves the record alone.
    tController*& current = ModuleRefs().AuxSendsToFadersController;
    if (on) {
        if (current && current != &c) current->SurfaceInput(Now(), 0.0f);
        current = &c;
        for (int32_t i = 0; i < Rec().nControlGroups && i < MaxControlGroups; ++i)
            if (tModule* g = ControlGroupModule(i)) g->SwitchAuxSend();
    } else if (current == &c) {
        c.SurfaceInput(Now(), 0.0f);
        current = nullptr;
    }
    MasterFaderAssignmentChanged().Announce();
}

void tFaderModule::AssignAuxSendsToMasters(tController& AssignController) {
    tController& c = AssignController;
    tController*& current = ModuleRefs().AuxSendsToMastersController;
    if (On(&c)) {
        // Only another assignment is switched off; this one stays on.
        if (current && current != &c) {
            current->SurfaceInput(Now(), 0.0f);
            AuxSendsToMastersChanged().Announce(nullptr);
        }
        current = &c;
    } else if (current == &c) {
        current = nullptr;
    }
    // Silent only while a different controller holds the masters, as when one that was replaced
    // reports its own switching off. A takeover announces null first and then the new holder; a
    // release announces null.
    if (!current || current == &c) AuxSendsToMastersChanged().Announce(current);
}

tModuleNotices& ModuleNotices() { return Session().Part<tModuleNotices>(); }

tListenerList<tController*>& AuxSendsToMastersChanged() { return ModuleNotices().AuxSendsToMastersChanged; }

tListenerList<>& MasterFaderAssignmentChanged() { return ModuleNotices().MasterFaderAssignmentChanged; }

} // namespace zx
