// The session writer: console files, sessions and preset libraries. A file is collected in
// memory and committed whole at the end, so a failed save never leaves a half-written file
// where the old one was.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Listeners.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "platform/MessageProc.h"
#include "platform/Threads.h"
#include "platform/UnitState.h"
#include "session/Filing.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotListStore.h"

namespace zx {

namespace {

constexpr uint8_t FilingWritePresetsObjectID = 219;
constexpr uint8_t FilingWriteRackTableObjectID = 246;
constexpr uint8_t FilingWriteConsoleObjectID = 201;
constexpr uint8_t FilingWriteLayoutObjectID = 212;
constexpr uint8_t FilingWriteHDSDIObjectID = 207;

// The largest buffer a save reserves ahead on a guess.
constexpr int64_t MaxSaveBufferGuess = int64_t(1) << 30;

// Invalid handle: its message is not shown.
constexpr int32_t SilentErrorCode = 6;

// ---- Unit state ----

struct tWriterState {
    tSectionDirectory* Directory = nullptr;   // the innermost file being written
};

tWriterState& WState() {
    static tWriterState s;
    return s;
}

// ---- The room's pages, made beside ----

std::atomic<size_t> gPagesAheadFrom{SavePagesAheadFromDefault};
// Written by the main thread once the thread beside has been joined.
tSavePagesAhead gLastPagesAhead;

// A page of the room written for the first time costs the writer far more than the bytes it
// takes (a fault, and a page cleared): a thread beside makes the pages of the room a little
// ahead of the writer. It reads nothing of the session and touches the room only through the
// system, which makes a page without changing what it holds; so the bytes are the same
// whichever thread makes a page. The room must not move while it works: the stream stops it
// before the room is outgrown.
class tPagesAheadOfWriter {
public:
    // How far ahead of the writer, and in what steps, pages are made.
    static constexpr size_t Lead = size_t(8) << 20;
    // The steps are small: the writer's join at the end waits for the one under way.
    static constexpr size_t Step = size_t(256) << 10;

    tPagesAheadOfWriter(const uint8_t* Room, size_t Size) : FRoom(Room) {
        const size_t page = MemoryPageSize();
        const auto at = reinterpret_cast<uintptr_t>(Room);
        // Only the room's whole pages.
        FFirst = (at + page - 1) & ~uintptr_t(page - 1);
        FEnd = (at + Size) & ~uintptr_t(page - 1);
        if (FFirst >= FEnd) return;
        try {
            FRunning = FThread.Start([this] { Work(); });
        } catch (const std::exception&) {
            // Without a thread the writer makes its own pages, as it did.
            FRunning = false;
        }
    }
    ~tPagesAheadOfWriter() { Join(); }
    tPagesAheadOfWriter(const tPagesAheadOfWriter&) = delete;
    tPagesAheadOfWriter& operator=(const tPagesAheadOfWriter&) = delete;

    bool Running() const { return FRunning; }
    // The writer has written no further than Position bytes into the room.
    void WrittenUpTo(size_t Position) { FWritten.store(Position, std::memory_order_release); }
    // Stops the thread after its current step and waits for it.
    void Join() {
        FThread.Terminate();
        FThread.WaitFor();
    }
    size_t Made() const { return FMade.load(std::memory_order_acquire); }
    // Once joined: the pages made past the first End bytes of the room go back (the bytes the
    // session keeps would hold them for nothing).
    void GiveBackPast(size_t End) {
        const size_t page = MemoryPageSize();
        const uintptr_t from = std::max(FFirst, (reinterpret_cast<uintptr_t>(FRoom) + End + page - 1) & ~uintptr_t(page - 1));
        const uintptr_t to = FFirst + Made();
        if (from < to) ReleaseMemoryPages(reinterpret_cast<std::byte*>(from), to - from);
    }

private:
    void Work() {
        uintptr_t at = FFirst;
        while (at < FEnd && !FThread.Terminated()) {
            const uintptr_t ahead = reinterpret_cast<uintptr_t>(FRoom) + FWritten.load(std::memory_order_acquire) + Lead;
            const uintptr_t to = std::min({FEnd, at + Step, ahead & ~uintptr_t(MemoryPageSize() - 1)});
            if (to <= at) {
                // Far enough ahead: the writer catches up.
                FThread.Sleep(1);
                continue;
            }
            PrepareMemory(reinterpret_cast<std::byte*>(at), to - at);
            FMade.fetch_add(to - at, std::memory_order_release);
            at = to;
        }
    }

