// Channel presets: the preset and the presets list, their stored form, creation, update,
// recall and the list operations.
#include "snapshots/Presets.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "modules/CRModule.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint16_t ChannelSnapshotID = ChannelSnapshotObjectID;   // 213

// The high byte of a channel ID is its type, so 0x0203 gives 2. A buss leg stays ctBusses here,
// which is how leg snapshots are told from main ones below.
uint8_t PresetsTypeOf(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }

// The stored effect resource of an effects channel snapshot (module 21, parameter 128).
uint16_t StoredFXResource(const tChannelSnapshot& CS) {
    // The resource is held as a float, so it is rounded rather than cut. A result outside 16 bits
    // becomes 0, which stands for no resource.
    const float v = CS.GetControllerValue(MakeControlID(ctFX, 0, 0, mtEffect, 128));
    const long r = std::lround(v);
    return r < 0 || r > 0xFFFF ? 0 : static_cast<uint16_t>(r);
}

// The channel's multi member Index; the channel itself when the member is missing.
tChannel& MemberOrSelf(tChannel& Channel, int32_t Index) {
    // The fallback keeps loops over multi members simple: they get a usable channel for each
    // index, at the price of treating the channel itself again where a member is missing.
    tChannel* m = GetMultiMember(Channel, Index);
    return m ? *m : Channel;
}

// Starts with every parameter of every module type allowed; Recall then takes away what a preset
// must not bring.
tSnapshotControllerScope FullControllerScope() {
    tSnapshotControllerScope C;
    for (tSet256& s : C) s = FullSet256();
    return C;
}

// Slot 0 belongs to module type 1, so ModuleType must be at least 1; type 0 would index outside
// the array.
tSet256& ModuleScope(tSnapshotControllerScope& C, uint8_t ModuleType) { return C[static_cast<size_t>(ModuleType - 1)]; }

void Exclude(tSnapshotControllerScope& C, uint8_t ModuleType, std::initializer_list<uint8_t> Parameters) {
    for (uint8_t p : Parameters) IncludeSet256(ModuleScope(C, ModuleType), p, false);
}

bool InScope(const tSnapshotControllerScope& C, uint8_t ModuleType, uint8_t Parameter) {
    return InSet256(C[static_cast<size_t>(ModuleType - 1)], Parameter);
}

bool SetEmpty(const tSet256& S) {
    return std::all_of(S.begin(), S.end(), [](uint8_t b) { return b == 0; });
}

struct tPresetsState {
    tPresetsGlobals Globals;
};

tPresetsState& PresetsState() {
    static tPresetsState s;
    return s;
}

// Replaces the whole state, so a setting added to the struct is reset without a change here.
void ResetPresetsUnit() { PresetsState() = tPresetsState{}; }

// The registration runs as the initializer of this constant during static initialization; the
// value itself is not needed.
[[maybe_unused]] const bool PresetsResetRegistered = RegisterUnitReset("Presets", &ResetPresetsUnit);

} // namespace

bool FactoryFXResource(int32_t Resource) {
    return Resource >= FirstFactoryFXResource && Resource <= LastFactoryFXResource;
}

tPresetsGlobals& PresetsGlobals() { return PresetsState().Globals; }

// ==== tPreset ====

tPreset::tPreset(int aCapacity, const std::string& aDescription) : tPXList<tChannelSnapshot>(aCapacity, aDescription) {}

tPreset::~tPreset() = default;

// An empty preset can still be an effects preset: its resource alone identifies it.
uint8_t tPreset::GetChannelType() const {
    if (Count() == 0) return FXResource != 0 ? ctFX : 0;
    return MainChannelType(First()->ChannelID);
}

// Mix presets and ordinary presets never match each other's requests. A mix preset fits auxes
// only, and its own first snapshot must be of an input type 1 to 4 or a group. Otherwise the types
// must be equal or both lie in the same family, so a preset taken from type 1 fits type 4 but not
// an aux.
bool tPreset::ApplicableChannelType(uint8_t aTypeID, bool MixPresets) const {
    const uint8_t t = GetChannelType();
    if (MixPresets) return aTypeID == ctAuxOutputs && ((t >= 1 && t <= 4) || t == ctGroupOutputs) && MixPreset;
    if (MixPreset) return false;
    if (t == aTypeID) return true;
    const auto inputs = [](uint8_t x) { return (x >= 1 && x <= 4) || x == ctTalkbackInput; };
    const auto outputs = [](uint8_t x) {
        return x == ctAuxOutputs || x == ctGroupOutputs || x == ctBusses || x == ctMatrixOutputs;
    };
    return (inputs(t) && inputs(aTypeID)) || (outputs(t) && outputs(aTypeID));
}

