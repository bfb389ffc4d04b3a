// The session reader: header look-ups, whole loads into a fresh session state, the section
// loop and the repairs of older file versions.
#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "modules/ModuleTypes.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "platform/MessageProc.h"
#include "platform/Streams.h"
#include "platform/Threads.h"
#include "platform/Timers.h"
#include "session/Filing.h"
#include "session/MainUnit_Convert.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotListRead.h"
#include "snapshots/automation/Locates.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// ---- Sections ----

// Read by the load before the section loop (246, 201) or in it.
constexpr uint8_t HandledSections[] = {246, 201, 207, 210, 211, 212, 243};

// What a load that ran out of memory reports.
constexpr const char* OutOfMemoryMessage = "Out of memory";
constexpr uint16_t RackTableObjectID = 246;
constexpr uint16_t ConsoleObjectID = 201;
constexpr uint16_t HDSDIObjectID = 207;
constexpr uint16_t LayoutObjectID = 212;
constexpr uint8_t DanteRackKind = 51;

// ---- Unit state ----

struct tFilingState {
    bool ProgressOpen = false;
    // Opened before the file was read (tLoadProgressScope): the load's own scope leaves it.
    bool ProgressHeld = false;
    // The running state while a load builds its replacement (not owned).
    tSessionState* Replacing = nullptr;
    // Whether the snapshot list may be read beside the building of the tree.
    bool ReadListBeside = true;
    // Loads that started to read their snapshot list beside the tree.
    int32_t ListsReadBeside = 0;
    // How that read is split (none: as the machine allows), and what the last one did.
    std::optional<tSnapshotListSplit> ListSplit;
    tSnapshotListSplitFigures LastListSplit;
};

tFilingState& State() {
    static tFilingState s;
    return s;
}

void ReportLoadProgressAt(int64_t At);

// Opens the progress display for the load and closes it on every way out.
class tProgressScope {
public:
    tProgressScope() = default;
    ~tProgressScope() {
        FSnapshotProgress.Reset();
        if (!FOpened) return;
        tFilingState& st = State();
        if (tLoadProgress* p = RegisteredLoadProgress(); st.ProgressOpen && p) p->CloseProgressForm();
        st.ProgressOpen = false;
    }
    tProgressScope(const tProgressScope&) = delete;
    tProgressScope& operator=(const tProgressScope&) = delete;

    void Open(const std::string& Message, int64_t Range) {
        tFilingState& st = State();
        tLoadProgress* p = RegisteredLoadProgress();
        if (!p) {
            NoteUnregisteredCall("ShowProgressForm");
            return;
        }
        if (!st.ProgressHeld) {
            p->ShowProgressForm(Message, Range);
            st.ProgressOpen = FOpened = true;
        }
        // The snapshot list reports its position while its many snapshots are read (from the
        // main thread, also when the list is read beside it: the stream is then the reader's).
        FSnapshotProgress = SnapshotLoadProgress().Subscribe([](int64_t At) { ReportLoadProgressAt(At); });
    }

private:
    tSubscription FSnapshotProgress;
    bool FOpened = false;
};

// ---- Section bounds ----

int64_t EntryAddress(const tFileHeader& H, int32_t i) { return H.ObjectAddresses[static_cast<size_t>(i)]; }

// The end of entry i's section: the next entry's address (the file's end for the last entry).
int64_t SectionEnd(tPXStream& S, const tFileHeader& H, int32_t i) {
    return i + 1 < DirectoryEntries ? EntryAddress(H, i + 1) : S.Size();
}

void BeginSection(tPXStream& S, const tFileHeader& H, int32_t i) {
    const int64_t at = EntryAddress(H, i);
    if (at < 0 || at > S.Size() || SectionEnd(S, H, i) < at) RaiseUnexpectedEnd(static_cast<uint64_t>(at < 0 ? 0 : at));
    S.SetPosition(at);
}

// A reader that went past its section read lengths that lie: the file is damaged.
void EndSection(tPXStream& S, const tFileHeader& H, int32_t i) {
    const int64_t end = SectionEnd(S, H, i);
    if (S.Position() > end) RaiseUnexpectedEnd(static_cast<uint64_t>(end));
}

// ---- Section 210 ----

// Whether the list's own object ID follows the section marker. A file with the marker alone
// goes on with the pool's 4-byte count, whose low word may also read 210; a count read after
// that word would then be at least $DA0000 (the pool's first item ID 218 in its high word),
// more members than the bytes left could hold.
bool SecondSnapshotListMarker(tPXStream& S) {
    constexpr uint64_t SmallestPoolMember = 2 + 2 + 58 + 12;
    const int64_t at = S.Position();
    const uint64_t left = S.Remaining();
    uint8_t b[6] = {};
    S.ReadBytes(b, std::min<uint64_t>(left, sizeof b));
    S.SetPosition(at);
    if (left < 2 || tPXStream::FromLE<uint16_t>(b) != SnapshotListObjectID) return false;
    // Too short for either form: read as the current one, which reports where the data ends.
    if (left < sizeof b) return true;
    const uint64_t count = tPXStream::FromLE<uint32_t>(b + 2);
    return count <= (left - sizeof b) / SmallestPoolMember;
}