    const uint8_t* const FRoom;
    uintptr_t FFirst = 0, FEnd = 0;
    std::atomic<size_t> FWritten{0};
    std::atomic<size_t> FMade{0};
    bool FRunning = false;
    tThread FThread;
};

// ---- The file written behind the writer ----

std::atomic<size_t> gWrittenAheadFrom{SaveWrittenAheadFromDefault};
// Written by the main thread once the thread beside has been joined.
size_t gLastWrittenAhead = 0;

// The disk takes a large file about as fast as its bytes are made: threads beside write the
// file's bytes behind the writer as they come, so that the commit has little left to write.
// They only read bytes the writer is done with: those below the top the writer reports while
// it appends. Before a byte already reported is written again, or the room moves, they are
// stopped; the commit writes what changed after they went.
class tFileBehindWriter {
public:
    // Written in steps of this size: a stop waits for one of them.
    static constexpr size_t Step = size_t(1) << 20;
    // One disk write waits for the one before it, and copies its bytes meanwhile: two threads
    // take turns with the steps, so that the disk always has the next one.
    static constexpr size_t MostThreads = 2;

    explicit tFileBehindWriter(std::unique_ptr<TFileWrittenAhead> File) : FFile(std::move(File)) {}
    ~tFileBehindWriter() { Stop(); }
    tFileBehindWriter(const tFileBehindWriter&) = delete;
    tFileBehindWriter& operator=(const tFileBehindWriter&) = delete;

    // Follows the writer in a room of RoomSize bytes; false when no thread could be had.
    bool Start(const uint8_t* Room, size_t RoomSize) {
        FRoom = Room;
        FRoomSize = RoomSize;
        FThreadCount = UsableProcessors() > 2 ? MostThreads : 1;
        try {
            for (size_t k = 0; k < FThreadCount; ++k)
                if (FThreads[k].Start([this, k] { Work(k); })) FRunning = true;
                else break;
        } catch (const std::exception&) {
            // The threads that started carry on: each writes its own turns only, and the
            // commit writes what the missing ones would have.
        }
        return FRunning;
    }
    // The writer is done with the room's first Top bytes.
    void WrittenUpTo(size_t Top) { FTop.store(Top, std::memory_order_release); }
    // Waits for the steps under way; nothing more is written ahead.
    void Stop() {
        if (!FRunning) return;
        for (tThread& t : FThreads) t.Terminate();
        for (tThread& t : FThreads) t.WaitFor();
        FRunning = false;
    }
    size_t WrittenAhead() const { return FFile->WrittenAhead(); }
    // The writer wrote bytes [From, To) again after they may have gone.
    void WrittenAgain(size_t From, size_t To) {
        // Past the bytes that went, the commit writes them all anyway.
        To = std::min(To, WrittenAhead());
        if (From >= To) return;
        FAgainFrom = std::min(FAgainFrom, From);
        FAgainTo = std::max(FAgainTo, To);
    }
    void Commit(const std::vector<uint8_t>& Bytes) {
        Stop();
        gLastWrittenAhead = FFile->WrittenAhead();
        FFile->Commit(Bytes.data(), Bytes.size(), FAgainFrom, FAgainTo);
    }

private:
    // Thread k writes steps k, k + threads, k + 2 threads, ...
    void Work(size_t k) {
        tThread& self = FThreads[k];
        // The file gets the room's size on the disk before its first bytes go.
        if (k == 0) FFile->Reserve(FRoomSize);
        size_t at = k * Step;
        while (!self.Terminated()) {
            if (FTop.load(std::memory_order_acquire) < at + Step) {
                self.Sleep(1);
                continue;
            }
            if (!FFile->WriteAhead(at, FRoom + at, Step)) return;
            at += FThreadCount * Step;
        }
    }