// The lock flag looked at is this preset's own: when it is protected, the time is ignored and the
// count and texts decide. Swapping the two presets can therefore change the answer.
bool tPreset::SameAs(const tPreset& aPreset) const {
    return Count() == aPreset.Count() && (TimeStored == aPreset.TimeStored || LockFlag == plProtected) &&
           Name == aPreset.Name && GroupName == aPreset.GroupName && Notes == aPreset.Notes;
}

// ---- Stored form ----

void tPreset::StoreItem(tPXStream& S, const tChannelSnapshot& Item) const {
    S.WriteObjectID(ChannelSnapshotID);
    Item.Store(S);
}

std::unique_ptr<tChannelSnapshot> tPreset::LoadItem(tPXStream& S) {
    // The ID written by StoreItem is consumed here, before the snapshot's own data is read.
    S.CheckObjectID(ChannelSnapshotID, Description.str());
    std::unique_ptr<tChannelSnapshot> cs = tChannelSnapshot::Load(S, nullptr, nullptr);
    // A preset's channel snapshots own their module snapshots; a stored one that does not
    // brings no values.
    return cs;
}

// The layout is the list, the three strings, then a 14-byte little-endian record: time in bytes 0
// to 7, lock in 8, effect resource in 9 and 10, channel count in 11 and 12, mix flag in 13. Load
// reads in the same order, so the two must change together.
void tPreset::Store(tPXStream& S) const {
    tPXListBase::Store(S);
    S.StrWrite(Name.str());
    S.StrWrite(GroupName.str());
    S.StrWrite(Notes.str());
    uint8_t b[RecordSize];
    tPXStream::ToLE<double>(TimeStored, b);
    b[8] = LockFlag;
    tPXStream::ToLE<uint16_t>(FXResource, b + 9);
    tPXStream::ToLE<uint16_t>(ChannelCount, b + 11);
    b[13] = MixPreset ? 1 : 0;
    S.WriteLen(b, RecordSize);
}

std::unique_ptr<tPreset> tPreset::Load(tPXStream& S) {
    auto p = std::make_unique<tPreset>(0, "Preset");
    p->tPXListBase::Load(S);
    p->Name = S.StrRead();
    p->GroupName = S.StrRead();
    p->Notes = S.StrRead();
    uint8_t b[RecordSize] = {};
    S.ReadLen(b, RecordSize);
    p->TimeStored = tPXStream::FromLE<double>(b);
    p->LockFlag = b[8];
    p->FXResource = tPXStream::FromLE<uint16_t>(b + 9);
    p->ChannelCount = tPXStream::FromLE<uint16_t>(b + 11);
    p->MixPreset = b[13] != 0;

    // For files older than version 475 the channel count just read is replaced by one worked out
    // from the snapshots.
    if (S.Context.FileVersion < 475) {
        const int n = p->Count();
        if (n <= 1) {
            p->ChannelCount = 1;
        } else {
            const tChannelSnapshot& first = *p->Items(0);
            const uint8_t t = PresetsTypeOf(first.ChannelID);
            // A single multi-leg output stored with its buss legs.
            const bool output = first.StereoMode == n && (t == ctAuxOutputs || t == ctGroupOutputs) &&
                                PresetsTypeOf(p->Items(1)->ChannelID) == ctBusses;
            // A two-leg aux stored as the aux and one buss has StereoMode 2 and two snapshots, so
            // it counts as 1 channel. Two separate inputs count as 2. The count is capped to fit
            // its 16-bit field.
            p->ChannelCount = output ? 1 : static_cast<uint16_t>(std::min(n, 0xFFFF));
        }
    }
    // An effects preset stored without a resource gets it from its only snapshot, so that the
    // factory resource tests can recognise it.
    if (p->Count() == 1 && p->FXResource == 0 && p->ApplicableChannelType(ctFX, false))
        p->FXResource = StoredFXResource(*p->Items(0));
    return p;
}

// ---- Creation ----

