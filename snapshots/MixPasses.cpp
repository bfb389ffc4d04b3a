/*
 * Keeps the session's numbered list of mix passes and ties each entry to a file named after the
 * session with the pass number as its ending. A new pass is saved to its file first and enters the
 * list only when that succeeds; recalling and discarding load a file through MixFileCalls, whose
 * base versions just report failure. Number 0 is the undo mix, which has a file but no list entry.
 * Numbers are not reused after single deletions; they start again when the whole list is deleted.
 */
#include "snapshots/MixPasses.h"

#include <algorithm>
#include <cstring>

#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "platform/Files.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/MixEditor.h"

namespace zx {

namespace {

// List is null until EnsureMixPassList or ReplaceMixPassList fills it, so callers of MixPassList
// have to expect null.
struct tMixPassPart : tSessionPart {
    std::unique_ptr<tMixPassList> List;
};

// Counts days from 1 January 1970. The year is taken to begin in March, which puts the leap day at
// its end, and 400-year eras of 146097 days keep the leap rule exact. For 1 January 1970 the sum
// is 4 * 146097 + 135080 = 719468, which the last constant brings to 0.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

constexpr uint16_t DiscardLeft = 205, DiscardRight = 206, DiscardBoth = 207;

void MarkSessionModified() { SetSessionModified(true); }

} // namespace

double EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond) {
    // Day 0 is 30 December 1899.
    const int64_t days = DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) -
                         DaysFromCivil(1899, 12, 30);
    // Whole days plus the fraction of the day: noon on 1 January 1900 is 2.5. The fields are not
    // checked here.
    return double(days) + (Hour * 3600000.0 + Minute * 60000.0 + Second * 1000.0 + Millisecond) / 86400000.0;
}

double DosDateTimeToDateTime(uint32_t DosTime) {
    // The high word is the date: 7 bits of years since 1980, 4 of month, 5 of day. The low word is
    // the time, with seconds in steps of two, so a seconds field of 15 means 30.
    const uint32_t date = DosTime >> 16, time = DosTime & 0xFFFF;
    const int day = static_cast<int>(date & 31), month = static_cast<int>((date >> 5) & 15);
    // A stamp without a valid month or day, such as 0, gives 0.0 instead of a made-up date. The
    // mask already limits the day to 31.
    if (day < 1 || month < 1 || month > 12) return 0.0;
    return EncodeDateTime(1980 + static_cast<int>(date >> 9), month, day, static_cast<int>(time >> 11),
                          static_cast<int>((time >> 5) & 63), static_cast<int>(time & 31) * 2, 0);
}

// ---- Names ----

std::string CurrentMixSessionName() { return Session().SessionFileName; }

std::string MixPassFileName(const std::string& SessionFileName, uint16_t Number) {
    // A session without a file name uses the program's session file, so its passes have a place on
    // disk too.
    std::string name = ExtractConsoleFileName(SessionFileName).empty() ? Globals().SessionFile : SessionFileName;
    // Cut at the first "." of the file name; dots in folder names stay.
    const size_t start = name.size() - ExtractConsoleFileName(name).size();
    if (const size_t dot = name.find('.', start); dot != std::string::npos) name.resize(dot);
    char suffix[16];
    // Pass 7 of "Tour.v2.ses" becomes "Tour.007". Numbers from 1000 on get the other form: 1005
    // ends in ".~05".
    if (Number < 1000) std::snprintf(suffix, sizeof suffix, ".%.3u", unsigned(Number));
    else std::snprintf(suffix, sizeof suffix, ".~%.2u", unsigned(Number - 1000));
    return name + suffix;
}

// ---- The list ----

tMixPassList::tMixPassList() : tPXList<tMixPassRec>(16, "MixPassList") {}

