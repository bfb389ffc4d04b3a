/*
 * Keeps a 64-bit set of assigned sends for each matrix input and applies encoder steps and typed
 * values to those sends together. Typed text goes through ParseNodeEntry to become decibels or
 * seconds, then ApplyNodeEntry writes it; NodeControl handles steps and switching. Both reach the
 * controllers through ForEachAssignedNode and switch a send on when its level leaves the bottom.
 * The assignments belong to the session, while the view state is a process-wide static. Changes to
 * assignments or to the safe state are announced to the listeners.
 */
#include "io/MatrixInputs.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint8_t ParamDelaySwitch = 7, ParamDelay = 8, ParamLevel = 36, ParamOn = 37;
constexpr float OffLevel = -150, MaxLevel = 10, MaxDelay = 1.3f;
constexpr uint16_t AllSafeBit = 1u << 11;

tGroup* MatrixInputGroup() {
    tConsole* c = Console();
    return c ? c->FindGroup(ctMatrixInputs) : nullptr;
}

// The assigned node controllers with the parameter, matrix input by matrix input.
template <class F> void ForEachAssignedNode(uint8_t Parameter, F&& Proc) {
    // The low byte of the channel ID selects the set, so inputs numbered 64 or more are passed
    // over. Bits beyond the console's present output count stay stored but are not visited, and a
    // send without the wanted controller is skipped.
    tGroup* g = MatrixInputGroup();
    if (!g) return;
    const int32_t outputs = std::min(MatrixOutputCount(), MaxMatrixNodeOutputs);
    for (tChannel* ch : *g) {
        const int32_t n = ch->DataRec.ID & 0xFF;
        if (n >= MaxMatrixNodeInputs) continue;
        const uint64_t set = MatrixInputsState().NodeAssignments[static_cast<size_t>(n)];
        for (int32_t b = 0; b < outputs; ++b) {
            if (!((set >> b) & 1u)) continue;
            tModule* send = ch->FindModule(mtMatrixSend, static_cast<uint8_t>(b));
            if (tController* c = send ? send->FindController(static_cast<uint8_t>(b), Parameter) : nullptr) Proc(*c);
        }
    }
}

// Trailing spaces are accepted but other trailing text is not: "12 " reads as 12, while "12x" and
// empty text clear Ok. The returned number means nothing until Ok has been tested.
float ReadNumber(const std::string& Text, bool& Ok) {
    const char* s = Text.c_str();
    char* end = nullptr;
    const float v = std::strtof(s, &end);
    while (end && *end == ' ') ++end;
    // "nan" and "inf" read as numbers but are no value to set.
    Ok = end != s && end && *end == '\0' && std::isfinite(v);
    return v;
}

// The number in the unit shown, in seconds.
std::optional<float> DelaySeconds(float v, const std::string& Units) {
    if (Units == "mS") return v / 1000;
    if (Units == "uS") return v / 1000000;
    // Distances become the time sound needs for them, at 1126 feet or 343.2 metres per second.
    if (Units == "ft") return v / 1126;
    if (Units == "M") return v / 343.2f;
    if (Units == "bpm") {
        tConsole* c = Console();
        tGroup* g = c ? c->FindGroup(ctSolo) : nullptr;
        // One beat lasts 60 / v seconds, scaled by quarters of RepeatsPerBar: 120 bpm with 4
        // repeats gives 0.5 s. Zero is returned as it is, which avoids the division.
        return (v != 0 && g) ? g->RepeatsPerBar / 4.0f * (60 / v) : v;
    }
    // Frames need the timecode's rate, which this entry does not offer.
    if (Units == "fps") return std::nullopt;
    return v;
}

} // namespace

tMatrixInputsGlobals& MatrixInputsGlobals() {
    static tMatrixInputsGlobals g;
    return g;
}

tMatrixInputsState& MatrixInputsState() { return Session().Part<tMatrixInputsState>(); }

tListenerList<>& MatrixInputsChanged() { return MatrixInputsState().Changed; }

int32_t MatrixInputCount() { return ConsoleMapGlobals().ConsoleRec.nMatrixInputs; }
int32_t MatrixOutputCount() { return ConsoleMapGlobals().ConsoleRec.nMatrixOutputs; }

