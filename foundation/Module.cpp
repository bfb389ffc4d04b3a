#include "foundation/Module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/ChannelRelease.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/AutomationServices.h"
#include "foundation/SocketMap.h"

namespace zx {

namespace {

// Route word of the control room's headphone source in broadcast mode: channel ID 2048.
constexpr int32_t BroadcastHeadphoneRoute = 0x08000000;

bool TheatreFlag() { return ConsoleMapGlobals().TheatreFlag; }
bool BroadcastFlag() { return ConsoleMapGlobals().BroadcastFlag; }

// The console at the root of the node's tree, or null when the node is not in one.
tConsole* ModuleRootConsole(const tConsoleList* Node) {
    while (Node && Node->Parent) Node = Node->Parent;
    return Node ? dynamic_cast<tConsole*>(const_cast<tConsoleList*>(Node)) : nullptr;
}

int32_t ModuleCurrentTimeStamp() { return TransportState().Timecode.load(); }

// Halves go to the even neighbour; values outside 32 bits are held at the limits.
int32_t RoundToInt32(float v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(static_cast<double>(v));
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(r);
}

// The items of a list as they are now (the list may change while they are worked on).
template <class T, class H> std::vector<T*> ItemsOf(const tPXList<T, H>& List) {
    std::vector<T*> items;
    items.reserve(static_cast<size_t>(List.Count()));
    for (T* item : List) items.push_back(item);
    return items;
}

// Removing a route: the negated route word.
float NegatedRoute(float RouteValue) { return BitsSingle(-SingleBits(RouteValue)); }

// The channel type whose gang set and automation scope apply: a buss channel uses the
// type of the output it belongs to.
uint8_t OwnerChannelType(const tChannel* Channel, uint8_t ChannelType) {
    if (ChannelType == ctBusses && Channel) return static_cast<uint8_t>(Channel->DataRec.BussID >> 8);
    return ChannelType;
}

} // namespace

// ==== Variant ====

namespace {
// The automatic mic mixer's rack kind: its sockets have definitions of their own.
constexpr uint8_t AMMRackKind = 53;

// The kind of the rack serving a socket port; 0 for a port without rack.
uint8_t RackKindOfPort(uint8_t Port) {
    const int32_t r = RackOfPort(Port);
    return (r >= 0 && r < RackCount) ? Rack(r).Kind : 0;
}
} // namespace

// The variant follows the channel type and band of the ID, the console variant switches
// (theatre: variant state 2; variant state 3) and, for sockets, the rack of the port; the
// channel itself is not looked at.
uint8_t ModuleVariant(const tChannel* /*Channel*/, const tControlID& ID) {
    const uint8_t ct = ID.ChannelType;
    const uint8_t band = ID.Band;
    switch (ID.Module) {
        case mtInputSocket: return RackKindOfPort(ct) == AMMRackKind ? 1 : 0;
        case mtOutputSocket: return (RackKindOfPort(ct) == AMMRackKind && ID.Channel < 2) ? 1 : 0;
        case 1: return (ct == ctInputs || ct == ctTalkbackInput) ? 2 : 1;
        case 3: return ct == ctTalkbackInput ? 1 : 0;
        case 4:
            return (ct == ctAuxOutputs || ct == ctGroupOutputs || ct == ctBusses || ct == ctMatrixOutputs) ? 1 : band;
        case 12: return (ConsoleVariantFlag(2) && ct == ctInputs) ? 1 : band;
        case 13:
        case 14: return ConsoleVariantFlag(3) ? 1 : band;
        case 16: return ct == ctMultis ? 1 : band;
        default: return band;
    }
}

// ==== References ====

tModuleRefs& ModuleRefs() { return Session().ModuleRefs; }

// ==== Creation ====

namespace {
tModuleLibrary* DefinitionFor(const tChannel* Channel, const tControlID& ID) {
    return ModuleTypeDefinition(ID.Module, ModuleVariant(Channel, ID));
}
int CapacityOf(const tModuleLibrary* Lib) { return Lib ? Lib->nControllers : 8; }

// The store slots of a module's controllers, taken a run at a time for the definitions still
// to come: the same slots one allocation per controller would take, in the same order (a
// controller's making makes no other node), with a take of the store's lock per run instead of
// one per controller. Slots not used when it goes (an error part way) go back.
class tControllerSlots {
public:
    tControllerSlots(tControllerLibrary* const* Definitions, size_t Count) : FDefinitions(Definitions), FCount(Count) {}
    ~tControllerSlots() {
        ConsoleStoreFreeSlots(std::span<std::byte* const>(FSlots.data() + FAt, FTaken - FAt), sizeof(tController));
    }
    tControllerSlots(const tControllerSlots&) = delete;
    tControllerSlots& operator=(const tControllerSlots&) = delete;

