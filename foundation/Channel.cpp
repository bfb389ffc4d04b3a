#include "foundation/Channel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "foundation/ChannelRelease.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/Exceptions.h"
#include "platform/LongJob.h"

namespace zx {

namespace {

constexpr uint16_t kBridgeMeterMain = 304;
constexpr uint16_t kBridgeMeterOther = 3648;
constexpr uint32_t kMultiModulesOnTopAll = 0xFE;   // members 1..7

uint8_t TypeOf(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }

bool IsSocketType(uint8_t t) { return t >= ctInternalSocketInputs && t <= 126; }

uint16_t DefaultBridgeMeter(uint8_t t) {
    return (t == ctInputs || t == ctTalkbackInput || t == ctMultis) ? kBridgeMeterMain : kBridgeMeterOther;
}

// The module types of the channel: sockets have one socket module, a buss channel those of
// the output it belongs to.
std::string ModuleTypesOf(uint16_t ID, uint16_t BussID) {
    const uint8_t t = TypeOf(ID);
    if (t >= 27 && t <= 76) return std::string(1, static_cast<char>(17));
    if (t >= 77 && t <= 126) return std::string(1, static_cast<char>(18));
    return ChannelModuleTypes(t == ctBusses ? TypeOf(BussID) : t);
}

int32_t ModuleCapacityOf(uint16_t ID, uint16_t BussID) {
    return IsSocketType(TypeOf(ID)) ? 1 : static_cast<int32_t>(ModuleTypesOf(ID, BussID).size());
}

std::string DescriptionOf(uint16_t ID) { return IsSocketType(TypeOf(ID)) ? "Socket" : "Channel"; }

constexpr uint16_t kMeyerSpaceMapOption = 1u << 6;

// Stored values of the references.
int32_t StoredIndex(const tItemRef& r, tRefList List, int32_t NullValue) {
    if (r.Stored) return *r.Stored;
    if (!r.Item) return NullValue;
    return RefListIndexOf(List, r.Item);
}

} // namespace

// ---- tChannelRec

bool tChannelRec::SecureModule(uint8_t ModuleType) const {
    return ModuleType < 40 && (SecureModules[ModuleType / 8] >> (ModuleType % 8)) & 1;
}

void tChannelRec::SetSecureModule(uint8_t ModuleType, bool On) {
    if (ModuleType >= 40) return;
    const uint8_t bit = static_cast<uint8_t>(1u << (ModuleType % 8));
    if (On) SecureModules[ModuleType / 8] |= bit;
    else SecureModules[ModuleType / 8] &= static_cast<uint8_t>(~bit);
}

tChannelRec::tBytes tChannelRec::ToBytes(const tChannelRecRefs& Refs) const {
    tBytes b{};
    auto put16 = [&](size_t at, uint16_t v) { tPXStream::ToLE<uint16_t>(v, b.data() + at); };
    auto put32 = [&](size_t at, int32_t v) { tPXStream::ToLE<int32_t>(v, b.data() + at); };
    put16(0, ID);
    put16(2, nLogicalChannel);
    Title.ToBytes(b.data() + 4);
    b[36] = AutomationView;
    b[37] = StereoMode;
    put32(38, Refs.Preset);
    put16(42, BridgeMeterID);
    b[44] = SnapshotView;
    std::copy(SecureModules.begin(), SecureModules.end(), b.begin() + 45);
    put16(50, BussID);
    b[52] = OnTopIndex;
    b[53] = FloatingMeterView;
    put16(54, static_cast<uint16_t>(FloatingMeterPosition.x));
    put16(56, static_cast<uint16_t>(FloatingMeterPosition.y));
    b[58] = ExternalControllers;
    b[59] = ModuleSubType;
    put32(60, Refs.CurrentPlayer);
    put32(64, Refs.FaderUpMacro);
    put32(68, Refs.FaderDownMacro);
    put32(72, Refs.MuteOnMacro);
    put32(76, Refs.MuteOffMacro);
    put16(80, static_cast<uint16_t>(EngineChannel));
    put16(82, static_cast<uint16_t>(VantleChannel));
    b[84] = Section;
    b[85] = filler;
    put16(86, MultiMemberVantleViews);
    for (size_t i = 0; i < 4; ++i) put32(88 + 4 * i, Refs.EncoderMacros[i]);
    for (size_t i = 0; i < 4; ++i) put32(104 + 4 * i, Refs.ButtonMacros[i]);
    b[120] = GroupAuxSendEnabled ? 1 : 0;
    return b;
}

void tChannelRec::FromBytes(const tBytes& b) {
    auto get16 = [&](size_t at) { return tPXStream::FromLE<uint16_t>(b.data() + at); };
    auto get32 = [&](size_t at) { return tPXStream::FromLE<int32_t>(b.data() + at); };
    auto ref = [&](size_t at) {
        tItemRef r;
        r.Stored = get32(at);
        return r;
    };
    ID = get16(0);
    nLogicalChannel = get16(2);
    Title.FromBytes(b.data() + 4);
    AutomationView = b[36];
    StereoMode = b[37];
    Preset = ref(38);
    BridgeMeterID = get16(42);
    SnapshotView = b[44];
    std::copy(b.begin() + 45, b.begin() + 50, SecureModules.begin());
    BussID = get16(50);
    OnTopIndex = b[52];
    FloatingMeterView = b[53];
    FloatingMeterPosition.x = static_cast<int16_t>(get16(54));
    FloatingMeterPosition.y = static_cast<int16_t>(get16(56));
    ExternalControllers = b[58];
    ModuleSubType = b[59];
    CurrentPlayer = ref(60);
    FaderUpMacro = ref(64);
    FaderDownMacro = ref(68);
    MuteOnMacro = ref(72);
    MuteOffMacro = ref(76);
    EngineChannel = static_cast<int16_t>(get16(80));
    VantleChannel = static_cast<int16_t>(get16(82));
    Section = b[84];
    filler = b[85];
    MultiMemberVantleViews = get16(86);
    for (size_t i = 0; i < 4; ++i) EncoderMacros[i] = ref(88 + 4 * i);
    for (size_t i = 0; i < 4; ++i) ButtonMacros[i] = ref(104 + 4 * i);
    GroupAuxSendEnabled = b[120] != 0;
}

// ---- tChannel: creation

tChannel::tChannel(tGroup* aParent, uint8_t aStereoMode, uint16_t aBussID, uint16_t aChannelID)
    : tConsoleListOf<tModule>(aParent, ModuleCapacityOf(aChannelID, aBussID), DescriptionOf(aChannelID)),
      FSession(&Session()) {
    const uint8_t t = TypeOf(aChannelID);
    DataRec.ID = aChannelID;
    DataRec.BussID = aBussID;
    if (t == ctSoftChannels || t == ctMultis) DataRec.nLogicalChannel = static_cast<uint16_t>(ChannelNumber() + 1);
    else DataRec.nLogicalChannel = static_cast<uint16_t>((aParent ? aParent->Count() : 0) + 1);
    DataRec.StereoMode = aStereoMode;

    OutputSockets = std::make_unique<tIntegerList>(2, "OutputSockets");
    DataRec.MultiLinked = 1;
    DataRec.AutomationView = 0;
    DataRec.EngineChannel = -1;
    DataRec.VantleChannel = -1;
    AutoChannel = -1;
    nAudioChannel = -1;
    DataRec.GroupAuxSendEnabled = (t == ctGroupOutputs);

    const auto& G = ConsoleMapGlobals();
    if (t == ctGroupOutputs && G.BroadcastFlag) BussToBussMatrix = std::make_unique<tAudioSource>(aStereoMode);
    DataRec.BridgeMeterID = DefaultBridgeMeter(t);

    SetAudioChannel();
    if (ChannelGroup() == ctInputs && aStereoMode == 2) ++ChannelAllocation().StereoInputCount;

    DataRec.Title = GetDefaultChannelName();
    SetSocketGroup();
    CreateModules();

    if ((t == ctAuxOutputs || t == ctGroupOutputs) && aStereoMode > 1) {
        CreateBussChannels(t == ctGroupOutputs && ChannelNumber() == G.ConsoleRec.MasterGroupID);
        DataRec.MultiModulesOnTop = kMultiModulesOnTopAll;
    }
    InitCommon();
}

// The forms list and, on a theatre console, the relative changes of the mixing types.
void tChannel::InitCommon() {
    ChannelForms = std::make_unique<tChannelFormList>(4, "ChannelForms");
    const uint8_t t = TypeOf(DataRec.ID);
    if (ConsoleMapGlobals().TheatreFlag && ((t >= 1 && t <= 7) || t == ctMatrixOutputs))
        RelativeChangesList = std::make_unique<tRelativeChangesList>();
}

// ---- tChannel: loading

tChannel::tChannel(tPXStream& S) : tConsoleListOf<tModule>(nullptr, 0, "Channel"), FSession(&Session()) {
    const uint16_t V = S.Context.FileVersion;
    auto& G = ConsoleMapGlobals();
    AutoChannel = -1;
    OutputSockets = std::make_unique<tIntegerList>(2, "OutputSockets");

    tChannelRec::tBytes b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(V < 2211 ? tChannelRec::StoredSizeBefore2211 : tChannelRec::StoredSize));
    if (V < 900) {
        // The old record had a one-byte logical channel number at offset 2.
        const uint8_t logical = b[2];
        std::memmove(b.data() + 4, b.data() + 3, 51);
        b[2] = logical;
        b[3] = 0;
    }
    DataRec.FromBytes(b);
    if (V < 900) {
        DataRec.ID = UpgradeChannelID(DataRec.ID);
        DataRec.BussID = UpgradeChannelID(DataRec.BussID);
    }
    const uint8_t t = TypeOf(DataRec.ID);
    // Everything below indexes tables of eight legs.
    if (DataRec.StereoMode < 1 || DataRec.StereoMode > 8)
        throw EInOutError(FormatText("Invalid stereo mode %u of channel %u \"%s\"", DataRec.StereoMode, DataRec.ID,
                                     DataRec.Title.str().c_str()));
    if (!S.Context.Recovering) {
        DataRec.EngineChannel = -1;
        DataRec.VantleChannel = -1;
    }

