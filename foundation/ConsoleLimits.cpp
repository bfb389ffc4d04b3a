/*
 * Answers console-wide questions by console type, effect type or controller entry, and sends
 * settings on to the engine and the surface controllers. The per-model limits share one constant
 * table: a lookup finds the row, then the session's flags choose the value. FX slots are found and
 * claimed in two separate steps, so a caller must claim what it found before the next search. The
 * solo warning keeps its state in one unit-wide object that the registered reset restores.
 */
#include "foundation/ConsoleLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EffectCalls.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/IOCalls.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/WarningPopUps.h"
#include "platform/UnitState.h"

namespace zx {

// ==== Per-model limits ====

namespace {

// Which session flag picks the second value of a pair.
enum class tDep : uint8_t { None, Ext, Theatre, ExtOrTheatre };

// One limit with its two candidate values. Fixed fills both with the same number, so the flags
// cannot change it.
struct tLimit {
    uint16_t Plain;
    uint16_t Other;   // with the flag(s) of Dep
    tDep Dep;
};
constexpr tLimit Fixed(uint16_t v) { return {v, v, tDep::None}; }
constexpr tLimit Ext(uint16_t a, uint16_t b) { return {a, b, tDep::Ext}; }
constexpr tLimit Theatre(uint16_t a, uint16_t b) { return {a, b, tDep::Theatre}; }

struct tModelLimits {
    uint8_t Type;
    tLimit Processing;
    tLimit Buss;
    tLimit Matrix;
    uint16_t MatrixWithFlag;   // 0: the flag argument does not count
    bool MatrixExtFirst;       // the model-extension value wins over the flag value
    tLimit Vantle;
};

// Laid out like the model table: processing, busses, matrix outputs, branded processing.
constexpr tModelLimits kModelLimits[] = {
    {14, Fixed(253),      Fixed(128),      Fixed(32),         0, false, Fixed(0)},
    {15, Fixed(120),      Fixed(52),       Fixed(16),         0, false, Fixed(0)},
    {16, Fixed(96),       Fixed(52),       Fixed(12),         8, false, Fixed(0)},
    {17, Fixed(144),      Ext(68, 76),     Theatre(24, 36),   0, false, Fixed(0)},
    {18, Ext(48, 80),     Fixed(28),       Ext(8, 12),        8, false, Fixed(0)},
    {19, Fixed(253),      Fixed(128),      Theatre(24, 36),   0, false, Fixed(0)},
    {20, Fixed(144),      Ext(68, 76),     Theatre(24, 36),   0, false, Fixed(0)},
    {21, Ext(256, 510),   Ext(132, 252),   Ext(48, 64),       0, false, Fixed(80)},
    {22, Ext(72, 96),     Ext(40, 52),     Fixed(12),         8, false, Fixed(0)},
    {23, Ext(128, 156),   Ext(68, 76),     Theatre(24, 36),   0, false, {36, 48, tDep::ExtOrTheatre}},
    {24, Ext(256, 510),   Ext(132, 252),   Ext(36, 48),       0, false, Fixed(64)},
    {25, Ext(72, 96),     Ext(40, 52),     Theatre(12, 24),   0, false, Ext(24, 36)},
    {26, Ext(384, 510),   Ext(196, 252),   Fixed(64),         0, false, Fixed(128)},
    {27, Ext(80, 256),    Ext(28, 132),    Ext(12, 24),       8, true,  Fixed(20)},
};

const tModelLimits* ModelLimits(uint8_t ConsoleType) {
    for (const tModelLimits& m : kModelLimits)
        if (m.Type == ConsoleType) return &m;
    return nullptr;
}

// Reads the session flags on each call, so a limit can change when a flag does. Type 17 has 68
// busses, or 76 with the model-extension flag; the theatre flag does not affect them.
uint16_t Pick(const tLimit& l) {
    const tConsoleMapGlobals& g = ConsoleMapGlobals();
    switch (l.Dep) {
        case tDep::Ext: return g.ModelExtensionFlag ? l.Other : l.Plain;
        case tDep::Theatre: return g.TheatreFlag ? l.Other : l.Plain;
        case tDep::ExtOrTheatre: return (g.ModelExtensionFlag || g.TheatreFlag) ? l.Other : l.Plain;
        case tDep::None: break;
    }
    return l.Plain;
}

} // namespace

uint16_t ConsoleProcessingLimit(uint8_t ConsoleType) {
    const tModelLimits* m = ModelLimits(ConsoleType);
    return m ? Pick(m->Processing) : 0;
}

uint16_t ConsoleBussLimit(uint8_t ConsoleType) {
    const tModelLimits* m = ModelLimits(ConsoleType);
    return m ? Pick(m->Buss) : 0;
}

uint16_t ConsoleMatrixOutputLimit(uint8_t ConsoleType, bool flag) {
    const tModelLimits* m = ModelLimits(ConsoleType);
    if (!m) return 0;
    // The flag value replaces the table pair unless the row lets the model extension win. Type 27
    // with the flag gives 8, but 24 once the extension is on; type 18 with the flag gives 8 either
    // way.
    const bool extWins = m->MatrixExtFirst && ConsoleMapGlobals().ModelExtensionFlag;
    if (m->MatrixWithFlag != 0 && flag && !extWins) return m->MatrixWithFlag;
    return Pick(m->Matrix);
}

uint16_t VantleChannelLimit(uint8_t ConsoleType) {
    const tModelLimits* m = ModelLimits(ConsoleType);
    return m ? Pick(m->Vantle) : 0;
}

// Depends on the bus mode alone, not on the session flags: type 23 gives 36 in mode 2 and 24 in
// every other mode.
uint16_t ConsoleVariantChannelLimit(uint8_t ConsoleType, uint8_t BusMode) {
    switch (ConsoleType) {
        case 23: return BusMode == 2 ? 36 : 24;
        case 25: return BusMode == 2 ? 24 : 12;
        default: return 0;
    }
}

void SetVantleChannelsAvailable(int32_t n) { VantleSetChannelsAvailable(n); }

// ==== FX resource map ====

std::string FXEffectTypeName(int32_t EffectType) {
    switch (EffectType) {
    case 3: return "Enhancer";
    case 7: return "Mono Simple Delay";
    case 8: return "Stereo Simple Delay";
    case 9: return "Mono Studio Delay";
    case 10: return "Stereo Studio Delay";
    case 11: return "TenTap Delay";
    case 12: return "Chorus";
    case 13: return "PitchShift";
    case 64: return "Mono Reverb";
    case 65: return "MonoToStereo Reverb";
    case 66: return "Stereo Reverb";
    case 67: return "Dual Reverb";
    case 68: return "StereoToQuad Reverb";
    case 69: return "Quad Reverb";
    default: return "unknown (" + std::to_string(EffectType) + ")";
    }
}

// Looks upward from the start of the effect's region for a free run. Types 20151..20175 begin at
// slot 128; for the others EffectDSP answers 0 or 1, giving slot 0 or 64, and any other answer
// means no slot. Nothing is claimed here, so a second search without a claim returns the same
// slot.
int32_t tFXResources::FindFreeFXResource(int32_t Count, uint16_t EffectType) const {
    if (Count < 1) return -1;
    int32_t start = 0;
    int32_t size = Sizes[0];
    if (EffectType >= FirstSecondSizeEffect && EffectType <= LastSecondSizeEffect) {
        size = Sizes[1];
        start = 128;
    } else {
        const int32_t dsp = EffectCalls().EffectDSP(EffectType, Count);
        if (dsp == 0) start = 0;
        else if (dsp == 1) start = 64;
        else return -1;
    }
    // With the default sizes of 128 and 64 both kinds search 64 slots. A smaller size narrows the
    // search, but a larger one does not widen it into the next region.
    const int32_t span = std::min(size, 64);
    // Slots past the map count as used.
    auto runFree = [&](int32_t p) {
        for (int32_t j = p; j < p + Count; ++j)
            if (j < 0 || j >= FXResourceSlots || Used[static_cast<size_t>(j)]) return false;
        return true;
    };
    // The loop can stop on a run that crosses the region's end, so the return checks the position
    // again: with start 64, span 64 and Count 4 the last accepted slot is 124. A Count above the
    // span always gives -1.
    int32_t p = start;
    while (!runFree(p) && p < start + span) ++p;
    return p > start + span - Count ? -1 : p;
}

// Clips the run to the map, so a Start of -1 with Count 4 still marks slots 0 to 2. Callers must
// therefore test the search result for -1 before claiming.
void tFXResources::Mark(int32_t Start, int32_t Count, bool aUsed) {
    for (int32_t j = std::max(Start, 0); j < Start + Count && j < FXResourceSlots; ++j)
        Used[static_cast<size_t>(j)] = aUsed;
}

void tFXResources::ClaimFXResource(int32_t Start, int32_t Count) { Mark(Start, Count, true); }

void tFXResources::ReleaseFXResource(int32_t Start, int32_t Count) { Mark(Start, Count, false); }

tFXResources& FXResources() { return Session().FXResources; }

// ==== Controller value text ====

namespace {

std::string Formatted(const char* Format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, Format, v);
    return buf;
}

// Halves go to the even neighbour; texts of values beyond the integers are printed whole.
std::string RoundedText(double v, const char* Format = "%lld") {
    const double r = std::nearbyint(v);
    // Converting NaN, an infinity or an out-of-range value to long long is undefined, so these
    // stay floating point.
    if (!std::isfinite(r) || std::fabs(r) > 9.0e15) return Formatted("%.0f", r);
    char buf[64];
    std::snprintf(buf, sizeof buf, Format, static_cast<long long>(r));
    return buf;
}

} // namespace