    // The slot of the controller of definition Index (one that is there), the caller's from now.
    std::byte* Take(size_t Index) {
        if (FAt == FTaken) TakeRun(Index);
        return FSlots[FAt++];
    }
    // The slot of the controller Ahead places after the one Take gave last, when this run
    // holds it (slots reused from the store's free lists lie anywhere); else where it lies in a
    // fresh block, right after.
    const std::byte* Later(const std::byte* Slot) const {
        if (FAt - 1 + Ahead < FTaken) return FSlots[FAt - 1 + Ahead];
        return Slot + Ahead * sizeof(tController);
    }
    static constexpr size_t Ahead = 8;

private:
    void TakeRun(size_t From) {
        size_t n = 0;
        for (size_t i = From; i < FCount && n < FSlots.size(); ++i)
            if (FDefinitions[i]) ++n;
        FAt = FTaken = 0;
        ConsoleStoreAllocateSlots(std::span<std::byte*>(FSlots.data(), n), sizeof(tController));
        FTaken = n;
    }

    tControllerLibrary* const* FDefinitions;
    size_t FCount;
    std::array<std::byte*, 256> FSlots;
    size_t FAt = 0;
    size_t FTaken = 0;
};

// Asks for the line at P to be written soon: taken for this core ahead of the write, by
// address only (never read through, and no fault where nothing lies).
inline void AskToWrite(std::uintptr_t P) {
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char*>(P)));
#else
    __builtin_prefetch(reinterpret_cast<const void*>(P), 1);
#endif
}
// The lines of the controller made some places on are asked for while this one is made (its
// store slot was written last by whoever had it before, often long ago or on another core).
inline void AskAheadOfMaking(const std::byte* Later) {
    const auto later = reinterpret_cast<std::uintptr_t>(Later);
    AskToWrite(later);
    AskToWrite(later + 64);
}
} // namespace

tModule::tModule(tChannel* aChannel, const tControlID& aID) : tModule(aChannel, aID, DefinitionFor(aChannel, aID)) {}

tModule::tModule(tChannel* aChannel, const tControlID& aID, tModuleLibrary* aLib)
    : tConsoleListOf<tController>(aChannel, CapacityOf(aLib), "Module"), ID(aID), Lib(aLib) {
    if (aID.ChannelType == ctFX || aID.ChannelType == ctCargoRack) ID.Band = 0;
    nSignals = CountSignals();
    GangedModules = nullptr;
    GangFlag = 3;
    try {
        tModule::CreateControllers();
    } catch (...) {
        // Out of memory half way: the controllers made so far go while this is still a module,
        // as they reach their channel through it.
        Clear();
        throw;
    }
}