    std::unique_ptr<TFileWrittenAhead> FFile;
    const uint8_t* FRoom = nullptr;
    size_t FRoomSize = 0;
    std::atomic<size_t> FTop{0};
    size_t FAgainFrom = SIZE_MAX, FAgainTo = 0;
    size_t FThreadCount = 1;
    bool FRunning = false;
    std::array<tThread, MostThreads> FThreads;
};

// The stream a file's bytes are collected in, with the room's pages made beside.
class tSaveStream : public tPXStream {
public:
    ~tSaveStream() override {
        Stop(false);
        StopBehind();
    }

    // With room reserved: the file is written behind the writer from here on.
    void WriteFileBehind(tFileBehindWriter& Behind) {
        const size_t room = MemoryCapacity();
        if (room == 0 || !Behind.Start(MemoryRoom(), room)) return;
        FBehind = &Behind;
        FBehindState = tBehind::Following;
        FBehindRoom = room;
        FNextTop = 0;
    }
    // Before the room's bytes are taken.
    void StopFileBehind() { StopBehind(); }

    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        const int64_t at = tPXStream::Seek(Offset, Origin);
        // Away from the end, the next writes may land on bytes that went.
        if (FBehind && FBehindState != tBehind::Again && at != MaxPosition()) {
            StopBehind();
            FBehindState = tBehind::Again;
        }
        return at;
    }
    void SetSize(int64_t NewSize) override {
        if (FBehind) {
            StopBehind();
            FBehindState = tBehind::Again;
            // Bytes past the new end may have gone, and a later write past it leaves them as zeros.
            FBehind->WrittenAgain(static_cast<size_t>(std::max<int64_t>(NewSize, 0)), FBehind->WrittenAhead());
        }
        tPXStream::SetSize(NewSize);
    }

    // With room of at least the size, reserved, and a second processor.
    void MakePagesAhead() {
        gLastPagesAhead = {};
        const size_t room = MemoryCapacity();
        if (room == 0 || room < gPagesAheadFrom.load() || UsableProcessors() < 2) return;
        auto ahead = std::make_unique<tPagesAheadOfWriter>(MemoryRoom(), room);
        if (!ahead->Running()) return;
        FAhead = std::move(ahead);
        FRoomSize = room;
        FWritten = 0;
        FNextReport = 0;
        gLastPagesAhead = tSavePagesAhead{true, 0, room, false};
    }
    // Before the room's bytes are taken.
    void StopPagesAhead() { Stop(false); }

    int32_t Write(const void* Buffer, int32_t Count) override {
        if (FAhead && Count > 0) {
            // Every byte written so far, the ones written again over the header included: never
            // less than the position the stream writes at.
            FWritten += size_t(Count);
            if (FWritten > FRoomSize) {
                // The room grows and moves with this write: the thread beside stops first.
                Stop(true);
            } else if (FWritten >= FNextReport) {
                FAhead->WrittenUpTo(FWritten);
                FNextReport = FWritten + ReportStep;
            }
        }
        if (FBehind && Count > 0) return WriteWithBehind(Buffer, Count);
        return tPXStream::Write(Buffer, Count);
    }

private:
    static constexpr size_t ReportStep = size_t(256) << 10;

    // Following: the writer appends and the thread beside writes behind it; Stopped: the thread
    // is stopped, and the writer appends; Again: the writer may write anywhere.
    enum class tBehind : uint8_t { Following, Stopped, Again };