// ---- Section 210 beside the tree ----

// Reads the snapshot list section on a thread of its own while the main thread builds the
// tree: the stream is the reader's from the start until Finish, and the list it makes belongs
// to no session until the main thread takes it (Take, at the place the section is read in
// the directory). The main thread reports the reader's progress, from a timer while the tree
// is built and while it waits at Finish; the windows keep painting.
class tSnapshotListBeside {
public:
    tSnapshotListBeside(tPXStream& S, int64_t At, tSnapshotListReadValues Values, const tSnapshotListSplit& Split)
        : FS(S), FAt(At), FValues(std::move(Values)), FSplit(Split), FResume(S.Position()) {
        FPosition.store(At, std::memory_order_relaxed);
        try {
            FStarted = FThread.Start([this] { Read(); });
        } catch (const std::system_error&) {
            // No thread to be had: the list is read in place.
            return;
        }
        // Timers fire only in the passes a long job gives the windows.
        if (!TLongJob::Running()) return;
        FTimer = std::make_unique<TTimer>(nullptr);
        FTimer->SetInterval(20);
        FTimer->OnTimer = [this](TObject*) { Announce(); };
    }
    ~tSnapshotListBeside() {
        // A load that failed first: the reader stops after the snapshot it reads.
        FAbandon.store(true, std::memory_order_relaxed);
        FTimer.reset();
        FThread.WaitFor();
    }
    tSnapshotListBeside(const tSnapshotListBeside&) = delete;
    tSnapshotListBeside& operator=(const tSnapshotListBeside&) = delete;

    bool Started() const { return FStarted; }
    // What the read did with its parts (after Finish).
    const tSnapshotListSplitFigures& Figures() const { return FFigures; }

    // Waits for the reader, and gives the stream back where the main thread left it.
    void Finish() {
        if (!FStarted || FFinished) return;
        FTimer.reset();
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(FMutex);
                if (FCondition.wait_for(lock, std::chrono::milliseconds(10), [this] { return FDone; })) break;
            }
            Announce();
            KeepWindowsAlive();
        }
        FThread.WaitFor();
        FFinished = true;
        Announce();
        FS.SetPosition(FResume);
    }

    // The list, at the stream's position; the reader's error is raised here, as it would be
    // by the read in place. Null when the session changed what the reader took as values:
    // the section is then read in place.
    std::unique_ptr<tSnapshotList> Take(tPXStream& S) {
        Finish();
        if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
        if (!(SnapshotListReadValuesNow() == FValues)) {
            FList.reset();
            return nullptr;
        }
        S.SetPosition(FEnd);
        return std::move(FList);
    }

private:
    void Read() {
        try {
            const tSnapshotListReadScope scope(FValues, FPosition, FAbandon, FSplit);
            FS.SetPosition(FAt);
            FS.CheckObjectID(SnapshotListObjectID, "SnapshotList");
            if (!SecondSnapshotListMarker(FS)) FS.SetPosition(FS.Position() - 2);
            FList = tSnapshotList::Load(FS);
            FEnd = FS.Position();
            FFigures = scope.Figures;
        } catch (...) {
            FList.reset();
            FError = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(FMutex);
        FDone = true;
        FCondition.notify_one();
    }

    // The reader's position, as the list read in place announces it.
    void Announce() {
        const int64_t at = FPosition.load(std::memory_order_acquire);
        if (at == FAnnounced) return;
        FAnnounced = at;
        SnapshotLoadProgress().Announce(at);
    }

    tPXStream& FS;
    const int64_t FAt;
    const tSnapshotListReadValues FValues;
    const tSnapshotListSplit FSplit;
    const int64_t FResume;
    std::atomic<int64_t> FPosition{0};
    std::atomic<bool> FAbandon{false};
    int64_t FAnnounced = -1;
    std::mutex FMutex;
    std::condition_variable FCondition;
    bool FDone = false;
    bool FStarted = false;
    bool FFinished = false;
    std::unique_ptr<tSnapshotList> FList;
    tSnapshotListSplitFigures FFigures;
    int64_t FEnd = 0;
    std::exception_ptr FError;
    std::unique_ptr<TTimer> FTimer;
    tThread FThread;
};

// The heap's step while the list is read beside the tree: a thread's heap whole at once. In
// small steps the reader waited for the tree's page making at each one and took twice as
// long as in place.
constexpr size_t BesideHeapGrowth = size_t(64) << 20;

