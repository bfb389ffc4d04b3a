/*
 * Brings chosen parts of another session file into the running session, and adds selected
 * snapshots from one. A shared choice object says which elements and channel ranges are wanted.
 * ReloadSessionSections checks the whole file, closes the running session, takes over channels and
 * sections and starts it again, mending the links between snapshots and macros on the way. Adding
 * snapshots takes two calls: ReadFileSnapshots yields the file's list, and CopySelectedSnapshots
 * cuts it down to the selection and moves what is left into the running list.
 */
#include "session/PartialLoad.h"

#include <algorithm>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "platform/MessageProc.h"
#include "platform/Streams.h"
#include "platform/UnitState.h"
#include "session/ConsoleSession.h"
#include "session/Filing.h"
#include "session/SessionLoad.h"
#include "snapshots/MixPasses.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotsPanel.h"

namespace zx {

namespace {

// The checked file's header read again and the stream's context set as a load sets it, for
// the sections read from it next.
tFileHeader RereadHeader(tPXStream& S, uint8_t FileConsoleType) {
    tFileHeader header;
    S.SetPosition(0);
    uint8_t kind = fkDetect;
    uint8_t fileType = 0;
    CheckSessionHeader(S, kind, fileType, header);
    S.Context.FileVersion = header.SoftwareVersion;
    S.Context.FileConsoleType = FileConsoleType;
    S.Context.FileKind = kind;
    return header;
}

constexpr uint8_t RackTableSection = 246;
constexpr uint8_t ConsoleSection = 201;
constexpr uint8_t HDSDISection = 207;
constexpr uint8_t SnapshotsElement = 210;
constexpr uint8_t MixPassesElement = 242;
constexpr uint8_t BanksElement = 243;
constexpr uint8_t MacrosElement = 248;
// Snapshots of files before this version bring their busses in line when synchronised.
constexpr uint16_t SnapshotBussSyncVersion = 369;
// The controller a partial reload never takes from the file.
constexpr uint8_t KeptModule = 12;
constexpr uint8_t KeptParameter = 231;

// Channel types whose channels the ranges choose.
bool RangedType(uint8_t t) { return (t >= 1 && t <= 4) || (t >= 15 && t <= 17); }
// The local and rack port channels that come with the audio I/O devices.
bool PortType(uint8_t t) { return t >= 27 && t <= 126; }

// The high byte is the type and the low byte a number from 0, while ranges count from 1: 0x0205 is
// type 2, number 5, and is taken when its element is chosen and First <= 6 <= Last. Port channels
// have no range and follow the rack table element; other types are never taken.
bool ChannelTaken(const tPartialLoadChoice& C, uint16_t ChannelID) {
    const uint8_t t = static_cast<uint8_t>(ChannelID >> 8);
    const uint32_t c = ChannelID & 0xFF;
    if (RangedType(t)) {
        const tPartialLoadRange& r = C.Range(t);
        return C.Has(FirstPartialLoadElement + t) && c + 1 >= r.First && c + 1 <= r.Last;
    }
    return PortType(t) && C.Has(RackTableSection);
}

tSnapshotControllerScope FullScope() {
    tSnapshotControllerScope scope;
    for (tSet256& s : scope) s.fill(0xFF);
    return scope;
}

// The file's channel snapshot recalled into the running channel with the full scope; the
// kept controller keeps its value, and the width follows the file.
void RecallFileChannel(tChannelSnapshot& Values, tChannel& Into) {
    // Looked up and read before the recall, because the full scope covers this controller too.
    tController* kept = Into.FindController(KeptModule, 0, KeptParameter);
    const float keptValue = kept ? kept->NextValue : 0.0f;
    // A change to mode 1 comes before the recall and other changes after it, so the values are
    // recalled in mode 1 whenever the file or the running channel has that mode. Going from 1 to
    // 0, the switch comes last.
    if (Values.StereoMode != Into.DataRec.StereoMode && Values.StereoMode == 1) SwitchStereoMode(Into, 1);
    Values.Recall(Into, FullScope());
    if (kept) kept->SetFromSnapshot(true, keptValue);
    if (Values.StereoMode != Into.DataRec.StereoMode) SwitchStereoMode(Into, Values.StereoMode);
}

} // namespace

// ---- The choice ----

bool tPartialLoadChoice::Has(uint16_t Element) const {
    // Elements outside the set count as not chosen, so callers can ask about whole ID ranges
    // without checking bounds.
    return Element >= FirstPartialLoadElement && Element < FirstPartialLoadElement + Set.size() &&
           Set.test(Element - FirstPartialLoadElement);
}

void tPartialLoadChoice::Include(uint16_t Element, bool In) {
    if (Element < FirstPartialLoadElement || Element >= FirstPartialLoadElement + Set.size()) return;
    Set.set(Element - FirstPartialLoadElement, In);
}

bool tPartialLoadChoice::Meets(uint16_t First, uint16_t Last) const {
    for (uint16_t e = First; e <= Last; ++e)
        if (Has(e)) return true;
    return false;
}

tPartialLoadRange& tPartialLoadChoice::Range(uint8_t ChannelType) {
    // Types count from 1. Type 0 wraps to a huge index, so at() throws std::out_of_range for it as
    // for types past the array.
    return Ranges.at(static_cast<size_t>(ChannelType) - 1);
}

const tPartialLoadRange& tPartialLoadChoice::Range(uint8_t ChannelType) const {
    return Ranges.at(static_cast<size_t>(ChannelType) - 1);
}

std::array<uint8_t, 10> tPartialLoadChoice::SetBytes() const {
    std::array<uint8_t, 10> b{};
    // Packs the lowest bit first: offset 10 goes to byte 1 as bit 2, value 4.
    for (size_t n = 0; n < Set.size(); ++n)
        if (Set.test(n)) b[n / 8] = static_cast<uint8_t>(b[n / 8] | (1u << (n % 8)));
    return b;
}

tPartialLoadChoice& PartialLoadChoice() {
    static tPartialLoadChoice c;
    return c;
}

void ResetPartialLoad() { PartialLoadChoice() = tPartialLoadChoice{}; }

// ---- The reload ----

void ImportConsoleNames(tSessionState& File) {
    tSocketMapState& into = SocketMapState();
    into.InputSocketGroups = File.SocketMap.InputSocketGroups;
    into.OutputSocketGroups = File.SocketMap.OutputSocketGroups;
    tConsole* console = Console();
    if (!console || !File.Console) return;
    for (int32_t i = 0; i < File.Console->Count(); ++i) {
        const tGroup* g = File.Console->Items(i);
        if (g->ID <= 27) continue;
        // Two ID ranges give the same port numbers: 30 and 80 both mean port 2. The group is
        // looked up again afterwards because it may just have been added; one still missing is
        // passed over.
        if (!console->FindGroup(g->ID)) AddSocketPort(*console, g->ID >= 78 ? g->ID - 78 : g->ID - 28);
        if (tGroup* mine = console->FindGroup(g->ID)) mine->Name = g->Name;
    }
}

// A chosen rack part whose section the file lacks leaves the running one as it is. HDSDIList is
// moved, so the file's state no longer has it afterwards. Without a SessionSnapshot no channel
// values are taken, and channels the running console lacks are skipped.
void ImportSessionChannels(tSessionState& File, const tFileHeader& Header, tConsoleSnapshot* SessionSnapshot) {
    const tPartialLoadChoice& choice = PartialLoadChoice();
    tSessionState& running = Session();
    running.SessionFileVersion = File.SessionFileVersion;
    running.SessionConsoleType = File.SessionConsoleType;
    running.SessionFileFlag = File.SessionFileFlag;
    if (choice.Has(RackTableSection)) {
        if (FindSection(RackTableSection, Header) != 0) running.SocketMap.RackTable = File.SocketMap.RackTable;
        if (FindSection(HDSDISection, Header) != 0 && File.SocketMap.HDSDIList)
            running.SocketMap.HDSDIList = std::move(File.SocketMap.HDSDIList);
        if (FindSection(ConsoleSection, Header) != 0) ImportConsoleNames(File);
    }
    tConsole* console = Console();
    if (!console || !SessionSnapshot) return;
    for (tChannelSnapshot* values : *SessionSnapshot) {
        if (!ChannelTaken(choice, values->ChannelID)) continue;
        if (tChannel* into = console->FindChannelID(values->ChannelID)) RecallFileChannel(*values, *into);
    }
}

int32_t ReloadSessionSections(const std::string& FileName) {
    const tPartialLoadChoice& choice = PartialLoadChoice();
    // Read and checked whole before anything running changes.
    std::unique_ptr<tPXStream> S;
    std::unique_ptr<tSessionState> file;
    // Holds members of the file's snapshot list: freed before the file's state.
    std::unique_ptr<tConsoleSnapshot> sessionSnapshot;
    int32_t result = frLoaded;
    try {
        S = std::make_unique<tPXStream>(FileName, fmOpenRead);
        result = ReadSessionState(*S, FileName, fkDetect, file, sessionSnapshot);
    } catch (const std::exception& e) {
        CallMessageProc(e.what());
        return frCannotOpen;
    }
    if (result != frLoaded) {
        WriteLogLine("partial reload of " + FileName + " stopped: result " + std::to_string(result));
        return result;
    }
    const tFileHeader header = RereadHeader(*S, file->SessionConsoleType);

    const bool macros = choice.Has(MacrosElement);
    const bool snapshots = choice.Has(SnapshotsElement);
    // 1..3.
    PartialReloadCalls().UnassignSurfaceChannels();
    if (macros) PartialReloadCalls().ClearChannelMacros();
    CloseConsoleSession();
    // 4.
    if (choice.Meets(176, 200) || choice.Has(RackTableSection)) ImportSessionChannels(*file, header, sessionSnapshot.get());
    // 5. The file passed every check: the same readers on the same bytes read it again.
    if (choice.Meets(203, 245) || choice.Meets(247, 254)) {
        // A failure here is shown but does not end the reload: the session is closed at this point
        // and the steps below have to start it again.
        try {
            LoadChosenSections(*S, header, [&choice](uint8_t ID) { return ID != RackTableSection && choice.Has(ID); });
        } catch (const std::exception& e) {
            CallMessageProc(e.what());
        }
    }
    // 6. The running snapshots fire none of the macros that came new.
    if (macros && !snapshots) {
        // A snapshot's MacroIndex belongs to the macro list it came with. Old snapshots beside new
        // macros would point at unrelated ones, so the links are cut; when both come from the file
        // they stay.
        PartialReloadCalls().ClearSnapshotTriggers();
        for (tConsoleSnapshot* s : SnapshotList()) s->MacroIndex = -1;
    }
    // 7. The running session takes the file's mix passes under its own name.
    const std::string& runningName = LoadedSessionFile().MixPassSessionName;
    if (choice.Has(MixPassesElement) && !runningName.empty()) CopyMixPassFiles(FileName, runningName);
    // 8.
    if (choice.Has(BanksElement))
        if (tChannelBanks* banks = ChannelBanks()) banks->CheckClearedBanks();
    // 9.
    StartConsoleSession();
    // 10.
    if (snapshots) {
        const bool copyBuss = Session().SessionFileVersion < SnapshotBussSyncVersion;
        for (tConsoleSnapshot* s : SnapshotList()) {
            s->SynchroniseChannels(copyBuss, ChannelTypes({ctFX}));
            // The reverse of step 6: the file's snapshots came without its macros.
            if (!macros) s->MacroIndex = -1;
        }
    }
    // 11.
    if (choice.Has(BanksElement))
        if (tChannelBanks* banks = ChannelBanks()) banks->CheckClearedBanks();
    // 12.
    SetSessionModified(true);
    sessionSnapshot.reset();
    file.reset();
    return frLoaded;
}

// ---- Adding snapshots of another session ----

int32_t ReadFileSnapshots(const std::string& FileName, std::unique_ptr<tSnapshotList>& Snapshots) {
    // Emptied first, so each failure below hands the caller a null list.
    Snapshots.reset();
    std::unique_ptr<tPXStream> S;
    int32_t result = frLoaded;
    uint8_t fileConsoleType = 0;
    try {
        S = std::make_unique<tPXStream>(FileName, fmOpenRead);
        // Checked whole before anything is taken from it.
        std::unique_ptr<tSessionState> file;
        std::unique_ptr<tConsoleSnapshot> sessionSnapshot;
        result = ReadSessionState(*S, FileName, fkDetect, file, sessionSnapshot);
        // The session snapshot uses the file state's snapshot list: it goes first.
        sessionSnapshot.reset();
        // Kept because the file's state is destroyed at the end of this block, while the second
        // read still needs the type.
        if (file) fileConsoleType = file->SessionConsoleType;
    } catch (const std::exception& e) {
        CallMessageProc(e.what());
        return frCannotOpen;
    }
    if (result != frLoaded) {
        WriteLogLine("snapshots of " + FileName + " not read: result " + std::to_string(result));
        return result;
    }
    const tFileHeader header = RereadHeader(*S, fileConsoleType);
    // The snapshot section is read as a load reads it, into a store of its own: the running
    // store is set aside meanwhile and put back whatever happens.
    std::unique_ptr<tSnapshotList> running = ReplaceSnapshotList(nullptr);
    try {
        LoadChosenSections(*S, header, [](uint8_t ID) { return ID == SnapshotListObjectID; });
    } catch (const std::exception& e) {
        ReplaceSnapshotList(std::move(running));
        CallMessageProc(e.what());
        return frCannotOpen;
    }
    // One swap puts the running list back and returns the list the load has filled.
    Snapshots = ReplaceSnapshotList(std::move(running));
    return frLoaded;
}

// Takes ownership of File. Selected must point into that list, as snapshots are matched by
// address; those not selected are destroyed here. A null File gives 0.
int32_t CopySelectedSnapshots(std::unique_ptr<tSnapshotList> File, const std::vector<const tConsoleSnapshot*>& Selected,
                              bool KeepMacros) {
    if (!File) return 0;
    tSnapshotList& file = *File;
    const auto chosen = [&Selected](const tConsoleSnapshot* s) {
        return std::find(Selected.begin(), Selected.end(), s) != Selected.end();
    };
    // Runs backwards so that a deletion does not shift the items still to be visited.
    for (int32_t i = file.Count() - 1; i >= 0; --i) {
        tConsoleSnapshot* s = file.Items(i);
        if (chosen(s)) continue;
        // The pool and the scope source let go of the snapshot before Delete, or they could be
        // left pointing at a destroyed one.
        file.Pool->RemoveOriginalSnapshot(s);
        if (file.ScopeSourceSnapshot == s) file.ScopeSourceSnapshot = nullptr;
        file.Delete(i);
    }
    if (!KeepMacros)
        for (tConsoleSnapshot* s : file) s->MacroIndex = -1;
    file.Aliases->Clear();
    // Module snapshots that served only the deleted snapshots go now, before the rest of the pool
    // is handed over.
    file.Pool->RemoveUnused();

    tSnapshotList& into = SnapshotList();
    // The module snapshots still used join the running pool, in their order.
    std::vector<tModuleSnapshot*> members;
    for (tModuleSnapshot* m : *file.Pool) members.push_back(m);
    // The running pool takes its hold before the file's pool lets go below, so no module snapshot
    // is without a holder in between.
    for (tModuleSnapshot* m : members) {
        into.Pool->Add(tModuleSnapshotHold(*m));
        m->Pool = into.Pool.get();
    }
    file.Pool->RemoveIf([](const tModuleSnapshot*) { return true; });

    // Capped at 255 so that the cast cannot wrap: 256 groups would otherwise give 0 and clear
    // every group number below.
    const uint8_t groups = static_cast<uint8_t>(std::min(into.Groups->Count(), 255));
    int32_t added = 0;
    while (file.Count() > 0) {
        std::unique_ptr<tConsoleSnapshot> s = file.Extract(file.Items(0));
        // The snapshot and its channels still point at the file's list, which is destroyed at the
        // end, so both are redirected.
        s->List = &into;
        for (tChannelSnapshot* c : *s) c->List = &into;
        // Finds the place behind snapshots with the same or a lower number: with 1, 2, 2, 5
        // running, a new 2 goes in at 3. An index of 3 then becomes 4, while lower and negative
        // ones stay.
        int32_t at = 0;
        while (at < into.Count() && into.Items(at)->Number <= s->Number) ++at;
        // The running indexes stay on their snapshots.
        for (int32_t* index : {&into.CurrentSnapshotIndex, &into.SurfaceSnapshotIndex, &into.DurationSnapshotIndex})
            if (*index >= at) ++*index;
        tConsoleSnapshot* moved = s.get();
        into.Insert(at, std::move(s));
        moved->SynchroniseChannels(false, ChannelTypes({ctFX}));
        // A group number beyond the running groups becomes 0: with 4 groups, 6 turns into 0 and 4
        // stays.
        if (moved->GroupNumber > groups) moved->GroupNumber = 0;
        ++added;
    }
    File.reset();
    if (added > 0) SetSnapshotsModified(true);
    SnapshotsPanel().Reinitialise();
    return added;
}

// Initialising this constant is what registers the reset; its value is not read.
[[maybe_unused]] const bool PartialLoadResetRegistered = RegisterUnitReset("PartialLoad", &ResetPartialLoad);

} // namespace zx