    int32_t WriteWithBehind(const void* Buffer, int32_t Count) {
        switch (FBehindState) {
            case tBehind::Following: {
                // Appending: the position is the end.
                if (static_cast<size_t>(MaxPosition()) + size_t(Count) > FBehindRoom) {
                    // The room grows and moves with this write.
                    StopBehind();
                    return tPXStream::Write(Buffer, Count);
                }
                const int32_t n = tPXStream::Write(Buffer, Count);
                if (static_cast<size_t>(MaxPosition()) >= FNextTop) {
                    FBehind->WrittenUpTo(static_cast<size_t>(MaxPosition()));
                    FNextTop = static_cast<size_t>(MaxPosition()) + ReportStep;
                }
                return n;
            }
            case tBehind::Again: {
                const int64_t at = Position();
                FBehind->WrittenAgain(static_cast<size_t>(at), static_cast<size_t>(at) + size_t(Count));
                return tPXStream::Write(Buffer, Count);
            }
            default: return tPXStream::Write(Buffer, Count);
        }
    }
    void StopBehind() {
        if (!FBehind || FBehindState != tBehind::Following) return;
        FBehind->Stop();
        FBehindState = tBehind::Stopped;
    }

    void Stop(bool ForGrowth) {
        if (!FAhead) return;
        FAhead->Join();
        // No byte lies past the count of all written: the room stays where it is.
        if (!ForGrowth) FAhead->GiveBackPast(FWritten);
        gLastPagesAhead.Made = FAhead->Made();
        gLastPagesAhead.StoppedForGrowth = ForGrowth;
        FAhead.reset();
    }

    std::unique_ptr<tPagesAheadOfWriter> FAhead;
    tFileBehindWriter* FBehind = nullptr;
    tBehind FBehindState = tBehind::Stopped;
    size_t FBehindRoom = 0;
    size_t FNextTop = 0;
    size_t FRoomSize = 0;
    size_t FWritten = 0;
    size_t FNextReport = 0;
};

// ---- The snapshot list, stored beside ----

std::atomic<bool> gListStoreBeside{true};
bool gLastListStoredBeside = false;

// The snapshot list is most of a session's bytes, and the session snapshot, which reads the
// console tree, is taken just before it is written: the list is stored on a thread beside
// while the main thread takes the session snapshot. The list goes on in the stream where the
// main thread left it, and the main thread writes nothing until the list is done, so the bytes
// lie where the main thread alone writes them, in the one buffer. The list's store touches only
// the list's own objects there (tSnapshotListStoreScope).
class tSnapshotListStoreBeside {
public:
    tSnapshotListStoreBeside(tPXStream& S, const tSnapshotList& List)
        : FList(List), FValues(SnapshotListStoreValuesNow()) {
        try {
            FRunning = FThread.Start([this, &S] { Work(S); });
        } catch (const std::exception&) {
            // Without a thread the main thread stores the list itself.
            FRunning = false;
        }
    }
    // A failure on the main thread meanwhile: the list's store ends before its stream goes.
    ~tSnapshotListStoreBeside() { FThread.WaitFor(); }
    tSnapshotListStoreBeside(const tSnapshotListStoreBeside&) = delete;
    tSnapshotListStoreBeside& operator=(const tSnapshotListStoreBeside&) = delete;

    bool Running() const { return FRunning; }

    // Waits for the list, the windows painting and the progress moving on by the snapshots
    // written meanwhile, in the steps the list announces on the main thread. The store's
    // failure is raised here.
    void Finish() {
        int32_t told = 0;
        for (;;) {
            const bool done = FDone.WaitFor(WaitStep);
            for (const int32_t n = FStored.load(std::memory_order_acquire); told < n; ++told)
                SnapshotSaveProgress().Announce(50.0 / FList.Count());
            KeepWindowsAlive();
            if (done) break;
        }
        FThread.WaitFor();
        if (FFailure) std::rethrow_exception(FFailure);
        FinishSnapshotListStoredBeside(FList);
    }

private:
    static constexpr uint32_t WaitStep = 5;   // ms