std::unique_ptr<tPreset> tPreset::Create(tChannel& aChannel, uint16_t nChannels, bool ForceMono) {
    tChannel* ch = &aChannel;
    // This count only sizes the list; the channels actually taken are decided in UpdateFrom.
    int32_t n = nChannels;
    const uint8_t t = PresetsTypeOf(aChannel.DataRec.ID);
    if (nChannels == 0 && aChannel.DataRec.GangMember != 0) {
        const tModule* first = aChannel.Count() > 0 ? aChannel.Items(0) : nullptr;
        n = first && first->GangedModules ? first->GangedModules->Count() : 0;
    } else if (!ForceMono && (t == ctAuxOutputs || t == ctGroupOutputs || t == ctBusses || t == ctMultis)) {
        // A preset asked of one leg is taken from the main channel, so that it holds the whole
        // multi and carries the main channel's title.
        if (tChannel* main = GetMainChannel(aChannel)) ch = main;
        n = GetMultiCount(*ch);
    }
    auto p = std::make_unique<tPreset>(std::max<int32_t>(1, n), "Preset");
    // Must be set before UpdateFrom, which keeps a 0 (gang) as it is and only replaces other
    // counts.
    p->ChannelCount = nChannels;
    p->Name = ch->DataRec.Title.str();
    p->UpdateFrom(*ch, p->ChannelCount, ForceMono);
    // Needs the snapshots that UpdateFrom has just made, because the resource is read from the
    // first of them.
    if (ch->ChannelGroup() == ctFX && p->Count() > 0) p->FXResource = StoredFXResource(*p->Items(0));
    return p;
}

// Takes one partial snapshot, holding just the given module and band, per input and group, and
// then per buss that belongs to a group. ChannelCount keeps pace with the snapshots: 48 inputs, 8
// groups and 4 such busses give 60.
std::unique_ptr<tPreset> tPreset::CreateMix(uint8_t ModuleID, uint8_t BandID) {
    auto p = std::make_unique<tPreset>(0, "MixPreset");
    p->MixPreset = true;
    p->TimeStored = DateTimeNow();
    tConsole* c = Console();
    tGroup* inputs = c ? c->FindGroup(ctInputs) : nullptr;
    tGroup* groups = c ? c->FindGroup(ctGroupOutputs) : nullptr;
    // Without a console or one of the two groups the result is an empty preset, still marked as a
    // mix, not null.
    if (!inputs || !groups) return p;
    p->ChannelCount = static_cast<uint16_t>(inputs->Count() + groups->Count());
    for (tGroup* g : {inputs, groups})
        for (tChannel* ch : *g) p->Add(tChannelSnapshot::CreatePartial(nullptr, *ch, ModuleID, BandID));
    if (tGroup* busses = c->FindGroup(ctBusses))
        for (tChannel* ch : *busses) {
            // The type in BussID tells what a buss belongs to; those not tied to a group output
            // are left out.
            if (PresetsTypeOf(ch->DataRec.BussID) != ctGroupOutputs) continue;
            p->Add(tChannelSnapshot::CreatePartial(nullptr, *ch, ModuleID, BandID));
            ++p->ChannelCount;
        }
    return p;
}

void tPreset::AddChannelSnapshots(tChannel& aChannel, bool WithMultiMembers) {
    const int32_t n = WithMultiMembers ? GetMultiCount(aChannel) : 0;
    // A count of 0 means the channel is not taken as a multi, and the loop still runs once for the
    // channel itself.
    for (int32_t k = 0; k < std::max<int32_t>(n, 1); ++k) {
        tChannel& member = n > 0 ? MemberOrSelf(aChannel, k) : aChannel;
        std::unique_ptr<tChannelSnapshot> cs = tChannelSnapshot::Create(nullptr, nullptr, member, true, false, true);
        // A snapshot inside a preset must not refer to a preset: ForgetPreset does not search the
        // presets' own snapshots, so such a pointer would outlive its target.
        cs->ChannelPreset = nullptr;
        Add(std::move(cs));
    }
}

