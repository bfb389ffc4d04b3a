#pragma once
// The session family files (console files, sessions, preset libraries, mix files): the
// 456-byte header with its directory, the older header layouts, the header check and its
// result codes, the section catalogue, the reader that loads a console file or session, and
// the writer that stores one (and preset libraries).
//
// A load reads into a fresh session state and puts it in place only when the whole load
// succeeded; a failed load leaves the running session as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"

namespace zx {

class TStream;
class tPXStream;
struct tSessionState;
class tConsoleSnapshot;
class tSnapshotList;
struct tSnapshotListSplit;
struct tSnapshotListSplitFigures;

// ---- File kinds (0 asks the header check to detect a console file or session) ----

inline constexpr uint8_t fkDetect = 0;
inline constexpr uint8_t fkConsole = 1;   // ".CON"
inline constexpr uint8_t fkSession = 2;   // ".SES"
inline constexpr uint8_t fkLibrary = 3;   // ".LIB"
inline constexpr uint8_t fkMix = 4;       // ".MIX"

// ---- Result codes of the header check and the reader ----

inline constexpr int32_t frLoaded = 0;
inline constexpr int32_t frCannotOpen = 2;
inline constexpr int32_t frNotSessionFile = 13;   // not of this family or of an identified model
inline constexpr int32_t frIncompatible = 14;     // other format, version or console model
inline constexpr int32_t frNoSections = 104;      // first section at or beyond the end of the file

// ---- The header ----

inline constexpr size_t FileHeaderSize = 456;
inline constexpr size_t FileHeaderSize328 = 328;
inline constexpr size_t FileHeaderSize256 = 256;
inline constexpr int32_t DirectoryEntries = 40;

struct tFileHeader {
    std::array<uint8_t, 32> Signature{};
    uint16_t HeaderSize = FileHeaderSize;
    uint16_t SoftwareVersion = 0;
    // Bytes 36..158 of the header hold the console record; the rest is zero.
    std::array<uint8_t, 220> filler{};
    // Entry 0: the name strings; entries 1..n: the sections; entry n + 1: the end marker
    // (ID 0, the file size).
    std::array<int32_t, DirectoryEntries> ObjectAddresses{};
    std::array<uint8_t, DirectoryEntries> ObjectIDs{};

    using tBytes = std::array<uint8_t, FileHeaderSize>;
    tBytes ToBytes() const;
    static tFileHeader FromBytes(const tBytes& b);