tModule::~tModule() {
    if (ID.Module == 24) {
        if (ModuleRefs().ControlRoomModule == this) ModuleRefs().ControlRoomModule = nullptr;
        if (tConsole* console = ModuleRootConsole(this)) {
            console->GlobalRPControls.fill(nullptr);
            console->GlobalTrackArm = nullptr;
        }
    }
    for (auto& solo : ModuleRefs().SoloModules)
        if (solo == this) solo = nullptr;
    // The solo busses keep no solo controller of a module that goes; one let go of with the
    // rest of its channels is in no list any more.
    const bool released = ModuleReleased(*this);
    if (!released)
        for (tModule* solo : ModuleRefs().SoloModules)
            if (solo) solo->ForgetModule(*this);
    if (ID.Module == 25 && ModuleRefs().VideoLinkModules[ID.Channel] == this)
        ModuleRefs().VideoLinkModules[ID.Channel] = nullptr;
    tController* const auxMasters = ModuleRefs().AuxSendsToMastersController;
    if (auxMasters && auxMasters->Parent == this) ModuleRefs().AuxSendsToMastersController = nullptr;
    tController* const auxFaders = ModuleRefs().AuxSendsToFadersController;
    if (auxFaders && auxFaders->Parent == this) ModuleRefs().AuxSendsToFadersController = nullptr;
    if (ModuleRefs().TransportModule == this) ModuleRefs().TransportModule = nullptr;
    // No member of the gang may keep this module or one of its controllers.
    LeaveGangList(*this);
    // Released with others, its controllers may go beside the main thread.
    if (released && FreeControllersApart(*this, FItems)) {
        MarkChanged();
        return;
    }
    // The controllers go while this is still a module: they reach their channel through it.
    // Last first, each off the end of the list: taking the first moved every other one down
    // a place (a module holds up to some hundred), and left a hole in the list while it went.
    // Each controller lies elsewhere in the store and is read (and its slot written) as it
    // goes: the last ones are asked for at once, the ones still to go ahead. Below the first
    // lie, as a rule, the last controllers of the module made before this one, which a going
    // channel frees next: past the first they are asked for too (a guess; a prefetch of
    // anything else costs only the read). Their slots go back to the store a batch at a time,
    // with one take of its lock.
    constexpr ptrdiff_t Ahead = 16;
    const std::uintptr_t first = FItems.empty() ? 0 : reinterpret_cast<std::uintptr_t>(FItems.front().get());
    auto ask = [this, first](ptrdiff_t I) {
        const std::uintptr_t c = I >= 0 ? reinterpret_cast<std::uintptr_t>(FItems[size_t(I)].get())
                                        : first - size_t(-I) * sizeof(tController);
        for (size_t line = 0; line < sizeof(tController); line += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(c + line), 1);
    };
    if (first != 0)
        for (ptrdiff_t n = 1; n <= Ahead; ++n) ask(ptrdiff_t(FItems.size()) - n);
    // The controls of a module released with others lose their queue marks a batch at a time
    // just before they go, while they are read anyway (the release took them off the lists
    // without reading them all): their destructors then walk no queue.
    std::array<tRTControl*, 64> batch;
    tConsoleStoreFreedSlots slots(sizeof(tController));
    while (!FItems.empty()) {
        const size_t n = std::min(FItems.size(), batch.size());
        if (released) {
            for (size_t k = 0; k < n; ++k) batch[k] = FItems[FItems.size() - 1 - k].get();
            ReleasedControlsGo(std::span(batch.data(), n));
        }
        for (size_t k = 0; k < n && !FItems.empty(); ++k) {
            ask(ptrdiff_t(FItems.size()) - 1 - Ahead);
            tController* c = FItems.back().release();
            FItems.pop_back();
            MarkChanged();
            if (typeid(*c) != typeid(tController)) {
                delete c;
                continue;
            }
            c->tController::~tController();
            slots.Add(reinterpret_cast<std::byte*>(c));
        }
    }
}

tChannel* tModule::Channel() const {
    // A module's parent is a channel, asked for by each of its controllers as it goes: the
    // parent's own type answers with one look where the cast searches its bases. Anything else
    // (a channel's base while the channel is torn down) gets the cast's answer.
    if (Parent && typeid(*Parent) == typeid(tChannel)) return static_cast<tChannel*>(Parent);
    return dynamic_cast<tChannel*>(Parent);
}

int32_t tModule::CountSignals() const {
    const tChannel* ch = Channel();
    if (!ch || ID.ChannelType == ctAuxOutputs || ID.ChannelType == ctGroupOutputs) return 1;
    return ch->DataRec.StereoMode;
}