void tPreset::UpdateFrom(tChannel& aChannel, uint16_t nChannels, bool ForceMono) {
    // Both values come from the old snapshots and have to be read before Clear destroys them.
    uint8_t mixGroup = 0, mixModule = 0;
    if (MixPreset && Count() > 0) {
        mixGroup = MainChannelType(First()->ChannelID);
        if (First()->Count() > 0) mixModule = static_cast<uint8_t>(First()->Items(0)->TypeID);
    }
    Clear();
    TimeStored = DateTimeNow();
    tConsole* c = Console();
    if (MixPreset && mixGroup != 0 && c)
        if (tGroup* g = c->FindGroup(mixGroup))
            for (tChannel* ch : *g)
                Add(tChannelSnapshot::CreatePartial(nullptr, *ch, mixModule,
                                                    static_cast<uint8_t>(aChannel.DataRec.ID & 0xFF)));
    // A count of 0 marks a gang preset and survives every update, whatever nChannels says.
    if (ChannelCount != 0) ChannelCount = nChannels;

    tGroup* group = aChannel.Group();
    if (ChannelCount >= 2) {
        if (!group) return;
        const int32_t at = group->IndexOf(&aChannel);
        // The run stops at the end of the group: 4 channels asked from position 46 of 48 yield 2.
        // A channel that is not in its group yields none.
        for (int32_t i = 0; i < nChannels && at >= 0 && at + i < group->Count(); ++i)
            AddChannelSnapshots(*group->Items(at + i), true);
    } else if (ChannelCount != 0 || aChannel.DataRec.GangMember == 0) {
        // Reached for a single channel, and also for a gang preset updated from a channel that is
        // in no gang.
        AddChannelSnapshots(aChannel, !ForceMono);
    } else {
        // The gang is found through the channel's first module: the owners of the modules ganged
        // with it are the members. Each is stored without its legs.
        const tModule* first = aChannel.Count() > 0 ? aChannel.Items(0) : nullptr;
        if (first && first->GangedModules)
            for (tModule* m : *first->GangedModules)
                if (tChannel* owner = dynamic_cast<tChannel*>(m->Parent)) AddChannelSnapshots(*owner, false);
    }
}

// ---- Recall ----

void tPreset::RecallOne(const tChannelSnapshot& CS, tChannel& aChannel, tChannel& Target,
                        const tSnapshotControllerScope& C, const std::bitset<256>& S, bool RecallName,
                        uint16_t RecallFlags) const {
    // Only modules whose type is in S are recalled; C then limits their parameters. For a mix
    // preset the band of the stored controllers is overwritten on every recall, so the aux of an
    // earlier recall does not matter.
    for (tModuleSnapshot* ms : CS) {
        if (!ms || ms->TypeID < 0 || ms->TypeID > 255 || !S.test(static_cast<size_t>(ms->TypeID))) continue;
        // A mix preset's sends go to the aux it is recalled onto.
        if (MixPreset)
            for (tControllerSnapshot& r : ms->Data) r.BandID = static_cast<uint8_t>(aChannel.DataRec.ID & 0xFF);
        ms->Recall(Target, C, 0, (RecallFlags & 0xFF) != 0);
        // The name goes along with the module that holds the target's label control, so it is
        // skipped when that module is out of scope. An equal title is not set again.
        if (RecallName && aChannel.ChannelGroup() != ctGraphicEQs && Target.LabelControl &&
            ms->TypeID == Target.LabelControl->ID.Module && !(CS.ChannelTitle == Target.DataRec.Title))
            SetChannelName(Target, CS.ChannelTitle.str());
    }
}

