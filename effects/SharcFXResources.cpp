/*
 * Keeps a ledger of what each of the two effect DSPs has left and decides from it whether an
 * effect fits. A manager starts from a default table whose entry 0 holds the totals; engine
 * reports replace entries through ReceiveResources, while allocation charges processing, DMA and
 * memory segments against those totals. CheckFXResourceAvailable joins the ledger with what the
 * engine declares available, and CanLoadFXProgram and EffectDSPOfProgram build on that answer.
 * Both managers, the usage counts and the engine's declarations are shared through the session
 * part that FXAccounts returns.
 */
#include "effects/SharcFXResources.h"

#include <iterator>
#include <numeric>
#include <utility>

#include "effects/FXPrograms.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/RTControls.h"
#include "platform/Exceptions.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// The totals row has to stay first: Totals copies it, and the constructor turns it into entry 0,
// which the other methods read as the DSP's limits.
constexpr tSharcFXResourcesRec kDefaults[] = {
    {0, 14000, 64, {27262974, 46716, 27491, 32766}, 140, 0},
    {3, 330, 2, {0, 260, 0, 0}, 0, 0},
    {7, 140, 1, {262144, 84, 0, 0}, 3, 0},
    {8, 140, 2, {524288, 84, 0, 0}, 6, 0},
    {9, 350, 1, {262144, 82, 74, 44}, 6, 0},
    {10, 350, 2, {524288, 82, 74, 44}, 10, 0},
    {11, 290, 2, {524288, 80, 40, 18}, 18, 0},
    {12, 300, 2, {0, 70, 1050, 1050}, 0, 0},
    {13, 862, 2, {0, 5000, 5000, 0}, 0, 0},
};

// Engine type 2 changes only the memory areas, per DSP. Type 5 leaves DSP 1 with zero totals, so
// an effect that needs any processing is refused there.
tSharcFXResourcesRec Totals(uint16_t EngineType, uint8_t DSP) {
    tSharcFXResourcesRec r = kDefaults[0];
    if (EngineType == 2) {
        r.MemoryBlocks = DSP == 0 ? std::array<int32_t, 4>{28443396, 36719, 25508, 32766}
                                  : std::array<int32_t, 4>{27262974, 36377, 25442, 32766};
    } else if (EngineType == 5 && DSP == 1) {
        r = tSharcFXResourcesRec{};
    }
    return r;
}

// The engine type before the engine reports is 3.
uint16_t CurrentEngineType() {
    const uint16_t t = EngineState().EngineType;
    return t == 0 ? 3 : t;
}

// The engine's message of resource requests and reports: module kind 18, parameter 254.
constexpr uint16_t FXResourceMessage = 4862;
constexpr int32_t ResourceSelector = 5;
// The types a DSP is asked about, in the order they are asked.
constexpr int32_t RequestedTypes[] = {0, 3, 7, 8, 9, 10, 11, 12, 13};

// The difference goes to the main window's debug display while error logging is on.
void ReportMismatch(int32_t EffectType, const std::string& Text) {
    if (!LinkCalls().ErrorLogging()) return;
    SendDebugText((EffectType == 0 ? std::string("Total") : FXEffectTypeName(EffectType)) + " " + Text);
}

bool EngineOffers(int32_t EffectType) {
    // The range is tested before the cast because bitset::test throws for an index above 127, and
    // a negative type would turn into a huge one.
    if (EffectType < 0 || EffectType > 127) return false;
    const auto& sets = FXAccounts().EngineAvailable;
    return sets[0].test(static_cast<size_t>(EffectType)) || sets[1].test(static_cast<size_t>(EffectType));
}

bool IsFReverbProgram(uint16_t ProgramID) { return ProgramID >= 20151 && ProgramID <= 20175; }

} // namespace

// ==== Memory segments ====

tMemorySegmentList::tMemorySegmentList(int32_t Index, int32_t Size) : MemoryIndex(Index) {
    // The area begins as one free segment of its full size, which later calls split and merge.
    FSegments.push_back({0, Size, 0, 0});
}