// Inline: made once for each of a console's millions of controllers.
inline void tModule::CreateController(tControllerLibrary& Definition, tChannel* ModuleChannel, uint8_t EndNullingMode,
                               std::byte* Slot, std::optional<float> Start, bool Lasting) {
    tController* made;
    try {
        made = ::new (static_cast<void*>(Slot)) tController(this, &Definition, ModuleChannel, EndNullingMode);
    } catch (...) {
        ConsoleStoreFree(Slot, sizeof(tController));
        throw;
    }
    std::unique_ptr<tController> c(made);
    if (Start) c->StartAt(*Start, Lasting);
    // Stamped once the module's controllers are all there (CreateControllers).
    FItems.push_back(std::move(c));
}

void tModule::CreateControllers() {
    if (!Lib) return;
    tChannel* ch = Channel();
    const uint8_t ct = ID.ChannelType;
    const size_t n = std::min<size_t>(Lib->nControllers, Lib->Controllers.size());
    tControllerSlots slots(Lib->Controllers.data(), n);
    const uint8_t endNulling = DefaultEndNullingMode();
    for (size_t i = 0; i < n; ++i) {
        tControllerLibrary* def = Lib->Controllers[i];
        if (!def) continue;
        const uint8_t p = def->ControllerID;
        // Some controllers start (or keep their default) elsewhere than their definition says;
        // the value goes to the controller alone, never into the shared definition.
        std::optional<float> start;
        bool lasting = false;
        bool routed = false;
        if (ID.Module == 3 && p == 9 && def->BandID == ConsoleMapGlobals().ConsoleRec.MasterGroupID) {
            // Input channels start routed to the master group output.
            routed = ct >= 1 && ct <= 4;
            start = routed ? 1.0f : 0.0f;
        } else if (ID.Module == 16 && p == 22 && TheatreFlag()) {
            start = 1.0f;
            lasting = true;
        } else if (ID.Module == 24 && p == 111 && BroadcastFlag()) {
            start = BitsSingle(BroadcastHeadphoneRoute);
            lasting = true;
        } else if (ID.Module == 17 && p == 134) {
            float minGain = 0;
            if (SocketGainRange(ID.IDhi(), minGain)) start = minGain;
        }
        std::byte* slot = slots.Take(i);
        AskAheadOfMaking(slots.Later(slot));
        CreateController(*def, ch, endNulling, slot, start, lasting);
        if (routed && ch) ch->DataRec.BussRoutes.set(ConsoleMapGlobals().ConsoleRec.MasterGroupID);
    }
    // One new stamp for the list made: nothing has looked at it before.
    MarkChanged();
}

// ==== Lookups ====

tController* tModule::FindController(uint8_t Band, uint8_t Parameter) const {
    for (tController* c : *this)
        if (c->ID.Band == Band && c->ID.Parameter == Parameter) return c;
    return nullptr;
}

// ==== Engine output ====

void tModule::ResendControllers() { nSignals = CountSignals(); }

tEngineHeader tModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h;
    const tChannel* ch = Channel();
    if (!ch || ch->nAudioChannel == -1) return h;
    InitEngineHeaderBytes(ControlID.Parameter, EngineModuleKind(ControlID.Module), ControlID.Band, h,
                          ChannelTypeClass(ControlID.ChannelType),
                          static_cast<uint16_t>(ch->nAudioChannel + nSignal));
    if (!BroadcastFlag() && ControlID.Module == 12 && ControlID.ChannelType == ctSolo) {
        h.Channel = static_cast<uint16_t>(h.Channel - ConsoleMapGlobals().SoloEngineBuss);
        SetEngineHeaderSelector(h, 3);
    }
    return h;
}

tEngineHeader tModule::ResultSignalID() const {
    tEngineHeader h = GetEngineHeader(ID, 0);
    SetEngineHeaderAddress(h, 0);
    // The engine kind stays in the Module byte: the meter addresses are told apart by it.
    if (!EngineHeaderEmpty(h)) h.Parameter = 206;
    return h;
}