// The directory entry of a snapshot list that can be read beside the tree (-1: none). Files of
// 1508 on ask neither the tree nor the session's tables while their list is read. The list must
// follow the console section as this program writes it: the entries the section loop reads
// before it are then those read before the console, read again from the same bytes.
int32_t SnapshotListBesideEntry(tPXStream& S, const tFileHeader& H, int32_t ConsoleEntry) {
    if (!State().ReadListBeside || S.Context.FileVersion < 1508 || UsableProcessors() < 2) return -1;
    const int32_t k = ConsoleEntry + 1;
    if (k < 3 || k >= DirectoryEntries || H.ObjectIDs[static_cast<size_t>(k)] != SnapshotListObjectID) return -1;
    if (FindSectionOwner(ConsoleObjectID)) return -1;
    for (int32_t i = 3; i < ConsoleEntry; ++i) {
        const uint8_t id = H.ObjectIDs[static_cast<size_t>(i)];
        if (id != 219 && id != IODeviceListObjectID && FindSectionOwner(id)) return -1;
    }
    // A section that does not check out is refused where the loop reaches it, as ever.
    const int64_t at = EntryAddress(H, k);
    if (at < 0 || at > S.Size() || SectionEnd(S, H, k) < at) return -1;
    return k;
}

// ---- Console record conversions ----

bool ConsoleTypeIs(uint8_t Type) { return Session().ConsoleType == Type; }

void ConvertRecordBeforeTree(tConsoleRec& R, uint16_t V) {
    if (V < 1827 && (R.TransportSend & 64)) R.TransportSend = static_cast<uint8_t>((R.TransportSend & ~64) | 1);
    if (R.BussingMode == 0) R.BussingMode = 1;
    if (R.BussingMode >= 4 && !ConsoleTypeIs(14) && !ConsoleTypeIs(19)) R.BussingMode = ConsoleTypeIs(17) ? 8 : 4;
}

// The channel counts of the file's console description build the tree's modules (every input
// gets a send to every aux): a count beyond what any model of the family holds is damage, and
// refused before anything is made.
void CheckChannelCounts(const tConsoleRec& R) {
    const struct {
        const tModeCounts& Counts;
        int32_t Kind;
    } kinds[] = {{R.nInputs, 4}, {R.nAuxes, 5}, {R.nGroups, 6}};
    for (const auto& k : kinds) {
        uint32_t most = 0;
        for (const tChannelLimitEntry& e : *ChannelLimitRow(k.Kind))
            most = std::max<uint32_t>(most, std::max(e.Variant[0], e.Variant[1]));
        uint32_t total = 0;
        for (uint16_t n : k.Counts) total += n;
        if (total > most) throw EInOutError(DamagedChannelCountsMessage);
    }
}

// Appends a channel to the group; its modules are made when the console's already are.
void AppendChannel(tGroup& G, uint16_t ChannelID, bool WithModules) {
    auto ch = std::make_unique<tChannel>(&G, 1, 0, ChannelID);
    tChannel* added = ch.get();
    G.Add(std::move(ch));
    // A new channel makes its modules itself; a second set would double its controllers.
    if (WithModules && added->Count() == 0) added->CreateModules();
}

// Socket groups (types above 27) are kept once, in their first place.
void RemoveDuplicateGroups(tConsole& C) {
    std::bitset<256> seen;
    for (int32_t i = 0; i < C.Count();) {
        tGroup* g = C.Items(i);
        if (g->ID > 27 && seen.test(g->ID)) {
            C.FreeItem(g);
            continue;
        }
        seen.set(g->ID);
        ++i;
    }
}

void ConvertRecordAfterTree(tConsole& C, tConsoleRec& R, uint16_t V, uint8_t FileType) {
    if (V < 456) {
        R.ExtraOptions = 0;
        if (R.ExternalOptions & 256) R.FaderDetents = 65536;
        else if (R.ExternalOptions & 512) R.FaderDetents = 231025;
    }
    if (V >= 456 && V <= 899) {
        for (uint8_t i = 0; i < 16; ++i) {
            if (!(R.ExternalOptions & (1u << i))) continue;
            const uint8_t t = UpgradeChannelType(i);
            if (t <= 31) R.FaderDetents |= 1u << t;
        }
        R.DisableOptions = R.MoreMiscOptions;
        R.ExternalOptions = 0;
        R.MoreMiscOptions = 0;
    }
    if (V < 523 && V != 493) {
        const tConsoleRec d = DefaultConsoleRec();
        R.AutoNullPeriod = d.AutoNullPeriod;
        R.OscSurroundIDLevel = d.OscSurroundIDLevel;
        R.AutomationOptions = d.AutomationOptions;
        if (tGroup* g = C.FindGroup(ctInternalSocketInputs)) {
            AppendChannel(*g, ctInternalSocketInputs * 256 + 6, false);
            AppendChannel(*g, ctInternalSocketInputs * 256 + 7, false);
        }
    }
    if (V < 550) R.OffLineFilters = 28;
    RemoveDuplicateGroups(C);
    if (V < 706) {
        // The primary sync source was kept in the console record; its numbering follows the
        // running console when only one of the two is a type 21.
        tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
        o.PrimarySyncSource = static_cast<uint16_t>(R.SocketListenSoloChoice | R.Selected4AuxAssignment << 8);
        if ((FileType == 21) != (Session().ConsoleType == 21))
            RemapSyncSources(o.PrimarySyncSource, o.BackupSyncSource, HasVantleProcessing(Session().ConsoleType));
    }
    if (V < 712) {
        R.SocketListenSoloChoice = 0;
        R.Selected4AuxAssignment = 0;
    }
}