// Takes the first free segment that is large enough and splits off the remainder. In a free area
// of 1000, a request for 300 leaves a used segment 0..299 and a free one of 700 starting at 300.
bool tMemorySegmentList::AllocateSegment(int32_t Size, uint16_t EffectType, uint16_t Channel) {
    for (size_t i = 0; i < FSegments.size(); ++i) {
        tSegment& s = FSegments[i];
        if (s.EffectType != 0 || s.Size < Size) continue;
        if (s.Size > Size) {
            const tSegment rest{s.Start + Size, s.Size - Size, 0, 0};
            s.Size = Size;
            FSegments.insert(FSegments.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
        }
        // The insert may have moved the vector's storage, so s must not be used from here on;
        // index i still names the segment taken.
        FSegments[i].EffectType = EffectType;
        FSegments[i].Channel = Channel;
        return true;
    }
    return false;
}

bool tMemorySegmentList::CanAllocateSegment(int32_t Size) const {
    // A request for nothing fits even when the area has no free segment left.
    if (Size == 0) return true;
    for (const tSegment& s : FSegments)
        if (s.EffectType == 0 && s.Size >= Size) return true;
    return false;
}

// Frees the first segment the channel owns and stops, so one call gives back one segment. Merging
// with free neighbours keeps two free segments from lying side by side, which AllocateSegment
// needs to find large spaces again.
void tMemorySegmentList::DeallocateSegment(uint16_t Channel) {
    for (size_t i = 0; i < FSegments.size(); ++i) {
        if (FSegments[i].EffectType == 0 || FSegments[i].Channel != Channel) continue;
        FSegments[i].EffectType = 0;
        FSegments[i].Channel = 0;
        // The following neighbour is merged first, while i is still the index of the freed
        // segment. With 300 free, 200 just freed and 500 free, this step makes 700 and the next
        // one makes 1000.
        if (i + 1 < FSegments.size() && FSegments[i + 1].EffectType == 0) {
            FSegments[i].Size += FSegments[i + 1].Size;
            FSegments.erase(FSegments.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
        if (i > 0 && FSegments[i - 1].EffectType == 0) {
            FSegments[i - 1].Size += FSegments[i].Size;
            FSegments.erase(FSegments.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

int32_t tMemorySegmentList::SizeUsed() const {
    int32_t n = 0;
    for (const tSegment& s : FSegments)
        if (s.EffectType != 0) n += s.Size;
    return n;
}

// ==== One DSP ====

tSharcFXResourceManager::tSharcFXResourceManager(uint8_t aSharcNumber, uint16_t EngineType)
    : SharcNumber(aSharcNumber), FEngineType(EngineType) {
    // Loading the defaults through ReceiveResources creates the entries in table order, which puts
    // the totals at index 0.
    for (const tSharcFXResourcesRec& r : kDefaults)
        ReceiveResources(r.EffectType == 0 ? Totals(FEngineType, SharcNumber) : r);
    // The areas are sized from entry 0, so the defaults must already be loaded.
    for (int32_t i = 0; i < 4; ++i) MemorySegmentLists.emplace_back(i, Resources[0].MemoryBlocks[static_cast<size_t>(i)]);
    // ReceiveResources raised the flag for each default; the initial load is not to count as a
    // change.
    WasChanged = false;
}

// Returns -1 for a type without an entry; 0 means the totals, not an effect.
int32_t tSharcFXResourceManager::EntryOf(uint16_t EffectType) const {
    for (size_t i = 0; i < Resources.size(); ++i)
        if (Resources[i].EffectType == EffectType) return static_cast<int32_t>(i);
    return -1;
}

void tSharcFXResourceManager::RequestResources() const {
    tEngineHeader h;
    // The DSP is addressed as its number times 64, so DSP 1 becomes 64. One header serves the
    // whole series of requests.
    InitEngineHeaderAddress(FXResourceMessage, 0, static_cast<uint16_t>(SharcNumber * 64), h, ResourceSelector);
    for (const int32_t type : RequestedTypes) SendEngineMessage(h, static_cast<uint32_t>(type));
}

void tSharcFXResourceManager::ReceiveResources(const tSharcFXResourcesRec& Record) {
    int32_t e = -1;
    for (size_t i = 0; i < Resources.size() && e < 0; ++i)
        if (Resources[i].EffectType == Record.EffectType) e = static_cast<int32_t>(i);
    if (e < 0) {
        tSharcFXResourcesRec fresh;
        fresh.EffectType = Record.EffectType;
        Resources.push_back(fresh);
        e = static_cast<int32_t>(Resources.size()) - 1;
    }
    tSharcFXResourcesRec& entry = Resources[static_cast<size_t>(e)];
    // The count is the console's own tally of placed effects, so it is saved here and put back
    // after the record overwrites the entry.
    const int32_t count = entry.Count;
    // The totals are compared with the table's for this engine and DSP, not the last report's.
    if (e == 0) {
        entry = Totals(CurrentEngineType(), SharcNumber);
        entry.Count = count;
    }
    // An entry with no signals has no figures to compare yet, as when it was just created, so a
    // first record is taken without a mismatch report.
    if (entry.nSignals != 0 && (entry.Processing != Record.Processing || entry.DMA != Record.DMA ||
                                entry.MemoryBlocks != Record.MemoryBlocks))
        ReportMismatch(Record.EffectType, "engine FX resources data does not match software");
    entry = Record;
    entry.Count = count;
    WasChanged = true;
}

bool tSharcFXResourceManager::CanAllocateResources(uint16_t EffectType) const {
    const int32_t e = EntryOf(EffectType);
    if (e < 0) return false;
    const tSharcFXResourcesRec& t = Resources[static_cast<size_t>(e)];
    const tSharcFXResourcesRec& total = Resources[0];
    // Processing and DMA are plain sums. Type 11 needs 18 DMA channels of the default 140: seven
    // effects use 126, and an eighth would need 144 and is refused.
    if (ProcessingUsed + t.Processing > total.Processing || DMAUsed + t.DMA > total.DMA) return false;
    // Memory has to be free in one piece: several smaller free segments do not add up to a fit.
    for (size_t i = 0; i < 4; ++i)
        if (t.MemoryBlocks[i] > 0 && !MemorySegmentLists[i].CanAllocateSegment(t.MemoryBlocks[i])) return false;
    return true;
}

bool tSharcFXResourceManager::AllocateResources(uint16_t EffectType, uint16_t Channel) {
    // Type 0 is the totals entry, which would otherwise be found and charged like an effect.
    if (EffectType == 0 || !CanAllocateResources(EffectType)) return false;
    tSharcFXResourcesRec& t = Resources[static_cast<size_t>(EntryOf(EffectType))];
    for (size_t i = 0; i < 4; ++i)
        if (t.MemoryBlocks[i] > 0 && !MemorySegmentLists[i].AllocateSegment(t.MemoryBlocks[i], EffectType, Channel)) {
            // Give back the areas already taken: nothing is charged for a refusal.
            for (size_t j = 0; j < i; ++j)
                if (t.MemoryBlocks[j] > 0) MemorySegmentLists[j].DeallocateSegment(Channel);
            return false;
        }
    // Entry 0 counts the effects of all types, so it moves together with the type's own count.
    ++Resources[0].Count;
    ++t.Count;
    ProcessingUsed += t.Processing;
    DMAUsed += t.DMA;
    WasChanged = true;
    return true;
}

void tSharcFXResourceManager::DeallocateResources(uint16_t EffectType, uint16_t Channel) {
    const int32_t e = EntryOf(EffectType);
    // Covers an unknown type (-1) as well as the totals (0): neither was ever charged.
    if (e <= 0) return;
    tSharcFXResourcesRec& t = Resources[static_cast<size_t>(e)];
    for (size_t i = 0; i < 4; ++i)
        if (t.MemoryBlocks[i] > 0) MemorySegmentLists[i].DeallocateSegment(Channel);
    --Resources[0].Count;
    --t.Count;
    ProcessingUsed -= t.Processing;
    DMAUsed -= t.DMA;
    WasChanged = true;
}

// Reading clears the flag, so a second call returns false until something changes again.
bool tSharcFXResourceManager::Changed() { return std::exchange(WasChanged, false); }

std::string tSharcFXResourceManager::ResourcesToString(const tSharcFXResourcesRec& Record) const {
    std::string name = "TOTAL AVAILABLE";
    std::string suffix;
    if (Record.EffectType != 0) {
        name = (FXEffectTypeName(Record.EffectType) + ":").substr(0, 32);
        // The range is checked before narrowing to 16 bits; otherwise 65537 would be looked up as
        // type 1.
        const bool fits = Record.EffectType > 0 && Record.EffectType <= 0xFFFF &&
                          CanAllocateResources(static_cast<uint16_t>(Record.EffectType));
        suffix = FormatText(", avail: %1s, eng avail: %1s", fits ? "Y" : "N", EngineOffers(Record.EffectType) ? "Y" : "N");
    }
    const auto& m = Record.MemoryBlocks;
    std::string line =
        FormatText("%20s Proc %5d, Sigs %2d, SDRAM %8d, MEM %5d %5d %5d, DMA %3d;  used: %2d", name.c_str(),
                   Record.Processing, Record.nSignals, m[0], m[1], m[2], m[3], Record.DMA, Record.Count) +
        suffix;
    return line.substr(0, 255);
}

void tSharcFXResourceManager::ListResources(std::vector<std::string>& Lines) const {
    for (const tSharcFXResourcesRec& r : Resources) Lines.push_back(ResourcesToString(r));
    tSharcFXResourcesRec used;
    used.Processing = ProcessingUsed;
    used.DMA = DMAUsed;
    // Starts at 1 because entry 0 already holds the sum of the counts. Signals are not charged
    // anywhere, so they are worked out here: two effects of type 12 with 2 signals each give 4.
    for (size_t i = 1; i < Resources.size(); ++i) {
        used.nSignals += Resources[i].nSignals * Resources[i].Count;
        used.Count += Resources[i].Count;
    }
    for (size_t i = 0; i < MemorySegmentLists.size() && i < used.MemoryBlocks.size(); ++i)
        used.MemoryBlocks[i] = MemorySegmentLists[i].SizeUsed();
    std::string line = ResourcesToString(used);
    const std::string available = "TOTAL AVAILABLE";
    // The used record has type 0 and so prints the totals' name; the replacement has the same 15
    // characters, which keeps the columns aligned.
    if (const size_t at = line.find(available); at != std::string::npos) line.replace(at, available.size(), "     TOTAL USED");
    Lines.push_back(line);
}

// ==== The session's accounts ====

tFXAccounts::tFXAccounts()
    : Managers{tSharcFXResourceManager(0, CurrentEngineType()), tSharcFXResourceManager(1, CurrentEngineType())} {
    // Bit 0 stays clear, so a program without a known effect type, which maps to 0, starts out as
    // not available.
    for (auto& set : EngineAvailable)
        for (size_t t = 1; t <= LastEffectType; ++t) set.set(t);
}

tFXAccounts& FXAccounts() { return Session().Part<tFXAccounts>(); }

void RequestAllFXResources() {
    for (const tSharcFXResourceManager& m : FXAccounts().Managers) m.RequestResources();
}

bool CheckFXResourceAvailable(int32_t DSP, uint16_t EffectType) {
    tFXAccounts& a = FXAccounts();
    bool engine = false;
    // Types from 128 up have no bit in the sets and count as not offered.
    if (EffectType < 128) {
        if (DSP == 2) engine = a.EngineAvailable[0].test(EffectType) || a.EngineAvailable[1].test(EffectType);
        else if (DSP == 0 || DSP == 1) engine = a.EngineAvailable[static_cast<size_t>(DSP)].test(EffectType);
    }
    // With engine type 5 the console's side is always asked of DSP 0, since Totals gives DSP 1
    // nothing. The engine's side above still uses the DSP asked for.
    const int32_t dsp = CurrentEngineType() == 5 ? 0 : DSP;
    bool console = false;
    if (dsp == 2) console = a.Managers[0].CanAllocateResources(EffectType) || a.Managers[1].CanAllocateResources(EffectType);
    else if (dsp == 0 || dsp == 1) console = a.Managers[static_cast<size_t>(dsp)].CanAllocateResources(EffectType);
    // The two answers differ here, so the engine's is the opposite of the console's: when the
    // console says yes, the text reads "not available".
    if (dsp == 2 && !Globals().OffLineMode && engine != console)
        ReportMismatch(EffectType, std::string("engine FX resource availability does not match software: engine says ") +
                                       (console ? "not " : "") + "available");
    return engine && console;
}

bool CanLoadFXProgram(uint16_t NewID, uint16_t StereoMode, uint16_t CurrentID) {
    const uint16_t newType = FXEffectType(NewID, StereoMode);
    bool fits = true;
    // A program of the same engine effect type as the current one takes over its resources, so no
    // further room is looked for.
    if (newType != FXEffectType(CurrentID, StereoMode)) {
        const auto& usage = FXAccounts().FXTypeUsage;
        if (!IsFReverbProgram(NewID)) {
            fits = CheckFXResourceAvailable(2, newType) && FXResources().FindFreeFXResource(2, NewID) >= 0;
        } else {
            // Reverb engine slots per module of each reverb type 64..69.
            static constexpr int32_t SlotsPerModule[] = {1, 2, 2, 2, 4, 4};
            int32_t slots = 0;
            // Two modules of type 66 and one of type 68 occupy 2 * 2 + 4 = 8 slots.
            for (size_t t = 0; t < std::size(SlotsPerModule); ++t) slots += usage[64 + t] * SlotsPerModule[t];
            fits = slots < ReverbEngineChannels;
        }
    }
    // Only a new FX channel raises the number of modules; replacing a program leaves it as it was.
    // Index 0 of the usage is unused and skipped.
    if (fits && CurrentID == 0) {
        const auto& usage = FXAccounts().FXTypeUsage;
        fits = std::accumulate(usage.begin() + 1, usage.end(), 0) < MaxFXChannels;
    }
    return fits;
}

int32_t EffectDSPOfProgram(uint16_t ProgramID, int32_t Count) {
    // Count serves as the stereo mode, so 2 engine channels select the stereo delay types. DSP 0
    // is preferred whenever both could hold the program.
    const uint16_t type = FXEffectType(ProgramID, static_cast<uint16_t>(Count));
    if (CheckFXResourceAvailable(0, type)) return 0;
    if (CheckFXResourceAvailable(1, type)) return 1;
    return -1;
}

} // namespace zx
