/*
 * Builds the console tree from a console record, completes it with modules, and takes it down
 * again. The constructor runs Build, which stores the record in the globals, cuts its counts to
 * what channel IDs can hold, makes this console the current one, derives missing modes and IDs,
 * and then adds the groups in a fixed order. CreateModules later fills channels that have no
 * modules. The steps share the global record and the Console pointer, so the record must be in
 * place before the engine buss count, the response tables or the groups are worked out. The
 * destructor detaches controls and gangs before it frees groups, and clears the global pointers
 * last.
 */
#include "foundation/ConsoleMap.h"

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/ChannelRelease.h"
#include "foundation/ChannelServices.h"
#include "foundation/Controller.h"
#include "foundation/DefinitionCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/IOCalls.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "platform/Exceptions.h"
#include "platform/LongJob.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"

namespace zx {

namespace {

// One character per channel, its code the stereo mode, from counts by mode 1..8.
std::string ModesFromCounts(const tModeCounts& Counts) {
    std::string s;
    // Counts of 2 for mode 1 and 1 for mode 2 give the three characters 1, 1, 2. The string's
    // length is therefore the number of channels.
    for (uint8_t m = 1; m <= 8; ++m) s.append(Counts[m - 1], static_cast<char>(m));
    return s;
}

// A channel ID holds 256 channel numbers per channel type; inputs span four types, aux and
// group outputs and multis one each. More channels would take the IDs of the next type
// (aux output 256 would be 1536, the first group output), so no more are made.
constexpr size_t InputChannelNumbers = 4 * 256;
constexpr size_t OutputChannelNumbers = 256;

// Cuts counts by stereo mode to Max channels, the highest modes first (the channels are
// made in mode order, so the last ones go).
void CutModeCounts(tModeCounts& Counts, size_t Max) {
    // With Max 256, counts of 200, 100 and 10 become 200, 56 and 0. The running total counts only
    // what was kept, so it cannot pass Max and the subtraction cannot wrap.
    size_t total = 0;
    for (uint16_t& n : Counts) {
        const size_t keep = std::min<size_t>(n, Max - std::min(total, Max));
        n = static_cast<uint16_t>(keep);
        total += keep;
    }
}

// Only shortens: a list below the limit, or an empty one, stays as it is.
template <class T> void CutTo(T& List, size_t Max) {
    if (List.size() > Max) List.resize(Max);
}

// First 256 and n 3 give 256, 257, 258. The caller picks First as the start of a channel type's
// range, so the low byte is the number within the type.
std::vector<uint16_t> SequentialIDs(uint16_t First, size_t n) {
    std::vector<uint16_t> ids(n);
    for (size_t i = 0; i < n; ++i) ids[i] = static_cast<uint16_t>(First + i);
    return ids;
}

// Decides in Build whether the console gets the 32-channel cargo rack group and the nodal
// processor group.
bool HasBrandedProcessing(uint8_t ConsoleType) { return ConsoleType == 21 || (ConsoleType >= 23 && ConsoleType <= 27); }

// A missing group gives an empty list, so callers can pass the result of FindGroup without a
// check.
std::vector<uint16_t> GroupChannelIDs(const tGroup* g) {
    std::vector<uint16_t> ids;
    if (g)
        for (const tChannel* ch : *g) ids.push_back(ch->DataRec.ID);
    return ids;
}

// Reached from Build with the ID lists it has just worked out, and from CallBuildTBTrimModule with
// lists read back from the finished groups.
void BuildTBTrim(const std::vector<uint16_t>& Aux, const std::vector<uint16_t>& Groups,
                 const std::vector<uint16_t>& Matrix) {
    DefinitionCalls().BuildTBTrimModule(Aux, Groups, Matrix);
}

} // namespace

void SetupModuleResponseTables() {
    // Tests bit 10 of MiscOptions: a value of 0x0400 selects mode 2, and 0x0000 selects mode 1.
    const uint8_t mode = (ConsoleMapGlobals().ConsoleRec.MiscOptions >> 8) & 0x04 ? 2 : 1;
    DefinitionCalls().SetupModuleResponseTables(mode);
}

// Compares first, so the pointer is left alone when it already refers to another console.
void ForgetFailedConsole(const tConsole* C) {
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    if (cg.Console == C) cg.Console = nullptr;
}

// ---- creation ----

tConsole::tConsole(const tConsoleRec& aConsoleRec, std::vector<uint16_t> InputIDs, std::vector<uint16_t> AuxIDs,
                   std::vector<uint16_t> GroupIDs, std::vector<uint16_t> MultiIDs, std::string InputModes,
                   std::string AuxModes, std::string GroupModes, std::string MultiModes)
    : tConsoleListOf<tGroup>(nullptr, 20, "Console") {
    // The destructor does not run for an object whose constructor throws, so the groups made so
    // far and the global pointer are dealt with here before the error goes on to the caller.
    try {
        Build(aConsoleRec, std::move(InputIDs), std::move(AuxIDs), std::move(GroupIDs), std::move(MultiIDs),
              std::move(InputModes), std::move(AuxModes), std::move(GroupModes), std::move(MultiModes));
    } catch (...) {
        // A console that failed to build is gone: nothing may refer to it.
        Clear();
        ForgetFailedConsole(this);
        throw;
    }
}

void tConsole::Build(const tConsoleRec& aConsoleRec, std::vector<uint16_t> InputIDs, std::vector<uint16_t> AuxIDs,
                     std::vector<uint16_t> GroupIDs, std::vector<uint16_t> MultiIDs, std::string InputModes,
                     std::string AuxModes, std::string GroupModes, std::string MultiModes) {
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    // The globals take a copy, and rec refers to that copy: the cuts below and the chosen master
    // group change the global record, not the caller's.
    cg.ConsoleRec = aConsoleRec;
    tConsoleRec& rec = cg.ConsoleRec;
    // The record tells every unit how many channels there are (aux sends, engine busses):
    // it must not count channels that cannot be made.
    CutModeCounts(rec.nInputs, InputChannelNumbers);
    CutModeCounts(rec.nAuxes, OutputChannelNumbers);
    CutModeCounts(rec.nGroups, OutputChannelNumbers);
    // From here on Console() returns this tree, although it has no groups yet. Code called by the
    // steps below can find the console but must cope with missing groups.
    cg.Console = this;
    NVRManager().Start();

    // Lists that already have entries are kept; they survive the previous console unless its
    // destructor was told to clear the audio I/O.
    if (InputSocketGroups().Empty()) BuildSocketGroups(true);

    ChannelAllocation().ResetAudioMarkers();
    // The seeded flag works once: a table filled beforehand survives this build, and dropping the
    // flag makes the next build start from a reset table again.
    if (!ChannelAllocation().BussTableSeeded) ChannelAllocation().ResetBussTable();
    ChannelAllocation().BussTableSeeded = false;
    ConsoleMapGlobals().BussesGroup = nullptr;
    // Uses the counts in the global record, so it has to follow the cuts above.
    SetSoloEngineBuss();
    SetupModuleResponseTables();

    // Decided once, before any group exists, and used again at the end. Banks are made anew when
    // that was requested or when there are none; otherwise the present banks are kept and only
    // checked.
    const bool rebuildBanks = SessionServices().StructureClearSet.test(csRebuildBanks) || !ChannelBanks();
    if (rebuildBanks) Session().SurfaceLayerBlock.fill(0);

    // Modes come before IDs for each kind, because the number of derived IDs is the length of the
    // mode text. The first IDs are multiples of 256: 1280 is 5 x 256 and 1536 is 6 x 256.
    if (InputModes.empty()) InputModes = ModesFromCounts(rec.nInputs);
    if (InputIDs.empty()) InputIDs = SequentialIDs(256, InputModes.size());
    if (AuxModes.empty()) AuxModes = ModesFromCounts(rec.nAuxes);
    if (AuxIDs.empty()) AuxIDs = SequentialIDs(1280, AuxModes.size());
    if (GroupModes.empty()) GroupModes = ModesFromCounts(rec.nGroups);
    if (GroupIDs.empty()) GroupIDs = SequentialIDs(1536, GroupModes.size());
    // Lists given by the caller have not been through the count cuts, so modes and IDs are limited
    // here as well.
    CutTo(InputModes, InputChannelNumbers);
    CutTo(InputIDs, InputChannelNumbers);
    CutTo(AuxModes, OutputChannelNumbers);
    CutTo(AuxIDs, OutputChannelNumbers);
    CutTo(GroupModes, OutputChannelNumbers);
    CutTo(GroupIDs, OutputChannelNumbers);
    // A master already named in the record is kept, and with the theatre flag set none is chosen
    // here.
    if (!GroupIDs.empty() && rec.MasterGroupID == 255 && !cg.TheatreFlag) {
        // The first group buss of the last run of equal stereo modes is the master.
        size_t last = std::min(GroupIDs.size(), GroupModes.size());
        // The shorter of the two lists sets the end, so that the index found is valid in both;
        // with no modes there is nothing to choose.
        if (last > 0) {
            size_t i = last - 1;
            const char c = GroupModes[i];
            while (i > 0 && GroupModes[i - 1] == c) --i;
            // Group modes 1, 1, 2, 2, 2 with IDs from 1536 stop the walk at index 2. Its ID is
            // 1538, and the low byte 2 becomes the master group ID.
            rec.MasterGroupID = static_cast<uint8_t>(GroupIDs[i] & 0xFF);
            ChannelAllocation().BussRow(ctGroupOutputs)->at(rec.MasterGroupID) = 0;
        }
    }
    // Without multis the lists stay as given and no multi group is added further down. Derived
    // multis are all mode 1, with IDs from 4608 (18 x 256).
    if (rec.nMultiGroups > 0) {
        if (MultiModes.empty()) MultiModes.assign(rec.nMultiGroups, static_cast<char>(1));
        if (MultiIDs.empty()) MultiIDs = SequentialIDs(4608, MultiModes.size());
    }
    CutTo(MultiModes, OutputChannelNumbers);
    CutTo(MultiIDs, OutputChannelNumbers);

    const uint8_t consoleType = Session().ConsoleType;
    // The order of these calls is the order of the groups in the console, so moving one changes
    // the group indexes.
    CreateGroup(ctInternalSocketInputs, 8);
    CreateGroup(ctInternalSocketOutputs, 4);
    CreateGroup(ctLocalSocketInputs, 24);
    CreateGroup(ctLocalSocketOutputs, 24);
    for (int32_t r = 1; r <= 4; ++r) {
        // A rack of kind 0 gets its defaults before its socket group size is asked for. The group
        // types are found by adding the rack number, which needs the four rack types to follow the
        // local socket type directly, for inputs and outputs alike.
        tRackRec& rack = Rack(r);
        if (rack.Kind == 0) {
            rack.Kind = 2;
            rack.StreamCode = AVBStreamCode;
        }
        const int32_t n = RackSocketGroupSize(r);
        CreateGroup(static_cast<uint8_t>(ctLocalSocketInputs + r), n);
        CreateGroup(static_cast<uint8_t>(ctLocalSocketOutputs + r), n);
    }
    CreateGroup(ctGraphicEQs, rec.nGraphicEQs);
    CreateGroup(ctFX, 0);
    if (HasBrandedProcessing(consoleType)) CreateGroup(ctCargoRack, 32);
    // One character per solo channel: the second is mode 1 on a broadcast console and mode 2
    // otherwise.
    CreateGroup(ctSolo, 2, cg.BroadcastFlag ? std::string("\x02\x01") : std::string("\x02\x02"));
    CreateGroup(ctMonitoring, 1, std::string("\x02"));
    CreateGroup(ctControlGroups, rec.nControlGroups);
    CreateGroup(ctMatrixOutputs, rec.nMatrixOutputs);
    CreateGroup(ctMatrixInputs, rec.nMatrixInputs);
    // Starts without channels. Last() is this group only until the next one is added, so the
    // reference must be taken at once.
    CreateGroup(ctBusses, 0);
    ConsoleMapGlobals().BussesGroup = Last();
    CreateGroup(ctAuxOutputs, static_cast<int32_t>(AuxModes.size()), AuxModes, AuxIDs);
    CreateGroup(ctGroupOutputs, static_cast<int32_t>(GroupModes.size()), GroupModes, GroupIDs);
    if (HasBrandedProcessing(consoleType)) Add(std::make_unique<tNodalProcessors>(this));
    CreateGroup(ctInputs, static_cast<int32_t>(InputModes.size()), InputModes, InputIDs);
    CreateGroup(ctTalkbackInput, 1);

    // Only a broadcast console passes group and matrix outputs to the talkback trim. Matrix
    // outputs are left out when there are 32 or more matrix inputs.
    if (cg.BroadcastFlag) {
        std::vector<uint16_t> matrix;
        if (rec.nMatrixInputs < 32)
            for (uint16_t i = 0; i < rec.nMatrixOutputs; ++i) matrix.push_back(i);
        BuildTBTrim(AuxIDs, GroupIDs, matrix);
    } else {
        BuildTBTrim(AuxIDs, {}, {});
    }

    CreateGroup(ctTalkbackOutputs, 4);
    CreateGroup(ctVideoLink, 12);
    if (rec.nMultiGroups > 0) CreateGroup(ctMultis, rec.nMultiGroups, MultiModes, MultiIDs);
    if (rec.nSoftChannels > 0) CreateGroup(ctSoftChannels, rec.nSoftChannels);

    // Both groups have all their channels by now. FindGroup may return null, so each is tested.
    if (tGroup* g = FindGroup(ctGroupOutputs)) g->SetStereoDynamicsLinks();
    if (tGroup* g = FindGroup(ctAuxOutputs)) g->SetStereoDynamicsLinks();

    // Comes after the last group, since BuildBanks lays out the banks from the groups that exist.
    if (rebuildBanks)
        BuildBanks();
    else
        ChannelBanks()->CheckClearedBanks();

    // Set by each build, whatever value the options record held before.
    cg.ConsoleOptions.ZurozuIntegrationEnabled = true;
}

// The console takes ownership of the group. Modes and IDs may be left out, which passes empty
// lists on to the group.
void tConsole::CreateGroup(uint8_t TypeID, int32_t Count, const std::string& Modes, const std::vector<uint16_t>& IDs) {
    Add(std::make_unique<tGroup>(this, Modes, IDs, Count, TypeID));
}

// ---- destruction ----

void tConsole::LeaveGangsTogether() {
    // One module at a time would walk its whole gang list per module, which grows with the
    // square of a large console's ganged modules.
    std::vector<tModule*> modules;
    // The pointers are only borrowed: the list must be used before any group is deleted.
    for (tGroup* g : *this)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) modules.push_back(m);
    LeaveGangListsTogether(modules);
}