// ---- After the sections ----

void TopUpGraphicEQs(tConsole& C) {
    tGroup* g = C.FindGroup(ctGraphicEQs);
    if (!g) return;
    const int32_t limit = ChannelLimit(ctGraphicEQs, 21, Session().ConsoleVariant);
    for (int32_t n = g->Count(); n < limit; ++n) AppendChannel(*g, static_cast<uint16_t>(4352 + n), true);
    // The console record counts what the tree holds, so that a save and the next load agree.
    ConsoleMapGlobals().ConsoleRec.nGraphicEQs = static_cast<uint8_t>(std::min(g->Count(), 255));
}

// Recall false: the session snapshot is kept for the caller, its values not recalled.
void AfterSections(std::unique_ptr<tConsoleSnapshot>& SessionSnapshot, bool Recall = true) {
    tConsole* c = Console();
    if (!c) return;
    const uint16_t V = Session().SessionFileVersion;
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    if (V != 0 && SessionSnapshot) {
        // Every controller takes its saved value; the session snapshot is not needed afterwards.
        if (Recall) {
            SessionSnapshot->Recall();
            SessionSnapshot.reset();
        }
        if (ConsoleTypeIs(21)) TopUpGraphicEQs(*c);
        tConsoleLayoutRec& layout = Session().ConsoleLayout;
        if (V < 455 && layout.LockedMasterBridgeRow != 0) layout.LockedMasterBridgeRow += 4;
        if (V < 465) {
            if (tGroup* g = c->FindGroup(ctGroupOutputs)) g->SetStereoDynamicsLinks();
            if (tGroup* g = c->FindGroup(ctAuxOutputs)) g->SetStereoDynamicsLinks();
        }
        // Racks of kind 51 in files older than 1250 had no device of their own.
        if (V < 1250 && Session().IODevices)
            for (int32_t r = 0; r < RackCount; ++r) {
                const tRackRec& rack = Rack(r);
                if (rack.Kind == DanteRackKind && !Session().IODevices->IODeviceOnPort(rack.PortClassByte, rack.PortIndexByte))
                    LinkCalls().RackIODevice(r);
            }
        if (V < 1400 && (rec.ExtraOptions & 4))
            if (tGroup* g = c->FindGroup(ctControlGroups)) g->SetCGAuxSends();
    }
    if (!SocketMapState().HDSDIList) SocketMapState().HDSDIList = std::make_unique<tHDSDIList>("HDSDI list");
    // Effects presets of the oldest files are the factory's and come again with the effects.
    if (V < 116)
        if (tPresetsList* presets = FindPresetsList()) RemoveFactoryFXPresets(*presets);
}

// The sections the file lacks keep the running session's data where their owners ask for it.
void KeepAbsentSections(const tFileHeader& H, tSessionState& Running) {
    for (const tSectionInfo& info : SectionCatalogue()) {
        const tSectionOwner* owner = FindSectionOwner(info.ID);
        if (owner && owner->Keep && FindSection(info.ID, H) == 0) owner->Keep(Running);
    }
}

// Names the running state for the readers while a load runs.
class tReplacingScope {
public:
    explicit tReplacingScope(tSessionState* Running) { State().Replacing = Running; }
    ~tReplacingScope() { State().Replacing = nullptr; }
    tReplacingScope(const tReplacingScope&) = delete;
    tReplacingScope& operator=(const tReplacingScope&) = delete;
};

// ---- Progress text ----

std::string ProgressMessage(const tLoadContext& Context, uint8_t FileType, const std::string& FileName,
                            const tFileHeader& H, const std::string& SessionTitle) {
    // The type the loaded console runs as: the caller's, else the running one's.
    const uint8_t runsAs = Context.ConsoleType != 0 ? Context.ConsoleType : Session().ConsoleType;
    std::string word;
    if (Context.Recovering) word = "Recovering ";
    else if (FileType == runsAs)
        word = FileName == Globals().StartupSessionFile ? "Restoring " : "Loading ";
    else
        word = "Importing " + std::string(reinterpret_cast<const char*>(H.Signature.data()) + 10, 4);
    if (word.size() > 31) word.resize(31);
    if (word.back() != ' ') word += ' ';
    if (word == "Restoring ") return word + "last session";
    if (!SessionTitle.empty()) return word + "Session: " + SessionTitle;
    if (Context.Recovering || FileName == Globals().SessionFile) return word + "Session";
    return word + "Session from file " + FileName;
}

// The error code of a failed load: the system's code, else the exception's help context
// (object ID + 1000 for an ID mismatch), else 1.
int32_t LoadErrorCode(const std::exception& e) {
    if (const auto* os = dynamic_cast<const EOSError*>(&e); os && os->ErrorCode != 0) return os->ErrorCode;
    if (const auto* x = dynamic_cast<const Exception*>(&e); x && x->HelpContext != 0) return x->HelpContext;
    return 1;
}