void tModule::ProcessOutput(tController& Controller) {
    // Nothing here but engine messages: with no engine connected (the converter) there is
    // nothing to work out.
    if (!EngineServices()) return;
    const tControllerLibrary* def = Controller.Lib;
    for (int32_t s = 0; s < nSignals; ++s) {
        const tEngineHeader h = GetEngineHeader(Controller.ID, s);
        if (EngineHeaderEmpty(h)) break;
        if (def && def->DataType == 1) {
            const uint8_t m = Controller.ID.Module;
            const float v = (m == 5 || m == 21 || m == 29 || m == 30) ? Controller.EngineRangeCheck()
                                                                    : Controller.OutputValue;
            const pResponseSeed seed = Controller.CurrentResponseSeed;
            const bool inDB = seed && seed->UnitDesc.view() == "dB" && def->Units.view() == "dB";
            SendEngineMessageIfSetFloat(h, inDB ? DBToLinear(v) : v);
        } else {
            int32_t v;
            if (def && def->Units.view() == "-") v = Controller.OutputValue == 0 ? 1 : 0;   // inverted switch
            else v = RoundToInt32(Controller.OutputValue);
            SendEngineMessage(h, static_cast<uint32_t>(v));
        }
    }
}

void tModule::SendHardMute(bool IsMuted) { (void)IsMuted; }

bool tModule::DynEQOrder() const {
    NoteUnregisteredCall("DynEQOrder");
    return false;
}

// ==== Operations of other module kinds ====

void tModule::ProcessHardMute(bool IsHardMuted) {
    (void)IsHardMuted;
    NoteUnregisteredCall("ProcessHardMute");
}

void tModule::SetNodalProcessorSafe(bool IsSafe) {
    (void)IsSafe;
    NoteUnregisteredCall("SetNodalProcessorSafe");
}

uint16_t tModule::GetNodalProcessorID() const {
    NoteUnregisteredCall("NodalProcessorID");
    return 0;
}

void tModule::SendNodalProcessor(bool ClearingBeforeReallocation) {
    (void)ClearingBeforeReallocation;
    NoteUnregisteredCall("SendNodalProcessor");
}

void tModule::ProcessPrePost() { NoteUnregisteredCall("ProcessPrePost"); }

void tModule::CheckJoinLeave() { NoteUnregisteredCall("CheckJoinLeave"); }

void tModule::BypassNodalProcessor(bool IsBypassed) {
    (void)IsBypassed;
    NoteUnregisteredCall("BypassNodalProcessor");
}

void tModule::SendOutputGains(bool IsActive) {
    (void)IsActive;
    NoteUnregisteredCall("SendOutputGains");
}

bool tModule::ProcessingActive() const { return false; }

void tModule::SendKeyRoute(int32_t aRoute) {
    (void)aRoute;
    NoteUnregisteredCall("SendKeyRoute");
}

// ==== Gangs ====

uint8_t tModule::GetGangFlag(const tController& Controller) const {
    const uint8_t g = Controller.Lib ? Controller.Lib->GangFlag : 0;
    if (!GangedModules || g <= 1 || (Controller.Changes & chgNoGang)) return 1;
    uint8_t result = GangFlag <= 2 ? GangFlag : g;
    const uint8_t ct = Controller.ID.ChannelType;
    if (result > 1 && ((ct >= 1 && ct <= 7) || ct == ctMatrixOutputs)) {
        uint8_t m = Controller.ID.Module;
        if (m == 12 && Controller.ID.Parameter == 34) m = 0;
        else if (m == 26) m = (ct >= 1 && ct <= 4) ? 1 : 11;
        else if (m == 27) m = 7;
        else if (m == 28) m = 4;
        else if (m == 29 || m == 30) m = 5;
        // Only channel types 1..6 have a set; any other type (matrix outputs) gangs nothing.
        const uint16_t set = GangedModules->Owner->ModuleSet(OwnerChannelType(Channel(), ct));
        if (m > 15 || !(set & (1u << m))) result = 1;
    }
    return result;
}

namespace {

// Where FindController finds the controller in Module; -1 when it has none.
int32_t FirstControllerIndex(const tModule& Module, uint8_t Band, uint8_t Parameter) {
    for (int32_t i = 0; i < Module.Count(); ++i) {
        const tController* c = Module.Items(i);
        if (c->ID.Band == Band && c->ID.Parameter == Parameter) return i;
    }
    return -1;
}

// Where the controller of Band and Parameter sits in the members of a gang. A module's
// controllers are all made with it, from its definition, and keep their order, so members of
// one definition, type, band and size hold it at the same place: it is searched for once per
// such kind of member instead of once per member (a large gang would walk every member).
class tGangPositions {
public:
    tGangPositions(uint8_t Band, uint8_t Parameter) : FBand(Band), FParameter(Parameter) {}