// Goes from the outside in: forms and queued tallies first, then the real-time queues and gang
// lists, then the groups, and the global references last. The early passes need the whole tree, so
// no group may be freed before them.
tConsole::~tConsole() {
    // Only the running console tears down the console-wide state; a console of a session
    // state that was swapped out leaves the running one alone.
    const bool current = Console() == this;
    if (current) CloseChannelForms();
    if (current) RTControls().TallyQueue.Clear();
    // One pass over the real-time queues for the whole tree instead of one per controller. A
    // console freed because memory ran out (a load half done) may find no memory for the pass:
    // then every controller takes itself out of the queues as it goes, and nothing is thrown
    // out of here.
    try {
        // Gathers the controllers of all groups, channels and modules, so that one call can remove
        // them together.
        std::vector<tRTControl*> controls;
        for (tGroup* g : *this)
            for (tChannel* ch : *g)
                for (tModule* m : *ch)
                    for (tController* c : *m) controls.push_back(c);
        ForgetControls(controls);
    } catch (const std::bad_alloc&) {
    }
    // The same for the gangs: without memory for the pass each module leaves its own gang.
    try {
        LeaveGangsTogether();
    } catch (const std::bad_alloc&) {
    }
    auto freeTypes = [this](std::initializer_list<uint8_t> types) {
        // After a deletion the search starts from the front again, so it never relies on an index
        // that the deletion has shifted. It ends when a full pass finds none of the types.
        for (int32_t i = 0; i < Count();) {
            const uint8_t t = Items(i)->ID;
            if (std::find(types.begin(), types.end(), t) != types.end()) {
                Delete(i);
                i = 0;
            } else {
                ++i;
            }
        }
    };
    // Two rounds fix the order: types 1 to 4 and 27 are gone before 5, 6 and 16 are freed. Clear
    // then takes whatever is left.
    freeTypes({1, 2, 3, 4, 27});
    freeTypes({5, 6, 16});
    Clear();
    if (current) {
        // If the flag is not set, the socket groups and the device list outlive this console, and
        // the next Build finds them filled and uses them.
        if (SessionServices().StructureClearSet.test(csClearAudioIO)) {
            InputSocketGroups().Clear();
            OutputSocketGroups().Clear();
            ClearIODeviceList();
            IOCalls().ClearCopyAudioPresets();
        }
        if (Session().IODevices2) Session().IODevices2->Clear();
        // Reset only after the groups are freed, so Console() still returns this object while they
        // are being deleted.
        ConsoleMapGlobals().BussesGroup = nullptr;
        ConsoleMapGlobals().Console = nullptr;
    }
}