// A 2-byte length and up to 255 characters that end before Limit; false when damaged.
bool ReadTitle(TStream& S, int64_t Limit, std::string& Title) {
    uint8_t n[2];
    if (S.Read(n, 2) != 2) return false;
    const uint16_t len = static_cast<uint16_t>(n[0] | (n[1] << 8));
    if (len > 255 || S.Position() + len > Limit) return false;
    Title.assign(len, '\0');
    return len == 0 || S.Read(Title.data(), len) == len;
}

void ReadSessionSections(tPXStream& S, const tFileHeader& H, std::unique_ptr<tConsoleSnapshot>& SessionSnapshot,
                         tSnapshotListBeside* Beside);

// The presets, rack table, I/O device and console sections, then the section loop.
void LoadBody(tPXStream& S, const tFileHeader& H, const tConsoleRec& FileRec,
              std::unique_ptr<tConsoleSnapshot>& SessionSnapshot) {
    const uint16_t V = S.Context.FileVersion;
    int32_t j = 1;
    auto idAt = [&H](int32_t i) { return i < DirectoryEntries ? H.ObjectIDs[static_cast<size_t>(i)] : uint8_t{0}; };

    if (idAt(j) == 219) {
        BeginSection(S, H, j);
        if (const tSectionOwner* owner = FindSectionOwner(219)) owner->Load(S);
        EndSection(S, H, j);
        ++j;
    }

    if (idAt(j) == RackTableObjectID) {
        BeginSection(S, H, j);
        S.CheckObjectID(RackTableObjectID, "I/O Devices");
        RackTableLoad(S, true);
        EndSection(S, H, j);
        ++j;
    }
    if (idAt(j) == IODeviceListObjectID) {
        // Without an owner the file's devices are skipped: the fresh list stays empty.
        if (const tSectionOwner* owner = FindSectionOwner(IODeviceListObjectID)) {
            BeginSection(S, H, j);
            owner->Load(S);
            EndSection(S, H, j);
        }
        ++j;
    }

    CheckChannelCounts(FileRec);
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    cg.ConsoleRec = FileRec;
    cg.TheatreFlag = FileRec.ExtensionsUsed & extTheatre;
    cg.BroadcastFlag = FileRec.ExtensionsUsed & extBroadcast;
    cg.ModelExtensionFlag = FileRec.ExtensionsUsed & extModelExtension;
    ConvertRecordBeforeTree(cg.ConsoleRec, V);

    // No console section: the end of the data comes where the console should start.
    if (idAt(j) == 0) RaiseUnexpectedEnd(static_cast<uint64_t>(S.Size()));
    BeginSection(S, H, j);
    S.CheckObjectID(ConsoleObjectID, "Console");
    Session().Console = std::make_unique<tConsole>(S);
    EndSection(S, H, j);
    ReportLoadProgress(S);

    ConvertRecordAfterTree(*Session().Console, cg.ConsoleRec, V, S.Context.FileConsoleType);
    // The snapshot list is read beside the tree when it can be: it is most of a large show.
    // Its reader's heap grows in large steps meanwhile (see tHeapGrowthScope).
    std::optional<tHeapGrowthScope> growth;
    std::unique_ptr<tSnapshotListBeside> beside;
    if (const int32_t k = SnapshotListBesideEntry(S, H, j); k >= 0) {
        growth.emplace(BesideHeapGrowth);
        const tFilingState& st = State();
        beside = std::make_unique<tSnapshotListBeside>(S, EntryAddress(H, k), SnapshotListReadValuesNow(),
                                                       st.ListSplit.value_or(tSnapshotListSplit{SnapshotListReadParts()}));
        if (beside->Started()) ++State().ListsReadBeside;
        else beside.reset();
    }
    Session().Console->CreateModules();
    if (beside) {
        beside->Finish();
        State().LastListSplit = beside->Figures();
    }
    growth.reset();
    ReadSessionSections(S, H, SessionSnapshot, beside.get());
}