// Data type 0 is a switch or whole number, type 1 a number with units, and any other type gives an
// empty text. The order of the tests matters, since an earlier one takes values that a later one
// would format differently.
tShortString<31> ControllerValueText(const tControllerLibrary& Entry, float x) {
    const double v = x;
    const tResponseSeed* seed = Entry.ResponseSeed;
    const std::string seedUnits = seed ? seed->UnitDesc.str() : std::string();
    const std::string units = Entry.Units.str();
    switch (Entry.DataType) {
        case 0: {
            if (seed) return RoundedText(v);
            const double r = std::nearbyint(v);
            if (r == -1) return "toggle";
            if (r == 0) return "off";
            if (r == 1) return "on";
            return RoundedText(v);
        }
        case 1: {
            if (units == "%" && seed && seedUnits == "%") return RoundedText(v * 100.0, "%-3lld");
            if (v >= -151 && v <= -149 && units == "dB") return "OFF";
            // The negated less-than also catches NaN. The rounded value is tested, so 99.6 counts
            // as 100 and prints without decimals.
            if (!(std::fabs(std::nearbyint(v)) < 100) || !seed || seedUnits.empty() || seedUnits == "?")
                return Formatted("%-3.0f", v);
            if ((ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x04) && seedUnits == "dB") return Formatted("%-2.0f", v);
            // Below 10 a value gets two decimals, as in 5.25; from 10 on it gets one, so 12.34
            // prints as 12.3. Values in dB that get this far have one decimal.
            if (std::fabs(v) < 10 && units != "dB") return Formatted("%-1.2f", v);
            return Formatted("%-2.1f", v);
        }
        default: return "";
    }
}