    Clear();
    SetModuleCapacity();
    nAudioChannel = DataRec.EngineChannel;

    if (t == ctGroupOutputs && G.BroadcastFlag) {
        if (V >= 606 && (G.ConsoleRec.ExtensionsUsed & extBroadcast)) {
            S.CheckObjectID(AudioSourceObjectID, "AudioSource");
            BussToBussMatrix = std::make_unique<tAudioSource>(S);
        } else {
            BussToBussMatrix = std::make_unique<tAudioSource>(DataRec.StereoMode);
        }
    }

    {
        const int32_t index = DataRec.Preset.Stored.value_or(-1);
        DataRec.Preset = tItemRef{};
        if (index >= 0 && index < RefListCount(tRefList::Presets))
            DataRec.Preset.Item = RefListItem(tRefList::Presets, index);
    }

    if (t != ctBusses) SetAudioChannel();
    if (S.Context.Recovering && DataRec.VantleChannel >= 0)
        VantleAssignChannel(*this, DataRec.VantleChannel, t == ctInputs ? DataRec.StereoMode : 1);

    if ((t == ctAuxOutputs || t == ctGroupOutputs) && DataRec.StereoMode > 1) {
        auto& A = ChannelAllocation();
        if (!G.BussesGroup) {
            A.ResetBussTable();
            A.BussIndexTable[1][G.ConsoleRec.MasterGroupID] = 0;
            A.OwnedBussGroup = std::make_unique<tGroup>(G.Console, std::string(), std::vector<uint16_t>(), 0,
                                                        ctBusses);
            G.BussesGroup = A.OwnedBussGroup.get();
        }
        if (DataRec.BussID == 0) {
            CreateBussChannels(t == ctGroupOutputs && ChannelNumber() == G.ConsoleRec.MasterGroupID);
        } else {
            // The stored busses stay taken, so later allocations do not hand them out again.
            const uint8_t first = static_cast<uint8_t>(DataRec.BussID & 0xFF);
            (*A.BussRow(t))[ChannelNumber() & 0xFF] = first;
            for (int32_t k = 0; k < DataRec.StereoMode - 1 && first + k <= 255; ++k)
                A.AllocatedBusses.set(static_cast<size_t>(first + k));
            tGroup* busses = G.BussesGroup;
            const int32_t index = busses->FindChannelIndex(DataRec.BussID);
            if (index >= 0)
                for (int32_t k = 0; k <= DataRec.StereoMode - 2 && index + k < busses->Count(); ++k)
                    busses->Items(index + k)->SetAudioChannel();
        }
        DataRec.MultiModulesOnTop = kMultiModulesOnTopAll;
    }