    void Work(tPXStream& S) {
        try {
            const tSnapshotListStoreScope scope(FValues, FStored);
            FList.Store(S);
        } catch (...) {
            FFailure = std::current_exception();
        }
        FDone.Set();
    }

    const tSnapshotList& FList;
    const tSnapshotListStoreValues FValues;
    std::atomic<int32_t> FStored{0};
    std::exception_ptr FFailure;
    tWaitEvent FDone;
    bool FRunning = false;
    tThread FThread;
};

// ---- Errors ----

// The failure's error number: the operating system's, else the file call's, else 103.
int32_t SaveErrorCode(const std::exception& e) {
    if (const auto* os = dynamic_cast<const EOSError*>(&e); os && os->ErrorCode != 0) return os->ErrorCode;
    if (const auto* io = dynamic_cast<const EInOutError*>(&e); io && io->ErrorCode != 0) return io->ErrorCode;
    return frNotWritten;
}

// ---- Header ----

tFileHeader NewHeader(tHeaderKind Kind) {
    tFileHeader h;
    std::memcpy(h.Signature.data(), Globals().HeaderTemplates[Kind].data(), HeaderTemplateSize);
    h.HeaderSize = FileHeaderSize;
    h.SoftwareVersion = Shared().ProgramBuild;
    return h;
}

void WriteHeader(tPXStream& S, const tFileHeader& H) {
    S.Seek(0, TSeekOrigin::soBeginning);
    const tFileHeader::tBytes b = H.ToBytes();
    S.WriteBytes(b.data(), b.size());
}

// The running console record as it goes into the header: an archive mark of 2 is not kept,
// and the extensions come from the three extension flags.
tConsoleRec HeaderConsoleRec() {
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    tConsoleRec& rec = cg.ConsoleRec;
    if (rec.Archive == 2) rec.Archive = 0;
    rec.ExtensionsUsed = static_cast<uint8_t>((cg.TheatreFlag ? extTheatre : 0) | (cg.BroadcastFlag ? extBroadcast : 0) |
                                              (cg.ModelExtensionFlag ? extModelExtension : 0));
    return rec;
}

// ---- Sections ----

bool ConditionHolds(const tSectionInfo& Info) {
    if (const tSectionOwner* owner = FindSectionOwner(Info.ID); owner && owner->Written) return owner->Written();
    switch (Info.WrittenWhen) {
        case tSectionCondition::Always: return true;
        case tSectionCondition::AutomationOn: return !Shared().NoAutomation;
        default:
            // The owners of sections with the other conditions bring their own.
            throw std::logic_error("no condition for section " + std::to_string(Info.ID));
    }
}

// Progress after the catalogue position, whether or not its section was written.
double ProgressAfter(uint8_t Order) {
    switch (Order) {
        case 1: return 9;    // presets
        case 4: return 10;   // console
        case 7: return 5;    // session snapshot
        case 23: return 5;   // automation
        default: return 0;
    }
}

class tSessionWriter {
public:
    explicit tSessionWriter(tPXStream& S) : S(S) {}