    // What the member's FindController finds.
    tController* Find(const tModule& Member) {
        const int32_t at = Position(Member);
        if (at < 0) return nullptr;
        tController* c = Member.Items(at);
        if (c->ID.Band == FBand && c->ID.Parameter == FParameter) return c;
        return Member.FindController(FBand, FParameter);
    }

private:
    struct tKind {
        const tModuleLibrary* Lib;
        uint64_t Shape;   // count, type and band
        bool operator==(const tKind&) const = default;
    };
    struct tKindHash {
        size_t operator()(const tKind& k) const {
            return std::hash<const void*>()(k.Lib) ^ (std::hash<uint64_t>()(k.Shape) * 0x9E3779B97F4A7C15ull);
        }
    };
    int32_t Position(const tModule& M) {
        const tKind kind{M.Lib, (static_cast<uint64_t>(M.Count()) << 16) | (uint64_t(M.ID.Module) << 8) | M.ID.Band};
        const auto [it, added] = FKinds.try_emplace(kind, -1);
        if (added) it->second = FirstControllerIndex(M, FBand, FParameter);
        return it->second;
    }
    uint8_t FBand, FParameter;
    // Many: a gang list holds every module of its type of every member channel, one per band.
    std::unordered_map<tKind, int32_t, tKindHash> FKinds;
};

} // namespace

void tModule::GangedInput(tController& Controller, float Value) {
    // Off-line the gang's members hold their stored values: asked first, as it is cheaper.
    const uint8_t mode = ControllerSettings().OffLineLoad ? 1 : GetGangFlag(Controller);
    if (mode <= 1) {
        Controller.SurfaceInput(ModuleCurrentTimeStamp(), Value);
        return;
    }
    if (GangController && GangController != &Controller && GangController->ID.Parameter == Controller.ID.Parameter) {
        // Another member leads the gang on this parameter.
        if (ID.Module != 2) return;
        const tController* assign = ModuleRefs().AuxSendsToMastersController;
        if (!assign || assign->ID.IDhi() != Controller.ID.IDhi()) return;
    }
    const float d = Value - Controller.NextValue;
    const uint16_t sourceChanges = Controller.Changes;
    // The gang list may not change while the inputs are given.
    std::vector<tModule*> members = ItemsOf(*GangedModules);
    tGangPositions positions(Controller.ID.Band, Controller.ID.Parameter);
    for (tModule* module : members) {
        tController* member = positions.Find(*module);
        if (!member) continue;
        const float target = mode == 3 ? member->NextValue + d : Value;
        if (sourceChanges & chgOptionAll) member->Changes |= chgOptionAll;
        if (member != &Controller) {
            member->Changes |= chgByGang;
            if (sourceChanges & chgFromOSC) member->Changes |= chgFromOSC;
        }
        member->SurfaceInput(ModuleCurrentTimeStamp(), target);
    }
}

void tModule::GangedTouch(tController& Controller, bool Touched) {
    const uint8_t mode = GetGangFlag(Controller);
    if (mode <= 1) {
        ControllerTouch(Controller, Touched);
        return;
    }
    struct tMember {
        tModule* Module;
        tController* Control;
    };
    std::vector<tMember> members;
    tController* held = nullptr;
    for (tModule* module : *GangedModules) {
        tController* member = nullptr;
        for (tController* c : *module)
            if (c->ID.Parameter == Controller.ID.Parameter) {
                member = c;
                break;
            }
        members.push_back({module, member});
        if (member && member != &Controller && module->HardTouch) held = member;
    }
    for (const tMember& m : members)
        if (m.Control) m.Module->ControllerTouch(*m.Control, Touched);
    if (!Touched) {
        if (GangController == &Controller) {
            for (const tMember& m : members) m.Module->GangController = held;
            Controller.StoreTallyOutput(false);
        }
        if (held)
            for (const tMember& m : members)
                if (m.Control) m.Module->ControllerTouch(*m.Control, true);
    } else if (!held) {
        for (const tMember& m : members) m.Module->GangController = &Controller;
    }
}