// Recalls the main snapshot at index r, with the leg snapshots behind it, onto ch and its legs. It
// does not tell the caller how many snapshots it used; the caller steps over the legs itself.
void tPreset::RecallWithLegs(int r, tChannel& aChannel, tChannel& ch, const tSnapshotControllerScope& C,
                             const std::bitset<256>& S, bool RecallName, uint16_t RecallFlags) const {
    const uint8_t t = PresetsTypeOf(ch.DataRec.ID);
    // The legs of the target: 1 when an aux or group output is to be treated as mono, else its
    // StereoMode, with 0 counted as 1.
    const int m = ((t == ctAuxOutputs || t == ctGroupOutputs) && ch.DataRec.StereoMode > 1 && (RecallFlags & rfOutputsAsMono))
                      ? 1
                      : std::max<int>(1, ch.DataRec.StereoMode);
    const tChannelSnapshot& first = *Items(r);
    int s = std::max<int>(1, first.StereoMode);
    // StereoMode alone does not prove that the legs were stored. A two-leg aux saved as mono has
    // one snapshot, so 0 + 2 exceeds 1 and it is handled as a single leg. The count is tested
    // first, which keeps the access to Items(r + 1) in range.
    if (r + s > Count() || (s > 1 && PresetsTypeOf(Items(r + 1)->ChannelID) != ctBusses)) s = 1;

    // With one leg on either side no mapping is needed: a single source is copied to every member
    // of the target, and a single target takes the first source leg only.
    if (s == 1 || m == 1) {
        const int32_t n = m != 1 ? GetMultiCount(ch) : 0;
        if (n <= 0) {
            RecallOne(first, aChannel, ch, C, S, RecallName, RecallFlags);
            return;
        }
        for (int32_t k = 0; k < n; ++k) RecallOne(first, aChannel, MemberOrSelf(ch, k), C, S, RecallName, RecallFlags);
        return;
    }
    // Legs of another layout: left and right keep their sides, the centre goes where there is one.
    for (int k = 0; k < s; ++k) {
        // With equal layouts each leg goes to its own position; -1 means the leg has no place in
        // the target.
        int target = k < m ? k : -1;
        if (m != s) {
            // Three legs run left, centre, right, while the larger layouts have right before
            // centre, so positions 1 and 2 change places. From 3 legs to 2, leg 1 maps to 2 and is
            // dropped, and leg 2 maps to 1. From 2 to 3, leg 1 goes to 2 and the target's centre
            // stays as it was.
            if ((k == 1 || k == 2) && (m == 3 || s == 3)) {
                target = 3 - k;
            } else if (k == 3) {
                target = -1;
                // From 4 legs to 6, the last leg feeds both members 4 and 5: the first directly
                // here, the second through the common call below. In the other direction, 6 to 4,
                // leg 3 is dropped, leg 4 takes position 3 and leg 5 is dropped.
                if (m == 6) {
                    RecallOne(*Items(r + 3), aChannel, MemberOrSelf(ch, 4), C, S, RecallName, RecallFlags);
                    target = 5;
                }
            } else if (k == 4) {
                target = 3;
            } else if (k == 5) {
                target = -1;
            }
        }
        // The upper bound also drops legs mapped past the end of a smaller target.
        if (target >= 0 && target < m) RecallOne(*Items(r + k), aChannel, MemberOrSelf(ch, target), C, S, RecallName, RecallFlags);
    }
}