    void WriteSection(const tSectionInfo& Info) {
        switch (Info.ID) {
            case FilingWriteRackTableObjectID:
                S.WriteObjectID(FilingWriteRackTableObjectID);
                RackTableStore(S);
                break;
            case FilingWriteConsoleObjectID:
                S.WriteObjectID(FilingWriteConsoleObjectID);
                Console()->Store(S);
                break;
            case SnapshotListObjectID:
                // The section marker, then the list, which writes the same ID again itself.
                S.WriteObjectID(SnapshotListObjectID);
                SnapshotList().Store(S);
                break;
            case ConsoleSnapshotObjectID:
                S.WriteObjectID(ConsoleSnapshotObjectID);
                FSessionSnapshot->Store(S);
                if (!FKeepSessionSnapshot) FSessionSnapshot.reset();
                break;
            case ChannelBanksObjectID:
                if (const tChannelBanks* banks = ChannelBanks()) StoreChannelBanksSection(S, *banks);
                else StoreChannelBanksSection(S, tChannelBanks());
                break;
            case FilingWriteLayoutObjectID: {
                // The copy takes the default rows; the console's own record stays as it is.
                tConsoleLayoutRec layout = Session().ConsoleLayout;
                SetLayoutBankTypes(layout);
                StoreConsoleLayoutRec(S, layout);
                break;
            }
            case FilingWriteHDSDIObjectID:
                S.WriteObjectID(FilingWriteHDSDIObjectID);
                if (const tDataList* list = SocketMapState().HDSDIList.get()) list->Store(S);
                else tDataList(16, "HDSDI list").Store(S);
                break;
            default:
                if (const tSectionOwner* owner = FindSectionOwner(Info.ID)) owner->Store(S);
                else throw std::logic_error("no writer for section " + std::to_string(Info.ID));
        }
    }

    // The session snapshot is taken before the snapshot list is written and lives until it
    // is written itself.
    void TakeSessionSnapshot() {
        FSessionSnapshot = tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, false, true, true, false);
    }
    // Kept after it is written, for the caller to have.
    void KeepSessionSnapshot() { FKeepSessionSnapshot = true; }
    std::unique_ptr<tConsoleSnapshot> WrittenSessionSnapshot() { return std::move(FSessionSnapshot); }

private:
    tPXStream& S;
    std::unique_ptr<tConsoleSnapshot> FSessionSnapshot;
    bool FKeepSessionSnapshot = false;
};

// The snapshot list's section with the list stored beside and the session snapshot taken
// meanwhile; false, with nothing done, where the list is to be stored as the main thread alone
// stores it.
bool WriteSnapshotListBeside(tPXStream& S, tSessionWriter& Writer) {
    const tSnapshotList& list = SnapshotList();
    if (!gListStoreBeside.load() || list.Count() == 0 || UsableProcessors() < 2) return false;
    RegisterSection(SnapshotListObjectID);
    // The section marker, then the list, which writes the same ID again itself.
    S.WriteObjectID(SnapshotListObjectID);
    tSnapshotListStoreBeside beside(S, list);
    if (SectionHasOwner(ConsoleSnapshotObjectID)) Writer.TakeSessionSnapshot();
    KeepWindowsAlive();
    if (beside.Running()) {
        beside.Finish();
        gLastListStoredBeside = true;
    } else {
        list.Store(S);
    }
    return true;
}

void WriteSessionBody(tPXStream& S, uint8_t FileKind, tFileHeader& Header, std::unique_ptr<tConsoleSnapshot>* Written) {
    if (!Console()) throw EInOutError("No console to save");
    Session().SessionFileFlag = FileKind == fkSession;
    Header.SetConsoleRec(HeaderConsoleRec());
    tSectionDirectory directory(S, Header);
    WriteHeader(S, Header);
    S.StrWrite(Session().FileTitle);
    if (FileKind == fkSession) S.StrWrite(Session().SessionTitle);
    ReportSaveProgress(1);

    // The snapshot list reports its own share while its snapshots are written.
    const tSubscription snapshots = SnapshotSaveProgress().Subscribe([](double p) { ReportSaveProgress(p); });
    tSessionWriter writer(S);
    if (Written) writer.KeepSessionSnapshot();
    gLastListStoredBeside = false;
    for (const tSectionInfo& info : SectionCatalogue()) {
        const bool beside = info.ID == SnapshotListObjectID && SectionHasOwner(info.ID) && ConditionHolds(info) &&
                            WriteSnapshotListBeside(S, writer);
        if (!beside && info.ID == SnapshotListObjectID && SectionHasOwner(ConsoleSnapshotObjectID)) {
            writer.TakeSessionSnapshot();
            KeepWindowsAlive();
        }
        if (!beside && SectionHasOwner(info.ID) && ConditionHolds(info)) {
            RegisterSection(info.ID);
            writer.WriteSection(info);
        }
        if (const double p = ProgressAfter(info.Order); p != 0) ReportSaveProgress(p);
        // Sections that are no list (the console's own, the settings) add up between the lists' passes.
        KeepWindowsAlive();
    }
    RegisterSection(0);
    WriteHeader(S, Header);
    if (Written) *Written = writer.WrittenSessionSnapshot();
}

} // namespace