// ==== Warnings ====

void WarnMaximumSolos(int32_t PositionIndex) {
    tConsoleUnitGlobals& g = ConsoleUnitGlobals();
    if (g.MaximumSolosWarningShowing) return;
    // A warning that could not be shown is never closed: it must not hold back the next one.
    const int32_t shown = FormCalls().ShowWarning(PositionIndex, MaximumSolosText);
    if (shown == 0) return;
    g.MaximumSolosWarningShowing = true;
    // The handler compares the closed pop-up's number with the one shown here, so another pop-up
    // closing leaves the flag set.
    g.MaximumSolosWarningClose = WarningPopUps().Closed.Subscribe([shown](int32_t Closed) {
        if (Closed == shown) MaximumSolosWarningClosed();
    });
}

void MaximumSolosWarningClosed() {
    tConsoleUnitGlobals& g = ConsoleUnitGlobals();
    g.MaximumSolosWarningShowing = false;
    g.MaximumSolosWarningClose.Reset();
}

// ==== Engine settings ====

void SendEngineGlobals() {
    IOCalls().SelectSyncSource();
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // One header serves every message and is filled anew for each, so an Init call must stay
    // directly ahead of its send.
    tEngineHeader h;
    InitEngineHeader(9, h);
    SendEngineMessageFloat(h, rec.SampleFrequency);
    InitEngineHeaderAddress(2358, 2, 0, h, 0);
    SendEngineMessageFloat(h, rec.OscFrequency);
    // The position in this array becomes the band in the address, so the order must stay. The
    // first two levels are fixed; the other two come from the console record.
    const std::array<float, 4> levels{-18.0f, -18.0f, rec.OscLevel, rec.OscSurroundIDLevel};
    for (uint16_t band = 0; band < levels.size(); ++band) {
        InitEngineHeaderAddress(2364, band, 0, h, 0);
        SendEngineMessageFloat(h, DBToLinear(levels[band]));
    }
    InitEngineHeader(3088, h);
    SendEngineMessageFloat(h, 0.04f);
    InitEngineHeader(3089, h);
    SendEngineMessage(h, 64);
}

