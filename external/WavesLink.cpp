/*
 * Carries console operations to a plug-in rack host and keeps the link's state beside them.
 * Typical flow: an operation waits through WaitWavesReady, picks the bridge library, the host
 * library or a late-bound callback from UseCorvexWavesDLL, then stores whether the result was
 * non-zero in Ready, which the next wait polls. All of this shares the single tWavesLinkState
 * behind LinkState, whose flags other code also sets through WavesLink. The audio functions turn
 * the host status flags into engine messages and host calls. The rack table is separate: a block
 * of bytes loaded and stored whole with the session.
 */
#include "external/WavesLink.h"

#include <cctype>
#include <memory>
#include <optional>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Group.h"
#include "foundation/SocketMap.h"
#include "foundation/LogFile.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"
#include "platform/SharedLibraries.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"

namespace zx {

// ---- The rack table ----

tWavesRackTable::tWavesRackTable() { SetCount(WavesRackEntries); }

// The count sits in the first four bytes, little-endian whatever the machine, because the byte
// array is also the stored form of the section.
int32_t tWavesRackTable::Count() const { return tPXStream::FromLE<int32_t>(Bytes.data()); }

void tWavesRackTable::SetCount(int32_t Count) { tPXStream::ToLE(Count, Bytes.data()); }

// An index outside 0..63 reads as 0 instead of running past the array. Example: entry 2, offset 68
// starts at byte 4 + 92 * 2 + 68 = 256. The last entry ends at 4 + 92 * 64 = 5892, the size of the
// array.
int32_t tWavesRackTable::Field(int32_t i, size_t Offset) const {
    if (i < 0 || i >= WavesRackEntries) return 0;
    return tPXStream::FromLE<int32_t>(Bytes.data() + 4 + WavesRackEntrySize * static_cast<size_t>(i) + Offset);
}

tWavesRackTable& WavesRackTable() { return Session().Part<tWavesRackTable>(); }

void LoadWavesRackTableSection(tPXStream& S) {
    tWavesRackTable& t = WavesRackTable();
    S.ReadLen(t.Bytes.data(), static_cast<uint16_t>(t.Bytes.size()));
    // The read overwrites the count along with the entries, so it is put back to 64 to agree with
    // the fixed number of entries.
    t.SetCount(WavesRackEntries);
}

void StoreWavesRackTableSection(tPXStream& S) {
    const tWavesRackTable& t = WavesRackTable();
    S.WriteLen(t.Bytes.data(), static_cast<uint16_t>(t.Bytes.size()));
}

// ---- The libraries ----

namespace {

// Entry points as this program calls them: texts zero-terminated, results 0 or non-zero.
namespace first {
using tName = int32_t(const char*);
using tNameFlag = int32_t(const char*, int32_t);
using tNames = int32_t(const char*, const char*);
using tNone = int32_t();
using tInt = int32_t(int32_t);
using tInts = int32_t(int32_t, int32_t);
using tRecord = int32_t(const uint8_t*);
using tIntName = int32_t(int32_t, const char*);
using tIndexes = int32_t(int32_t, const int32_t*);
} // namespace first
namespace second {
using tName = int32_t(int32_t, const char*);
using tNone = int32_t(int32_t);
using tInt = int32_t(int32_t, int32_t);
using tInts = int32_t(int32_t, int32_t, int32_t);
using tRecord = int32_t(int32_t, const uint8_t*);
using tIntName = int32_t(int32_t, int32_t, const char*);
using tIndexes = int32_t(int32_t, int32_t, const int32_t*);
} // namespace second

// Owns both opened libraries. The Tried flags tell "not looked for yet" from "looked for and not
// found", which a null pointer alone cannot do.
struct tLibraries {
    std::unique_ptr<TSharedLibrary> Bridge, Host;
    bool BridgeTried = false, HostTried = false;
};

tWavesLinkState& LinkState() {
    static tWavesLinkState s;
    return s;
}

tLibraries& Libraries() {
    static tLibraries l;
    return l;
}

const TSharedLibrary* OpenOnce(std::unique_ptr<TSharedLibrary>& Library, bool& Tried, const char* Name) {
    if (!Tried) {
        // Set before the attempt, so a library that fails to open is tried and logged once, and
        // later calls get null at once. Only fresh tLibraries flags, as ResetWavesLink assigns,
        // allow another try.
        Tried = true;
        std::string why;
        Library = TSharedLibrary::Open(SharedLibraryFileName(Name), &why);
        if (!Library) WriteLogLine(std::string(Name) + " not available: " + why, "WavesLink");
    }
    return Library.get();
}

// The result of the entry, or nothing when the library or the entry is not there.
template <class F, class... A> std::optional<int32_t> CallFirst(const char* Entry, A... Args) {
    // F is the entry's signature and has to match the library's export exactly, since nothing
    // checks it at run time. An empty result means no call was made, which callers keep apart from
    // a call that returned 0.
    tLibraries& l = Libraries();
    const TSharedLibrary* lib = OpenOnce(l.Bridge, l.BridgeTried, CorvexWavesLibraryName);
    F* f = lib ? lib->Bind<F>(Entry) : nullptr;
    if (!f) return std::nullopt;
    return f(Args...);
}

template <class F, class... A> std::optional<int32_t> CallSecond(const char* Entry, A... Args) {
    tLibraries& l = Libraries();
    const TSharedLibrary* lib = OpenOnce(l.Host, l.HostTried, RemoteMultiRackLibraryName);
    F* f = lib ? lib->Bind<F>(Entry) : nullptr;
    if (!f) return std::nullopt;
    // Each entry of this library takes the host handle first, so it is added here and callers pass
    // only the remaining arguments.
    return f(LinkState().HostHandle, Args...);
}

// The counterpart of CallSecond for callbacks held in LateBound: an unset one gives an empty
// result instead of the exception that calling an empty std::function throws.
template <class F, class... A> std::optional<int32_t> CallLate(const F& Entry, A&&... Args) {
    if (!Entry) return std::nullopt;
    return Entry(LinkState().HostHandle, std::forward<A>(Args)...);
}

std::string Num(int64_t n) { return std::to_string(n); }

// A call that was made: Ready from its result and one log line.
void Done(std::optional<int32_t> Result, const std::string& Line) {
    // Without a call there is no answer to record, so Ready keeps its old value and nothing is
    // logged.
    if (!Result) return;
    LinkState().Ready = *Result != 0;
    WavesLog(Line + Num(*Result));
}

// The host's snapshot record: count 1, index, the name in a 64-byte field (63 characters
// and a NUL at most).
std::array<uint8_t, 72> SnapshotRecord(int32_t Index, const std::string& Name) {
    // The zero fill supplies the terminator: 4 bytes of count, 4 of index and 64 of name make 72,
    // and a name cut to 63 characters leaves at least the last byte 0.
    std::array<uint8_t, 72> r{};
    tPXStream::ToLE<int32_t>(1, r.data());
    tPXStream::ToLE<int32_t>(Index, r.data() + 4);
    const std::string cut = Name.substr(0, 63);
    std::copy(cut.begin(), cut.end(), r.begin() + 8);
    return r;
}

void ShowWavesProgress(const std::string& Text) { tUpward<tWavesProgressCalls>::Get().ShowWavesProgress(Text); }

// The name of a load: the host's file, with the other extension when that file is missing.
std::string LoadName(const std::string& FileName) {
    const tWavesLinkState& st = LinkState();
    std::string name = st.UseCorvexWavesDLL ? WavesSessionBaseName(FileName) : WavesSessionName(FileName);
    // Only a local host's files can be checked on this machine, so a remote host's name is left
    // alone. Example for the second variant: "show.ses" gives "show.mrdb", or "show.mrxs" when no
    // such "show.mrdb" exists.
    if (!st.HostIsRemote && st.WavesSessionExt == ".mrdb" && !FileExists(name)) name = ChangeConsoleFileExt(name, ".mrxs");
    return name;
}

uint32_t Now() {
    const tWavesLinkState& st = LinkState();
    return st.Clock ? st.Clock() : GetTickCountMs();
}

// Replaces the whole state, including the late-bound callbacks and the Clock, Sleep and
// ProcessMessages hooks, so these have to be set again afterwards. Replacing tLibraries destroys
// the library objects and clears the Tried flags.
void ResetWavesLink() {
    LinkState() = tWavesLinkState{};
    Libraries() = tLibraries{};
}

} // namespace

tWavesLinkState& WavesLink() { return LinkState(); }

void InitWavesLinkState() {
    // The reset comes first because it also clears WavesDllPresent, which the check then fills in.
    ResetWavesLink();
    CheckWavesLibraryPresent();
}

void CheckWavesLibraryPresent() {
    // Looks only for the file and does not open it, so the flag does not show that the library
    // loads or has the needed entries.
    LinkState().WavesDllPresent = FileExists(SharedLibraryFileName(CorvexWavesLibraryName).substr(0, 255));
}

// ---- Waiting ----

bool WaitWavesReady(uint32_t Limit, uint8_t Kind) {
    tWavesLinkState& st = LinkState();
    // Taken once, before the wait. A busy host or a pending session gives false at once, without
    // polling Ready.
    const bool available = !(st.HostBusyA || st.HostBusyB || st.SessionPending);
    // The bridge is waited for only when its last recorded operation is of the asked kind, the
    // other variant only while the link is up. With no reason to wait, an available host gives
    // true even if Ready is false.
    const bool wait = st.UseCorvexWavesDLL ? st.DllOperationState == Kind : st.LinkUp;
    if (!available || !wait) return available;
    // The unsigned difference from start stays right when the millisecond counter wraps: from
    // 0xFFFFFFF0 to 0x10 it gives 32.
    const uint32_t start = Now();
    uint32_t steps = 0;
    // Each step sleeps 100 ms, so a limit of 5000 allows 50 counted steps. A limit below 100
    // allows none and fails at once unless Ready is already set.
    while (!st.Ready && steps < Limit / 100) {
        // Reports that keep the steps from counting do not keep the wait going past its limit.
        if (Now() - start >= Limit) break;
        // Cleared before the sleep so that the test after it sees only activity reported during
        // this step. Such a step is not counted, which lets a host that is still reporting use
        // more of the time limit.
        st.WaitActivity = false;
        if (st.Sleep) st.Sleep(100);
        else SleepMs(100);
        if (!st.WaitActivity) ++steps;
        if (st.UseCorvexWavesDLL) {
            // Messages are handled here so that a bridge answer arriving as a window message can
            // set Ready while this thread is waiting.
            if (st.ProcessMessages) st.ProcessMessages();
            // A link that has dropped ends the wait early. Unless Ready was set meanwhile, this is
            // then logged as a timeout too.
            if (!st.LinkUp) break;
        }
    }
    if (!st.Ready) {
        WriteLogLine("Waves wait timeout", "WavesLink");
        if (st.WavesLogging) CallMessageProc("Waves wait timeout");
        return false;
    }
    // Reached only with Ready set and available true, so both variants answer true here.
    return st.UseCorvexWavesDLL ? st.Ready : available;
}

// The answer is inverted: true tells the caller to stop, and the user has already been warned.
bool WavesNotReady() {
    if (WaitWavesReady(5000, 3)) return false;
    FormCalls().ShowWarning(0, "Waves not ready\r\nPlease try again");
    return true;
}

// ---- Session operations (they go on whatever the wait answers) ----

void Waves_LoadSession(const std::string& FileName, uint8_t Flag) {
    tWavesLinkState& st = LinkState();
    const std::string name = LoadName(FileName);
    // This wait runs before DllOperationState changes, so with the bridge it polls only if the
    // previous load or new session left the state at 2.
    WaitWavesReady(5000, 2);
    std::optional<int32_t> r;
    if (st.UseCorvexWavesDLL) {
        // From here on, bridge waits of kind 2 poll Ready, while waits of kind 3 do not poll as
        // long as the state stays 2.
        st.DllOperationState = 2;
        r = CallFirst<first::tNameFlag>("CorvexWavesLoadSession", name.c_str(), static_cast<int32_t>(Flag));
    } else if (st.HostIsRemote) {
        // The remote entry takes the flag as -1 or 0, so any non-zero Flag becomes -1. The local
        // entry below gets a constant 0, and Flag then shows only in the log line.
        r = CallLate(st.LateBound.RemoteLoad, name, Flag ? -1 : 0);
    } else {
        r = CallLate(st.LateBound.Load, name, 0);
    }
    if (!r) return;
    st.Ready = *r != 0;
    // A result of 0 leaves the load open: Ready is false and SessionPending makes each later
    // WaitWavesReady answer false at once until the flag is cleared.
    if (*r == 0) {
        st.SessionPending = true;
        ShowWavesProgress("Loading Waves session " + name);
    }
    WavesLog("Waves_LoadSession(" + name + ", " + Num(Flag) + ") = " + Num(*r));
}

void Waves_SaveSession(const std::string& FileName) {
    tWavesLinkState& st = LinkState();
    const std::string name = st.UseCorvexWavesDLL ? WavesSessionBaseName(FileName) : WavesSessionName(FileName);
    WaitWavesReady(5000, 3);
    const std::optional<int32_t> r = st.UseCorvexWavesDLL
                                         ? CallFirst<first::tNameFlag>("CorvexWavesSaveSession", name.c_str(), 1)
                                         : CallSecond<second::tName>("RMRSaveSession", name.c_str());
    if (!r) return;
    st.Ready = *r != 0;
    // Compares the console's own file name, not the converted one, so saving "startup.ses" in any
    // folder shows no progress text. The comparison is case-sensitive. Unlike a load, a save does
    // not set SessionPending.
    const bool startup = ExtractConsoleFileName(FileName) == "startup.ses";
    if (*r == 0 && !startup) ShowWavesProgress("Saving Waves session " + name);
    WavesLog("Waves_SaveSession (" + name + ") = " + Num(*r));
}

void Waves_NewSession() {
    tWavesLinkState& st = LinkState();
    WaitWavesReady(5000, 2);
    std::optional<int32_t> r;
    if (st.UseCorvexWavesDLL) {
        // Uses the same kind as a load, so a load after a new session waits for it and the other
        // way round.
        st.DllOperationState = 2;
        r = CallFirst<first::tNone>("CorvexWavesNewSession");
    } else {
        r = CallSecond<second::tName>("RMRNewSession", "");
    }
    if (!r) return;
    st.Ready = *r != 0;
    if (*r == 0) {
        st.SessionPending = true;
        ShowWavesProgress("Creating new Waves session");
    }
    WavesLog("Waves_NewSession = " + Num(*r));
}

void Waves_RenameSession(const std::string& OldName, const std::string& NewName) {
    tWavesLinkState& st = LinkState();
    WaitWavesReady(5000, 3);
    // Both names go out exactly as given. Unlike load and save, nothing here changes the extension
    // or removes the folder, so callers pass names in the host's form.
    const auto r = st.UseCorvexWavesDLL
                       ? CallFirst<first::tNames>("CorvexWavesRenameSession", OldName.c_str(), NewName.c_str())
                       : CallLate(st.LateBound.Rename, OldName, NewName);
    Done(r, "Waves_RenameSession(" + OldName + ", " + NewName + ") = ");
}

void Waves_DeleteSession(const std::string& FileName) {
    tWavesLinkState& st = LinkState();
    WaitWavesReady(5000, 3);
    // The name is passed unchanged, as in Waves_RenameSession.
    const auto r = st.UseCorvexWavesDLL ? CallFirst<first::tName>("CorvexWavesDeleteSession", FileName.c_str())
                                        : CallLate(st.LateBound.Delete, FileName);
    Done(r, "Waves_DeleteSession(" + FileName + ") = ");
}

// ---- Ready-first operations ----

void Waves_TurnAudio(bool On) {
    // The bridge variant has no audio switch here, so the call ends before any wait.
    if (LinkState().UseCorvexWavesDLL) return;
    if (!WaitWavesReady(5000, 3)) return;
    const auto r = CallSecond<second::tNone>(On ? "RMRTurnAudioON" : "RMRTurnAudioOFF");
    Done(r, On ? "Waves_TurnAudioOn = " : "Waves_TurnAudioOff = ");
}

void Waves_SetOperationMode(int32_t Mode) {
    tWavesLinkState& st = LinkState();
    std::optional<int32_t> r;
    if (st.UseCorvexWavesDLL) {
        // The bridge gets the mode without a ready wait. The other variant waits first, and a
        // remote host is not sent a mode at all.
        r = CallFirst<first::tInt>("CorvexWavesSetOperationMode", Mode);
    } else {
        if (st.HostIsRemote || !WaitWavesReady(5000, 3)) return;
        r = CallSecond<second::tInt>("RMRSetOperationMode", Mode);
    }
    Done(r, "Waves_SetOperationMode(" + Num(Mode) + ") = ");
}

void Waves_SetTempo(int32_t BeatsPerMinute) {
    if (!LinkState().UseCorvexWavesDLL) return;
    // Ready is left alone, so a tempo change does not affect the waits of other operations.
    if (const auto r = CallFirst<first::tInt>("CorvexWavesSetTempo", BeatsPerMinute))
        WavesLog("Waves_SetTempo(" + Num(BeatsPerMinute) + ") = " + Num(*r));
}

void Waves_StoreSnapshotAs(int32_t Index, const std::string& Name) {
    if (!WaitWavesReady(5000, 3)) return;
    // The record cuts the name to 63 characters, while the log line below shows the name as it was
    // given.
    const auto rec = SnapshotRecord(Index, Name);
    const auto r = LinkState().UseCorvexWavesDLL ? CallFirst<first::tRecord>("CorvexWavesStoreSnapshotAs", rec.data())
                                                 : CallSecond<second::tRecord>("RMRStoreSnapshotAs", rec.data());
    Done(r, "Waves_StoreSnapshotAs(" + Num(Index) + ", " + Name + ") = ");
}

void Waves_RecallSnapshot(int32_t Index) {
    tWavesLinkState& st = LinkState();
    if (!WaitWavesReady(5000, 3)) return;
    if (st.UseCorvexWavesDLL) {
        // With the bridge, any call that was made counts as ready, whatever it returned. The other
        // variant takes Ready from the result. Neither path writes a log line.
        if (CallFirst<first::tInt>("CorvexWavesRecallSnapshot", Index)) st.Ready = true;
        return;
    }
    if (const auto r = CallSecond<second::tInt>("RMRRecallSnapshot", Index)) st.Ready = *r != 0;
}

void Waves_SetSnapshotName(int32_t Index, const std::string& Name) {
    if (!WaitWavesReady(5000, 3)) return;
    const auto rec = SnapshotRecord(Index, Name);
    const auto r = LinkState().UseCorvexWavesDLL ? CallFirst<first::tRecord>("CorvexWavesSetSnapshotName", rec.data())
                                                 : CallSecond<second::tRecord>("RMRSetSnapshotName", rec.data());
    Done(r, "Waves_SetSnapshotName(" + Num(Index) + ", " + Name + ") = ");
}

void Waves_InsertSnapshot(int32_t Index, const std::string& Name) {
    if (!WaitWavesReady(5000, 3)) return;
    // The name goes as a plain zero-terminated text, not in a SnapshotRecord, so the 63-character
    // cut does not apply here.
    const auto r = LinkState().UseCorvexWavesDLL
                       ? CallFirst<first::tIntName>("CorvexWavesInsertSnapshot", Index, Name.c_str())
                       : CallSecond<second::tIntName>("RMRInsertSnapshot", Index, Name.c_str());
    Done(r, "Waves_InsertSnapshot(" + Num(Index) + ", " + Name + ") = ");
}

void Waves_DuplicateSnapshot(int32_t Index) {
    if (!WaitWavesReady(5000, 3)) return;
    const auto r = LinkState().UseCorvexWavesDLL ? CallFirst<first::tInt>("CorvexWavesDuplicateSnapshot", Index)
                                                 : CallSecond<second::tInt>("RMRDuplicateSnapshot", Index);
    Done(r, "Waves_DuplicateSnapshot(" + Num(Index) + ") = ");
}

namespace {

// Shared by the single and the multiple delete, which do the waiting and logging. A result of 0
// sets SnapshotDeleteFailed; an entry that could not be called leaves the flag unchanged. Nothing
// here clears it.
std::optional<int32_t> DeleteIndexes(const std::vector<int32_t>& Indexes) {
    const int32_t n = static_cast<int32_t>(Indexes.size());
    const auto r = LinkState().UseCorvexWavesDLL
                       ? CallFirst<first::tIndexes>("CorvexWavesDeleteSnapshot", n, Indexes.data())
                       : CallSecond<second::tIndexes>("RMRDeleteSnapshot", n, Indexes.data());
    if (r && *r == 0) LinkState().SnapshotDeleteFailed = true;
    return r;
}

} // namespace

void Waves_DeleteSnapshot(int32_t Index) {
    // Deletes are given ten times the usual limit, up to 500 counted steps or 50 seconds.
    if (!WaitWavesReady(50000, 3)) return;
    Done(DeleteIndexes({Index}), "Waves_DeleteSnapshot(" + Num(Index) + ") = ");
}

void Waves_DeleteSnapshots(std::span<tConsoleSnapshot* const> Snapshots) {
    if (!WaitWavesReady(50000, 3)) return;
    std::vector<int32_t> indexes;
    // All positions are collected before the single call, so they refer to the list as it stands
    // then. Deleting one by one would shift the later positions.
    for (const tConsoleSnapshot* s : Snapshots) indexes.push_back(SnapshotList().IndexOf(s));
    Done(DeleteIndexes(indexes), "Waves_DeleteSnapshots [" + Num(static_cast<int64_t>(indexes.size())) + "] = ");
}

void Waves_MoveSnapshot(int32_t From, int32_t To) {
    if (!WaitWavesReady(5000, 3)) return;
    const auto r = LinkState().UseCorvexWavesDLL ? CallFirst<first::tInts>("CorvexWavesMoveSnapshot", From, To)
                                                 : CallSecond<second::tInts>("RMRMoveSnapshot", From, To);
    Done(r, "Waves_MoveSnapshot(" + Num(From) + ", " + Num(To) + ") = ");
}

void Waves_HighlightSnapshot(int32_t Index) {
    if (!WaitWavesReady(5000, 3)) return;
    const auto r = LinkState().UseCorvexWavesDLL ? CallFirst<first::tInt>("CorvexWavesHighlightSnapshot", Index)
                                                 : CallSecond<second::tInt>("RMRHighlightSnapshot", Index);
    if (!r) return;
    // Set for any call that was made, even one returning 0, so a highlight does not hold up the
    // next operation.
    LinkState().Ready = true;
    WavesLog("Waves_HighlightSnapshot(" + Num(Index) + ") = " + Num(*r));
}

void Waves_ShowRack(int32_t Rack) {
    // Sent without a ready wait, so a rack can be shown even while a session is pending.
    const auto r = LinkState().UseCorvexWavesDLL ? CallFirst<first::tInt>("CorvexWavesShowRack", Rack)
                                                 : CallSecond<second::tInt>("RMRShowRack", Rack);
    Done(r, "Waves_ShowRack(" + Num(Rack) + ") = ");
}

void Waves_OwnTouchAndTurnControl() {
    tWavesLinkState& st = LinkState();
    const auto r = st.UseCorvexWavesDLL ? CallFirst<first::tNone>("CorvexWavesOwnTouchAndTurnControl")
                                        : CallLate(st.LateBound.OwnTouchAndTurnControl);
    if (!r) return;
    WavesLog("Waves_OwnTouchAndTurnControl = " + Num(*r));
    // Cleared after any call that was made, whatever its result; if the entry is not there, the
    // flag stays as it was. Ready is not changed.
    st.HostOwnsTouchTurn = false;
}

void Waves_PrepareForSessionTransfer(const std::string& Address, int32_t Value) {
    tWavesLinkState& st = LinkState();
    if (st.UseCorvexWavesDLL || !WaitWavesReady(5000, 3)) return;
    // The host gets its own name for the console's working session, with the folder removed when
    // the host is remote.
    const std::string session = WavesSessionName(st.WorkingSessionName);
    const auto r = CallLate(st.LateBound.PrepareForSessionTransfer, Address, Value, session);
    Done(r, "Waves_PrepareForSessionTransfer(" + Address + ", " + Num(Value) + ", " + session + ") = ");
}

void Waves_SetMirroringMode() {
    tWavesLinkState& st = LinkState();
    if (st.UseCorvexWavesDLL || !WaitWavesReady(5000, 3)) return;
    // Switches between two modes: a stored 2 sends 1, while 0, 1 or 3 sends 2. The stored
    // MirroringMode is not updated here, so repeated calls send the same mode until it changes
    // elsewhere.
    const int32_t mode = st.MirroringMode == 2 ? 1 : 2;
    Done(CallLate(st.LateBound.SetMirroringMode, mode), "Waves_SetMirroringMode(" + Num(mode) + ") = ");
}

void Waves_RemoveMirror(const std::string& Address) {
    tWavesLinkState& st = LinkState();
    if (!WaitWavesReady(5000, 3)) return;
    if (st.UseCorvexWavesDLL) {
        // Starts at 0 so that an address that is not a mirror ID skips the library call but still
        // sets Ready and logs "= 0". Only a missing library or entry leaves it empty.
        std::optional<int32_t> r = 0;
        if (IsWavesMirrorID(Address)) r = CallFirst<first::tName>("CorvexWavesRemoveMirror", Address.c_str());
        if (!r) return;
        st.Ready = true;
        WavesLog("Waves_RemoveMirror(" + Address + ") = " + Num(*r));
        return;
    }
    Done(CallLate(st.LateBound.RemoveMirror, Address), "Waves_RemoveMirror(" + Address + ") = ");
}

// ---- Audio state ----

void SendWavesAudioState(bool On) {
    tEngineHeader h;
    InitEngineHeaderAddress(2816, 15, 0, h, 0);
    // The message value is inverted: 0 for on, 1 for off. LoopbackDisabled forces 1 whatever was
    // asked for.
    const uint32_t value = LinkState().LoopbackDisabled ? 1 : (On ? 0 : 1);
    SendEngineMessage(h, value);
}

void UpdateWavesAudioState() {
    tWavesLinkState& st = LinkState();
    // The host's status flags are not acted on while it is busy or a session is pending.
    if (st.HostBusyB || st.SessionPending) return;
    if (st.HostIsRemote) {
        if (!st.LinkUp) {
            // With the remote link down, a state of 2 or more becomes 2 and anything lower becomes
            // 1, so a 0 from a working link turns into 1.
            st.AudioStateA = st.AudioStateA >= 2 ? 2 : 1;
            st.AudioStateB = st.AudioStateB >= 2 ? 2 : 1;
        } else {
            // With the link up, a set status gives 0 and a clear one gives 1.
            st.AudioStateA = 1 - (st.HostStatus1 ? 1 : 0);
            st.AudioStateB = 1 - (st.HostStatus3 ? 1 : 0);
        }
    }
    // With statuses 1 to 3 set, a local host whose HostStatus0 is clear is told to turn audio on,
    // and no engine message goes out in this pass. Once HostStatus0 is set, the engine gets the
    // off state. If any of the three is clear while HostStatus0 is set, the engine gets the on
    // state.
    if (st.HostStatus1 && st.HostStatus2 && st.HostStatus3) {
        if (st.HostIsRemote) {
            if (st.HostStatus0) SendWavesAudioState(false);
        } else if (!st.HostStatus0) {
            Waves_TurnAudio(true);
        } else {
            SendWavesAudioState(false);
        }
    } else if (st.HostStatus0) {
        // No peer of the console network is known here to mirror the plug-in host.
        SendWavesAudioState(true);
    }
}

void SwitchWavesAudioOff() {
    tWavesLinkState& st = LinkState();
    if (!st.LinkUp) return;
    // Sent before the host is told, because Waves_TurnAudio may wait up to five seconds or give
    // up.
    SendWavesAudioState(true);
    if (st.HostIsRemote) return;
    Waves_TurnAudio(false);
    // Keeps UpdateWavesAudioState from finding statuses 1 to 3 all set and turning the audio
    // straight back on. It has to follow the call, which handles messages of its own.
    st.HostStatus2 = false;
}

// ---- Names and texts ----

std::string WavesSessionName(const std::string& FileName) {
    const tWavesLinkState& st = LinkState();
    // For example "shows/a.ses" becomes "shows/a.mrdb" for a local host and "a.mrdb" for a remote
    // one. The result is cut to 255 characters.
    std::string name = ChangeConsoleFileExt(FileName, st.WavesSessionExt);
    if (st.HostIsRemote) name = ExtractConsoleFileName(name);
    return name.substr(0, 255);
}

std::string WavesSessionBaseName(const std::string& FileName) {
    std::string name = ChangeConsoleFileExt(FileName, "");
    if (LinkState().HostIsRemote) name = ExtractConsoleFileName(name);
    return name.substr(0, 255);
}

bool IsWavesMirrorID(const std::string& Text) {
    // The 65 characters are the "@" plus 64 digits. Longer texts pass too, since nothing after the
    // 64th digit is looked at.
    if (Text.empty() || Text[0] != '@' || Text.size() < 65) return false;
    for (size_t i = 1; i <= 64; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(Text[i]))) return false;
    return true;
}