// ---- automation roll-up ----

void tConsole::ChildModeChanged(uint8_t OldMode, uint8_t NewMode) {
    // The base class works out the new nominal mode. Comparing it with the old one keeps the
    // control room tally from being set again when a child's change leaves the console's mode as
    // it was.
    const uint8_t before = NominalAutoMode;
    tConsoleList::ChildModeChanged(OldMode, NewMode);
    if (NominalAutoMode == before) return;
    const tAutoModeTally t = AutoModeTally(NominalAutoMode);
    if (tModule* cr = ModuleRefs().ControlRoomModule) cr->AutoTally(t.Record, t.Play);
}

// ---- building steps ----

void tConsole::SetSoloEngineBuss() {
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    int32_t n = 0;
    // A buss of mode m takes m legs. Four mode 1 auxes, two mode 2 auxes and one mode 6 group give
    // 4 + 4 + 6 = 14.
    for (int32_t m = 1; m <= 8; ++m) n += m * (rec.nAuxes[m - 1] + rec.nGroups[m - 1]);
    ConsoleMapGlobals().SoloEngineBuss = n;
}

void tConsole::CreateModules() {
    // Socket groups are brought up to date before modules are made, and the flag is then dropped
    // so that a further call does not repeat the work.
    if (ChannelAllocation().SocketGroupsChanged) SetAllSocketGroups(*this);
    ChannelAllocation().SocketGroupsChanged = false;
    for (tGroup* g : *this) {
        // Parent links are set again on the way down, before the channel makes its modules.
        g->Parent = this;
        for (tChannel* ch : *g) {
            ch->Parent = g;
            // Channels that already have modules are skipped, so calling this again adds only what
            // is missing.
            if (ch->Count() == 0) ch->CreateModules();
            // Most of a large console's controllers are made here.
            KeepWindowsAlive();
        }
    }
}