bool NodeAssigned(int32_t MatrixInput, int32_t Output) {
    // The range test also protects the shift below, which is undefined for a negative count or one
    // of 64 and more.
    if (MatrixInput < 0 || MatrixInput >= MaxMatrixNodeInputs || Output < 0 || Output >= MaxMatrixNodeOutputs) return false;
    return (MatrixInputsState().NodeAssignments[static_cast<size_t>(MatrixInput)] >> Output) & 1u;
}

void SetNodeAssigned(int32_t MatrixInput, int32_t Output, bool Assigned) {
    if (MatrixInput < 0 || MatrixInput >= MaxMatrixNodeInputs || Output < 0 || Output >= MaxMatrixNodeOutputs) return;
    uint64_t& set = MatrixInputsState().NodeAssignments[static_cast<size_t>(MatrixInput)];
    const uint64_t bit = uint64_t{1} << Output;
    set = Assigned ? set | bit : set & ~bit;
    MatrixInputsChanged().Announce();
}

bool AnyNodeAssigned() {
    const auto& sets = MatrixInputsState().NodeAssignments;
    return std::any_of(sets.begin(), sets.end(), [](uint64_t s) { return s != 0; });
}

void SetAllNodeAssignments(bool Assigned) {
    const int32_t outputs = std::clamp(MatrixOutputCount(), 0, MaxMatrixNodeOutputs);
    // Shifting a 64-bit value by 64 is undefined, so a full set is written out separately. With 8
    // outputs the mask is 255.
    const uint64_t all = outputs >= 64 ? ~uint64_t{0} : (uint64_t{1} << outputs) - 1;
    const int32_t inputs = std::clamp(MatrixInputCount(), 0, MaxMatrixNodeInputs);
    auto& sets = MatrixInputsState().NodeAssignments;
    // Clearing the whole array first leaves inputs beyond the console's count unassigned even when
    // the rest are filled.
    sets.fill(0);
    if (Assigned)
        for (int32_t n = 0; n < inputs; ++n) sets[static_cast<size_t>(n)] = all;
    MatrixInputsChanged().Announce();
}

void CheckOnSwitch(tController& GainControl) {
    // Must follow the level change, because it compares the value still in output with the next
    // one. Going from -150 to -20 dB switches the send on; going from -60 to -20 leaves a
    // switched-off send off.
    if (!(GainControl.OutputValue == OffLevel && GainControl.NextValue > OffLevel) || !GainControl.Parent) return;
    tController* on = GainControl.Parent->FindController(GainControl.ID.Band, ParamOn);
    if (on && on->NextValue == 0) on->SetFromSurface(false, 1);
}

void NodeControl(int32_t dPos, bool DelaysPage, int32_t nWS) {
    const uint8_t param = dPos != 0 ? (DelaysPage ? ParamDelay : ParamLevel) : (DelaysPage ? ParamDelaySwitch : ParamOn);
    const bool option = ControllerSettings().OptionAll;
    if (param == ParamDelaySwitch) ControllerSettings().WarningScreenIndex = nWS;
    std::optional<float> switchTo;
    ForEachAssignedNode(param, [&](tController& c) {
        if (!c.SecurityCheck(nWS)) {
            c.StoreTallyOutput(false);
            return;
        }
        if (dPos == 0) {
            // The first node that passes the lock decides for the rest, so a mix of on, off, off
            // ends with them all off instead of each one flipping.
            if (!switchTo) switchTo = c.NextValue == 0 ? 1.0f : 0.0f;
            c.SetFromSurface(option, *switchTo);
            return;
        }
        const pResponseLUT table = c.CurrentResponseLUT;
        if (!table) return;
        // The step is taken from the table place of the next value, not the output value, so quick
        // steps add up. The clamp holds the index within 0..255 at both ends.
        int32_t index = std::clamp(c.ResponseLUTIndex(true, c.NextValue) + dPos, 0, 255);
        if (param == ParamLevel) {
            // A single step up from the bottom skips place 1 and lands on place 2.
            if (dPos == 1 && index == 1) index = 2;
            // Where neighbouring places both hold 0 dB, a single step down would set 0 again;
            // moving one place further lets the level leave 0.
            if (dPos == -1 && c.NextValue == 0 && (*table)[static_cast<size_t>(index)] == 0) index = std::max(index - 1, 0);
        }
        c.SetFromSurface(option, (*table)[static_cast<size_t>(index)]);
        if (param == ParamLevel) CheckOnSwitch(c);
    });
}