    if (ChannelGroup() == ctInputs && DataRec.StereoMode == 2) ++ChannelAllocation().StereoInputCount;
    InitCommon();

    if (IsSocketType(t)) DataRec.Title = SocketName(DataRec.ID);
    SetSocketGroup();

    if (DataRec.BridgeMeterID == 0 || V < 59) DataRec.BridgeMeterID = DefaultBridgeMeter(t);
    if (V < 140 && t == ctInputs) DataRec.SnapshotView = 1;
    DataRec.MultiLinked = 1;

    if (VantleProcessingEnabled() && V < 1139) {
        auto& R = DataRec;
        if (R.SecureModule(1) || R.SecureModule(11)) R.SetSecureModule(26, true);
        if (R.SecureModule(7)) R.SetSecureModule(27, true);
        if (R.SecureModule(4)) R.SetSecureModule(28, true);
        if (R.SecureModule(5)) {
            R.SetSecureModule(29, true);
            R.SetSecureModule(30, true);
        }
    }

    if ((DataRec.ExternalControllers & 0x40) && !(G.ConsoleRec.ExternalOptions & kMeyerSpaceMapOption)) {
        DataRec.ExternalControllers &= static_cast<uint8_t>(~0x40);
        if (!(DataRec.ExternalControllers & (0x02 | 0x04 | 0x10 | 0x40)))
            DataRec.ExternalControllers &= static_cast<uint8_t>(~0x01);
    }

    if (V < 2211 && t == ctGroupOutputs) DataRec.GroupAuxSendEnabled = ChannelNumber() != G.ConsoleRec.MasterGroupID;
}

void tChannel::SetModuleCapacity() { SetCapacity(ModuleCapacityOf(DataRec.ID, DataRec.BussID)); }

// ---- tChannel: storing

void tChannel::Store(tPXStream& S) const {
    const tChannelRec& R = DataRec;
    tChannelRecRefs refs;
    refs.Preset = StoredIndex(R.Preset, tRefList::Presets, -1);
    // The player is stored as its index + 1, 0 for none.
    if (R.CurrentPlayer.Stored) refs.CurrentPlayer = *R.CurrentPlayer.Stored;
    else if (RefListExists(tRefList::Players))
        refs.CurrentPlayer = StoredIndex(R.CurrentPlayer, tRefList::Players, -1) + 1;
    else refs.CurrentPlayer = 0;
    refs.FaderUpMacro = StoredIndex(R.FaderUpMacro, tRefList::Macros, -1);
    refs.FaderDownMacro = StoredIndex(R.FaderDownMacro, tRefList::Macros, -1);
    refs.MuteOnMacro = StoredIndex(R.MuteOnMacro, tRefList::Macros, -1);
    refs.MuteOffMacro = StoredIndex(R.MuteOffMacro, tRefList::Macros, -1);
    // Without their lists the entries are written as they are held (an empty entry as 0).
    const bool encoders = RefListExists(tRefList::Encoders);
    const bool buttons = RefListCount(tRefList::ChannelMacros) > 0;
    for (size_t i = 0; i < 4; ++i) {
        refs.EncoderMacros[i] = StoredIndex(R.EncoderMacros[i], tRefList::Encoders, encoders ? -1 : 0);
        refs.ButtonMacros[i] = StoredIndex(R.ButtonMacros[i], tRefList::ChannelMacros, buttons ? -1 : 0);
    }
    tChannelRec stored = R;
    stored.EngineChannel = static_cast<int16_t>(nAudioChannel & 0xFFFF);
    const auto bytes = stored.ToBytes(refs);
    S.WriteLen(bytes.data(), static_cast<uint16_t>(tChannelRec::StoredSize));

    if (TypeOf(R.ID) == ctGroupOutputs && ConsoleMapGlobals().BroadcastFlag) {
        S.WriteObjectID(AudioSourceObjectID);
        // A matrix missing here (the broadcast flag came later) is written as a new one,
        // so the file still loads.
        if (BussToBussMatrix) BussToBussMatrix->Store(S);
        else tAudioSource(R.StereoMode).Store(S);
    }
}

// ---- Destruction

bool tChannel::OfRunningSession() const { return FSession == &Session(); }

bool tChannel::OfSwappedInSession() const { return FSession == &SwappedInSession(); }