void tConsole::CloseChannelForms() {
    for (tGroup* g : *this)
        for (tChannel* ch : *g) {
            // The limit of 500 ms holds for each channel separately. It ends the loop when a form
            // does not leave the list after CloseForm.
            const uint32_t start = GetTickCountMs();
            while (ch->ChannelForms && ch->ChannelForms->Count() > 0 && GetTickCountMs() - start < 500)
                ch->ChannelForms->Items(0)->CloseForm();
        }
    // Clears the form entries in all banks, including those of channels whose forms ran into the
    // time limit.
    if (tChannelBanks* banks = ChannelBanks())
        for (tChannelBankRec* b : *banks) b->ChannelForms.fill(0);
}

void tConsole::AddCargoRack(int32_t nChannels) {
    constexpr uint32_t CargoRackSocketID = 6144;
    // The default lists already hold the entry; it is added only where it is missing.
    for (tSocketGroupList* list : {&InputSocketGroups(), &OutputSocketGroups()})
        if (list->IndexOf("Cargo Rack") < 0) list->Insert(std::min(3, list->Count()), "Cargo Rack", CargoRackSocketID);
    auto g = std::make_unique<tGroup>(this, "", std::vector<uint16_t>{}, nChannels, ctCargoRack);
    const tGroup* fx = FindGroup(ctFX);
    // Placed directly behind the FX group, or at the end of the console when there is none.
    if (fx)
        Insert(IndexOf(fx) + 1, std::move(g));
    else
        Add(std::move(g));
}