void tPreset::Recall(tChannel& aChannel, bool UseScope, bool RecallName, bool RecallFaderParameter4,
                     uint16_t RecallFlags) {
    // A copy, because the input bits below may add the input module to it without changing the
    // global setting. It still selects the modules when UseScope is false.
    std::bitset<256> S = PresetsGlobals().PresetRecallScope;
    tSnapshotControllerScope C = FullControllerScope();

    // What a preset never brings.
    ModuleScope(C, mtGraphicEQ) = tSet256{};
    // The graphic EQ module works the other way round from the others: its set was emptied, and
    // only these parameters are let back in.
    for (uint8_t p : {2, 7, 60}) IncludeSet256(ModuleScope(C, mtGraphicEQ), p);
    Exclude(C, mtEffect, {0});
    Exclude(C, mtDynamics, {20});
    Exclude(C, 31, {0, 20, 25, 63, 220});
    Exclude(C, mtAuxSend, {8});
    if (!RecallFaderParameter4) Exclude(C, mtFader, {4});

    // The input module: its route (parameter 0) and its gain and trims by the two scope bits.
    tSet256& input = ModuleScope(C, mtInput);
    const auto gainParameters = [](tSet256& Set, bool On) {
        IncludeSet256(Set, 1, On);
        for (int p = 128; p <= 137; ++p) IncludeSet256(Set, static_cast<uint8_t>(p), On);
    };
    const uint8_t group = aChannel.ChannelGroup();
    // Without the scope the input route and parameters 128 to 137 stay untouched, while parameter
    // 1 may still be recalled. The channel keeps its name too.
    if (!UseScope) {
        IncludeSet256(input, 0, false);
        for (int p = 128; p <= 137; ++p) IncludeSet256(input, static_cast<uint8_t>(p), false);
        RecallName = false;
    } else if (S.test(mtInput)) {
        // The name follows the input route: when the route is not recalled, neither is the name.
        if (!S.test(psInputRoute)) {
            IncludeSet256(input, 0, false);
            RecallName = false;
        }
        if (!S.test(psInputGain)) gainParameters(input, false);
    } else if (group == ctFX || group == ctGraphicEQs || group == ctCargoRack) {
        // Those channels' input module goes whole.
    } else {
        // The input module is out of scope but its route or gain may be in, so the set is built up
        // from nothing. With only psInputRoute on, it becomes parameter 0 alone.
        input = tSet256{};
        if (S.test(psInputRoute)) IncludeSet256(input, 0);
        else RecallName = false;
        if (S.test(psInputGain)) gainParameters(input, true);
        // Without this bit RecallOne would skip the input module and the parameters just allowed
        // would never be reached.
        if (!SetEmpty(input)) S.set(mtInput);
    }

    if (Count() == 0) return;
    const auto distribute = [&] {
        // One channel may own several snapshots, its legs, which RecallWithLegs consumes in a
        // single call.
        if (ChannelCount == 1) {
            RecallWithLegs(0, aChannel, aChannel, C, S, RecallName, RecallFlags);
            return;
        }
        tGroup* g = aChannel.Group();
        if (!g) return;
        int32_t pos = g->IndexOf(&aChannel);
        int r = 0;
        // Leg snapshots were already used together with their main one. For aux, buss, aux, buss
        // the index goes from 0 to 2, so the second aux lands on the next channel and not on a
        // leg.
        const auto skipBussLegs = [&] {
            while (r < Count() && PresetsTypeOf(Items(r)->ChannelID) == ctBusses) ++r;
        };
        while (r < Count() && pos >= 0 && pos < g->Count()) {
            // A run of channels is laid onto neighbours from the given channel on, ignoring the
            // stored IDs, and ends when either the snapshots or the group run out.
            if (ChannelCount != 0 && !MixPreset) {
                RecallWithLegs(r, aChannel, *g->Items(pos), C, S, RecallName, RecallFlags);
                ++pos;
                ++r;
                skipBussLegs();
                continue;
            }
            // Gang and mix presets return to the channels they came from, found by the stored ID;
            // a channel that no longer exists is passed over. The position does not move here.
            tChannel* ch = Console() ? Console()->FindChannelID(Items(r)->ChannelID) : nullptr;
            if (!ch) {
                ++r;
                continue;
            }
            if (MixPreset) {
                // No leg handling: each buss in a mix preset is a snapshot in its own right and
                // gets its own recall.
                RecallOne(*Items(r), aChannel, *ch, C, S, RecallName, RecallFlags);
                ++r;
            } else {
                RecallWithLegs(r, aChannel, *ch, C, S, RecallName, RecallFlags);
                ++r;
                skipBussLegs();
            }
        }
    };
    distribute();
    // The input route change must settle before the second pass.
    if (group == ctInputs && InScope(C, mtInput, 0) && InScope(C, mtInput, 134)) {
        // The second pass repeats the whole distribution, and only happens for inputs with both
        // the route and parameter 134 in scope. A recall without the scope has excluded both and
        // makes one pass.
        ProcessInputQueue();
        distribute();
    }

    OfferReturnToAudio();
}

// ==== tPresetsList ====

tPresetsList::tPresetsList() : tPXList<tPreset>(64, "PresetsList") {}

std::unique_ptr<tPresetsList> tPresetsList::Load(tPXStream& S) {
    auto list = std::make_unique<tPresetsList>();
    list->tPXListBase::Load(S);
    return list;
}

std::unique_ptr<tPreset> tPresetsList::LoadItem(tPXStream& S) {
    S.CheckObjectID(PresetObjectID, Description.str());
    return tPreset::Load(S);
}

void tPresetsList::StoreItem(tPXStream& S, const tPreset& Item) const {
    S.WriteObjectID(PresetObjectID);
    Item.Store(S);
}

tPreset* tPresetsList::Preset(int32_t anIndex) const {
    return anIndex >= 0 && anIndex < Count() ? Items(anIndex) : nullptr;
}