// ---- Directory ----

tSectionDirectory::tSectionDirectory(tPXStream& S, tFileHeader& Header)
    : FStream(S), FHeader(Header), FOuter(WState().Directory) {
    FHeader.ObjectAddresses[0] = static_cast<int32_t>(FileHeaderSize);
    FHeader.ObjectIDs[0] = 0;
    FCount = 1;
    WState().Directory = this;
}

tSectionDirectory::~tSectionDirectory() { WState().Directory = FOuter; }

void tSectionDirectory::Register(uint8_t ObjectID) {
    // The end marker must find a place within the directory.
    const uint16_t limit = ObjectID == 0 ? DirectoryEntries : DirectoryEntries - 1;
    if (FCount >= limit) throw EInOutError(DirectoryFullMessage);
    FHeader.ObjectIDs[FCount] = ObjectID;
    FHeader.ObjectAddresses[FCount] = static_cast<int32_t>(FStream.Position());
    ++FCount;
}

void RegisterSection(uint8_t ObjectID) {
    tSectionDirectory* d = WState().Directory;
    if (!d) throw std::logic_error("RegisterSection: no file is being written");
    d->Register(ObjectID);
}

// ---- Progress ----

void ReportSaveProgress(double Percent) {
    if (tSaveProgress* p = tUpward<tSaveProgress>::Current()) p->UpdateProgress(Percent);
}

// ---- Presets ----

void StorePresetsSection(tPXStream& S) {
    const tSectionOwner* owner = FindSectionOwner(FilingWritePresetsObjectID);
    if (!owner) {
        NoteUnregisteredCall("StorePresetsSection");
        throw EInOutError("No presets list to store");
    }
    owner->Store(S);
}

// ---- Files ----

namespace {

std::vector<uint8_t> MakeSessionFileBytes(uint8_t FileKind, std::unique_ptr<tConsoleSnapshot>* Written,
                                          tFileBehindWriter* Behind) {
    if (FileKind != fkConsole && FileKind != fkSession) throw EInOutError("Not a console file or session");
    tSaveStream S;
    // A session saved again comes out about the size it was read at: its buffer is reserved
    // once, with room to grow, instead of growing and being copied all the way up.
    // The guess is no promise: one the memory cannot hold leaves the buffer to grow as it goes.
    if (const tSessionFileSize* read = Session().FindPart<tSessionFileSize>(); read && read->Bytes > 0) {
        const int64_t loaded = read->Bytes;
        try {
            S.SetCapacity(static_cast<size_t>(std::min<int64_t>(loaded + loaded / 8, MaxSaveBufferGuess)));
        } catch (const std::bad_alloc&) {
        }
    }
    tFileHeader header = NewHeader(FileKind == fkSession ? hkSession : hkConsole);
    // The stores size their blocks by the version of the session read last (0 when none
    // was), not by the build that writes: a rewritten older session keeps its block sizes.
    S.Context.FileVersion = Session().SessionFileVersion;
    S.Context.FileKind = FileKind;
    S.Context.FileConsoleType = Session().ConsoleType;
    S.MakePagesAhead();
    if (Behind) S.WriteFileBehind(*Behind);
    WriteSessionBody(S, FileKind, header, Written);
    S.StopPagesAhead();
    S.StopFileBehind();
    return S.TakeBytes();
}

// A file written behind its bytes as they are made, for a large session whose folder is there
// (a save that fails before its commit makes none); null for the usual way.
std::unique_ptr<tFileBehindWriter> FileBehindFor(const std::string& FileName) {
    gLastWrittenAhead = 0;
    const tSessionFileSize* read = Session().FindPart<tSessionFileSize>();
    if (FileName.empty() || !read || read->Bytes <= 0 || static_cast<uint64_t>(read->Bytes) < gWrittenAheadFrom.load() ||
        UsableProcessors() < 2)
        return nullptr;
    const std::string folder = ExtractFilePath(FileName);
    if (!folder.empty() && !DirectoryExists(folder)) return nullptr;
    std::unique_ptr<TFileWrittenAhead> file = TFileWrittenAhead::Open(FileName);
    return file ? std::make_unique<tFileBehindWriter>(std::move(file)) : nullptr;
}

} // namespace