tChannel::~tChannel() {
    const bool running = OfRunningSession();
    if (running && DataRec.GangMember != 0) LeaveGang(*this);
    // Modules still filed in another tree's gangs leave them a list at a time, not a module at a time.
    else LeaveGangListsTogether(*this);
    BussToBussMatrix.reset();
    if (ChannelForms) {
        while (ChannelForms->Count() > 0) {
            tChannelView* form = ChannelForms->First();
            form->CloseForm();
            // A form that did not take itself out is dropped here.
            if (ChannelForms->Count() > 0 && ChannelForms->First() == form) ChannelForms->Extract(form);
        }
        ChannelForms.reset();
    }
    RelativeChangesList.reset();
    if (running) {
        ReleaseAudioChannel();
        if (DataRec.ID >= 256 && DataRec.ID <= 1279 && DataRec.StereoMode == 2) --ChannelAllocation().StereoInputCount;
    }
    // The modules go last to first, each from its own place: taking each off the front of the
    // list would move all the others down a place (a channel holds up to some hundred). A
    // module's controllers lie just below those of the module made after it and go last first:
    // the store is read downwards in one run.
    for (auto m = FItems.rbegin(); m != FItems.rend(); ++m) m->reset();
    FItems.clear();
    MarkChanged();
    OutputSockets.reset();
}

// ---- Engine channels

void tChannel::SetAudioChannel() {
    const uint8_t t = MainChannelType(ChannelGroup() == ctBusses ? DataRec.BussID : DataRec.ID);
    auto& P = ResourcePools();
    auto& A = ChannelAllocation();
    const auto& G = ConsoleMapGlobals();
    const int32_t legs = DataRec.StereoMode;
    // Keeps an existing engine channel (claimed again) or finds a new run.
    auto claimRun = [&](int32_t pool, int32_t count, int32_t start) {
        if (nAudioChannel < 0) nAudioChannel = P.FindFreeResourceRange(pool, count, start);
        if (nAudioChannel >= 0) P.ClaimResourceRange(pool, nAudioChannel, count);
    };
    switch (t) {
        case ctInputs: claimRun(0, legs, 0); break;
        case ctAuxOutputs:
            if (A.AuxEngineStart < 0) {
                A.AuxEngineStart = 0;
                for (size_t m = 1; m <= 8; ++m)
                    A.AuxEngineStart += static_cast<int32_t>(m) * G.ConsoleRec.nGroups[m - 1];
            }
            claimRun(1, 1, A.AuxEngineStart);
            break;
        case ctGroupOutputs: claimRun(1, 1, 0); break;
        case ctSolo: {
            const tSoloEngineRange r = SoloEngineRange();
            nAudioChannel = r.Start;
            if (r.Count > 0) P.ClaimResourceRange(1, r.Start, r.Count);
            break;
        }
        case ctTalkbackInput:
            nAudioChannel = P.FindFreeResourceRange(0, 1, 0);
            if (nAudioChannel >= 0) P.ClaimResourceRange(0, nAudioChannel, 1);
            break;
        case ctFX:
        case ctNodal: nAudioChannel = -1; break;
        case ctMatrixOutputs:
            claimRun(2, legs, 0);
            if (nAudioChannel >= 0 && A.FirstMatrixEngineChannel < 0) A.FirstMatrixEngineChannel = nAudioChannel;
            break;
        case ctCargoRack: {
            const bool stereo = (DataRec.ModuleSubType & 0x80) != 0;
            if (!stereo || (ChannelNumber() & 1)) CargoRackUnAssignEngineChannels(*this);
            if (nAudioChannel < 0) nAudioChannel = CargoRackObtainEngineChannels(*this, stereo, CargoRackType());
            if (nAudioChannel >= 0) CargoRackAssignEngineChannel(*this, nAudioChannel);
            break;
        }
        case ctInternalSocketOutputs: nAudioChannel = ChannelNumber() + 24; break;
        default: nAudioChannel = ChannelNumber(); break;
    }
}

tChannel::tSoloEngineRange tChannel::SoloEngineRange() const {
    const auto& G = ConsoleMapGlobals();
    const int32_t D = BusModeBussCount(Session().ConsoleType, G.ConsoleRec.BussingMode);
    const int32_t T = G.SoloEngineBuss;
    tSoloEngineRange r;
    if (ChannelNumber() == 0) {
        r.Start = T;
        r.Count = (D - 10 < T) ? D - (T + 2) : 8;
    } else {
        r.Start = (D - 10 < T) ? D - 2 : T + 8;
        r.Count = std::min(D - r.Start, 6);
    }
    return r;
}

int32_t tChannel::HeldEngineChannels() const {
    const uint8_t t = MainChannelType(ChannelGroup() == ctBusses ? DataRec.BussID : DataRec.ID);
    switch (t) {
        case ctInputs:
        case ctMatrixOutputs:
        case ctNodal: return DataRec.StereoMode;   // nodal channels get theirs from the nodal pool
        case ctAuxOutputs:
        case ctGroupOutputs:
        case ctTalkbackInput: return 1;
        case ctSolo: return std::max(SoloEngineRange().Count, 0);
        default: return 0;
    }
}

void tChannel::ReleaseAudioChannel() {
    if (nAudioChannel == -1 || DataRec.ID >= 6400) return;
    if (ChannelGroup() == ctCargoRack) {
        // The engine channels of a replaced state's racks are the running racks' now.
        if (OfSwappedInSession()) CargoRackUnAssignEngineChannels(*this);
        return;
    }
    // What SetAudioChannel claimed goes back: outputs and their busses hold one engine buss
    // each, whatever their stereo mode.
    const int32_t count = HeldEngineChannels();
    const uint8_t t = MainChannelType(ChannelGroup() == ctBusses ? DataRec.BussID : DataRec.ID);
    if (count > 0) ResourcePools().ReleaseResourceRange(ChannelTypeClass(t), nAudioChannel, count);
}

