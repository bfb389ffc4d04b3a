/*
 * Shared services behind the modules: default gains between stereo modes, the pan law, held-back
 * engine messages, timed module steps, mix-minus allocation and delay limits. Working state sits
 * in the session's tModuleMachinery, while the pan law and delay limits sit in one static
 * tModuleMachineryTables. Controllers wait in DeferredList until SendDeferredEngineMessages lets
 * them through. ServiceModuleTimers steps the modules in two timed lists and stops its clock once
 * both are empty, so StartModuleServiceClock is needed when one fills again.
 * ForgetModuleReferences takes a module out of these three lists.
 */
#include "modules/ModuleMachinery.h"

#include <string>
#include <string_view>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/ChannelRelease.h"
#include "foundation/EngineServices.h"
#include "foundation/IOCalls.h"
#include "foundation/SessionServices.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// ---- Default mix matrix in dB, one row per source signal ("-": no feed) ----

constexpr std::string_view kMixRows[StereoModeMixSize] = {
    /*  0 */ "0 -3 -3 -3 - -3 -3 - -3 - -3 - -3 - - - -3 - - - -3 - - -",
    /*  1 */ "-6 0 - -1 -8 - -1 -8 - -12 -1 -8 - -9 - -6 -1 - -8 - - -9 - -6",
    /*  2 */ "-6 - 0 - -8 -1 - -8 -1 -12 - -8 -1 - -9 -6 - - -8 - -1 - -9 -6",
    /*  3 */ "-12 -7 - 0 - - 0 - - - 0 - - - - - 0 - - - - - - -",
    /*  4 */ "-12 -10 -10 - 0 - - 0 - - - 0 - - - - - - 0 - - - - -",
    /*  5 */ "-12 - -7 - - 0 - - 0 - - - 0 - - - - - - - 0 - - -",
    /*  6 */ "-12 -7 - 0 - - 0 - - - 0 - - - - - 0 - - - - - - -",
    /*  7 */ "-12 -10 -10 - 0 - - 0 - - - 0 - - - - - - 0 - - - - -",
    /*  8 */ "-12 - -7 - - 0 - - 0 - - - 0 - - - - - - - 0 - - -",
    /*  9 */ "-12 -12.5 -12.5 - - - - - - 0 - - - -3 -3 -6 - - - - - -3 -3 -6",
    /* 10 */ "-15 -10 - 0 - - 0 - - - 0 - - - - - 0 - - - - - - -",
    /* 11 */ "-15 -13 -13 - 0 - - 0 - - - 0 - - - - - - 0 - - - - -",
    /* 12 */ "-15 - -10 - - 0 - - 0 - - - 0 - - - - - - - 0 - - -",
    /* 13 */ "-15 -16 - - - - - - - -6 - - - 0 - - - - - - - 0 - -",
    /* 14 */ "-15 - -16 - - - - - - -6 - - - - 0 - - - - - - - 0 -",
    /* 15 */ "-15 -10 -10 -9 -9 -9 -9 -9 -9 - - - - - - 0 - - - - - - - 0",
    /* 16 */ "-18 -10 - 0 - - 0 - - - 0 - - - - - 0 - - - - - - -",
    /* 17 */ "-18 -10 - -3 -3 - -3 -3 - - -3 -3 - - - - - 0 - - - - - -",
    /* 18 */ "-18 -13 -13 - 0 - - 0 - - - 0 - - - - - - 0 - - - - -",
    /* 19 */ "-18 - -10 - -3 -3 - -3 -3 - - -3 -3 - - - - - - 0 - - - -",
    /* 20 */ "-18 - -10 - - 0 - - 0 - - - 0 - - - - - - - 0 - - -",
    /* 21 */ "-18 -16 - - - - - - - -6 - - - 0 - - - - - - - 0 - -",
    /* 22 */ "-18 - -16 - - - - - - -6 - - - - 0 - - - - - - - 0 -",
    /* 23 */ "-18 -10 -10 -9 -9 -9 -9 -9 -9 - - - - - - 0 - - - - - - - 0",
};

// The stored linear gain of each level the matrix uses (four decimal places, as stored).
struct tLevelGain {
    // The key is compared as text, so it must be spelled exactly as in the rows: "-12" and "-12.5"
    // are separate entries.
    std::string_view dB;
    float Gain;
};
// Gains follow 10^(dB/20), so -6 dB is 0.5012. A level newly used in kMixRows needs an entry here,
// otherwise GainOfLevel turns that feed into 0.
constexpr tLevelGain kLevelGains[] = {
    {"0", 1.0f},        {"-1", 0.8913f},  {"-3", 0.7079f},  {"-6", 0.5012f},  {"-7", 0.4467f},
    {"-8", 0.3981f},    {"-9", 0.3548f},  {"-10", 0.3162f}, {"-12", 0.2511f}, {"-12.5", 0.2371f},
    {"-13", 0.2239f},   {"-15", 0.1778f}, {"-16", 0.1585f}, {"-18", 0.1259f},
};