// Reads the file whole into a fresh session state. Kept null: the state is put in place when
// the whole load succeeded. Kept given: it receives the loaded state and the running one stays.
// Replaced given: it receives the running state once the loaded one is in place, and the
// loaded settings wait for ApplyLoadedSessionSettings.
int32_t ReadIntoFreshState(tPXStream& S, const std::string& FileName, uint8_t FileKind, bool ShowProgress,
                           std::unique_ptr<tSessionState>* Kept, std::unique_ptr<tConsoleSnapshot>* KeptSnapshot,
                           std::unique_ptr<tSessionState>* Replaced = nullptr) {
    uint8_t kind = FileKind;
    uint8_t fileType = S.Context.ConsoleType;
    tFileHeader header;
    const int32_t check = CheckSessionHeader(S, kind, fileType, header);
    if (check != frLoaded) return check;
    const tConsoleRec fileRec = header.ConsoleRec();
    // What the readers need to know of the file travels with the stream.
    S.Context.FileVersion = header.SoftwareVersion;
    S.Context.FileConsoleType = fileType;
    S.Context.FileKind = kind;

    // Everything the load reads goes into a fresh session state; the running one stays as it
    // is until the whole load succeeded. Swapping back is all a failed load has to do.
    std::unique_ptr<tSessionState> previous = SwapSession(std::make_unique<tSessionState>());
    tSessionState& fresh = Session();
    // Options whose section has no reader yet stay as the running session had them.
    fresh.ConsoleMap.ConsoleOptions = previous->ConsoleMap.ConsoleOptions;
    // The loaded console runs as the model the caller names, else as the running one's.
    if (S.Context.ConsoleType != 0) {
        fresh.ConsoleType = S.Context.ConsoleType;
        fresh.ConsoleVariant = S.Context.ConsoleVariant;
    } else {
        fresh.ConsoleType = previous->ConsoleType;
        fresh.ConsoleVariant = previous->ConsoleVariant;
    }
    fresh.ConsoleVariantFlags = previous->ConsoleVariantFlags;
    // A session without the MIDI device table keeps the running one.
    if (const tMIDIDevices* devices = previous->FindPart<tMIDIDevices>()) fresh.Part<tMIDIDevices>().Table = devices->Table;
    fresh.SessionFileVersion = header.SoftwareVersion;
    fresh.SessionConsoleType = fileType;
    fresh.SessionFileFlag = kind == fkSession;
    fresh.Part<tSessionFileSize>().Bytes = S.Size();
    // The file's I/O devices replace the running ones; a file without them leaves the list empty.
    fresh.IODevices = std::make_unique<tIODeviceList>();
    tProgressScope progress;
    try {
        const tReplacingScope replacing(previous.get());
        KeepAbsentSections(header, *previous);
        fresh.FileTitle = S.StrRead();
        if (kind == fkSession) fresh.SessionTitle = S.StrRead();
        if (kind == fkSession && ShowProgress)
            progress.Open(ProgressMessage(S.Context, fileType, FileName, header, fresh.SessionTitle), S.Size());

        std::unique_ptr<tConsoleSnapshot> sessionSnapshot;
        LoadBody(S, header, fileRec, sessionSnapshot);
        // Without a layout record the fresh one stays, every slot on bank 0: the reader's check
        // makes it the layout a read of it gives, so that the file a save of it writes reads
        // back the same.
        if (FindSection(LayoutObjectID, header) == 0) CheckLayoutDuplicates(fresh.ConsoleLayout);
        AfterSections(sessionSnapshot, KeptSnapshot == nullptr);
        if (KeptSnapshot) *KeptSnapshot = std::move(sessionSnapshot);
    } catch (const std::exception& e) {
        // The half-built state goes first, which gives back its memory when it ran out; the
        // running one comes back untouched.
        std::unique_ptr<tSessionState> failed = SwapSession(std::move(previous));
        failed.reset();
        ReturnFreedMemory();
        CallMessageProc(dynamic_cast<const std::bad_alloc*>(&e) ? OutOfMemoryMessage : e.what());
        return LoadErrorCode(e);
    }
    if (Kept) {
        // Read to be looked at: the running session goes back in place untouched.
        *Kept = SwapSession(std::move(previous));
        return frLoaded;
    }
    if (Replaced) {
        *Replaced = std::move(previous);
        return frLoaded;
    }
    // The freed pages stay with the process for the next load: giving them back (and taking
    // them fresh again) froze the window for a second on a large show.
    previous.reset();
    ApplyLoadedSessionSettings(kind);
    return frLoaded;
}

} // namespace

// ---- Unit state ----

void ResetFiling() { State() = tFilingState{}; }

tLoadProgress* RegisteredLoadProgress() { return tUpward<tLoadProgress>::Current(); }

tLoadProgressScope::tLoadProgressScope(const std::string& FileName, uint8_t FileKind, const tFileHeader& Header,
                                       const std::string& Title, const tLoadContext& Context) {
    tFilingState& st = State();
    if (FileKind != fkSession || st.ProgressOpen) return;
    tLoadProgress* p = RegisteredLoadProgress();
    if (!p) {
        NoteUnregisteredCall("ShowProgressForm");
        return;
    }
    const uint8_t fileType = FileConsoleTypeFor(Header, Context.ConsoleType);
    p->ShowProgressForm(ProgressMessage(Context, fileType, FileName, Header, Title), FileSizeOf(FileName));
    st.ProgressOpen = st.ProgressHeld = FOpened = true;
}

tLoadProgressScope::~tLoadProgressScope() {
    if (!FOpened) return;
    tFilingState& st = State();
    st.ProgressHeld = false;
    if (tLoadProgress* p = RegisteredLoadProgress(); st.ProgressOpen && p) p->CloseProgressForm();
    st.ProgressOpen = false;
}