tPreset* tPresetsList::CreatePreset(tChannel& aChannel, const std::string& aGroupName, bool ForceMono, bool Mix) {
    std::unique_ptr<tPreset> p;
    // The first matrix input stands for all of them: the preset spans the number of matrix inputs
    // in the console map, and ForceMono is not applied.
    if (aChannel.DataRec.ID == ctMatrixInputs * 256) {
        p = tPreset::Create(aChannel, ConsoleMapGlobals().ConsoleRec.nMatrixInputs, false);
    } else if (Mix) {
        // The low byte of the aux's ID is the band of the sends that feed it.
        p = tPreset::CreateMix(mtAuxSend, static_cast<uint8_t>(aChannel.DataRec.ID & 0xFF));
        p->Name = aChannel.DataRec.Title.str() + " mix";
    } else {
        p = tPreset::Create(aChannel, 1, ForceMono);
    }
    p->GroupName = aGroupName;
    // The plain pointer is taken before the list receives ownership, since p is empty after the
    // move.
    tPreset* made = p.get();
    Add(std::move(p));
    if (!Mix) {
        // The whole reference is reset first, so that nothing of the previous preset remains
        // beside the new pointer.
        aChannel.DataRec.Preset = tItemRef{};
        aChannel.DataRec.Preset.Item = made;
    }
    return made;
}

std::unique_ptr<tPresetsList> tPresetsList::Copy() const {
    tPXStream S;
    Store(S);
    // Back to the start, since writing has left the position at the end of the data.
    S.SetPosition(0);
    return Load(S);
}

// ==== The running list ====

tPresetsList& PresetsList() { return Session().Part<tPresetsList>(); }

tPresetsList* FindPresetsList() { return Session().FindPart<tPresetsList>(); }

// Call this before a preset is freed or its list is replaced, or the references would dangle. It
// changes only the references and leaves the preset alone.
void ForgetPreset(const tPreset* aPreset) {
    if (!aPreset) return;
    if (tConsole* c = Console()) RemovePreset(*c, aPreset);
    const auto forget = [aPreset](tChannelSnapshot* cs) {
        if (cs && cs->ChannelPreset == aPreset) cs->ChannelPreset = nullptr;
    };
    // Looked up without creating one: a session that has no snapshot list has nothing to clear
    // there.
    if (tSnapshotList* list = Session().FindPart<tSnapshotList>()) {
        for (tConsoleSnapshot* s : *list)
            for (tChannelSnapshot* cs : *s) forget(cs);
        if (list->Aliases)
            for (tChannelSnapshot* cs : *list->Aliases) forget(cs);
    }
}

std::unique_ptr<tPresetsList> ReplacePresetsList(std::unique_ptr<tPresetsList> Fresh) {
    if (!Fresh) Fresh = std::make_unique<tPresetsList>();
    // The references go while the old presets are still alive, so the caller may destroy the
    // returned list at once.
    if (const tPresetsList* old = FindPresetsList())
        for (const tPreset* p : *old) ForgetPreset(p);
    return Session().Parts.Replace<tPresetsList>(std::move(Fresh));
}

// Empties Loaded in any case: its presets are either freed or moved to Target. With A, B in Target
// and B, C, D loaded, Target ends as A, B, C, D.
void MergePresets(tPresetsList& Target, tPresetsList& Loaded) {
    const int32_t known = Target.Count();
    // Runs backwards because FreeItem shortens the list. Loaded presets are compared with Target's
    // and not with each other, so two equal new ones are both kept.
    for (int32_t i = Loaded.Count() - 1; i >= 0; --i) {
        tPreset* p = Loaded.Items(i);
        bool drop = p->LockFlag == plProtected || FactoryFXResource(p->FXResource);
        for (int32_t k = 0; !drop && k < known; ++k) drop = Target.Items(k)->SameAs(*p);
        if (drop) Loaded.FreeItem(p);
    }
    while (Loaded.Count() > 0) Target.Add(Loaded.Extract(Loaded.Items(0)));
}

void RemoveFactoryFXPresets(tPresetsList& List) {
    for (int32_t i = List.Count() - 1; i >= 0; --i) {
        tPreset* p = List.Items(i);
        if (FactoryFXResource(p->FXResource)) {
            // The references must be cleared first; after FreeItem the pointer is no longer valid.
            ForgetPreset(p);
            List.FreeItem(p);
        }
    }
}

// ---- Stored indexes ----