float GainOfLevel(std::string_view Level) {
    if (Level == "-") return 0.0f;
    for (const tLevelGain& g : kLevelGains)
        if (g.dB == Level) return g.Gain;
    return 0.0f;   // not reached: every level of the rows is listed
}

// Splits each row at single spaces, one token per column. A doubled space would count as an empty
// token with gain 0 and push the following columns one place right. Columns a row does not fill
// keep the 0 from the initialiser.
tStereoModeMix BuildDefaultMix() {
    tStereoModeMix m{};
    for (int32_t r = 0; r < StereoModeMixSize; ++r) {
        std::string_view row = kMixRows[r];
        int32_t c = 0;
        while (!row.empty() && c < StereoModeMixSize) {
            const size_t end = row.find(' ');
            m[r][c++] = GainOfLevel(row.substr(0, end));
            // The last token has no space after it; the remainder then becomes empty, which ends
            // the loop.
            row = end == std::string_view::npos ? std::string_view() : row.substr(end + 1);
        }
    }
    return m;
}

// Start rows of stereo modes 1..8 and the size of each mode's block.
constexpr int32_t kModeOffset[8] = {0, 1, 3, 6, 10, 10, 16, 16};
// Modes 5 and 6 share rows 10 to 15, and modes 7 and 8 share rows 16 to 23, so each pair has the
// same default gains. The last block ends at 16 + 8 = 24 rows.
constexpr int32_t kModeBlock[8] = {1, 2, 3, 4, 6, 6, 8, 8};

// The mode is tested first because it indexes kModeBlock. Index counts from 0 within the mode's
// own block, so mode 3 accepts 0 to 2.
bool InBlock(int32_t Mode, int32_t Index) { return Mode >= 1 && Mode <= 8 && Index >= 0 && Index < kModeBlock[Mode - 1]; }

// ---- Pan law ----

constexpr tResponsePoint kLinearPanPoints[] = {{0, 0.0f}, {1, 0.0f}, {127, 0.7f}, {128, 0.7f}, {254, 1.0f}, {255, 1.0f}};
constexpr tResponsePoint kSinePanPoints[] = {{0, 0.0f}, {255, 1.0f}};

// The seed keeps a pointer to the points, and Count has to match the array's length.
tResponseSeed PanSeed(tCurveType Curve, const tResponsePoint* Points, uint16_t Count) {
    tResponseSeed s;
    s.CurveType = Curve;
    s.UnitDesc = "%";
    s.nPoints = Count;
    s.ResponsePoints = Points;
    return s;
}

// Mode 2 gives the sine law and any other value the linear one. The caller passes the table in, so
// the tModuleMachineryTables constructor can use this without calling ModuleMachineryTables()
// while that static is still being built.
void BuildPanLaw(tResponseLUT& Table, int32_t Mode) {
    Table.fill(0.0f);
    if (Mode == 2) {
        CalculateResponseLUT(PanSeed(cv_Sine, kSinePanPoints, 2), Table);
        // The table has 127 and 128 as its two middle entries. Giving both their mean makes the
        // centre flat, as the linear points do with 0.7 at both.
        const float mean = (Table[127] + Table[128]) / 2.0f;
        Table[127] = Table[128] = mean;
    } else {
        CalculateResponseLUT(PanSeed(cv_Lin, kLinearPanPoints, 6), Table);
    }
}

} // namespace

// ==== Mix gains ====

const tStereoModeMix& DefaultStereoModeMix() {
    static const tStereoModeMix m = BuildDefaultMix();
    return m;
}

// Returns -1 for a mode outside 1 to 8; test the mode before using the result as an index.
int32_t StereoModeMixOffset(int32_t StereoMode) {
    return (StereoMode >= 1 && StereoMode <= 8) ? kModeOffset[StereoMode - 1] : -1;
}

float DefaultStereoModeMixGain(int32_t SourceMode, int32_t SourceIndex, int32_t DestMode, int32_t DestIndex) {
    if (!InBlock(SourceMode, SourceIndex) || !InBlock(DestMode, DestIndex)) return 0.0f;
    // Source mode 3, index 2 is row 3 + 2 = 5; destination mode 2, index 1 is column 1 + 1 = 2.
    // That cell is "-7", a gain of 0.4467.
    return DefaultStereoModeMix()[StereoModeMixOffset(SourceMode) + SourceIndex][StereoModeMixOffset(DestMode) + DestIndex];
}

