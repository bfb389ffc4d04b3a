// The pool of Tamblor engine channels and the base of the Tamblor modules: obtaining and
// giving back a channel's run, inserting the chain into the channel's path, the safes.
#include "modules/VantleModules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "modules/FaderModule.h"
#include "modules/VantleModules_p.h"
#include "foundation/SessionState.h"
#include "foundation/WarningPopUps.h"
#include "platform/UnitState.h"

namespace zx {

using namespace vantle;

// ==== The pool ====

tVantleChannelAllocator::tVantleChannelAllocator(int32_t aChannelLimit) { SetVantleChannelsAvailable(aChannelLimit); }

// Slots from n upward are marked used, so the search never hands them out: with n = 8, slots 0 to
// 7 are free. A negative n marks every slot. The free count starts afresh, so stored runs have to
// be assigned after this call.
void tVantleChannelAllocator::SetVantleChannelsAvailable(int32_t n) {
    ChannelLimit = n;
    ChannelsAvailable = n;
    if (n >= VantleChannelSlots) return;
    ChannelUsage.reset();
    for (int32_t i = std::max(n, 0); i < VantleChannelSlots; ++i) ChannelUsage.set(static_cast<size_t>(i));
}

// Only searches; nothing is reserved until AssignChannels. With slot 0 used and Count 2, the run
// at 0 fails and 2 is tried next, which leaves slot 1 to single runs. Enough free channels in
// total can therefore still give -1.
int32_t tVantleChannelAllocator::ObtainChannels(int32_t Count) const {
    if (Count < 1 || ChannelsAvailable < Count) return -1;
    // Runs start at multiples of their length.
    for (int32_t start = 0; start < VantleChannelSlots; start += Count) {
        bool free = true;
        for (int32_t i = start; i < start + Count && i < VantleChannelSlots && free; ++i)
            free = !ChannelUsage.test(static_cast<size_t>(i));
        // A run cut short by the end of the pool tests free but is not whole: with ten slots and
        // Count 4, start 8 looks only at 8 and 9 and is refused because 8 > 6.
        if (free) return start <= VantleChannelSlots - Count ? start : -1;
    }
    return -1;
}

namespace {

// Keeps every slot index of the run within the bitset before it is touched.
bool RunInsidePool(int32_t nChannel, int32_t Count) {
    return Count >= 1 && nChannel >= 0 && nChannel + Count <= VantleChannelSlots;
}

} // namespace

void tVantleChannelAllocator::AssignChannels(int32_t nChannel, int32_t Count) {
    if (!RunInsidePool(nChannel, Count)) return;
    bool used = false;
    for (int32_t i = nChannel; i < nChannel + Count; ++i) used = used || ChannelUsage.test(static_cast<size_t>(i));
    // The free count drops only if no slot of the run was marked before, so assigning the same run
    // a second time costs nothing.
    if (!used) ChannelsAvailable -= Count;
    for (int32_t i = nChannel; i < nChannel + Count; ++i) ChannelUsage.set(static_cast<size_t>(i));
}

void tVantleChannelAllocator::UnAssignChannels(int32_t nChannel, int32_t Count) {
    if (!RunInsidePool(nChannel, Count)) return;
    // A run beyond the limit (a stored channel of another console) never joins the pool.
    if (nChannel + Count > ChannelLimit) return;
    bool used = false;
    for (int32_t i = nChannel; i < nChannel + Count; ++i) used = used || ChannelUsage.test(static_cast<size_t>(i));
    // The counterpart of AssignChannels: a run whose slots are all free already adds nothing. The
    // modules of one channel share a run and each gives it back in its destructor, so repeated
    // calls must not raise the count.
    if (used) ChannelsAvailable += Count;
    for (int32_t i = nChannel; i < nChannel + Count; ++i) ChannelUsage.reset(static_cast<size_t>(i));
}

std::string tVantleChannelAllocator::VantleWarningText(const tChannel& aChannel) const {
    const uint8_t type = static_cast<uint8_t>(aChannel.DataRec.ID >> 8);
    return std::string("Tamblor Processing not available\r\n") + ChannelTypeConsts(type).DefaultPrefix + " " +
           std::to_string(aChannel.DataRec.nLogicalChannel) + " cannot use Tamblor Processing because\r\n" +
           "the maximum of " + std::to_string(ChannelLimit) + " processors are already in use";
}

void tVantleChannelAllocator::VantleWarning(const tChannel& aChannel) {
    const int32_t screen = ControllerSettings().WarningScreenIndex;
    if (screen < 0 || screen >= VantleWarningScreens) return;
    bool& showing = VantleWarningForm[static_cast<size_t>(screen)];
    // One warning per screen at a time; further refusals stay silent until it is closed.
    if (showing) return;
    const int32_t shown = FormCalls().ShowWarning(screen, VantleWarningText(aChannel));
    // With 0 the flag stays clear, so the next refusal tries to show the warning again.
    if (shown == 0) return;
    showing = true;
    VantleWarningClose[static_cast<size_t>(screen)] =
        WarningPopUps().Closed.Subscribe([this, screen, shown](int32_t Closed) {
            // Closed also reports other pop-ups, so the number returned by ShowWarning decides
            // whether this one has gone.
            if (Closed == shown) VantleWarningClosed(screen);
        });
}

void tVantleChannelAllocator::VantleWarningClosed(int32_t Screen) {
    if (Screen < 0 || Screen >= VantleWarningScreens) return;
    VantleWarningForm[static_cast<size_t>(Screen)] = false;
    VantleWarningClose[static_cast<size_t>(Screen)].Reset();
}

tVantleChannelAllocator& VantleChannelAllocator() { return Session().Part<tVantleChannelAllocator>(); }

void ResetVantleModules() {
    // FindPart may give null, and then there is nothing to reset. Otherwise the pool is
    // overwritten in place, so the session keeps the same object.
    if (auto* pool = Session().FindPart<tVantleChannelAllocator>()) *pool = tVantleChannelAllocator();
}

namespace {

// What the console model asks of the pool: a recovery load's stored runs and the limit of
// the loaded console type.
class tVantleAllocatorServices : public tVantleServices {
public:
    // The pool knows only slot numbers, not who holds them, so the channel is not needed.
    void AssignChannel(tChannel& /*Channel*/, int32_t VantleChannel, int32_t Width) override {
        VantleChannelAllocator().AssignChannels(VantleChannel, Width);
    }
    void SetChannelsAvailable(int32_t n) override { VantleChannelAllocator().SetVantleChannelsAvailable(n); }
};

} // namespace

void RegisterVantleAllocator() {
    // Registered by pointer, so the object has to outlive this call; static storage sees to that.
    static tVantleAllocatorServices services;
    tUpward<tVantleServices>::Register(&services);
}

// Exists for its initializer, which registers the reset during static initialization; the value
// itself is not read.
[[maybe_unused]] const bool VantleModulesResetRegistered = RegisterUnitReset("VantleModules", &ResetVantleModules);

// ==== Shared helpers ====

namespace vantle {

// Relies on the Tamblor module types being numbered without a gap, with the pre-amp first and the
// second dynamics last.
bool IsVantleType(uint8_t ModuleType) { return ModuleType >= mtTamblorPreAmp && ModuleType <= mtTamblorDyn2; }

uint8_t ChannelTypeOf(const tChannel* Channel) {
    return Channel ? static_cast<uint8_t>(Channel->DataRec.ID >> 8) : 0;
}

bool AuxGroupOrBuss(uint8_t ChannelType) { return ChannelType >= ctAuxOutputs && ChannelType <= ctBusses; }

// Engine types 3 and 5 reach the Tamblor channels through selector 7 with the plain number; the
// others use selector 0 and an offset of 256. Channel 5 becomes 5 or 261.
void AddressVantleChannel(tEngineHeader& Header, int32_t Channel) {
    const uint16_t engine = EngineState().EngineType;
    if (engine == 3 || engine == 5) {
        SetEngineHeaderSelector(Header, 7);
        Header.Channel = static_cast<uint16_t>(Channel);
    } else {
        SetEngineHeaderSelector(Header, 0);
        Header.Channel = static_cast<uint16_t>(Channel + 256);
    }
}

// Toggles the lowest address bit, 6 to 7 and 7 to 6, so a second call restores the address.
void FlipAddressBit(tEngineHeader& Header) {
    SetEngineHeaderAddress(Header, static_cast<uint16_t>(EngineHeaderAddress(Header) ^ 1u));
}

tConsole* ConsoleOf(const tModule& Module) {
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

// A buss channel is represented by its main channel, and by itself if it has none; other channels
// stand for themselves.
tChannel* ListChannelOf(tChannel& Channel) {
    if (ChannelTypeOf(&Channel) != ctBusses) return &Channel;
    tChannel* main = GetMainChannel(Channel);
    return main ? main : &Channel;
}

// Null gives an empty list, so a missing multi member can be passed on without a test.
std::vector<tVantleModule*> VantleModulesOf(const tChannel* Channel) {
    std::vector<tVantleModule*> out;
    if (!Channel) return out;
    for (tModule* m : *Channel)
        if (IsVantleType(static_cast<uint8_t>(m->ID.Module)))
            if (auto* v = dynamic_cast<tVantleModule*>(m)) out.push_back(v);
    return out;
}

} // namespace vantle

// ==== tVantleModule ====

tVantleModule::tVantleModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // Takes over the run already recorded in the channel; nothing is claimed from the pool here.
    if (Parent) VantleChannel = Parent->DataRec.VantleChannel;
    BindBaseControllers();
    // The controllers placed their meters at the channel's own engine address while the
    // module was being made; the chain's meters belong to the Tamblor channel.
    for (tController* c : *this) {
        if (!c->Lib || c->Lib->DataType != dtMeter) continue;
        // Has to come before the address is cleared, since a non-empty address is the sign that
        // the meter was listed.
        if (!EngineHeaderEmpty(c->AudioID)) DMAListRemoveMeter(*c);
        c->AudioID = tEngineHeader{};
        if (VantleChannel < 0 || ID.ChannelType >= ctInternalSocketInputs || c->Lib->GangFlag != 0) continue;
        c->SetMeterID();
        if (!EngineHeaderEmpty(c->AudioID)) DMAListAddMeter(*c);
    }
}

tVantleModule::~tVantleModule() {
    // Every module of the chain returns the shared run; after the first, the pool finds the slots
    // free and leaves its count alone.
    if (VantleChannel >= 0) VantleChannelAllocator().UnAssignChannels(VantleChannel, nSignals);
}

void tVantleModule::BindBaseControllers() {
    // The filters module gets no OnControl here, so the base ProcessingActive is false for it and
    // it does not ask for a run by itself.
    if (ID.Module != mtTamblorFilters) OnControl = FindController(0, ctlOn);
    for (tController* c : *this)
        if (c->ID.Parameter >= FirstSafe && c->ID.Parameter <= LastSafe) SafeControl = c;
}

// ---- Engine addresses ----

tEngineHeader tVantleModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    // Without a run the header is empty, which makes SendToSignals and SendFloatToSignals stop
    // before sending.
    if (VantleChannel < 0) return tEngineHeader{};
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    // Without an engine channel the channel has no path for the chain either.
    if (EngineHeaderEmpty(h)) return h;
    // Only the selector and channel are replaced; the rest of the address stays as the base built
    // it. Signal 1 of a run starting at 6 goes to channel 7.
    AddressVantleChannel(h, VantleChannel + nSignal);
    return h;
}