tSessionState* SessionBeingReplaced() { return State().Replacing; }

std::span<const uint8_t> HandledSectionIDs() { return HandledSections; }

void ReportLoadProgress(tPXStream& S) {
    tFilingState& st = State();
    if (tLoadProgress* p = RegisteredLoadProgress(); st.ProgressOpen && p) p->UpdatePosition(S.Position());
}

// ---- Header look-up ----

int32_t ReadSessionHeader(const std::string& FileName, uint8_t& FileKind, uint8_t& ConsoleType, tFileHeader& Header,
                          std::string& Title, size_t MaxTitle) {
    Title.clear();
    if (!FileExists(FileName)) return frCannotOpen;
    std::unique_ptr<TFileStream> S;
    try {
        S = std::make_unique<TFileStream>(FileName, fmOpenRead);
    } catch (const std::exception&) {
        return frCannotOpen;
    }
    const int32_t result = CheckSessionHeader(*S, FileKind, ConsoleType, Header);
    if (result != frLoaded || (FileKind != fkConsole && FileKind != fkSession)) return result;

    const int64_t first = Header.ObjectAddresses[1];
    if (first >= S->Size()) return frNoSections;
    // The name strings lie between the header and the first section.
    std::string title;
    if (!ReadTitle(*S, first, title)) return frNotSessionFile;
    if (FileKind == fkSession && !ReadTitle(*S, first, title)) return frNotSessionFile;
    Title = title.substr(0, MaxTitle);
    return result;
}

// ---- Loading ----

int32_t LoadSessionFile(const std::string& FileName, uint8_t FileKind, bool ShowProgress, const tLoadContext& Context) {
    tPXStream S(FileName, fmOpenRead);
    S.Context = Context;
    return LoadSessionStream(S, FileName, FileKind, ShowProgress);
}

int32_t LoadSessionStream(tPXStream& S, const std::string& FileName, uint8_t FileKind, bool ShowProgress) {
    return ReadIntoFreshState(S, FileName, FileKind, ShowProgress, nullptr, nullptr);
}

int32_t LoadSessionStreamKeepingReplaced(tPXStream& S, const std::string& FileName, uint8_t FileKind,
                                         bool ShowProgress, std::unique_ptr<tSessionState>& Replaced) {
    Replaced.reset();
    return ReadIntoFreshState(S, FileName, FileKind, ShowProgress, nullptr, nullptr, &Replaced);
}

void ApplyLoadedSessionSettings(uint8_t FileKind) {
    // The transport outlives sessions: it takes the loaded points only now, so a failed load
    // leaves it as it was.
    if (FileKind == fkSession) ApplyLocateButtonTimes();
    // The loaded console record's timecode source and frame rate take effect.
    ApplyTimecodeSettings();
}

int32_t ReadSessionState(tPXStream& S, const std::string& FileName, uint8_t FileKind,
                         std::unique_ptr<tSessionState>& Loaded, std::unique_ptr<tConsoleSnapshot>& SessionSnapshot) {
    SessionSnapshot.reset();
    Loaded.reset();
    return ReadIntoFreshState(S, FileName, FileKind, false, &Loaded, &SessionSnapshot);
}

namespace {

// One section of the loop, at the stream's position.
void LoadOneSection(tPXStream& S, const tFileHeader& H, uint8_t id, std::unique_ptr<tConsoleSnapshot>& SessionSnapshot) {
    const uint16_t V = S.Context.FileVersion;
    switch (id) {
        case HDSDIObjectID: {
            S.CheckObjectID(HDSDIObjectID, "HDSDI list");
            auto list = std::make_unique<tHDSDIList>("HDSDI list");
            list->Load(S);
            SocketMapState().HDSDIList = std::move(list);
            break;
        }
        case SnapshotListObjectID: {
            S.CheckObjectID(SnapshotListObjectID, "SnapshotList");
            // The list checks its own object ID next; files of earlier builds of this
            // program hold the ID once, and then the one just read is the list's.
            if (!SecondSnapshotListMarker(S)) S.SetPosition(S.Position() - 2);
            std::unique_ptr<tSnapshotList> list = tSnapshotList::Load(S);
            // A session snapshot read before holds members of the list that goes now.
            SessionSnapshot.reset();
            ReplaceSnapshotList(std::move(list));
            ConvertLoadedSnapshotList(SnapshotList(), V, S.Context.FileConsoleType, H.ConsoleRec().ExtensionsUsed);
            break;
        }
        case ConsoleSnapshotObjectID:
            S.CheckObjectID(ConsoleSnapshotObjectID, "SessionSnapshot");
            SessionSnapshot = tConsoleSnapshot::Load(S, &SnapshotList());
            break;
        case LayoutObjectID:
            LoadConsoleLayoutRec(S, Session().ConsoleLayout, V);
            break;
        case ChannelBanksObjectID:
            Session().ChannelBanks = LoadChannelBanksSection(S);
            break;
        default:
            // Unknown, or still without an owner (SectionsWithoutOwner): skipped.
            if (const tSectionOwner* owner = FindSectionOwner(id)) owner->Load(S);
            break;
    }
}

} // namespace