// A source's own feed matrix wins over the default one. Modes 9 to 255 can get a gain only that
// way, since the default gives 0 for them.
float StereoModeMixGain(int32_t SourceMode, int32_t SourceIndex, int32_t DestMode, int32_t DestIndex) {
    if (SourceMode >= 1 && SourceMode <= 255) {
        if (tAudioSource* source = IOCalls().SoloMixSource(static_cast<uint8_t>(SourceMode)))
            // A leg the source does not have falls back to the default matrix.
            if (const tFeedMatrix* leg = source->GetFeedMatrix(SourceIndex); leg && DestMode >= 0 && DestIndex >= 0)
                return leg->GetNodeGain(static_cast<uint8_t>(DestMode), static_cast<uint8_t>(DestIndex));
    }
    return DefaultStereoModeMixGain(SourceMode, SourceIndex, DestMode, DestIndex);
}

// ==== Pan law ====

void SetupModuleResponseSeeds(int32_t Mode) { BuildPanLaw(ModuleMachineryTables().PanLaw, Mode); }

// The address stays the same when the law is rebuilt; only the contents change.
pResponseLUT PanLawTable() { return &ModuleMachineryTables().PanLaw; }

// ==== Held-back messages ====

tDeferredMessageSender::~tDeferredMessageSender() {
    if (FOwner) ForgetModuleReferences(*FOwner);
}

// Unforced calls hold the list back twice: with entries waiting, the first and second call only
// count, and the third sends. Force sends at once. An empty list returns before the count is
// touched.
void SendDeferredEngineMessages(bool Force) {
    tModuleMachinery& M = ModuleMachinery();
    if (M.DeferredList.Count() == 0) return;
    if (!Force && M.DeferredCalls < 2) {
        ++M.DeferredCalls;
        return;
    }
    if (EngineState().EngineTraceEnabled)
        CallMessageProc("Sending " + std::to_string(M.DeferredList.Count()) + " deferred messages");
    // The entries as they are now; the list is emptied afterwards.
    std::vector<tController*> entries;
    entries.reserve(static_cast<size_t>(M.DeferredList.Count()));
    for (tController* c : M.DeferredList) entries.push_back(c);
    for (tController* c : entries) {
        // The cast finds out whether the owning module can send deferred messages; entries of
        // other modules are passed over and dropped with the list.
        auto* sender = dynamic_cast<tDeferredMessageSender*>(c->Parent);
        if (!sender) continue;
        if (c->ID.Parameter == DeferredFaderParameter) sender->SendFaderEngineMessage();
        else if (c->ID.Parameter == DeferredMuteParameter) sender->SendMuteEngineMessage();
    }
    M.DeferredList.Clear();
    M.DeferredCalls = 0;
}

// Keeps the three lists free of pointers to a module that is going away, which the timer and the
// deferred sender would otherwise follow.
void ForgetModuleReferences(const tModule& Module) {
    // Let go of already, with the other modules of its channels.
    if (ModuleReleased(Module)) return;
    tModuleMachinery& M = ModuleMachinery();
    // Repeats until nothing is extracted, so a module listed more than once is removed completely.
    while (M.TimedBackStopFaders.Extract(&Module)) {
    }
    while (M.GateModesChanged.Extract(&Module)) {
    }
    // Runs from the end because removing an entry shifts the later ones down; a forward walk would
    // skip the neighbour of each removed entry.
    for (int i = M.DeferredList.Count() - 1; i >= 0; --i)
        if (M.DeferredList[i]->Parent == &Module) M.DeferredList.Extract(M.DeferredList[i]);
}

// ==== The module service clock ====

void StartModuleServiceClock() {
    // The timer is created on the first call and kept; later calls only enable it again, so
    // calling this while it runs is harmless.
    TOwned<TTimer>& clock = ModuleMachinery().ServiceClock;
    if (!clock) {
        clock = MakeOwned<TTimer>(nullptr);
        clock->SetInterval(ModuleServiceInterval);
        clock->OnTimer = [](TObject*) { ServiceModuleTimers(); };
    }
    clock->SetEnabled(true);
}

TTimer* ModuleServiceClock() { return ModuleMachinery().ServiceClock.get(); }

void ServiceModuleTimers() {
    tModuleMachinery& M = ModuleMachinery();
    // A tick may take modules out of a list (or a module may go): walk copies, and step
    // only those still listed.
    std::vector<tModule*> backstops, gates;
    // Both copies are taken before any step, so a gate module listed by a fader's tick waits for
    // the next tick. IndexOf compares addresses only, so it can run before the pointer is
    // followed.
    for (tModule* m : M.TimedBackStopFaders) backstops.push_back(m);
    for (tModule* m : M.GateModesChanged) gates.push_back(m);
    for (tModule* m : backstops)
        if (M.TimedBackStopFaders.IndexOf(m) >= 0)
            if (auto* timed = dynamic_cast<tBackstopTimed*>(m)) timed->BackstopFaderTimer();
    for (tModule* m : gates)
        if (M.GateModesChanged.IndexOf(m) >= 0)
            if (auto* timed = dynamic_cast<tModeChangeTimed*>(m)) timed->ModeChangedTimer();
    // With nothing left to step, the clock stops itself.
    if (M.TimedBackStopFaders.Count() == 0 && M.GateModesChanged.Count() == 0 && M.ServiceClock)
        M.ServiceClock->SetEnabled(false);
}