// ==== Automation ====

void tModule::ControllerTouch(tController& Controller, bool Touched) {
    tController& c = Controller;
    uint8_t mode = c.AutoMode;
    if (mode == 0) return;
    const bool network = GlobalTables().ConsoleNetworkActive;
    if (Touched) {
        if (mode != 1) c.TouchedAutoMode = mode;
        if (mode == 2 && c.TouchRecordPermitted()) {
            mode = 3;
            if (RTControls().Options.RelativeTrim && c.RelTrim()) {
                c.NullPoint = c.Value;
                if (network) NetSendNullPoint(c);
            }
        }
        switch (mode) {
            case 1:
            case 6:
                if (c.AutoNullRec) RTControls().AutoNulls.FreeItem(c.AutoNullRec);
                break;
            case 2: c.ModeInput(1); break;
            case 3:
                c.TouchedAutoMode = (RTControls().Options.AutoNullOnRelease && (c.States & 0x08)) ? 6 : 5;
                c.ModeInput(5);
                if (network) NetSendRTControlValue(c, 5);
                break;
            default: break;
        }
    } else {
        if (mode == c.TouchedAutoMode) return;
        c.OutputValue = c.NextValue;
        if (c.TouchedAutoMode == 6 && mode == 3) {
            c.NextValue = c.NullPoint;
            c.Changes |= chgNullPointRestored;
        }
        c.ModeInput(c.TouchedAutoMode);
        if (network) NetSendRTControlValue(c, c.TouchedAutoMode);
    }
}

void tModule::ChangeMode(uint8_t NewMode) {
    const tModuleRefs& refs = ModuleRefs();
    const uint8_t ct = OwnerChannelType(Channel(), ID.ChannelType);
    if (refs.AutomationScope.Get(ct) == 0) return;
    const tController* autoOn = refs.ControlRoomModule ? refs.ControlRoomModule->FindController(0, 23) : nullptr;
    if (!autoOn || autoOn->OutputValue == 0) return;
    for (tController* c : *this) {
        tControlID scoped = c->ID;
        scoped.ChannelType = ct;
        if (c->AutoSafe() || c->AutoMode == 0 || !ControllerInScope(scoped, refs.AutomationScope)) continue;
        c->ModeInput(NewMode);
        c->TouchedAutoMode = NewMode;
    }
}

// ==== Defaults ====

void tModule::FireDefaults(const std::bitset<256>& ParameterSet) {
    GangFlag = 1;
    tChannel* ch = Channel();
    std::vector<tController*> controls = ItemsOf<tController>(*this);
    for (tController* c : controls) {
        const uint8_t m = c->ID.Module, p = c->ID.Parameter;
        if ((m == 12 || m == 15 || m == 21) && (p == 0 || p == 5)) continue;
        if (c->ID.IDlo() == 0x08E8 || !ParameterSet.test(p) || !c->Lib) continue;
        const uint8_t st = c->Lib->SnapshotType;
        if (!(st == 1 || st == 3 || (st == 2 && (m == 4 || m == 5)))) continue;
        c->TouchModeChange();
        if (p != 254) {
            c->SetFromSurfaceNow(false, c->DefaultValue);
        } else if (m == 14) {
            // Every output route, first to last; stop when a removal takes no effect.
            while (ch && ch->OutputSockets && ch->OutputSockets->Count() > 0) {
                const int32_t route = ch->OutputSockets->Items(0);
                const int count = ch->OutputSockets->Count();
                c->SetFromSurfaceNow(false, BitsSingle(-route));
                if (ch->OutputSockets->Count() == count && ch->OutputSockets->Items(0) == route) break;
            }
        } else {
            c->SetFromSurfaceNow(false, NegatedRoute(c->OutputValue));
        }
    }
    GangFlag = 3;
}

// ==== Live security ====