bool WavesMirrorModeOn() { return LinkState().HostMirrorValue != 0 && LinkState().MirrorModeWord == 0; }

void WavesLog(const std::string& Line) {
    const std::string cut = Line.substr(0, 255);
    WriteLogLine(cut, "WavesLink");
    // The message procedure gets the same shortened text as the log file, at most 255 characters.
    if (LinkState().WavesLogging) CallMessageProc(cut);
}

void UnrouteWavesRack() {
    tConsole* console = Console();
    if (!console) return;
    for (int32_t r = 1; r < RackCount; ++r) {
        if (Rack(r).Kind != WavesRackKind) continue;
        // The group numbers follow from the rack number: rack 3 uses group 31 for its inputs and
        // group 81 for its outputs. A missing group is skipped.
        const auto unroute = [console](int32_t Type, bool Inputs) {
            tGroup* g = console->FindGroup(static_cast<uint8_t>(Type));
            if (!g) return;
            // The IDs are copied first so that the group is not being walked while UnrouteAllUsing
            // changes the console's routing.
            std::vector<uint16_t> ids;
            for (const tChannel* ch : *g) ids.push_back(ch->DataRec.ID);
            for (uint16_t id : ids) UnrouteAllUsing(*console, id, Inputs, !Inputs, false, false);
        };
        unroute(r + 28, true);
        unroute(r + 78, false);
        // Ends at the first matching rack; further racks of this kind keep their routes.
        return;
    }
}

void WavesChannelRenamed(uint16_t /*ChannelID*/) {}
void WavesOutputConnected(int32_t /*SocketNumber*/, int32_t /*Width*/) {}

// Registers the reset during static initialisation. The reset alone leaves WavesDllPresent false;
// InitWavesLinkState also repeats the file check.
[[maybe_unused]] const bool WavesResetRegistered = RegisterUnitReset("WavesLink", &ResetWavesLink);

} // namespace zx