std::optional<float> ParseNodeEntry(const std::string& Text, const std::string& Units, bool DelaysPage,
                                    bool Absolute) {
    bool ok = false;
    if (!DelaysPage) {
        std::string lower;
        for (char ch : Text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower == "off") return OffLevel;
        const float v = ReadNumber(Text, ok);
        if (!ok) return std::nullopt;
        // A relative level is returned unlimited, since only its sum with each node's value can be
        // checked against the range; ApplyNodeEntry does that.
        return Absolute ? std::clamp(v, OffLevel, MaxLevel) : v;
    }
    const float v = ReadNumber(Text, ok);
    if (!ok) return std::nullopt;
    std::optional<float> s = DelaySeconds(v, Units);
    if (!s) return std::nullopt;
    // 2000 mS becomes 2 s and is cut to 1.3. A relative -5 mS stays -0.005 s, whereas the same
    // absolute entry gives 0.
    const float seconds = std::clamp(*s, -MaxDelay, MaxDelay);
    return (Absolute && seconds < 0) ? 0.0f : seconds;
}

void ApplyNodeEntry(float Value, bool DelaysPage, bool Relative) {
    const uint8_t param = DelaysPage ? ParamDelay : ParamLevel;
    ForEachAssignedNode(param, [&](tController& c) {
        float v = Value;
        // Each node starts from its own next value, so differences between nodes survive until a
        // limit is met: -145 dB and -100 dB lowered by 10 become -150 and -110. An absolute value
        // is written as given, so the caller must have limited it.
        if (Relative) v = DelaysPage ? std::clamp(c.NextValue + v, 0.0f, MaxDelay) : std::clamp(c.NextValue + v, OffLevel, MaxLevel);
        c.SetFromSurface(false, v);
        if (!DelaysPage) CheckOnSwitch(c);
    });
}

bool AllMatrixInputsSafe() { return (ConsoleMapGlobals().ConsoleRec.MiscOptions & AllSafeBit) != 0; }

void MatrixSafeCommand(int32_t Value, bool ToNetwork) {
    const bool safe = Value != 0;
    // The flags are stored with the session; the start of a session re-applies the stored
    // setting, which changes nothing and so marks nothing.
    bool changed = false;
    if (tGroup* g = MatrixInputGroup())
        for (tChannel* ch : *g) {
            // The old flag has to be compared before it is overwritten on the next line, or no
            // change would be noticed.
            changed |= ch->DataRec.SnapshotSafe.test(0) != safe;
            ch->DataRec.SnapshotSafe.set(0, safe);
        }
    uint16_t& misc = ConsoleMapGlobals().ConsoleRec.MiscOptions;
    const auto next = safe ? static_cast<uint16_t>(misc | AllSafeBit) : static_cast<uint16_t>(misc & ~AllSafeBit);
    changed |= next != misc;
    misc = next;
    if (changed) SetSessionModified(true);
    // Listeners are told even when nothing changed, unlike the session's modified mark.
    MatrixInputsChanged().Announce();
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MatrixInputsCommandSection, MatrixSafeSubID, 0, safe ? 1 : 0);
}

void RegisterMatrixInputsCommands() {
    EnsureCommandList();
    CommandList().CreateItem(MatrixInputsCommandSection, MatrixSafeSubID, "Matrix Safe", 0,
                             [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) {
                                 MatrixSafeCommand(Value, ToNetwork);
                             },
                             0, 1);
}

namespace {
// Only the view state is put back to its defaults here; the node assignments go with their
// session.
[[maybe_unused]] const bool MatrixInputsResetRegistered = RegisterUnitReset("MatrixInputs", [] {
    MatrixInputsGlobals() = tMatrixInputsGlobals();
});
} // namespace

} // namespace zx