std::vector<uint8_t> SessionFileBytes(uint8_t FileKind, std::unique_ptr<tConsoleSnapshot>* Written) {
    return MakeSessionFileBytes(FileKind, Written, nullptr);
}

void CommitSessionFileBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
    // The bytes are whole already: they are committed as a stream commits its own (temporary
    // file, flush, rename; in steps that keep the windows painting), without first being
    // copied into a stream's growing buffer.
    if (FileName.empty()) throw EInOutError("No file name to write to");
    const std::string folder = ExtractFilePath(FileName);
    if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
    WriteFileAtomic(FileName, Bytes.data(), Bytes.size());
}

int32_t SaveErrorNumber(const std::exception& e) { return SaveErrorCode(e); }

void SetSavePagesAheadFrom(size_t Bytes) { gPagesAheadFrom = Bytes; }

void SetSaveWrittenAheadFrom(size_t Bytes) { gWrittenAheadFrom = Bytes; }

size_t LastSaveWrittenAhead() { return gLastWrittenAhead; }

void SetSnapshotListStoreBeside(bool On) { gListStoreBeside = On; }

bool LastSnapshotListStoredBeside() { return gLastListStoredBeside; }

tSavePagesAhead LastSavePagesAhead() { return gLastPagesAhead; }

int32_t SaveSessionFile(const std::string& FileName, uint8_t FileKind, std::unique_ptr<tConsoleSnapshot>* Written,
                        std::vector<uint8_t>* WrittenBytes) {
    if (FileKind != fkConsole && FileKind != fkSession) return frNotWritten;
    try {
        std::unique_ptr<tConsoleSnapshot> snapshot;
        std::unique_ptr<tFileBehindWriter> behind = FileBehindFor(FileName);
        std::vector<uint8_t> bytes = MakeSessionFileBytes(FileKind, Written ? &snapshot : nullptr, behind.get());
        if (behind) behind->Commit(bytes);
        else CommitSessionFileBytes(FileName, bytes);
        if (Written) *Written = std::move(snapshot);
        if (WrittenBytes) *WrittenBytes = std::move(bytes);
    } catch (const std::bad_alloc&) {
        // Said plainly, not as the library names the exception.
        CallMessageProc("Out of memory");
        return frNotWritten;
    } catch (const std::exception& e) {
        const int32_t code = SaveErrorCode(e);
        if (code != SilentErrorCode) CallMessageProc(e.what());
        return code;
    }
    ReportSaveProgress(10);
    return 0;
}

int32_t SavePresetsFile(const std::string& FileName) {
    try {
        tPXStream S(FileName, fmCreate);
        // A library carries no console description.
        tFileHeader header = NewHeader(hkLibrary);
        S.Context.FileVersion = header.SoftwareVersion;
        S.Context.FileKind = fkLibrary;
        tSectionDirectory directory(S, header);
        WriteHeader(S, header);
        RegisterSection(FilingWritePresetsObjectID);
        StorePresetsSection(S);
        RegisterSection(0);
        WriteHeader(S, header);
        S.Commit();
    } catch (const std::exception& e) {
        CallMessageProc(e.what());
        return SaveErrorCode(e);
    }
    return 0;
}

} // namespace zx