int32_t BusModeBussCount(uint8_t ConsoleType, uint8_t BusMode) {
    static constexpr std::array<int32_t, 9> kByMode = {64, 128, 192, 256, 64, 128, 192, 256, 96};
    if (ConsoleType == 16 || ConsoleType == 18) return 72;
    if (ConsoleType == 21 || (ConsoleType >= 23 && ConsoleType <= 27)) return 256;
    return BusMode < kByMode.size() ? kByMode[BusMode] : 0;
}

int32_t BusModeInputCount(uint8_t ConsoleType, uint8_t BusMode) {
    static constexpr std::array<int32_t, 9> kByMode = {256, 256, 170, 128, 256, 170, 114, 84, 228};
    if (ConsoleType == 16 || ConsoleType == 18) return 192;
    if (ConsoleType == 26) return 512;
    if (ConsoleType == 21 || (ConsoleType >= 23 && ConsoleType <= 27)) return 258;
    return BusMode < kByMode.size() ? kByMode[BusMode] : 0;
}

// ---- Socket group

void tChannel::SetSocketGroup() {
    if (!FileSocketGroup()) return;
    if (tConsole* C = Console()) SetAllSocketGroups(*C);
    else ChannelAllocation().SocketGroupsChanged = true;
}

bool tChannel::FileSocketGroup() {
    const uint8_t t = TypeOf(DataRec.ID);
    tSocketGroupList& L = t < ctInternalSocketOutputs ? InputSocketGroups() : OutputSocketGroups();
    const int32_t portIndex = t < ctInternalSocketOutputs ? t - 28 : t - 78;
    int32_t d = 8;
    if (t >= ctInternalSocketInputs && portIndex >= 0 && portIndex < RackCount &&
        Rack(portIndex).Kind == IOServices().PluginRackKind)
        d = 16;
    const int32_t e = FindSocketGroupOfPort(L, t);
    if (t < ctInternalSocketInputs) {
        DataRec.SocketGroupIndex = e;
        return false;
    }
    const int32_t n = ChannelNumber();
    const int32_t index = e + n / d;
    // The port's groups are the run of its entries from its first one. Missing groups are
    // inserted at the end of that run, never among another port's entries: an entry put
    // there would move that port's groups, whose channels would then push back (a
    // damaged list whose ports interleave would never settle).
    auto ofPort = [&L, t](int32_t i) { return ((L.Objects(i) >> 8) & 0xFF) == t; };
    int32_t end = e;
    while (end <= index && end < L.Count() && ofPort(end)) ++end;
    const bool inserted = end <= index;
    for (; end <= index; ++end) L.Insert(end, SocketTypeName(DataRec.ID), DataRec.ID);
    DataRec.SocketGroupIndex = index;
    if (n % d == 0) L.SetObject(index, DataRec.ID);
    return inserted;
}

// ---- Modules

namespace {

thread_local const tAuxOutputsBeingSent* tlAuxOutputsBeingSent = nullptr;

// The aux outputs of a console as a channel's sends look them up, found in one walk of the aux
// group: by logical number (FindChannel) and by channel ID (FindChannelID), the first of each
// in list order as those searches find them.
class tAuxOutputTable {
public:
    // Good while the console and its aux group's list are the ones it was made from.
    const tAuxOutputsBeingSent& For(const tConsole* C) {
        // The console's groups are searched again only when its list changed (a send per aux
        // asks, and the list holds every socket port's group).
        if (FMade && C == FTable.Console && (!C || C->ChangeStamp() == FConsoleStamp) &&
            (!FGroup || FGroup->ChangeStamp() == FStamp))
            return FTable;
        const tGroup* g = C ? C->FindGroup(ctAuxOutputs) : nullptr;
        if (FMade && C == FTable.Console && g == FGroup && (!g || g->ChangeStamp() == FStamp)) {
            FConsoleStamp = C ? C->ChangeStamp() : 0;
            return FTable;
        }
        FMade = true;
        FTable.Console = C;
        FConsoleStamp = C ? C->ChangeStamp() : 0;
        FTable.ByID.fill(nullptr);
        FGroup = g;
        FStamp = g ? g->ChangeStamp() : 0;
        FByNumber.fill(nullptr);
        if (g)
            for (tChannel* ch : *g) {
                const uint16_t id = ch->DataRec.ID;
                if (TypeOf(id) == ctAuxOutputs && !FTable.ByID[id & 0xFF]) FTable.ByID[id & 0xFF] = ch;
                const uint16_t n = ch->DataRec.nLogicalChannel;
                if (n < FByNumber.size() && !FByNumber[n]) FByNumber[n] = ch;
            }
        return FTable;
    }
    // Number from 1, as For was last asked; a number past the table as the console's search.
    const tChannel* ByNumber(int32_t Number) const {
        if (Number >= 0 && static_cast<size_t>(Number) < FByNumber.size()) return FByNumber[static_cast<size_t>(Number)];
        return FTable.Console ? FTable.Console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(Number)) : nullptr;
    }

private:
    bool FMade = false;
    tAuxOutputsBeingSent FTable;
    const tGroup* FGroup = nullptr;
    uint64_t FStamp = 0;
    uint64_t FConsoleStamp = 0;
    std::array<const tChannel*, 257> FByNumber{};
};

// The table a send being made reads, for the time of one module's making.
class tAuxOutputsScope {
public:
    explicit tAuxOutputsScope(const tAuxOutputsBeingSent* Table) : FWas(tlAuxOutputsBeingSent) {
        tlAuxOutputsBeingSent = Table;
    }
    ~tAuxOutputsScope() { tlAuxOutputsBeingSent = FWas; }
    tAuxOutputsScope(const tAuxOutputsScope&) = delete;
    tAuxOutputsScope& operator=(const tAuxOutputsScope&) = delete;

private:
    const tAuxOutputsBeingSent* FWas;
};

} // namespace