    // The console record inside the header.
    tConsoleRec ConsoleRec() const;
    void SetConsoleRec(const tConsoleRec& Rec);
};

// Offsets inside the header.
inline constexpr size_t hoHeaderSize = 32;
inline constexpr size_t hoSoftwareVersion = 34;
inline constexpr size_t hoConsoleRec = 36;
inline constexpr size_t hoObjectAddresses = 256;
inline constexpr size_t hoObjectIDs = 416;

// Reads the header from the stream's start, converts an older layout and checks it. FileKind
// 0 detects a console file or session, 1..4 names the expected kind. ConsoleType gives the
// console type the file is read for (0: the running console's) and receives the file's
// console type (left alone for libraries and mix files). Header receives what was read
// (bytes the stream does not have keep the values Header had). The stream is left after the
// header bytes read. Returns 0, 13 or 14.
int32_t CheckSessionHeader(TStream& S, uint8_t& FileKind, uint8_t& ConsoleType, tFileHeader& Header);

// The first console type 14..27 whose model code is the header's (bytes 11..13), or 0.
uint8_t IdentifyConsoleType(const tFileHeader& Header);
// The console type CheckSessionHeader gives for a file with this header read for ReadFor (0:
// the running console's).
uint8_t FileConsoleTypeFor(const tFileHeader& Header, uint8_t ReadFor);

// Index 1..39 of the first section with the ID, or 0.
int32_t FindSection(uint8_t ObjectID, const tFileHeader& Header);
// Bytes of the first section with the ID (up to the next entry), or 0.
int32_t SectionLength(uint8_t ObjectID, const tFileHeader& Header);

// ---- The section catalogue, in the order the writer stores the sections ----

enum class tSectionForm : uint8_t {
    Object,         // 2-byte object ID, then the owner's stored list
    ObjectRecord,   // 2-byte object ID, 2-byte record length, the record
    RawRecord,      // 2-byte length, the record
    RawText,        // 2-byte length, that many 8-bit characters
    Events,         // automation event records without an object ID
};

enum class tSectionCondition : uint8_t {
    Always,
    AutomationOn,          // NoAutomation clear
    NotesPresent,
    EncodersExist,
    ChMacrosExist,
    PlayersExist,
    NamesNotEmpty,
    PluginRackLinkOn,
    PluginMapExists,
    SnapshotMapExists,
    IdentifierNotZero,
    TransformRacksExist,
};

struct tSectionInfo {
    uint8_t Order;
    uint8_t ID;
    tSectionForm Form;
    uint16_t RecordSize;            // records: the stored size; 0 for the other forms
    tSectionCondition WrittenWhen;
    const char* Description;        // the text of the object ID check; empty when none
};

std::span<const tSectionInfo> SectionCatalogue();
// Null for an ID that has no row.
const tSectionInfo* FindSectionInfo(uint8_t ID);

// ---- The reader ----

// Start-up values, no progress display (used by tests).
void ResetFiling();

// The progress display of a load (the progress form of the user-interface toolkit).
class tLoadProgress {
public:
    virtual ~tLoadProgress() = default;
    virtual void ShowProgressForm(const std::string& Message, int64_t Range) = 0;
    virtual void UpdatePosition(int64_t Position) = 0;
    virtual void CloseProgressForm() = 0;
};

// Puts a session load's progress display up before the file's first byte is read (a large
// show takes a while to read) and closes it when it goes; a load while it stands moves this
// display on instead of opening its own. Kind, Header and Title as ReadSessionHeader gave
// them, Context as the load reads the file; nothing is shown for other kinds than a session.
class tLoadProgressScope {
public:
    tLoadProgressScope(const std::string& FileName, uint8_t FileKind, const tFileHeader& Header, const std::string& Title,
                       const tLoadContext& Context);
    ~tLoadProgressScope();
    tLoadProgressScope(const tLoadProgressScope&) = delete;
    tLoadProgressScope& operator=(const tLoadProgressScope&) = delete;

private:
    bool FOpened = false;
};

// The display registered as tUpward<tLoadProgress>; null when none (a load that asks for one
// says so in the log once).
tLoadProgress* RegisteredLoadProgress();

// Looks at a file without loading it: the header check and the title (the session title of
// a session, else the file title), cut to MaxTitle. Returns 0, 2, 13, 14 or 104.
int32_t ReadSessionHeader(const std::string& FileName, uint8_t& FileKind, uint8_t& ConsoleType, tFileHeader& Header,
                          std::string& Title, size_t MaxTitle = 255);

// Loads a console file or session into a fresh session state and puts it in place when
// the whole load succeeded. Returns 0, the header check's 13 or 14, or the error code of a
// failed load (its message shown to the user). A file that cannot be opened raises.
// Context gives how the file is read (recovery; the console type it runs as); the reader fills
// in what the header says.
int32_t LoadSessionFile(const std::string& FileName, uint8_t FileKind, bool ShowProgress,
                        const tLoadContext& Context = {});
// The same for a file already read into a stream (FileName only names it in messages; the
// stream's context as above).
int32_t LoadSessionStream(tPXStream& S, const std::string& FileName, uint8_t FileKind, bool ShowProgress);
// The same, for a caller that has more to do before the load counts as done: Replaced receives
// the session that was running (to be put back when that fails), and the caller applies the
// loaded transport and timecode settings (ApplyLoadedSessionSettings) once it is done.
int32_t LoadSessionStreamKeepingReplaced(tPXStream& S, const std::string& FileName, uint8_t FileKind,
                                         bool ShowProgress, std::unique_ptr<tSessionState>& Replaced);
// The loaded session's locate points (a session file) and timecode settings take effect.
void ApplyLoadedSessionSettings(uint8_t FileKind);

// Reads a console file or session whole into a fresh session state without putting it in
// place: the running session stays as it is. Loaded receives the state when the whole file
// read, SessionSnapshot the file's session snapshot (not recalled; it uses Loaded's snapshot
// list, so it goes first); the failure's message is shown otherwise. Returns as
// LoadSessionStream.
int32_t ReadSessionState(tPXStream& S, const std::string& FileName, uint8_t FileKind,
                         std::unique_ptr<tSessionState>& Loaded, std::unique_ptr<tConsoleSnapshot>& SessionSnapshot);
// Reads into the running session the sections of the file that Chosen accepts, in directory
// order, each as a whole load reads it (the layout record cleared first); the console
// description and the session snapshot are never read. S.Context must hold the file's version,
// kind and console type. Raises as the readers do: check the file first (ReadSessionState).
void LoadChosenSections(tPXStream& S, const tFileHeader& H, const std::function<bool(uint8_t)>& Chosen);

// The section loop of a load, from directory entry 3 on. SessionSnapshot receives the
// session snapshot of section 211 when the file has one.
void LoadSessionSections(tPXStream& S, const tFileHeader& Header, std::unique_ptr<tConsoleSnapshot>& SessionSnapshot);

// Brings a snapshot list just read up to the console it was loaded into: older sessions,
// sessions of another model and Theatre sessions of before the Fader module. Version and
// FileConsoleType are the file's (as in the load context), FileExtensionsUsed the
// ExtensionsUsed byte of the file's console record.
void ConvertLoadedSnapshotList(tSnapshotList& List, uint16_t Version, uint8_t FileConsoleType,
                               uint8_t FileExtensionsUsed);

// Moves an open progress display to the stream's position.
void ReportLoadProgress(tPXStream& S);

// Whether a load may read the snapshot list on a thread of its own while it builds the tree
// (on unless switched off; files older than 1508 are always read in place).
void SetSnapshotListReadBeside(bool On);
// How many loads started to read their snapshot list that way.
int32_t SnapshotListsReadBeside();
// How that read shares its snapshots out between threads; null: as this machine allows.
void SetSnapshotListReadSplit(const tSnapshotListSplit* Split);
// What the last list read that way did with its parts.
tSnapshotListSplitFigures LastSnapshotListSplit();

// The running session state that the load under way replaces; null while no load runs.
tSessionState* SessionBeingReplaced();

// ---- Preset libraries ----

// Reads section 219 at the stream's position, its object ID included, into the session's
// presets: the read presets replace them (files older than version 116, no or no running
// presets, or LoadClearsPresets), else they are merged in (MergePresets). During a session
// load the running presets are those of the session being replaced, which stays untouched.
void LoadPresetsSection(tPXStream& S);
// Loads the presets of a preset library (".LIB", ".pre") into the running session. Returns 0,
// the header check's 13 or 14, or the error number of a failure (its message shown).
int32_t LoadPresetsFile(const std::string& FileName);
// Counts the presets of a preset library by channel type. Returns as LoadPresetsFile.
struct tPresetCounts;
int32_t CountLibraryPresets(const std::string& FileName, tPresetCounts& Counts);

// ---- File flags ----

inline constexpr const char* ArchiveSupercededMessage =
    "File Format Superceded\r\nCannot set older files to be archived\r\n Please load and resave this file before archiving";
// Header byte of the backup mark (0 none, 1 marked, 2 copied).
inline constexpr size_t hoArchive = 137;

// Sets the backup mark in a file's header, keeping the file's date. Only files with the
// 456-byte header are changed (others get the superseded warning); the file is rewritten
// through a committed write, so a failure leaves it as it was. Warnings and errors go to the
// message procedure. True when the mark was written.
bool SetSessionArchived(const std::string& FileName, uint8_t Value);
// Whether the file is the session now loaded (full paths, letter case ignored).
bool IsCurrentSessionFile(const std::string& FileName);

// The owner of a catalogue section that a library above this one reads and writes. The
// library registers it (from WireProgram); the reader and the writer then call it in
// catalogue order.
struct tSectionOwner {
    // Reads the section at the stream's position, its object ID check included, into the
    // session being loaded (Session() is the fresh state; S.Context gives the file's version,
    // kind and console type).
    std::function<void(tPXStream&)> Load;
    // Writes the section, its object ID first.
    std::function<void(tPXStream&)> Store;
    // Whether a save writes the section (the catalogue's "written when"); empty: as the
    // catalogue row's condition is Always or AutomationOn.
    std::function<bool()> Written = {};
    // A load whose file lacks the section keeps the running session's data: called, before
    // the file's sections are read, with the state the load replaces (Session() is the fresh
    // one). Empty: the fresh state starts without the data.
    std::function<void(tSessionState& Running)> Keep = {};
};

// Sets (or, with an empty Load or Store, removes) the owner of catalogue section ID. Raises
// std::logic_error for an ID the session library owns itself or that is not catalogued. A
// unit reset removes every owner.
void RegisterSectionOwner(uint8_t ID, tSectionOwner Owner);
// The registered owner; null when none.
const tSectionOwner* FindSectionOwner(uint8_t ID);
// Registers the owners of the setlists, locate points, session notes and MIDI device table
// sections, with their commands (called by the program's wiring).
void RegisterCueSectionOwners();

// Catalogue sections that still have no owner, in catalogue order: the reader skips them as
// it skips unknown IDs and the writer leaves them out, so a session saved while any is left
// would lose what the source held there. PendingSectionIDs is the same list.
std::span<const uint8_t> SectionsWithoutOwner();
std::span<const uint8_t> PendingSectionIDs();
// A catalogue section that is read and written (false for IDs outside the catalogue).
bool SectionHasOwner(uint8_t ID);
// Sections that the reader handles (the section loop's and those read before it).
std::span<const uint8_t> HandledSectionIDs();

// ---- The writer ----

// A save that failed without an error number of its own.
inline constexpr int32_t frNotWritten = 103;
// The load of a file whose console description counts more channels than any model holds.
inline constexpr const char* DamagedChannelCountsMessage = "Damaged file: the console has more channels than any model";
// The save of a session that needs more sections than the directory has room for.
inline constexpr const char* DirectoryFullMessage = "Too many sections for the file directory";

// Stores the running console as a console file (kind 1) or a session (kind 2): the header,
// the name strings and the catalogue's sections in catalogue order, each through its owner;
// sections still without an owner are left out. The file is collected in memory and
// committed at the end (a temporary beside it, renamed over it), so a failed save leaves an
// existing file as it was and nothing beside it. Returns 0, or the error number of the
// failure (103 when it has none); the failure's message is shown unless its code is 6.
// Written, when given, receives after a save the session snapshot the file holds (null when
// it holds none): the console's values as they were saved. WrittenBytes, when given,
// receives after a save the file's bytes as written (reading them back would cost the memory
// of a second copy, taken fresh).
int32_t SaveSessionFile(const std::string& FileName, uint8_t FileKind,
                        std::unique_ptr<tConsoleSnapshot>* Written = nullptr,
                        std::vector<uint8_t>* WrittenBytes = nullptr);
// The size of the file the session was read from (0 for a session read from none): a save
// reserves about that much for its bytes at once.
struct tSessionFileSize : tSessionPart {
    int64_t Bytes = 0;
};
// The two halves of SaveSessionFile, for a save whose writing runs on another thread. The
// file's bytes, made from the running console on the thread that owns it (raises on failure):
std::vector<uint8_t> SessionFileBytes(uint8_t FileKind, std::unique_ptr<tConsoleSnapshot>* Written = nullptr);
// and the bytes committed to the file. It touches no console state, so any thread may call
// it; raises on failure, leaving an existing file as it was.
void CommitSessionFileBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes);
// The error number SaveSessionFile returns for the failure.
int32_t SaveErrorNumber(const std::exception& e);
// A save whose room reserved for its bytes is at least this large has the room's pages made on
// a thread beside while it writes (where the process may run on two processors). Tests lower
// it; SIZE_MAX turns the thread off.
inline constexpr size_t SavePagesAheadFromDefault = size_t(16) << 20;
void SetSavePagesAheadFrom(size_t Bytes);
// What the last save's thread beside did: the bytes of room whose pages it made, the room, and
// whether it stopped before the room was outgrown (false when none ran).
struct tSavePagesAhead {
    bool Ran = false;
    size_t Made = 0;
    size_t Room = 0;
    bool StoppedForGrowth = false;
};
tSavePagesAhead LastSavePagesAhead();
// A save to a file of a session read from one at least this large writes the file's bytes on
// a thread beside as they are made (where the process may run on two processors), and commits
// the rest at the end. Tests lower it; SIZE_MAX turns it off.
inline constexpr size_t SaveWrittenAheadFromDefault = size_t(16) << 20;
void SetSaveWrittenAheadFrom(size_t Bytes);
// The bytes the last save to a file wrote ahead (0 when none went ahead).
size_t LastSaveWrittenAhead();
// A session's snapshot list is stored on a thread beside the main thread, which takes the
// session snapshot meanwhile (where the process may run on two processors, a thread is to be
// had and the list holds snapshots); false keeps it on the main thread (tests).
void SetSnapshotListStoreBeside(bool On);
// Whether the last save stored its snapshot list beside.
bool LastSnapshotListStoredBeside();
// Writes the presets list alone as a preset library (section 219), committed the same way.
// Returns 0 or the error number (103 when it has none); the failure's message is shown.
int32_t SavePresetsFile(const std::string& FileName);
// Object ID 219, then the global presets list, through the section's owner (raises
// EInOutError when none is registered).
void StorePresetsSection(tPXStream& S);