bool tModule::SecurityCheck(const tControlID& ControlID, int32_t nWS) const {
    const uint8_t level = ControllerSettings().ConsoleLockState;
    if (level == 0) return true;
    bool refused = true;
    if (level == 1) {
        uint8_t c = ControlID.Module;
        if (c == 12) {
            if (ControlID.Parameter == 34) c = 0;
            else if (ControlID.Parameter != 33) return true;
        }
        const tChannel* ch = Channel();
        refused = c <= 39 && ch && ch->DataRec.SecureModule(c);
        if (!refused && ControlID.Module == 2) {
            const tConsole* console = ModuleRootConsole(this);
            const tChannel* aux =
                console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + ControlID.Band)) : nullptr;
            refused = aux && aux->DataRec.SecureModule(2);
        }
    }
    if (!refused) return true;
    return ConsoleLockCalls().CheckLiveSecurity(nullptr, 0, nWS);
}

// ==== Channel gangs ====

namespace {

// The gang tables that hold the channel's modules; those of the session when none is ganged.
tModuleGangs& ModuleGangsOfChannel(const tChannel& Channel) {
    for (tModule* m : Channel)
        if (m->GangedModules) return *m->GangedModules->Owner;
    return ModuleGangs();
}

// Gang marks of the channels of the group in gang g: 1 first, 2 middle, 3 last, 2 alone.
void RedrawGangMarks(tChannel& Channel, uint8_t g) {
    if (g == 0) return;
    tGroup* group = Channel.Group();
    if (!group) return;
    tChannel* last = nullptr;
    for (tChannel* c : *group) {
        if (c->DataRec.GangMember != g) continue;
        c->GangEndFlag = last ? 2 : 1;
        last = c;
    }
    if (last) ++last->GangEndFlag;
    for (tChannel* c : *group)
        if (c->DataRec.GangMember == g && c->StatusControl) c->StatusControl->StoreTallyOutput(false);
}

void SetPanGangControl(tModule& Panner, bool On) {
    Panner.SetGangPans(On);
    if (tController* c = Panner.FindController(0, 6)) c->SetOutputValue(true, false, On ? 1.0f : 0.0f);
}

} // namespace

void JoinGang(tChannel& Channel, uint8_t nGang) {
    tModuleGangs& gangs = ModuleGangs();
    const uint8_t g = gangs.CreateGang(nGang);
    Channel.DataRec.GangMember = g;
    if (g == 0) return;
    for (tModule* m : Channel) {
        const uint8_t t = m->Lib ? m->Lib->TypeID : 0;
        if (t < 1 || t > 31) continue;
        tGangList* list = gangs.GangList(t, g);
        if (!list || m->GangedModules == list) continue;   // never twice in one list
        if (m->GangedModules) m->GangedModules->Extract(m);
        list->Add(m);
        m->GangedModules = list;
    }
}

void LeaveGang(tChannel& Channel) {
    tModuleGangs& gangs = ModuleGangsOfChannel(Channel);
    LeaveGangListsTogether(Channel);
    if (Channel.DataRec.GangMember != 0) gangs.DeleteGang(Channel.DataRec.GangMember);
    Channel.DataRec.GangMember = 0;
}

void SetGangMember(tChannel& Channel, uint8_t nGang) {
    const uint8_t old = Channel.DataRec.GangMember;
    if (nGang == 0 || nGang != old) LeaveGang(Channel);
    if (nGang != 0) JoinGang(Channel, nGang);
    const uint8_t now = Channel.DataRec.GangMember;
    tModule* panner = Channel.FindModule(13, 0);
    if (now == 0) {
        Channel.GangEndFlag = 0;
        if (panner) SetPanGangControl(*panner, false);
    } else if (panner && panner->GangedModules && panner->GangedModules->Count() > 1 &&
               panner->GangedModules->First()->GangPans()) {
        SetPanGangControl(*panner, true);
    }
    if (old != now) RedrawGangMarks(Channel, old);
    RedrawGangMarks(Channel, now);
}

void SwitchPanGanging(tChannel& Channel, bool PansGanged) {
    tModule* panner = Channel.FindModule(13, 0);
    if (!panner || !panner->GangedModules) return;
    std::vector<tModule*> members = ItemsOf(*panner->GangedModules);
    for (tModule* m : members) SetPanGangControl(*m, PansGanged);
}

} // namespace zx