// Does for a finished console what Build does during construction, but takes the IDs from the
// channels themselves. Groups and matrix stay empty unless the console is a broadcast one.
void tConsole::CallBuildTBTrimModule() {
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    std::vector<uint16_t> aux = GroupChannelIDs(FindGroup(ctAuxOutputs));
    std::vector<uint16_t> groups, matrix;
    if (ConsoleMapGlobals().BroadcastFlag) {
        groups = GroupChannelIDs(FindGroup(ctGroupOutputs));
        if (rec.nMatrixInputs < 32) matrix = GroupChannelIDs(FindGroup(ctMatrixOutputs));
    }
    BuildTBTrim(aux, groups, matrix);
}

// ---- diagnostics ----

void tConsole::ListChannels() const {
    const tGroup* inputs = FindGroup(ctInputs);
    // Prints -1 when the console has no input group.
    CallMessageProc(FormatText("Input channel group = %d", inputs ? IndexOf(inputs) : -1));
    for (int32_t i = 0; i < Count(); ++i) {
        const tGroup* g = Items(i);
        CallMessageProc(FormatText("Group at index %d = %s", i, g ? g->Name.str().c_str() : "nil"));
        if (!g) continue;
        for (int32_t c = 0; c < g->Count(); ++c) {
            const tChannel* ch = g->Items(c);
            CallMessageProc(FormatText("\t%d: %s %d", c, ch->DataRec.Title.str().c_str(), ch->DataRec.nLogicalChannel));
        }
    }
}