namespace {

// The snapshot list read beside the tree takes the place of the one read in place.
void TakeSnapshotListReadBeside(tPXStream& S, const tFileHeader& H, tSnapshotListBeside& Beside,
                                std::unique_ptr<tConsoleSnapshot>& SessionSnapshot) {
    std::unique_ptr<tSnapshotList> list = Beside.Take(S);
    if (!list) {
        LoadOneSection(S, H, SnapshotListObjectID, SessionSnapshot);
        return;
    }
    SessionSnapshot.reset();
    ApplyLoadedSnapshotListSettings(*list);
    ReplaceSnapshotList(std::move(list));
    ConvertLoadedSnapshotList(SnapshotList(), S.Context.FileVersion, S.Context.FileConsoleType,
                              H.ConsoleRec().ExtensionsUsed);
}

void ReadSessionSections(tPXStream& S, const tFileHeader& H, std::unique_ptr<tConsoleSnapshot>& SessionSnapshot,
                         tSnapshotListBeside* Beside) {
    // The setlists, the plug-in map and the transform.engine values are cleared here once
    // their owners exist.
    for (int32_t i = 3; i < DirectoryEntries && H.ObjectIDs[static_cast<size_t>(i)] != 0; ++i) {
        const uint8_t id = H.ObjectIDs[static_cast<size_t>(i)];
        BeginSection(S, H, i);
        if (Beside && id == SnapshotListObjectID) {
            TakeSnapshotListReadBeside(S, H, *Beside, SessionSnapshot);
            Beside = nullptr;
        } else {
            LoadOneSection(S, H, id, SessionSnapshot);
        }
        EndSection(S, H, i);
        ReportLoadProgress(S);
    }
}

void ReportLoadProgressAt(int64_t At) {
    tFilingState& st = State();
    if (tLoadProgress* p = RegisteredLoadProgress(); st.ProgressOpen && p) p->UpdatePosition(At);
}

} // namespace

void LoadSessionSections(tPXStream& S, const tFileHeader& H, std::unique_ptr<tConsoleSnapshot>& SessionSnapshot) {
    ReadSessionSections(S, H, SessionSnapshot, nullptr);
}

void SetSnapshotListReadBeside(bool On) { State().ReadListBeside = On; }

int32_t SnapshotListsReadBeside() { return State().ListsReadBeside; }

void SetSnapshotListReadSplit(const tSnapshotListSplit* Split) {
    if (Split) State().ListSplit = *Split;
    else State().ListSplit.reset();
}

tSnapshotListSplitFigures LastSnapshotListSplit() { return State().LastListSplit; }

void LoadChosenSections(tPXStream& S, const tFileHeader& H, const std::function<bool(uint8_t)>& Chosen) {
    std::unique_ptr<tConsoleSnapshot> unused;
    for (int32_t i = 1; i < DirectoryEntries && H.ObjectIDs[static_cast<size_t>(i)] != 0; ++i) {
        const uint8_t id = H.ObjectIDs[static_cast<size_t>(i)];
        // The console description and the session snapshot build the tree: never taken here.
        if (id == ConsoleObjectID || id == ConsoleSnapshotObjectID || !Chosen(id)) continue;
        BeginSection(S, H, i);
        if (id == LayoutObjectID) Session().ConsoleLayout = tConsoleLayoutRec{};
        LoadOneSection(S, H, id, unused);
        EndSection(S, H, i);
    }
}

void ConvertLoadedSnapshotList(tSnapshotList& List, uint16_t Version, uint8_t FileConsoleType,
                               uint8_t FileExtensionsUsed) {
    const uint16_t V = Version;
    if (ConsoleMapGlobals().TheatreFlag && (V < 665 || !(FileExtensionsUsed & extTheatre)))
        List.ConvertToTheatreFaderModules();
    if (List.Count() == 0) return;
    if (V < 670) List.ConvertAuxSendsOnGroups();
    if (V <= 704)
        for (tConsoleSnapshot* s : List) s->SynchroniseChannels(false, ChannelTypes({ctFX}));
    if (V < 750)
        for (tConsoleSnapshot* s : List) s->ReplaceWavesNames();
    if (V < 964) List.AddChannelModules(ctInputs, mtExternal);
    if (V < 1124) List.AddChannelModules(ctGroupOutputs, mtExternal);
    const auto branded = [](uint8_t Type) { return Type == 21 || (Type >= 23 && Type <= 27); };
    if (branded(Session().ConsoleType) && !(V >= 1100 && branded(FileConsoleType))) {
        for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs}) List.AddTamblorModules(t);
        for (tConsoleSnapshot* s : List) s->SynchroniseChannels(true, AllChannelTypesBut({ctCargoRack}));
    }
}

[[maybe_unused]] const bool FilingReadResetRegistered = RegisterUnitReset("Filing", &ResetFiling);

} // namespace zx