// ==== Aux-to-faders switches ====

namespace {

constexpr uint8_t FaderModule = 12;
constexpr uint8_t SendsToFadersParameter = 16;

// An on value of 1 becomes 3 while the option bit is set; 0 stays 0.
uint8_t WithGroupSends(uint8_t Value) {
    // Bit 1 of MoreMiscOptions: the sends also go to group and buss faders.
    return (Value == 1 && (ConsoleMapGlobals().ConsoleRec.MoreMiscOptions & 0x02)) ? Value + 2 : Value;
}

int32_t TimeStamp() { return static_cast<int32_t>(Shared().ConsoleTickCounter.load()); }

} // namespace

// Reduces the controller's present value to on or off and sends it again, so a changed group-sends
// option takes effect: a held 3 becomes 1 once the bit is cleared. NaN counts as on.
void ResendAuxMasterSwitch() {
    tController* c = ModuleRefs().AuxSendsToFadersController;
    if (!c) return;
    const float v = c->OutputValue;
    const uint8_t on = (std::isnan(v) || v > 0) ? 1 : 0;
    SetAuxMasterSwitch(WithGroupSends(on));
}

void SetAuxMasterSwitch(float Value) {
    if (tController* c = ModuleRefs().AuxSendsToFadersController) c->SurfaceInput(TimeStamp(), Value);
}

// Sends 0, 1 or 3, built from bit 2 of InputAssignment and the group-sends option, to the active
// solo channels whose ID has the aux output type in its high byte.
void ResendSoloSwitch() {
    const uint8_t on = (ConsoleMapGlobals().ConsoleRec.InputAssignment & 0x04) ? 1 : 0;
    const float value = WithGroupSends(on);
    for (const tModule* solo : ModuleRefs().SoloModules) {
        if (!solo) continue;
        for (tChannel* ch : solo->ActiveSoloChannels()) {
            if (!ch || (ch->DataRec.ID >> 8) != ctAuxOutputs) continue;
            if (tController* c = ch->FindController(FaderModule, 0, SendsToFadersParameter)) c->SetFromSurface(false, value);
        }
    }
    // An off value reaches the channels above but leaves the master switch as it is.
    if (value != 0) SetAuxMasterSwitch(value);
}

// ==== State ====

tConsoleUnitGlobals& ConsoleUnitGlobals() {
    static tConsoleUnitGlobals g;
    return g;
}

void ResetConsoleUnitGlobals() { ConsoleUnitGlobals() = tConsoleUnitGlobals{}; }

[[maybe_unused]] const bool ConsoleLimitsResetRegistered = RegisterUnitReset("ConsoleLimits", &ResetConsoleUnitGlobals);

} // namespace zx