std::unique_ptr<tMixPassList> tMixPassList::Load(tPXStream& S, bool Legacy) {
    auto list = std::make_unique<tMixPassList>();
    const int64_t at = S.Position();
    int32_t n;
    // The legacy form has a 16-bit count and four more bytes of list header; the present one has a
    // 32-bit count alone.
    if (Legacy) {
        n = S.ReadValue<uint16_t>();
        S.Skip(4);   // capacity, 8
    } else {
        n = S.ReadValue<int32_t>();
    }
    // Each pass takes at least its two lengths.
    if (n < 0 || uint64_t(n) * 4 > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    // Raised by accepted passes only and used as the lower limit below: with passes 3 and 7 and a
    // stored last number of 5, the last number becomes 7 and the next pass 8.
    uint16_t highest = 0;
    for (int32_t i = 0; i < n; ++i) {
        auto rec = std::make_unique<tMixPassRec>();
        uint8_t b[12];
        // StoreItem writes a longer block, but number, time and parent lie in its first 12 bytes.
        // The name is taken from the string behind the block, where it is complete.
        S.ReadLen(b, sizeof b);
        rec->Number = tPXStream::FromLE<uint16_t>(b);
        if (Legacy) {
            // Legacy passes have a four-byte DOS stamp here and no parent, so Parent keeps its
            // default.
            rec->Time = DosDateTimeToDateTime(tPXStream::FromLE<uint32_t>(b + 2));
        } else {
            rec->Time = tPXStream::FromLE<double>(b + 2);
            rec->Parent = tPXStream::FromLE<uint16_t>(b + 10);
        }
        rec->Name = S.StrRead().substr(0, tMixPassRec::MaxName);
        // Assumed until CheckMixFiles looks for the file.
        rec->FilePresent = true;
        // A pass numbered outside 1..999 would name the undo mix or no pass file at all.
        if (rec->Number < 1 || rec->Number > MaxMixNumber) {
            // The pass is dropped only after its name has been read, so the stream already stands
            // at the next one.
            WriteLogLine("Mix pass " + std::to_string(rec->Number) + " out of range: left out");
            continue;
        }
        if (rec->Parent > MaxMixNumber) rec->Parent = 0;
        highest = std::max(highest, rec->Number);
        list->Add(std::move(rec));
    }
    if (Legacy) {
        // The legacy form ends with a one-byte number and does not record which pass was loaded.
        list->LastMixNumber = S.ReadValue<uint8_t>();
    } else {
        list->LastMixNumber = S.ReadValue<uint16_t>();
        list->LastMixLoaded = S.ReadValue<uint16_t>();
    }
    // Numbers only grow: never below a listed pass, never beyond the last one.
    list->LastMixNumber = std::clamp<uint16_t>(list->LastMixNumber, highest, MaxMixNumber);
    if (list->LastMixLoaded > MaxMixNumber) list->LastMixLoaded = 0;
    return list;
}

void tMixPassList::StoreItem(tPXStream& S, const tMixPassRec& Item) const {
    // Zeroed so that the bytes behind a short name are defined. BlockSize has to be at least 40:
    // 13 bytes in front and 27 of the name.
    uint8_t b[tMixPassRec::BlockSize]{};
    tPXStream::ToLE<uint16_t>(Item.Number, b);
    tPXStream::ToLE<double>(Item.Time, b + 2);
    tPXStream::ToLE<uint16_t>(Item.Parent, b + 10);
    const std::string name = Item.Name.substr(0, tMixPassRec::MaxName);
    // The block holds the name's first 27 characters behind its full length.
    b[12] = static_cast<uint8_t>(name.size());
    std::memcpy(b + 13, name.data(), std::min<size_t>(name.size(), 27));
    S.WriteLen(b, sizeof b);
    S.StrWrite(name);
}

void tMixPassList::Store(tPXStream& S) const {
    // Writes the count and the passes; the two numbers follow in the order Load reads them.
    tPXList<tMixPassRec>::Store(S);
    S.WriteValue<uint16_t>(LastMixNumber);
    S.WriteValue<uint16_t>(LastMixLoaded);
}

tMixPassRec* tMixPassList::MixPass(int32_t Index) const { return Index >= 0 && Index < Count() ? Items(Index) : nullptr; }

int32_t tMixPassList::FindMixPass(uint16_t Number) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->Number == Number) return i;
    return -1;
}

int32_t tMixPassList::CreateMixPass() {
    // The limit is on numbers given out, not on passes listed: after pass 999, deleting single
    // passes makes no room for another.
    if (LastMixNumber >= MaxMixNumber) return -1;
    const auto n = static_cast<uint16_t>(LastMixNumber + 1);
    const std::string file = MixPassFileName(CurrentMixSessionName(), n);
    // Works off waiting automation input until none is left, so that it is part of the saved mix.
    while (ProcessAutomationInput()) {
    }
    // Has to come before the save, or the file would hold the unsettled state.
    SettleMixPass(true, true, true);
    LastMixLoadResult() = MixFileCalls().SaveMixFile(file);
    // A failed save uses up no number and leaves the list as it was; the reason stays in
    // LastMixLoadResult.
    if (LastMixLoadResult() != 0) return -1;
    LastMixNumber = n;
    auto rec = std::make_unique<tMixPassRec>();
    rec->Number = n;
    const TLocalTime now = LocalTimeNow();
    rec->Time = EncodeDateTime(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second, now.Millisecond);
    // The pass this one grew out of. It has to be read before LastMixLoaded is set to the new
    // number below.
    rec->Parent = LastMixLoaded;
    rec->Name = "mix " + std::to_string(n);
    rec->FilePresent = true;
    Add(std::move(rec));
    LastMixLoaded = n;
    return Count() - 1;
}

void tMixPassList::RecallMixPass(int32_t Index) {
    const tMixPassRec* rec = MixPass(Index);
    if (!rec) return;
    // Copied before the load, so nothing afterwards depends on the record still being there.
    const uint16_t number = rec->Number;
    MixFileCalls().LoadMixPassFile(number, "Loading Mix");
    MarkSessionModified();
    LastMixLoaded = number;
}

void tMixPassList::DiscardMixPass(int32_t Which) {
    // The mix is not exchanged under running transport; the request is dropped.
    if (TransportState().Playing) return;
    if (MixFileCalls().LoadMixPassFile(0, "Restoring previous Mix") == 0) {
        // 205 sets the first of the two side flags, 206 the second and 207 both. Settling comes
        // before the chase, which then brings the restored mix to the current time; a failed load
        // skips both.
        SettleMixPass(false, Which == DiscardLeft || Which == DiscardBoth, Which == DiscardRight || Which == DiscardBoth);
        ChaseAutomation(TransportState().Timecode);
    }
    MarkSessionModified();
}