const tAuxOutputsBeingSent* AuxOutputsBeingSent() { return tlAuxOutputsBeingSent; }

void tChannel::CreateModules() {
    const uint8_t t = TypeOf(DataRec.ID);
    const std::string types = ModuleTypesOf(DataRec.ID, DataRec.BussID);
    if (t >= 1 && t <= 4) AutomationValid = 0xC2;                                   // {1, 6, 7}
    else if (t == ctAuxOutputs || t == ctGroupOutputs || t == ctMatrixOutputs) AutomationValid = 0x82;   // {1, 7}
    else AutomationValid = 0;

    const auto& G = ConsoleMapGlobals();
    std::array<uint8_t, 256> bands{};
    auto append = [&](uint8_t m, uint8_t band, const tAuxOutputsBeingSent* auxOutputs = nullptr) {
        tControlID id = MakeControlID(t, static_cast<uint8_t>(DataRec.ID & 0xFF), band, m, 0);
        std::unique_ptr<tModule> module;
        {
            const tAuxOutputsScope scope(auxOutputs);
            module = zx::CreateModule(*this, id);
        }
        ++bands[m];
        if (!module) return;
        tModule* p = module.get();
        Add(std::move(module));
        if (m == 12 || m == 16 || m == 20) FaderModule = p;
        else if (m == 14) OutputModule = p;
        // A channel with a send per aux of a large console takes longer than a pass may wait.
        KeepWindowsAlive();
        // The automation module (10) is taken only on a console that is on line; this
        // program never is.
    };
    // Made for a channel with sends only.
    std::optional<tAuxOutputTable> auxTable;
    for (char c : types) {
        const uint8_t m = static_cast<uint8_t>(c);
        if (m == 2) {
            if (t == ctAuxOutputs) continue;
            const int32_t auxes = ConsoleRecCount(G.ConsoleRec, ctAuxOutputs);
            if (auxes > 0 && !auxTable) auxTable.emplace();
            for (int32_t k = 0; k < auxes; ++k) {
                const tAuxOutputsBeingSent& outputs = auxTable->For(Console());
                const tChannel* aux = auxTable->ByNumber(k + 1);
                append(m, static_cast<uint8_t>(aux ? aux->ChannelNumber() : k), &outputs);
            }
        } else if (m == 6) {
            for (int32_t k = 0; k < G.ConsoleRec.nMatrixOutputs; ++k) append(m, bands[m]);
        } else if (t == ctCargoRack) {
            // The rack's definition is the one of its rack type: the type rides in the band
            // of the new module's ID (the module keeps band 0).
            append(m, CargoRackType());
        } else {
            append(m, bands[m]);
        }
    }
    if (G.TheatreFlag && ((t >= 1 && t <= 7) || t == ctMatrixOutputs)) append(22, bands[22]);
    if ((t >= 1 && t <= 6) || t == ctMatrixOutputs) {
        if (tController* c = FindController(t <= 4 ? 1 : 11, 0, 26))
            c->SetOutputValue(true, true, static_cast<float>(DataRec.StereoMode));
    }
}

void tChannel::AddMatrixSendModules() {
    const std::string types = ModuleTypesOf(DataRec.ID, DataRec.BussID);
    const size_t sendsAt = types.find(static_cast<char>(mtMatrixSend));
    if (sendsAt == std::string::npos) return;
    // After the last module that CreateModules makes ahead of the sends, or among them.
    int at = 0;
    uint8_t sends = 0;
    for (int i = 0; i < Count(); ++i) {
        const uint8_t m = static_cast<uint8_t>(Items(i)->ID.Module);
        if (m == mtMatrixSend) ++sends;
        const size_t place = types.find(static_cast<char>(m));
        if (place != std::string::npos && place <= sendsAt) at = i + 1;
    }
    const uint8_t t = TypeOf(DataRec.ID);
    for (int32_t band = sends; band < ConsoleMapGlobals().ConsoleRec.nMatrixOutputs; ++band) {
        const tControlID id =
            MakeControlID(t, static_cast<uint8_t>(DataRec.ID & 0xFF), static_cast<uint8_t>(band), mtMatrixSend, 0);
        if (std::unique_ptr<tModule> module = zx::CreateModule(*this, id)) Insert(at++, std::move(module));
    }
}

void tChannel::CreateBussChannels(bool CopySettings) {
    const uint8_t t = TypeOf(DataRec.ID);
    const int32_t s = DataRec.StereoMode;
    auto* row = ChannelAllocation().BussRow(t);
    if (!row || s < 2) return;
    int32_t b = (*row)[ChannelNumber() & 0xFF];
    if (b == 255) {
        b = AllocateBusses(s - 1);
        // Without busses the output keeps BussID 0 and gets no buss channels.
        if (b < 0) return;
        (*row)[ChannelNumber() & 0xFF] = static_cast<uint8_t>(b);
    }
    DataRec.BussID = static_cast<uint16_t>(ctBusses * 256 + b);
    tGroup* busses = ConsoleMapGlobals().BussesGroup;
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    for (int32_t i = 1; i <= s - 1 && busses && b <= 255; ++i, ++b) {
        auto leg = std::make_unique<tChannel>(busses, 1, DataRec.ID, static_cast<uint16_t>(ctBusses * 256 + b));
        tChannel* p = leg.get();
        busses->Add(std::move(leg));
        const std::string legName = ShortLegName(static_cast<uint8_t>(s), static_cast<uint8_t>(i));
        p->DataRec.Title = DataRec.Title.str() + " " + legName;
        if (broadcast && s > 3 && legName != "R") {
            const uint8_t c = (legName == "Sl" || legName == "Sr") ? 2 : 0;
            if (p->FaderModule)
                if (tController* fc = p->FaderModule->FindController(0, 12))
                    fc->SetOutputValue(true, true, static_cast<float>(c));
            p->DataRec.MultiLinked = c;
        }
    }
    if (CopySettings)
        if (tConsole* C = Console()) C->CopyBussSettings(DataRec.ID);
}