void tVantleModule::SendToSignals(const tControlID& ControlID, uint32_t Value) {
    for (int32_t s = 0; s < nSignals; ++s) {
        const tEngineHeader h = GetEngineHeader(ControlID, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessage(h, Value);
    }
}

void tVantleModule::SendFloatToSignals(const tControlID& ControlID, float Value) {
    for (int32_t s = 0; s < nSignals; ++s) {
        const tEngineHeader h = GetEngineHeader(ControlID, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessageIfSetFloat(h, Value);
    }
}

// ---- Controller changes ----

bool tVantleModule::ProcessingActive() const { return OnControl && OnControl->NextValue != 0; }

void tVantleModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    tChannel* ch = Channel();
    switch (c.ID.Parameter) {
        case ctlOn:
            // Comes before the base call at the end, because GetEngineHeader yields no address
            // until the run exists. If the pool is full, the allocation switches OnControl off
            // again.
            CheckChannelAllocation();
            if (ch) UpdateProcessingModulesActive(*ch);
            break;
        case ctlPosition: {
            // Position 1 is not kept but moved on to 2. Position 0 is the post-fade one, as
            // RouteVantleChannel shows.
            if (RoundValue(c.OutputValue) == 1) c.SetOutputValue(true, false, 2.0f);
            // The chain may not sit where an insert of the channel sits.
            bool taken = false;
            if (ch)
                for (tModule* m : *ch) {
                    if (m->ID.Module != mtInsert) continue;
                    for (tController* p : *m)
                        if (p->ID.Parameter == ctlPosition && p->ID.Band <= 1 && p->NextValue == c.NextValue) taken = true;
                }
            // A taken position falls back to the previous one and the routing stays untouched. A
            // free one reconnects the chain at once, provided it has a run.
            if (taken) c.SetOutputValue(true, false, c.PrevOutputValue);
            else if (VantleChannel >= 0) RouteVantleChannel(true);
            return;
        }
        case ctlPreAmpSafe: ProcessSafe(c.OutputValue != 0, 251); break;
        case ctlEQSafe: ProcessSafe(c.OutputValue != 0, 252); break;
        case ctlDynamicsSafe: ProcessSafe(c.OutputValue != 0, 253); break;
        default: break;
    }
    tModule::ProcessOutput(c);
}

void tVantleModule::ResetBySurfacePath(tController& Target, float Value, const tController& Trigger) {
    // A recall or module copy brings the target its own value, so Value must not overwrite it; the
    // target is then just processed as it stands, as it also is when it already has Value.
    const bool recall = (Trigger.Changes & (chgFromSnapshot | chgModuleCopy)) != 0;
    if (!recall && Target.NextValue != Value) {
        // Marked before the value is set, so that the handling of the change can already see it as
        // a follow-up.
        Target.Changes |= chgFollowUpMark;
        Target.SetFromSurfaceNow((Trigger.Changes & chgOptionAll) != 0, Value);
    } else {
        ProcessOutput(Target);
    }
}

void tVantleModule::ProcessSafe(bool IsSafed, uint8_t Safebit) {
    tChannel* ch = Channel();
    if (!ch) return;
    // Safebits count from 240: 251, 252 and 253 set bits 11, 12 and 13 of SnapshotSafe. The fader
    // module checks the full safe afterwards, so it sees the new bit.
    if (Safebit >= 240) ch->DataRec.SnapshotSafe.set(static_cast<size_t>(Safebit - 240), IsSafed);
    if (auto* fader = dynamic_cast<tFaderModule*>(ch->FaderModule)) fader->CheckFullSafe();
}

void tVantleModule::ResendControllers() {
    tModule::ResendControllers();
    // Walks a copy of the pointers, since ProcessOutput can set off allocation and further resends
    // while the loop runs.
    std::vector<tController*> controls(begin(), end());
    for (tController* c : controls)
        if (c->Lib && c->Lib->DataType != dtRoute && c->Lib->DataType != dtMeter) ProcessOutput(*c);
}

void tVantleModule::ClearProcessing() {
    if (OnControl) OnControl->SetOutputValue(true, false, 0.0f);
}

// ---- The channel's run ----

tController* tVantleModule::GetPositionControl() const {
    // The position belongs to the pre-amp module but applies to the whole chain, so the other
    // modules look it up through the channel. Null if the channel has no pre-amp.
    const tChannel* ch = Channel();
    return ch ? ch->FindController(mtTamblorPreAmp, 0, ctlPosition) : nullptr;
}

// One run serves the whole chain: it is wanted while at least one module is active and given back
// when the last goes off. Nothing is allocated or freed while the need matches what is held.
void tVantleModule::CheckChannelAllocation() {
    tChannel* ch = Channel();
    if (!ch) return;
    auto anyActive = [](const tChannel* c) {
        for (tVantleModule* m : VantleModulesOf(c))
            if (m->ProcessingActive()) return true;
        return false;
    };
    const uint8_t t = ChannelTypeOf(ch);
    bool wanted = anyActive(ch);
    // The two legs of a stereo output share a run, so each leg asks the other: the main channel
    // looks at member 1 here, and the buss leg looks at its main below. Otherwise switching one
    // leg off would take the run from the other.
    if ((t == ctAuxOutputs || t == ctGroupOutputs) && ch->DataRec.StereoMode == 2)
        wanted = wanted || anyActive(GetMultiMember(*ch, 1));
    if (t == ctBusses)
        if (tChannel* main = GetMainChannel(*ch); main && main->DataRec.StereoMode == 2)
            wanted = wanted || anyActive(main);
    if (wanted != (VantleChannel >= 0)) {
        if (wanted) AllocateVantleChannel();
        else DeallocateVantleChannel();
    }
    if (const tController* position = GetPositionControl(); position && position->OutputValue == 0)
        ResendPostFadeModes(*ch);
}

// Outside aux, group and buss channels this is nSignals. A stereo output needs 2. On a wider one
// each leg takes 1, while realSignal asks for all legs linked with it: with four legs of the same
// MultiLinked, true gives 4 and false gives 1.
int32_t tVantleModule::SignalsToAllocate(bool realSignal) const {
    tChannel* ch = Channel();
    if (!ch || !AuxGroupOrBuss(ChannelTypeOf(ch))) return nSignals;
    tChannel* main = GetMainChannel(*ch);
    if (!main) main = ch;
    const uint8_t mode = main->DataRec.StereoMode;
    if (mode == 2) return 2;
    if (realSignal && mode > 2 && ch->DataRec.MultiLinked != 0) {
        int32_t linked = 0;
        for (int32_t i = 0; i < GetMultiCount(*main); ++i)
            if (const tChannel* member = GetMultiMember(*main, i); member && member->DataRec.MultiLinked == ch->DataRec.MultiLinked)
                ++linked;
        return std::max(linked, 1);
    }
    return 1;
}

void tVantleModule::AllocateVantleChannel() {
    tChannel* ch = Channel();
    if (!ch) return;
    tVantleChannelAllocator& pool = VantleChannelAllocator();
    const int32_t n = SignalsToAllocate(false);
    // A leg of a multi-leg output only starts when every linked leg could have its channel.
    const bool room = !AuxGroupOrBuss(ChannelTypeOf(ch)) || pool.ObtainChannels(SignalsToAllocate(true)) >= 0;
    // Both searches only look, so a refusal leaves nothing to undo in the pool.
    const int32_t first = pool.ObtainChannels(n);
    if (first < 0 || !room) {
        // Switches the processing back off, so that the control does not show on without a run
        // behind it.
        ClearProcessing();
        pool.VantleWarning(*ch);
        return;
    }
    // Marked in the pool before the modules get the number, because SetVantleChannels resends
    // controllers, which can lead back into the allocation.
    pool.AssignChannels(first, n);
    SetVantleChannels(first);
}

void tVantleModule::DeallocateVantleChannel() {
    tChannel* ch = Channel();
    if (!ch || VantleChannel < 0) return;
    int32_t start = VantleChannel;
    if (ChannelTypeOf(ch) == ctBusses)
        if (const tChannel* main = GetMainChannel(*ch); main && main->DataRec.StereoMode == 2) --start;
    VantleChannelAllocator().UnAssignChannels(start, SignalsToAllocate(false));
    SetVantleChannels(-1);
}

void tVantleModule::ReleaseVantleChannel() {
    if (VantleChannel < 0) return;
    // Disconnects first: RouteVantleChannel does nothing to the path once the number is -1.
    RouteVantleChannel(false);
    DeallocateVantleChannel();
}

void tVantleModule::SetVantleChannels(int32_t aChannelNumber) {
    tChannel* ch = Channel();
    if (!ch) {
        // Without a channel there is no chain or partner leg to update, so only this module's
        // number changes.
        SetVantleChannel(aChannelNumber);
        return;
    }
    const int32_t n = aChannelNumber < 0 ? -1 : aChannelNumber;
    auto setOn = [](tChannel* c, int32_t Number) {
        if (!c) return;
        bool first = true;
        for (tVantleModule* m : VantleModulesOf(c)) {
            // Has to run while the module still holds its old number. One module is enough, as the
            // routing concerns the channel's path and not the single module.
            if (first && Number < 0) m->RouteVantleChannel(false);
            first = false;
            m->SetVantleChannel(Number);
        }
        // Modules made later for this channel read their number from here.
        c->DataRec.VantleChannel = static_cast<int16_t>(Number);
    };
    auto resend = [](const tChannel* c) {
        for (tVantleModule* m : VantleModulesOf(c)) m->ResendControllers();
    };
    tChannel* list = ListChannelOf(*ch);
    // Both legs change together, whichever of them asked: with n = 6 the main channel gets 6 and
    // its partner 7, and a release gives both -1.
    if (AuxGroupOrBuss(ChannelTypeOf(ch)) && list->DataRec.StereoMode == 2) {
        setOn(list, n);
        tChannel* member = GetMultiMember(*list, 1);
        setOn(member, n < 0 ? -1 : n + 1);
        if (n >= 0) resend(member);
    } else {
        setOn(ch, n);
        // A leg of a wider output resends its own chain too: its list channel is not its own.
        if (n >= 0 && list != ch) resend(ch);
    }
    // Resending waits until the modules hold their numbers: it sends the on switch through
    // CheckChannelAllocation again, which must find the run in place or it would allocate another.
    if (n >= 0) resend(list);
}

void tVantleModule::SetVantleChannel(int32_t aChannelNumber) {
    VantleChannel = aChannelNumber < 0 ? -1 : aChannelNumber;
    PlaceMeters();
}

// Has to follow each change of VantleChannel, since the meters are addressed by it. Without a run
// they leave the meter list.
void tVantleModule::PlaceMeters() {
    const tChannel* ch = Channel();
    const bool mono = !ch || ch->DataRec.StereoMode <= 1;
    for (tController* c : *this) {
        if (!c->Lib || c->Lib->DataType != dtMeter) continue;
        if (VantleChannel < 0) {
            DMAListRemoveMeter(*c);
            continue;
        }
        // A mono channel has no right-hand meters.
        if (mono && (c->ID.Parameter == 52 || c->ID.Parameter == 68)) continue;
        c->SetMeterID();
        if (!EngineHeaderEmpty(c->AudioID)) DMAListAddMeter(*c);
    }
}

// ---- The chain in the channel's path ----

void tVantleModule::RouteVantleChannel(bool Connect) {
    tChannel* ch = Channel();
    if (!ch) return;
    SetChannelPath(*ch, ID.Module);
    if (ch->nAudioChannel < 0 || VantleChannel < 0) return;
    const tController* position = GetPositionControl();
    // Matters only when the position crosses the fader: 0 to 2 or 2 to 0 resends the modes, 2 to 3
    // does not.
    if (position && (position->PrevOutputValue == 0) != (position->OutputValue == 0)) ResendPostFadeModes(*ch);

    // The chain's input and output, and the channel's insertion point.
    tEngineHeader out, src;
    tEngineHeader in;
    InitEngineHeaderBytes(0, InsertEngineModule, InsertAddress, in, 0, 0);
    AddressVantleChannel(in, VantleChannel);
    tEngineHeader path;
    InitEngineHeaderBytes(0, InsertEngineModule, InsertAddress, path, ChannelTypeClass(ChannelTypeOf(ch)),
                          static_cast<uint16_t>(ch->nAudioChannel));
    // When disconnecting, src and out stay empty, so the chain's input and the channel's path are
    // both sent an empty source.
    if (Connect) {
        out = in;
        out.Parameter = InsertOutParameter;
        src = path;
        // Position 0 takes the signal after the fader; any other position, or no position control,
        // takes it at the insertion point.
        src.Parameter = (!position || position->OutputValue != 0) ? InsertOutParameter : InsertPostFadeParameter;
    }
    for (int32_t s = 0; s < nSignals; ++s) {
        // Each message names the receiving point first and its source second: the chain is fed
        // from the channel, then the channel from the chain's output.
        SendEngineMessage8(in, src.IDbytes());
        SendEngineMessage8(path, out.IDbytes());
        in.Channel = static_cast<uint16_t>(in.Channel + 1);
        path.Channel = static_cast<uint16_t>(path.Channel + 1);
        // The signals lie on consecutive channels, so all addresses step together. Empty sources
        // are not stepped, as a channel number would make them non-empty.
        if (Connect) {
            src.Channel = static_cast<uint16_t>(src.Channel + 1);
            out.Channel = static_cast<uint16_t>(out.Channel + 1);
        }
    }
}

} // namespace zx
