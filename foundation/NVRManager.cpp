/*
 * Keeps the latest value of each changed controller in memory and saves the lot, behind a check
 * record, to two files in turn; at start-up it picks the file to recover from. Detect leaves
 * RecoveryFilename on the chosen file and RecoverControllers reads whatever that name points to,
 * so the replay has to come before StoreControllers, which turns the name to the other file.
 * UpdateController gathers the changes and raises ChangedSinceWrite, without which
 * StoreControllers does nothing. The sequence number in the check record goes to the engine after
 * a save, and Detect compares the files with the number the engine host reports.
 */
#include "foundation/NVRManager.h"

#include <cstring>
#include <exception>

#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "platform/Bytes.h"
#include "platform/Files.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "platform/nonbuf_filestream.h"

namespace zx {

namespace {

constexpr std::array<uint8_t, 8> OwnSignature{7, 'C', 'o', 'r', 'v', 'e', 'x', ' '};
constexpr uint16_t RecoverySequenceMessage = 255;
constexpr uint16_t MaxSequenceID = 32767;

void Put16(uint8_t* b, uint16_t v) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t Get16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }

std::string InProgramFolder(const char* Name) { return IncludeTrailingPathDelimiter(Globals().ProgramFolder) + Name; }

// Days since 1 March of year 0 (proleptic Gregorian), for the whole-day distance.
int64_t DayNumber(int64_t y, int64_t m, int64_t d) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the end of the counted year, so the month formula needs no leap case.
    if (m <= 2) --y;
    // Division truncates toward zero; taking 399 off a negative year first makes it round down,
    // which keeps yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days before the month in a year that starts in March, then the day from 0. For 1 May: (153 *
    // 2 + 2) / 5 = 61, the 31 days of March and 30 of April.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

TLocalTime RecordTime(const tNVRCheckRec& r) {
    return TLocalTime{r.Year, r.Month, r.Day, r.Hour, r.Min, r.Sec, 0};
}

// Seconds since day 0 of the record's time stamp; 0 for an invalid record or date.
int64_t StampSeconds(const tNVRCheckRec& r) {
    const TLocalTime t = RecordTime(r);
    if (!IsValidLocalTime(t)) return 0;
    return DayNumber(t.Year, t.Month, t.Day) * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

bool DebugMessages() { return Globals().DebugMessages; }

} // namespace

// ---- Records ----

std::array<uint8_t, tNVRCheckRec::StoredSize> tNVRCheckRec::ToBytes() const {
    // The eight words follow the signature from offset 8, low byte first, and end exactly at byte
    // 24. FromBytes lists the same fields in the same order; a change to one list must be made in
    // the other.
    std::array<uint8_t, StoredSize> b{};
    std::memcpy(b.data(), Signature.data(), Signature.size());
    const uint16_t words[] = {Year, Month, Day, Hour, Min, Sec, SequenceID, CurrentSnapshotIndex};
    for (size_t i = 0; i < 8; ++i) Put16(&b[8 + 2 * i], words[i]);
    return b;
}

tNVRCheckRec tNVRCheckRec::FromBytes(const uint8_t* b) {
    tNVRCheckRec r;
    std::memcpy(r.Signature.data(), b, r.Signature.size());
    uint16_t* words[] = {&r.Year, &r.Month, &r.Day, &r.Hour, &r.Min, &r.Sec, &r.SequenceID, &r.CurrentSnapshotIndex};
    for (size_t i = 0; i < 8; ++i) *words[i] = Get16(b + 8 + 2 * i);
    return r;
}

std::array<uint8_t, tNVRControllerRec::StoredSize> tNVRControllerRec::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    const auto id = ControlID.ToBytes();
    std::memcpy(b.data(), id.data(), id.size());
    // The float travels as its bit pattern, low byte first, in bytes 8 to 11, so the stored form
    // does not depend on the byte order of the machine and comes back bit for bit.
    uint32_t bits;
    std::memcpy(&bits, &Value, 4);
    for (size_t i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(bits >> (8 * i));
    return b;
}

tNVRControllerRec tNVRControllerRec::FromBytes(const uint8_t* b) {
    tNVRControllerRec r;
    r.ControlID = tControlID::FromBytes(b);
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(b[8 + i]) << (8 * i);
    std::memcpy(&r.Value, &bits, 4);
    return r;
}

// ---- The store ----

tNVRManager::tNVRManager() : CheckRecord(FreshCheckRecord()) { ControllersChanged.resize(NVRGrowth); }

tNVRCheckRec tNVRManager::FreshCheckRecord() const {
    tNVRCheckRec r;
    r.Signature = OwnSignature;
    Stamp(r);
    return r;
}

void tNVRManager::Stamp(tNVRCheckRec& Rec) const {
    try {
        const TLocalTime t = LocalTimeNow();
        Rec.Year = static_cast<uint16_t>(t.Year);
        Rec.Month = static_cast<uint16_t>(t.Month);
        Rec.Day = static_cast<uint16_t>(t.Day);
        Rec.Hour = static_cast<uint16_t>(t.Hour);
        Rec.Min = static_cast<uint16_t>(t.Minute);
        Rec.Sec = static_cast<uint16_t>(t.Second);
    } catch (const std::exception&) {
        // The time stays as it was; the sequence still moves on.
    }
    // 32767 is followed by 1, since 0 means no recovery. A record whose sequence is 0, whether
    // fresh or after Stop, also gets 1 here.
    Rec.SequenceID = Rec.SequenceID >= MaxSequenceID ? 1 : static_cast<uint16_t>(Rec.SequenceID + 1);
}

// An empty name is not file A, so the first call ever selects A; after that the calls swap A and
// B.
void tNVRManager::Alternate() {
    RecoveryFilename = ExtractFileName(RecoveryFilename) == RecoveryFileA ? InProgramFolder(RecoveryFileB)
                                                                          : InProgramFolder(RecoveryFileA);
}

// A missing or unreadable file gives an all-zero record and a short one keeps zeros at its end.
// Sequence 0 then fails ValidCheckRecord, so callers need no separate error path.
tNVRCheckRec tNVRManager::ReadCheckRecord() const {
    std::array<uint8_t, tNVRCheckRec::StoredSize> b{};
    if (!RecoveryFilename.empty() && FileExists(RecoveryFilename)) {
        try {
            const std::vector<uint8_t> bytes = ReadFileBytes(RecoveryFilename);
            std::memcpy(b.data(), bytes.data(), std::min(bytes.size(), b.size()));
        } catch (const std::exception&) {
            b.fill(0);
        }
    }
    return tNVRCheckRec::FromBytes(b.data());
}

bool tNVRManager::ValidCheckRecord(const tNVRCheckRec& Rec) const {
    if (Rec.SequenceID < 1 || Rec.SequenceID > MaxSequenceID) return false;
    if (Rec.Signature != CheckRecord.Signature) return false;
    const TLocalTime stamp = RecordTime(Rec);
    if (!IsValidLocalTime(stamp)) return false;
    const TLocalTime now = LocalTimeNow();
    // Whole days between the stamp and now: 0 or 1.
    const int64_t seconds = DayNumber(now.Year, now.Month, now.Day) * 86400 + now.Hour * 3600 + now.Minute * 60 +
                            now.Second - StampSeconds(Rec);
    // Whole 24-hour spans, not calendar days: a stamp 30 hours old gives 108000 / 86400 = 1 and
    // passes, one of 48 hours gives 2 and is refused.
    const int64_t days = seconds / 86400;
    return days == 0 || days == 1;
}

// When the host gives no sequence the answer is false, and Detect falls back on the time stamps.
bool tNVRManager::MatchesEngineHost(const tNVRCheckRec& Rec) const {
    uint16_t hostSequence = 0;
    return LinkCalls().EngineHostSequence(hostSequence) && hostSequence == Rec.SequenceID;
}

// Prefers a file whose sequence the engine host confirms, trying the current turn first; failing
// that, the valid file with the later stamp wins. On return RecoveryFilename names the chosen
// file.
void tNVRManager::Detect() {
    Alternate();
    const tNVRCheckRec a = ReadCheckRecord();
    const bool validA = ValidCheckRecord(a);
    if (DebugMessages()) WriteLogLine("A recovery = " + std::to_string(a.SequenceID));
    tNVRCheckRec chosen;
    bool valid = false;
    if (validA && MatchesEngineHost(a)) {
        chosen = a;
        valid = true;
    } else {
        Alternate();
        const tNVRCheckRec b = ReadCheckRecord();
        const bool validB = ValidCheckRecord(b);
        if (DebugMessages()) WriteLogLine("B recovery = " + std::to_string(b.SequenceID));
        if (validB && MatchesEngineHost(b)) {
            chosen = b;
            valid = true;
        } else {
            const int64_t timeA = validA ? StampSeconds(a) : 0;
            const int64_t timeB = validB ? StampSeconds(b) : 0;
            // An invalid file counts as time 0. The second test keeps two invalid files (0 >= 0)
            // from selecting b; equal valid stamps do select it.
            if (timeB >= timeA && timeB != 0) {
                chosen = b;
                valid = validB;
            } else {
                // The name stands on the second file by now; turning it back makes it match the
                // record chosen.
                Alternate();
                chosen = a;
                valid = validA;
            }
        }
    }
    Recovery = valid && chosen.SequenceID != 0;
    if (valid) {
        if (DebugMessages()) WriteLogLine("Recovering sequence " + std::to_string(chosen.SequenceID));
        // Just the snapshot index is taken over, for RecoverSnapshotIndex to hand out; the
        // sequence continues from this store's own count.
        CheckRecord.CurrentSnapshotIndex = chosen.CurrentSnapshotIndex;
    }
    // Depends on the online state alone, not on whether a recovery was found.
    Detected = !Globals().OffLineMode;
}

void tNVRManager::Stop() {
    CheckRecord.SequenceID = 0;
    if (!RecoveryFilename.empty() && FileExists(RecoveryFilename)) DeleteFileName(RecoveryFilename);
    Alternate();
    if (FileExists(RecoveryFilename)) DeleteFileName(RecoveryFilename);
}

// Zeroing each address makes the controller's next change append a new record. The raised
// ChangedSinceWrite lets the next StoreControllers run even without such a change; it then writes
// a check record with no controllers behind it.
void tNVRManager::ClearRecovery() {
    Start();
    if (tConsole* c = Console())
        c->ForEachModule([](tModule& m) {
            for (int32_t i = 0; i < m.Count(); ++i)
                if (tController* ctl = m.Items(i)) ctl->NVRaddress = 0;
        });
    Recovery = false;
    ChangedSinceWrite = true;
}

void tNVRManager::UpdateSnapshotIndex(int32_t Index) {
    // ChangedSinceWrite is left alone, so a new index reaches a file with the next write that
    // something else causes.
    if (Detected) CheckRecord.CurrentSnapshotIndex = static_cast<uint16_t>(Index);
}

void tNVRManager::AddController(tController& Controller) {
    // Grows in steps of 65536 records: with 65536 in use, the next one takes the size to 131072.
    if (ControllersChanged.size() <= NextNVRAddress) ControllersChanged.resize(NextNVRAddress + NVRGrowth);
    ControllersChanged[NextNVRAddress] = tNVRControllerRec{Controller.ID, Controller.OutputValue};
    ++NextNVRAddress;
    // The address is the slot plus one, as 0 stands for no record: the first controller uses slot
    // 0 and gets address 1.
    Controller.NVRaddress = NextNVRAddress;
}

void tNVRManager::UpdateController(tController& Controller) {
    ChangedSinceWrite = true;
    // An address from before the last restart of the numbering is not this controller's record.
    const uint32_t a = Controller.NVRaddress;
    // After a restart an old address may lie beyond the count or point to a slot taken by another
    // controller. With 3 records in use, address 10 fails the range test and address 2 fails the
    // ID test unless slot 1 is its own. Either way a new record is added.
    if (a != 0 && a <= NextNVRAddress && ControllersChanged[a - 1].ControlID == Controller.ID) {
        ControllersChanged[a - 1].Value = Controller.OutputValue;
        return;
    }
    try {
        AddController(Controller);
    } catch (const std::exception&) {
        WriteLogLine("NVRManager update error");
    }
}

void tNVRManager::StoreControllers() {
    if (!ChangedSinceWrite) return;
    Stamp(CheckRecord);
    // Turning before the write aims it at the file not used last, so the previous save survives.
    Alternate();
    std::vector<uint8_t> bytes;
    // Three controllers make a file of 24 + 3 * 12 = 60 bytes.
    bytes.reserve(tNVRCheckRec::StoredSize + NextNVRAddress * tNVRControllerRec::StoredSize);
    const auto head = CheckRecord.ToBytes();
    bytes.insert(bytes.end(), head.begin(), head.end());
    for (uint32_t i = 0; i < NextNVRAddress; ++i) {
        const auto r = ControllersChanged[i].ToBytes();
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    try {
        // Committed whole: a crash during the write leaves the file before it as it was.
        WriteFileAtomic(RecoveryFilename, bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        WriteLogLine(std::string("Recovery file ") + RecoveryFilename + " not saved: " + e.what());
        // ChangedSinceWrite stays set, so the next call tries again with a new sequence and the
        // other name. The engine is not told of a sequence that was not saved.
        return;
    }
    if (DebugMessages()) WriteLogLine("Recovery file " + RecoveryFilename + " saved");
    tEngineHeader h;
    InitEngineHeader(RecoverySequenceMessage, h);
    SendEngineMessage(h, CheckRecord.SequenceID);
    if (DebugMessages()) WriteLogLine("Recovery Saved sequence " + std::to_string(CheckRecord.SequenceID));
    ChangedSinceWrite = false;
}

// Replays the file that RecoveryFilename names, after checking its head again. The numbering
// restarts first, so changes recorded from here on fill the slots from 0.
void tNVRManager::RecoverControllers() {
    Start();
    tConsole* console = Console();
    if (!console || RecoveryFilename.empty() || !FileExists(RecoveryFilename)) return;
    try {
        const std::vector<uint8_t> bytes = ReadFileBytes(RecoveryFilename);
        if (bytes.size() < tNVRCheckRec::StoredSize) return;
        if (!ValidCheckRecord(tNVRCheckRec::FromBytes(bytes.data()))) return;
        // A remainder shorter than a record is ignored.
        const size_t n = (bytes.size() - tNVRCheckRec::StoredSize) / tNVRControllerRec::StoredSize;
        std::vector<tNVRControllerRec> records(n);
        for (size_t i = 0; i < n; ++i)
            records[i] = tNVRControllerRec::FromBytes(&bytes[tNVRCheckRec::StoredSize + i * tNVRControllerRec::StoredSize]);
        for (const tNVRControllerRec& r : records) {
            tController* c = console->FindController(r.ControlID);
            // Controllers the console does not have, and those already heading for the stored
            // value, are passed over.
            if (!c || c->NextValue == r.Value) continue;
            c->Changes |= chgNoGangInput;
            c->SetFromSurface(false, r.Value);
        }
    } catch (const std::exception&) {
        // Values applied before the exception stay applied.
        WriteLogLine("NVRManager recovery error");
    }
}

// ---- The program's store ----

namespace {
tNVRManager& TheNVRManager() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static tNVRManager m;
    return m;
}
} // namespace

tNVRManager& NVRManager() { return TheNVRManager(); }

// Assigns over the one object, so references handed out by NVRManager stay valid.
void ResetNVRManager() { TheNVRManager() = tNVRManager{}; }

// The constant exists for its initialiser, which registers the reset before it is asked for.
[[maybe_unused]] const bool NVRResetRegistered = RegisterUnitReset("NVRManager", &ResetNVRManager);

} // namespace zx