// ---- Names

std::string tChannel::GetDefaultChannelName() const {
    const uint8_t t = TypeOf(DataRec.ID);
    const std::string P = ChannelTypeConsts(t).DefaultPrefix;
    const std::string numbered = P + " " + std::to_string(DataRec.nLogicalChannel);
    const uint16_t inputSocket = static_cast<uint16_t>(static_cast<uint32_t>(DataRec.InputRoute) >> 16);
    if ((t >= 1 && t <= 4) || t == ctMatrixInputs) return DataRec.InputRoute != 0 ? SocketName(inputSocket) : numbered;
    if (t == ctTalkbackInput) return DataRec.InputRoute != 0 ? SocketName(inputSocket) : P;
    if (t == ctMonitoring) return ChannelTypeConsts(ctMonitoring).DisplayName;
    if (t == ctTalkbackOutputs) return {};
    if (t == ctVideoLink) {
        static const char* const kVideo[3] = {"cam", "ext 1", "ext 2"};
        // The video link has no name for channels from 3 on.
        return ChannelNumber() < 3 ? kVideo[ChannelNumber()] : std::string();
    }
    if (t == ctCargoRack) return CargoRackTypeName(CargoRackType());
    if (IsSocketType(t)) return SocketName(DataRec.ID);
    return numbered;
}

// ---- Automation modes

void tChannel::ChildModeChanged(uint8_t OldMode, uint8_t NewMode) {
    const uint8_t before = NominalAutoMode;
    tConsoleList::ChildModeChanged(OldMode, NewMode);
    // Only a channel with an automation module passes its mode on (an on-line console).
    if (NominalAutoMode == before || !AutoModule) return;
    AutoModule->UpdateMode(NominalAutoMode);
    const uint8_t t = TypeOf(DataRec.ID);
    if ((t >= 1 && t <= 6) || t == ctMatrixOutputs)
        if (tConsole* C = Console()) C->ChildModeChanged(before, NominalAutoMode);
}

// ---- Lookups

tGroup* tChannel::Group() const { return dynamic_cast<tGroup*>(Parent); }

tModule* tChannel::FindModule(uint8_t ModuleType, uint8_t Band) const { return FindModuleAt(ModuleType, Band, nullptr); }

tModule* tChannel::FindModuleAt(uint8_t ModuleType, uint8_t Band, size_t* At) const {
    if (At) *At = static_cast<size_t>(-1);
    const uint64_t stamp = ChangeStamp();
    if (FModuleIndexStamp != stamp) {
        if (FModuleWalkStamp != stamp || Count() < 8) {
            FModuleWalkStamp = stamp;
            for (tModule* m : *this)
                if (m->ID.Module == ModuleType && m->ID.Band == Band) return m;
            return nullptr;
        }
        // The first module of a type and band in list order is the one found: the keys with
        // their places are sorted as numbers (on the stack for most channels), which orders
        // them as a stable sort of the modules by key does, without its buffer; a list in key
        // order already is not sorted at all.
        const size_t n = static_cast<size_t>(Count());
        std::array<uint64_t, 256> small;
        std::vector<uint64_t> large;
        uint64_t* keys = small.data();
        if (n > small.size()) {
            large.resize(n);
            keys = large.data();
        }
        for (size_t i = 0; i < n; ++i) {
            const tModule* m = Items(static_cast<int32_t>(i));
            keys[i] = uint64_t(static_cast<uint16_t>(m->ID.Module << 8 | m->ID.Band)) << 32 | i;
        }
        if (!std::is_sorted(keys, keys + n)) std::sort(keys, keys + n);
        FModuleIndex.clear();
        FModuleIndex.reserve(n);
        for (size_t i = 0; i < n; ++i)
            FModuleIndex.push_back({static_cast<uint16_t>(keys[i] >> 32), Items(static_cast<int32_t>(keys[i] & 0xFFFFFFFFu))});
        FModuleIndex.erase(std::unique(FModuleIndex.begin(), FModuleIndex.end(),
                                       [](const tModuleKey& a, const tModuleKey& b) { return a.Key == b.Key; }),
                           FModuleIndex.end());
        FModuleIndexStamp = stamp;
    }
    const uint16_t key = static_cast<uint16_t>(ModuleType << 8 | Band);
    auto it = std::lower_bound(FModuleIndex.begin(), FModuleIndex.end(), key,
                               [](const tModuleKey& a, uint16_t k) { return a.Key < k; });
    if (it == FModuleIndex.end() || it->Key != key) return nullptr;
    if (At) *At = static_cast<size_t>(it - FModuleIndex.begin());
    return it->Module;
}

tModule* tChannel::FindFirstModule(uint8_t ModuleType) const {
    for (tModule* m : *this)
        if (m->ID.Module == ModuleType) return m;
    return nullptr;
}

void tControllerSearch::StartOn(const tModule& Module, uint64_t Stamp) {
    FModule = &Module;
    FStamp = Stamp;
    FRead = 0;
    // Half full at most, so that a key not read yet is told by an empty slot soon.
    uint32_t size = 16;
    FShift = 28;
    while (size < 2 * static_cast<uint32_t>(Module.Count())) {
        size *= 2;
        --FShift;
    }
    if (size <= FSmall.size()) {
        FTable = FSmall.data();
        std::fill_n(FTable, size, 0u);
    } else {
        FLarge.assign(size, 0);
        FTable = FLarge.data();
    }
    FMask = size - 1;
}