namespace {

// Answers for the presets list only; for other lists it reports absence: false, 0, null or -1.
// Each call looks the list up afresh, so replacing it needs no notice here, and a query never
// creates one.
class tPresetListServices : public tListServices {
public:
    bool Exists(tRefList List) override { return List == tRefList::Presets && FindPresetsList(); }
    int32_t Count(tRefList List) override {
        const tPresetsList* l = List == tRefList::Presets ? FindPresetsList() : nullptr;
        return l ? l->Count() : 0;
    }
    tListItem* Item(tRefList List, int32_t Index) override {
        const tPresetsList* l = List == tRefList::Presets ? FindPresetsList() : nullptr;
        return l ? l->Preset(Index) : nullptr;
    }
    int32_t IndexOf(tRefList List, const tListItem* Item) override {
        const tPresetsList* l = List == tRefList::Presets ? FindPresetsList() : nullptr;
        if (!l || !Item) return -1;
        // Compares by address, not by content. Both sides are tListItem pointers because tPreset
        // has two bases, whose addresses within the object can differ.
        for (int32_t i = 0; i < l->Count(); ++i)
            if (static_cast<const tListItem*>(l->Items(i)) == Item) return i;
        return -1;
    }
};

} // namespace

tListServices& PresetListServices() {
    static tPresetListServices s;
    return s;
}

// ---- Library counts ----

void CountPreset(const tPreset& aPreset, tPresetCounts& Counts) {
    // A preset without snapshots counts as an effects preset, even when it has no resource.
    const uint8_t t = aPreset.Count() > 0 ? PresetsTypeOf(aPreset.First()->ChannelID) : ctFX;
    switch (t) {
        case ctInputs: ++Counts.Inputs; break;
        case ctAuxOutputs:
        case ctGroupOutputs:
        case ctMatrixOutputs: ++Counts.Outputs; break;
        case ctGraphicEQs: ++Counts.GraphicEQs; break;
        case ctMatrixInputs: ++Counts.MatrixInputs; break;
        case ctFX: ++Counts.Effects; break;
        default: break;
    }
}

// ==== Default preset ====

std::bitset<256> InputModuleParameterSet(const std::bitset<256>& Scope) {
    std::bitset<256> set;
    const auto gain = [&set](bool On) {
        set.set(1, On);
        for (size_t p = 128; p <= 137; ++p) set.set(p, On);
    };
    // This follows the scoped rules of Recall and has to be kept in step with them. With the
    // module in scope, missing bits take parameters away; without it, present bits add them. Only
    // psInputGain on gives parameter 1 and 128 to 137, 11 in all.
    if (Scope.test(mtInput)) {
        set.set();
        if (!Scope.test(psInputRoute)) set.reset(0);
        if (!Scope.test(psInputGain)) gain(false);
    } else {
        if (Scope.test(psInputRoute)) set.set(0);
        if (Scope.test(psInputGain)) gain(true);
    }
    return set;
}

namespace {

// Here the scope alone decides, without the special parameter sets that DefaultChannelPreset uses
// for the input and rack modules.
void DefaultModulesInScope(tChannel& aChannel, const std::bitset<256>& Scope) {
    std::bitset<256> all;
    all.set();
    for (tModule* m : aChannel)
        if (Scope.test(m->ID.Module)) m->FireDefaults(all);
}

} // namespace

void DefaultChannelPreset(tChannel& aChannel, const std::bitset<256>& Scope) {
    std::bitset<256> all;
    all.set();
    std::bitset<256> rack = all;
    // These rack parameters keep their values through a default.
    for (size_t p : {0, 63, 220, 240}) rack.reset(p);
    const std::bitset<256> input = InputModuleParameterSet(Scope);
    for (tModule* m : aChannel) {
        // The input and rack modules are tested before the general scope, so a scope bit for them
        // cannot bring in the parameters their sets leave out.
        if (m->ID.Module == mtInput) m->FireDefaults(input);
        else if (m->ID.Module == mtCargoRack) m->FireDefaults(rack);
        else if (Scope.test(m->ID.Module)) m->FireDefaults(all);
    }
    aChannel.DataRec.Preset = tItemRef{};
    // The buss legs of a multi-leg aux or group output.
    const uint8_t type = aChannel.ChannelGroup();
    const uint8_t legs = aChannel.DataRec.StereoMode;
    tConsole* console = Console();
    // The output itself is the first leg, so there is one buss fewer than legs, numbered upward
    // from BussID: 6 legs reach BussID to BussID + 4. IDs without a channel are skipped.
    if (console && (type == ctAuxOutputs || type == ctGroupOutputs) && legs > 1)
        for (int32_t k = 0; k <= legs - 2; ++k)
            if (tChannel* buss = console->FindChannelID(static_cast<uint16_t>(aChannel.DataRec.BussID + k)))
                DefaultModulesInScope(*buss, Scope);
}

} // namespace zx