void tMixPassList::DeleteMixPass(int32_t Index) {
    tMixPassRec* rec = MixPass(Index);
    if (!rec) return;
    // The name is built first because Delete frees the record rec points to.
    const std::string file = MixPassFileName(CurrentMixSessionName(), rec->Number);
    Delete(Index);
    if (FileExists(file)) DeleteFileName(file);
}

void tMixPassList::DeleteMixPasses() {
    while (Count() > 0) DeleteMixPass(Count() - 1);
    // With no pass left, the numbers may start at 1 again without meeting an existing entry.
    LastMixNumber = 0;
    LastMixLoaded = 0;
}

std::string tMixPassList::GetMixPassLoadedName() const {
    if (LastMixLoaded == 0) return "";
    char number[8];
    std::snprintf(number, sizeof number, "%.3u", unsigned(LastMixLoaded));
    const int32_t i = FindMixPass(LastMixLoaded);
    // Gives "007 mix 7", or "007" alone when the loaded pass has since been deleted from the list.
    return i >= 0 ? std::string(number) + " " + Items(i)->Name : std::string(number);
}

void tMixPassList::CheckMixFiles() {
    const std::string session = CurrentMixSessionName();
    for (tMixPassRec* rec : *this) rec->FilePresent = FileExists(MixPassFileName(session, rec->Number));
}

// ---- Saving a session under another name ----

void CopyMixPassFiles(const std::string& OldSessionName, const std::string& NewSessionName) {
    tMixPassList* list = MixPassList();
    if (!list) return;
    std::string oldName = OldSessionName;
    if (ExtractConsoleFileName(oldName).empty()) oldName = Globals().SessionFile;
    // True when the session being left is the program's own session file, the one unnamed sessions
    // use.
    const bool temp = ExtractConsoleFileName(oldName) == ExtractFileName(Globals().SessionFile);
    const bool sameFolder = ExtractConsoleFilePath(oldName) == ExtractConsoleFilePath(NewSessionName);
    const bool sameName = ExtractConsoleFileName(oldName) == ExtractConsoleFileName(NewSessionName);
    if (!sameFolder || (!sameName && !temp)) {
        auto copy = [&](uint16_t Number) {
            const std::string from = MixPassFileName(oldName, Number), to = MixPassFileName(NewSessionName, Number);
            // Names are cut at the first dot, so "Tour.a" and "Tour.b" share "Tour.001". Without
            // this test a file would be copied onto itself and, for a temporary session, could
            // then be deleted.
            if (from == to) return;
            // Passes of a temporary session are moved; the source goes only after its copy
            // succeeded.
            if (CopyFileOS(from, to) && temp) DeleteFileName(from);
        };
        for (const tMixPassRec* rec : *list)
            if (rec->FilePresent) copy(rec->Number);
        // The undo mix is not in the list, so the loop above misses it.
        if (MixEditor().UndoMixPresent) copy(0);
    } else if (temp) {
        list->DeleteMixPasses();
    }
}

// ---- The session's list ----

tMixPassList* MixPassList() {
    tMixPassPart* p = Session().FindPart<tMixPassPart>();
    return p ? p->List.get() : nullptr;
}

tMixPassList& EnsureMixPassList() {
    auto& part = Session().Part<tMixPassPart>();
    if (!part.List) part.List = std::make_unique<tMixPassList>();
    return *part.List;
}

// Frees the previous list, so pointers from MixPassList and references from EnsureMixPassList must
// not be kept across this call.
void ReplaceMixPassList(std::unique_ptr<tMixPassList> Fresh) { Session().Part<tMixPassPart>().List = std::move(Fresh); }

// ---- Mix files ----

int32_t tMixFileCalls::SaveMixFile(const std::string& FileName) {
    (void)FileName;
    // The base version writes nothing and returns a non-zero result, which CreateMixPass takes as
    // a failed save, so no pass is listed without a file.
    NoteUnregisteredCall("MixFiles.SaveMixFile");
    return 103;
}

int32_t tMixFileCalls::LoadMixPassFile(uint16_t Number, const std::string& Caption) {
    (void)Number;
    (void)Caption;
    // The non-zero result makes DiscardMixPass skip settling and chasing, as no mix was loaded.
    NoteUnregisteredCall("MixFiles.LoadMixPassFile");
    return 103;
}

tMixFileCalls& MixFileCalls() { return tUpward<tMixFileCalls>::Get(); }

namespace {
int32_t& MixResult() {
    static int32_t r = 0;
    return r;
}
// Clears the shared result alone; the pass lists belong to their sessions.
void ResetMixPasses() { MixResult() = 0; }
} // namespace

int32_t& LastMixLoadResult() { return MixResult(); }

[[maybe_unused]] const bool MixPassesResetRegistered = RegisterUnitReset("MixPasses", &ResetMixPasses);

} // namespace zx