void tConsole::ReportStructure() const {
    // Gives a text only for a set with no bits or with all bits. A partly filled set returns an
    // empty string, and the loop below then prints no line for it.
    auto scopeState = [](const tByteSet256& s, const char* name) -> std::string {
        bool empty = true, full = true;
        for (uint8_t b : s) {
            empty = empty && b == 0;
            full = full && b == 0xFF;
        }
        if (empty) return std::string(name) + " empty";
        if (full) return std::string(name) + " full";
        return {};
    };
    int32_t controllers = 0;
    for (const tGroup* g : *this) {
        CallMessageProc(FormatText("%.2d %s [%d]", g->ID, g->Name.str().c_str(), g->Count()));
        for (const std::string& s : {scopeState(g->GlobalControllerRecallScope, "GCRS"),
                                     scopeState(g->GlobalControllerUpdateScope, "GCUS")})
            if (!s.empty()) CallMessageProc(s);
        for (const tChannel* ch : *g) {
            // The high byte of the ID is the channel type, so a channel with ID 1280 is listed as
            // 05.
            CallMessageProc(FormatText("   %.2d %s", ch->DataRec.ID >> 8, ch->DataRec.Title.str().c_str()));
            for (const tModule* m : *ch) controllers += m->Count();
        }
    }
    CallMessageProc(std::to_string(controllers) + " CONTROLLERS");
    CallMessageProc("RACKS");
    // Starts at rack 0, while Build sets up defaults for racks 1 to 4 only.
    for (int32_t r = 0; r < RackCount; ++r) {
        const tRackRec& rack = Rack(r);
        CallMessageProc(FormatText("%.2d %d %d %d", r, rack.Kind, rack.PortCode, rack.StreamCode));
    }
}

} // namespace zx