// ==== Mix-minus ====

int32_t FindFreeAllocationRun(int32_t Count) {
    // Returns the first index of Count free entries in a row, or -1. Enough free entries in total
    // is not sufficient; they must also be adjacent.
    const tModuleMachinery& M = ModuleMachinery();
    if (static_cast<int64_t>(M.MixMinusCapacity) - M.MixMinusCount < Count) return -1;
    if (Count <= 0) return -1;
    for (int32_t i = 0; i + Count <= 256; ++i) {
        int32_t k = 0;
        while (k < Count && !M.MixMinusMap.test(static_cast<size_t>(i + k))) ++k;
        if (k == Count) return i;
        // The loop's own ++i then steps past the used entry. For Count 4 with entry 2 used, the
        // search from 0 stops at k = 2, i becomes 2, and the next try starts at 3.
        i += k;   // the run cannot start before the used entry just found
    }
    return -1;
}

void ResetMixMinusAllocation() {
    tModuleMachinery& M = ModuleMachinery();
    M.MixMinusCount = 0;
    M.MixMinusMap.reset();
    // Entries from the capacity up to 255 are marked as used, so FindFreeAllocationRun cannot hand
    // out a run reaching beyond the capacity.
    for (uint32_t i = M.MixMinusCapacity; i <= 255; ++i) M.MixMinusMap.set(i);
}

// ==== Solo, automation, delay ====

void ResetSoloClear() {
    // Goes through the places filled by NoteModuleReference; a place still empty is skipped.
    for (tModule* solo : ModuleRefs().SoloModules) {
        if (!solo) continue;
        tController* clear = solo->FindController(0, 3);
        // Input is given only when the value is not already 0, so a cleared control gets no
        // needless event.
        if (clear && clear->OutputValue != 0) clear->DirectInput(TransportState().Timecode.load(), 0.0f);
    }
}

// Controllers already at amOff or below are left alone. The touched mode is set as well as the
// current one, so both read off afterwards.
void ResetControllerAutoModes(tModule& Module) {
    for (tController* c : Module) {
        if (c->AutoMode <= amOff) continue;
        c->ModeInput(amOff);
        c->TouchedAutoMode = amOff;
    }
}

// The result indexes both DelayMax and DelayInUse. Types 1 to 4 give 0, type 15 gives 2, and
// everything else, type 0 included, gives 1.
int32_t DelayKind(uint8_t ChannelType) {
    if (ChannelType >= 1 && ChannelType <= 4) return 0;
    if (ChannelType == 15) return 2;
    return 1;
}

// A limit of 0 means unlimited. Otherwise the total may just reach the limit: with a limit of 100
// and 90 in use, 10 more passes and 11 does not. Nothing is reserved here.
bool CheckDelayAvailable(const tController& Controller, int32_t Amount) {
    const int32_t kind = DelayKind(Controller.ID.ChannelType);
    const int32_t most = ModuleMachineryTables().DelayMax[kind];
    if (most == 0) return true;
    return ModuleMachinery().DelayInUse[kind] + Amount <= most;
}

void RecallHook(bool Flag) { (void)Flag; }

// ==== Unit state ====

tModuleMachinery::tModuleMachinery() {
    // Makes a new session start with the same blocked entries that ResetMixMinusAllocation sets.
    for (uint32_t i = MixMinusCapacity; i <= 255; ++i) MixMinusMap.set(i);
}

tModuleMachinery& ModuleMachinery() { return Session().Part<tModuleMachinery>(); }

// Builds the linear law at once, so the table is usable before SetupModuleResponseSeeds runs.
tModuleMachineryTables::tModuleMachineryTables() { BuildPanLaw(PanLaw, 1); }

tModuleMachineryTables& ModuleMachineryTables() {
    static tModuleMachineryTables t;
    return t;
}

// Restores the static tables only: linear pan law, and delay limits of 0, which
// CheckDelayAvailable reads as no limit. The session's lists and counts are not touched.
void ResetModuleMachinery() {
    tModuleMachineryTables& T = ModuleMachineryTables();
    BuildPanLaw(T.PanLaw, 1);
    T.DelayMax.fill(0);
}

// The variable exists for its initialiser, which registers the reset during static initialisation.
[[maybe_unused]] const bool ModuleMachineryResetRegistered = RegisterUnitReset("ModuleMachinery", &ResetModuleMachinery);

} // namespace zx