// The directory of the file being written: each call enters the ID and the stream's current
// position as the next entry. Entry 0 (the name strings) is entered when it is made.
class tSectionDirectory {
public:
    tSectionDirectory(tPXStream& S, tFileHeader& Header);
    ~tSectionDirectory();
    tSectionDirectory(const tSectionDirectory&) = delete;
    tSectionDirectory& operator=(const tSectionDirectory&) = delete;

    // Raises EInOutError when a section would leave no room for the end marker (ID 0).
    void Register(uint8_t ObjectID);
    // Entries used so far.
    uint16_t Count() const { return FCount; }

private:
    tPXStream& FStream;
    tFileHeader& FHeader;
    uint16_t FCount = 0;
    tSectionDirectory* FOuter = nullptr;
};

// Registers the next section of the file being written (the innermost directory alive);
// called immediately before each section and with ID 0 after the last one.
void RegisterSection(uint8_t ObjectID);

// The progress of a running session save (the save thread while it runs).
class tSaveProgress {
public:
    virtual ~tSaveProgress() = default;
    virtual void UpdateProgress(double Percent) = 0;
};
// Adds Percent to the running save's progress through the tUpward<tSaveProgress> registered;
// nothing when none is. Adds Percent to the running save's progress; nothing when no save reports progress.
void ReportSaveProgress(double Percent);

} // namespace zx