tController* tControllerSearch::In(const tModule& Module, uint8_t Band, uint8_t Parameter) {
    const int count = Module.Count();
    // The table holds indexes below 0xFFFF: a module larger than that is walked.
    if (count >= 0xFFFF) return Module.FindController(Band, Parameter);
    const uint64_t stamp = Module.ChangeStamp();
    if (&Module != FModule || stamp != FStamp) StartOn(Module, stamp);
    const uint16_t key = static_cast<uint16_t>(Band << 8 | Parameter);
    // Indexes below count, which the stamp keeps: no checked look-up per controller.
    const auto items = Module.begin();
    if (const uint32_t known = FTable[SlotOf(key)]; known != 0) return items[static_cast<int>(known & 0xFFFF) - 1];
    // Not among the controllers read: the first of the key, if any, lies further on.
    while (FRead < count) {
        const int i = FRead++;
        // The next questions go to the next controllers, and a recall reads their first cache
        // line (RTControls.h): that of a controller a few places on is asked for ahead.
        if (i + 4 < count) __builtin_prefetch(items[i + 4]);
        tController* c = items[i];
        // The questions go on to the next modules' controllers in the order the store holds them.
        AskAheadOfController(*c);
        const uint16_t k = static_cast<uint16_t>(c->ID.Band << 8 | c->ID.Parameter);
        uint32_t& slot = FTable[SlotOf(k)];
        if (slot != 0) continue;   // a later controller of a key read already
        slot = static_cast<uint32_t>(k) << 16 | static_cast<uint32_t>(i + 1);
        if (k == key) return c;
    }
    return nullptr;
}

tController* tChannel::FindController(const tControlID& ID) const {
    if (const tModule* first = FindModule(ID.Module, ID.Band))
        if (tController* c = first->FindController(ID.Band, ID.Parameter)) return c;
    return FindInBandOrder(ID.Module, ID.Band, ID.Parameter, nullptr);
}

tController* tChannel::FindInBandOrder(uint8_t Module, uint8_t Band, uint8_t Parameter, tControllerSearch* Search) const {
    auto in = [&](const tModule& m) { return Search ? Search->In(m, Band, Parameter) : m.FindController(Band, Parameter); };
    // One pass finds each band's first module, so a channel with many modules is not walked
    // once per band.
    if (FModuleIndexStamp == ChangeStamp()) {
        // The index holds those first modules already, in band order: no walk at all (a
        // loaded snapshot asks this for every send level of every channel).
        const uint16_t first = static_cast<uint16_t>(Module << 8);
        auto it = std::lower_bound(FModuleIndex.begin(), FModuleIndex.end(), first,
                                   [](const tModuleKey& a, uint16_t k) { return a.Key < k; });
        for (uint32_t band = 0; band < 256 && it != FModuleIndex.end() && it->Key == first + band; ++band, ++it)
            if (tController* c = in(*it->Module)) return c;
        return nullptr;
    }
    std::array<tModule*, 256> byBand{};
    for (tModule* m : *this)
        if (m->ID.Module == Module && !byBand[m->ID.Band]) byBand[m->ID.Band] = m;
    for (tModule* m : byBand) {
        if (!m) break;
        if (tController* c = in(*m)) return c;
    }
    return nullptr;
}

tController* tChannel::FindController(uint8_t Module, uint8_t Band, uint8_t Parameter) const {
    const uint8_t channel = static_cast<uint8_t>(DataRec.ID & 0xFF);
    return FindController(MakeControlID(TypeOf(DataRec.ID), channel, Band, Module, Parameter));
}

tController* tChannel::FindController(uint8_t Module, uint8_t Band, uint8_t Parameter, tControllerSearch& Search) const {
    const uint16_t key = static_cast<uint16_t>(Module << 8 | Band);
    const uint64_t stamp = ChangeStamp();
    if (Search.FChannel != this || Search.FChannelStamp != stamp || Search.FModuleKey != key) {
        // The index entry after the last answer's, at the same stamp, when it holds the key: the
        // keys there are unique and sorted, so it is the one a search of the index finds.
        const size_t next = Search.FFoundAt + 1;
        const bool nextEntry = Search.FChannel == this && Search.FChannelStamp == stamp && FModuleIndexStamp == stamp &&
                               Search.FFoundAt != static_cast<size_t>(-1) && next < FModuleIndex.size() &&
                               FModuleIndex[next].Key == key;
        Search.FChannel = this;
        Search.FChannelStamp = stamp;
        Search.FModuleKey = key;
        if (nextEntry) {
            Search.FFoundAt = next;
            Search.FFoundModule = FModuleIndex[next].Module;
        } else {
            Search.FFoundModule = FindModuleAt(Module, Band, &Search.FFoundAt);
        }
    }
    if (Search.FFoundModule)
        if (tController* c = Search.In(*Search.FFoundModule, Band, Parameter)) return c;
    return FindInBandOrder(Module, Band, Parameter, &Search);
}

uint8_t tChannel::ChannelGroup() const { return MainChannelType(DataRec.ID); }

uint8_t tChannel::MainChannelGroup() const {
    return TypeOf(DataRec.ID) == ctBusses ? TypeOf(DataRec.BussID) : ChannelGroup();
}

uint16_t tChannel::ChannelNumber() const {
    const uint16_t id = DataRec.ID;
    if (id >= 256 && id <= 1279) return static_cast<uint16_t>(id - 256);
    if (id >= 5120 && id <= 6143) return static_cast<uint16_t>(id & 0x3FF);
    return static_cast<uint16_t>(id & 0xFF);
}

} // namespace zx
