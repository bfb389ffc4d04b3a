/*
 * Edits a copy of the console's structure, made of channel counts by width, options, title and
 * channel order lists, and holds it to the limits of the console type and bus mode. Open fills the
 * copy from the running console and stores the values that Revert puts back, so it has to come
 * first. A typed count is clamped with RecalcAudioResources and the matching list then follows it,
 * while row edits change list and count together. Aux and group lists stay empty until they are
 * needed, so an empty one is read as not yet built. SetInitialBussIDs carries the lists over into
 * the buss table of the channel allocation.
 */
#include "session/SessionStructure.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/IOCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "modules/ModuleTypes.h"
#include "modules/OutputSocketModule.h"

namespace zx {

namespace {

// The audio I/O command that copies a rack's inputs to another rack's outputs (the source
// rack as index, the target as value, 0 none), and the mode of a plain socket copy.
constexpr uint16_t SessionStructureAudioIOSection = 2000;
constexpr uint16_t CopyAudioToPortCommand = 11;
constexpr uint16_t CopyAudioMode = 1;

// Widths the editor offers, narrowest first.
constexpr std::array<uint8_t, 6> OfferedWidths{1, 2, 3, 4, 6, 8};

// The live record, not the edited copy: comparing the two shows what the edit changes.
const tConsoleRec& RunningRec() { return ConsoleMapGlobals().ConsoleRec; }

// The editor counts every input at width 1; a record that counts its stereo inputs at width
// 2 would otherwise lose them from the input list.
int32_t InputTotal(const tConsoleRec& R) {
    int32_t n = 0;
    for (uint16_t c : R.nInputs) n += c;
    return n;
}
// Works on its own copy, so the caller's record is untouched. Counts of 40 at width 1 and 8 at
// width 2 become 48 at width 1; the sum is capped at 65535 to fit the field.
tConsoleRec Folded(tConsoleRec R) {
    const int32_t total = InputTotal(R);
    R.nInputs = {};
    R.nInputs[0] = static_cast<uint16_t>(std::min<int32_t>(total, UINT16_MAX));
    return R;
}

// Eight members to a byte, lowest bit first: member 13 is bit 5 of byte 1.
bool InByteSet(const tByteSet256& Set, uint8_t n) { return (Set[n >> 3] >> (n & 7)) & 1; }

// The running console's channels of one group in console order.
void ListGroup(uint8_t acType, tChannelOrder& List, int32_t MaxCount) {
    // Cleared before the console and group are looked up, so a missing one gives an empty list
    // rather than an old one.
    List.Clear();
    tConsole* console = Console();
    const tGroup* group = console ? console->FindGroup(acType) : nullptr;
    if (!group) return;
    for (const tChannel* ch : *group) {
        if (List.Count() >= MaxCount) break;
        List.IDs.push_back(ch->DataRec.ID);
        List.StereoModes.push_back(static_cast<char>(ch->DataRec.StereoMode));
    }
}

// IDs and StereoModes describe the same channels by position, so both lose the entry together. The
// index must be valid.
void RemoveAt(tChannelOrder& List, int32_t i) {
    List.IDs.erase(List.IDs.begin() + i);
    List.StereoModes.erase(size_t(i), 1);
}

// Searches backwards from the entry just below Before, so passing Count covers the whole list and
// passing an index skips that entry. Returns -1 when no entry has the width.
int32_t LastOfWidth(const tChannelOrder& List, uint8_t Width, int32_t Before) {
    for (int32_t i = std::min(Before, List.Count()) - 1; i >= 0; --i)
        if (List.Width(i) == Width) return i;
    return -1;
}

// Widths the channel order editor adds: inputs and auxes mono or stereo, groups up to 5.1.
bool OrderWidth(uint8_t acType, uint8_t Width) {
    if (acType == ctGroupOutputs) return Width == 1 || Width == 2 || Width == 3 || Width == 4 || Width == 6;
    return Width == 1 || Width == 2;
}

int32_t IndexOfID(const tChannelOrder& List, uint16_t ID) {
    const auto it = std::find(List.IDs.begin(), List.IDs.end(), ID);
    return it == List.IDs.end() ? -1 : static_cast<int32_t>(it - List.IDs.begin());
}

// Inserted so that it becomes the 1-based row; a row past the end appends.
void InsertAtRow(tChannelOrder& List, int32_t Row, uint16_t ID, uint8_t Width) {
    // Row 1 or less gives index 0. In a list of 5, row 9 is clamped to index 5, which is the end.
    const int32_t i = std::clamp(Row - 1, 0, List.Count());
    List.IDs.insert(List.IDs.begin() + i, ID);
    List.StereoModes.insert(size_t(i), 1, static_cast<char>(Width));
}

} // namespace

void tSessionStructure::Open() {
    NewConsoleRec = Folded(RunningRec());
    NewConsoleOptionsRec = ConsoleMapGlobals().ConsoleOptions;
    Title = Session().SessionTitle;
    ClearSettings.reset();
    AutoRouting.reset();
    AuxSendPrePost = 0;
    DirectSendPrePost = 0;
    // Taken after the resets above, so Revert and SetDefaultAll(false) return to cleared flags and
    // zero send settings.
    RevertClearSettings = ClearSettings;
    RevertAutoRouting = AutoRouting;
    RevertAuxSendPrePost = AuxSendPrePost;
    RevertDirectSendPrePost = DirectSendPrePost;
    DefaultOptions = false;
    ChangingRanges = false;
    MatrixInputsMax = ConsoleMatrixOutputLimit(Session().ConsoleType, false);
    // Needs NewConsoleRec for the number of inputs, and ClearSettings already reset, because a set
    // csInputs flag would leave the input list empty.
    GetInputStereoModes();
    Auxes.Clear();
    Groups.Clear();
}

void tSessionStructure::Revert() {
    Title = Session().SessionTitle;
    NewConsoleRec = Folded(RunningRec());
    NewConsoleOptionsRec = ConsoleMapGlobals().ConsoleOptions;
    ClearSettings = RevertClearSettings;
    AutoRouting = RevertAutoRouting;
    AuxSendPrePost = RevertAuxSendPrePost;
    DirectSendPrePost = RevertDirectSendPrePost;
    DefaultOptions = false;
    // Comes last because it rebuilds the input list from the restored count and the restored
    // csInputs flag.
    ClearChannelOrders();
}

void tSessionStructure::SetDefaultAll(bool On) {
    // The bus mode outlives both branches: it is put back below and the sample rate is derived
    // from it again.
    const uint8_t busMode = NewConsoleRec.BussingMode;
    if (On) {
        NewConsoleRec = DefaultConsoleRec();
        // The master stays that of the running console, since MasterIndex looks it up there as
        // well.
        NewConsoleRec.MasterGroupID = RunningRec().MasterGroupID;
        NewConsoleOptionsRec = tConsoleOptionsRec{};
        NewConsoleOptionsRec.LEDBarBrightness = 255;
        NewConsoleOptionsRec.KeyboardBrightness = 255;
        NewConsoleOptionsRec.BankSwitchScreenBrightness = 255;
        NewConsoleOptionsRec.MeterLEDBrightness = 255;
        // This sets csInputs too, so the input list stays empty and inputs are numbered from
        // scratch.
        ClearSettings.set();
        AutoRouting.reset();
        for (size_t b : {csInputs, csComms, size_t(11), size_t(12), size_t(csClearAudioIO)}) AutoRouting.set(b);
        AuxSendPrePost = 0;
        DirectSendPrePost = 0;
        Inputs.StereoModes.clear();
        Title.clear();
    } else {
        NewConsoleRec = Folded(RunningRec());
        NewConsoleOptionsRec = ConsoleMapGlobals().ConsoleOptions;
        ClearSettings = RevertClearSettings;
        AutoRouting = RevertAutoRouting;
        AuxSendPrePost = RevertAuxSendPrePost;
        DirectSendPrePost = RevertDirectSendPrePost;
    }
    // Stays set through ClearChannelOrders when On: the csInputs flag makes GetInputStereoModes
    // return before AddChannels, which would clear it. A later count change clears it.
    DefaultOptions = On;
    NewConsoleRec.BussingMode = busMode;
    // Bus modes 0 to 3 run at 48 kHz, 4 and above at 96 kHz.
    NewConsoleRec.SampleFrequency = busMode < 4 ? 48000.0f : 96000.0f;
    ClearChannelOrders();
}

int32_t tSessionStructure::BussesUsed() const {
    // Starts from 4 busses that are counted whatever the outputs are. Each output then adds its
    // width: 3 mono and 3 stereo auxes with the same groups make 4 + 9 + 9 = 22.
    int32_t used = 4;
    for (size_t w = 1; w <= 8; ++w)
        used += static_cast<int32_t>(w) * (NewConsoleRec.nAuxes[w - 1] + NewConsoleRec.nGroups[w - 1]);
    return used;
}

// Works out the limits for the edited record and also corrects that record: it can add a stereo
// group and cut the inputs. A caller that just wants to check has to save the record first, as
// WithinLimits does.
tStructureLimits tSessionStructure::RecalcAudioResources() {
    tStructureLimits L;
    const uint8_t type = Session().ConsoleType;
    tConsoleRec& r = NewConsoleRec;

    const int32_t bussesUsed = BussesUsed();
    // These are the starting limits at 48 kHz; at 96 kHz the bus mode supplies them instead. The
    // console type can lower either pair further down.
    int32_t processing = 510;
    int32_t busses = 256;
    if (r.SampleFrequency == 96000.0f) {
        processing = BusModeInputCount(type, r.BussingMode) - 1;
        busses = BusModeBussCount(type, r.BussingMode) - 4;
    }
    // 7.1 groups are not looked at.
    int32_t widestGroup = 0;
    // Goes from wide to narrow and stops at the first width in use; 0 means there is no group up
    // to width 6.
    for (int32_t w = 6; w >= 1 && widestGroup == 0; --w)
        if (r.nGroups[size_t(w - 1)] != 0) widestGroup = w;
    const int32_t inputsUsed = InputsUsed();
    processing = std::min<int32_t>(processing, ConsoleProcessingLimit(type));
    // The console's own buss limit is raised by the width of the widest group, so a 5.1 group adds
    // 6.
    busses = std::min<int32_t>(busses, ConsoleBussLimit(type) + widestGroup);
    L.ProcessingLimit = processing;
    L.BussLimit = busses;
    L.SpareBusses = busses - bussesUsed;
    L.SpareProcessing = processing - inputsUsed;

    // Stereo and mono groups alone need a stereo group to be the master.
    if (widestGroup <= 2) {
        L.StereoGroupsMin = 1;
        if (r.nGroups[1] == 0) {
            // The added group takes two busses, so the limits worked out so far no longer hold and
            // the whole calculation runs again. It recurses just once, because the second pass
            // finds a stereo group. The flag tells the caller that the record was changed.
            r.nGroups[1] = 1;
            tStructureLimits again = RecalcAudioResources();
            again.StereoGroupForced = true;
            return again;
        }
    }

    // The most is what is there plus what is spare. If 48 inputs use 60 of 510, 450 are spare and
    // the limit is 498.
    L.InputsMax = std::min(processing, L.SpareProcessing + r.nInputs[0]);
    // The zero floor matters because the count is unsigned and a negative limit would wrap to a
    // large number.
    if (r.nInputs[0] > L.InputsMax) r.nInputs[0] = static_cast<uint16_t>(std::max(0, L.InputsMax));
    for (uint8_t w : OfferedWidths) {
        const size_t i = size_t(w - 1);
        // Whole outputs only: with 10 busses spare and two auxes of width 4, 10 / 4 gives 2 more
        // and the limit is 4. A negative spare pulls the limit below the present count: -8 with
        // three of them gives 1.
        L.AuxesMax[i] = std::min(busses / w, L.SpareBusses / w + r.nAuxes[i]);
        L.GroupsMax[i] = std::min(busses / w, L.SpareBusses / w + r.nGroups[i]);
    }
    const int32_t matrix = ConsoleMatrixOutputLimit(type, true);
    L.MatrixOutputsMax = std::min(matrix, matrix + r.nMatrixOutputs);
    return L;
}

bool tSessionStructure::WithinLimits() {
    // The recalculation may alter the record, so the request is put back before InputsUsed and
    // BussesUsed measure it.
    const tConsoleRec asked = NewConsoleRec;
    const tStructureLimits L = RecalcAudioResources();
    NewConsoleRec = asked;
    // What the running console has already runs: only a count raised past its limit is over.
    const tConsoleRec& run = RunningRec();
    // The record counts a stereo input once; the loop below adds one more for it, as it takes two
    // processing channels.
    int32_t runningInputs = InputTotal(run);
    if (const tGroup* g = Console() ? Console()->FindGroup(ctInputs) : nullptr)
        for (const tChannel* ch : *g) runningInputs += ch->DataRec.StereoMode == 2 ? 1 : 0;
    int32_t runningBusses = 4;
    for (size_t w = 1; w <= 8; ++w) runningBusses += static_cast<int32_t>(w) * (run.nAuxes[w - 1] + run.nGroups[w - 1]);
    // Both conditions must hold. With a limit of 100 and 120 running, asking for 120 passes and
    // 121 does not.
    auto over = [](int32_t Asked, int32_t Limit, int32_t Running) { return Asked > Limit && Asked > Running; };
    return !over(InputsUsed(), L.ProcessingLimit, runningInputs) && !over(BussesUsed(), L.BussLimit, runningBusses) &&
           !over(asked.nMatrixOutputs, L.MatrixOutputsMax, run.nMatrixOutputs) &&
           !over(asked.nMatrixInputs, MatrixInputsMax, run.nMatrixInputs) &&
           !over(asked.nControlGroups, L.ControlGroupsMax, run.nControlGroups);
}

// Turns typed text into a count: parse, clamp to the present limits, store, recalculate, then
// bring the order list in line. Returns the count that was really stored, so the caller can show
// it in place of the text.
int32_t tSessionStructure::ChangeCount(tStructureCount Kind, uint8_t Width, const std::string& Text) {
    tConsoleRec& r = NewConsoleRec;
    // Clamped so that any width gives a valid index; the kinds without widths do not use it.
    const size_t w = size_t(std::clamp<uint8_t>(Width, 1, 8) - 1);
    auto stored = [&]() -> int32_t {
        switch (Kind) {
            case tStructureCount::Inputs: return r.nInputs[0];
            case tStructureCount::Auxes: return r.nAuxes[w];
            case tStructureCount::Groups: return r.nGroups[w];
            case tStructureCount::MatrixInputs: return r.nMatrixInputs;
            case tStructureCount::MatrixOutputs: return r.nMatrixOutputs;
            case tStructureCount::ControlGroups: return r.nControlGroups;
        }
        return 0;
    };
    const int32_t old = stored();
    int32_t value = 0;
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
    // The whole text must be a number that fits. Empty text, "12a", a leading space or an overflow
    // leaves the count alone, while a negative number parses and is clamped below.
    if (Text.empty() || ec != std::errc() || ptr != end) return old;

    // This may already cut the inputs. The old count was read before it, so the difference passed
    // to the lists includes that cut.
    const tStructureLimits L = RecalcAudioResources();
    int32_t lo = 0, hi = 0;
    switch (Kind) {
        case tStructureCount::Inputs: lo = L.InputsMin, hi = L.InputsMax; break;
        case tStructureCount::Auxes: hi = L.AuxesMax[w]; break;
        case tStructureCount::Groups:
            lo = Width == 2 ? L.StereoGroupsMin : 0;
            hi = L.GroupsMax[w];
            break;
        case tStructureCount::MatrixInputs: hi = MatrixInputsMax; break;
        case tStructureCount::MatrixOutputs: hi = L.MatrixOutputsMax; break;
        case tStructureCount::ControlGroups: hi = L.ControlGroupsMax; break;
    }
    // The lower bound is applied last and wins when the upper limit has fallen below it.
    value = std::max(lo, std::min(value, hi));
    switch (Kind) {
        case tStructureCount::Inputs: r.nInputs[0] = static_cast<uint16_t>(value); break;
        case tStructureCount::Auxes: r.nAuxes[w] = static_cast<uint16_t>(value); break;
        case tStructureCount::Groups: r.nGroups[w] = static_cast<uint16_t>(value); break;
        case tStructureCount::MatrixInputs: r.nMatrixInputs = static_cast<uint8_t>(value); break;
        case tStructureCount::MatrixOutputs: r.nMatrixOutputs = static_cast<uint8_t>(value); break;
        case tStructureCount::ControlGroups: r.nControlGroups = static_cast<uint8_t>(value); break;
    }
    // The new count can upset others: taking away the last group wider than stereo may force a
    // stereo group in. The stored value is therefore read again afterwards.
    RecalcAudioResources();
    if (Kind != tStructureCount::MatrixInputs) ClearSettings.set(csRebuildBanks);
    DefaultOptions = false;

    const int32_t now = stored();
    tChannelOrder* list = nullptr;
    uint8_t type = 0;
    switch (Kind) {
        case tStructureCount::Inputs: list = &Inputs, type = ctInputs; break;
        // An aux or group list that is not built is left so, and PrepareOrderList later makes it
        // from the counts. Changing it here would start a list that holds just the difference.
        case tStructureCount::Auxes: list = Auxes.Count() ? &Auxes : nullptr, type = ctAuxOutputs; break;
        case tStructureCount::Groups: list = Groups.Count() ? &Groups : nullptr, type = ctGroupOutputs; break;
        default: break;
    }
    if (list && now > old) AddChannels(type, *list, Kind == tStructureCount::Inputs ? 1 : Width, now - old);
    if (list && now < old) DeleteChannels(type, *list, Kind == tStructureCount::Inputs ? 1 : Width, old - now);
    // The list may have lost stereo inputs, and the stereo count feeds the next limit calculation.
    if (Kind == tStructureCount::Inputs) RecountInputStereo();
    return now;
}

// Mode 1 just selects 48 kHz and cuts nothing. Other modes select 96 kHz and then shrink the
// structure until it fits.
void tSessionStructure::SetSampleRate(uint8_t BusMode) {
    tConsoleRec& r = NewConsoleRec;
    if (BusMode == 1) {
        r.SampleFrequency = 48000.0f;
        r.BussingMode = 1;
        return;
    }
    const uint8_t type = Session().ConsoleType;
    r.SampleFrequency = 96000.0f;
    r.BussingMode = BusMode;
    // If the outputs do not fit, they are not trimmed one by one: auxes and groups both fall back
    // to 3 mono and 3 stereo, 22 busses in all with the fixed 4.
    if (BusModeBussCount(type, BusMode) - 4 - BussesUsed() < 0) {
        r.nAuxes = {3, 3, 0, 0, 0, 0, 0, 0};
        r.nGroups = {3, 3, 0, 0, 0, 0, 0, 0};
    }
    const int32_t inputLimit = BusModeInputCount(type, BusMode) - 1;
    // Inputs go from the end, and a stereo one frees two channels. With a limit of 47, 40 inputs
    // of which 10 are stereo use 50; dropping a stereo input gives 48 and then a mono one gives
    // 47.
    while (r.nInputs[0] > 0 && r.nInputs[0] + InputStereoCount > inputLimit) {
        const size_t last = size_t(r.nInputs[0] - 1);
        --r.nInputs[0];
        // The width is read from the order list, which is not shortened here;
        // CheckInputStereoModes cuts it later. The size test covers a list that is empty or
        // shorter than the count.
        if (last < Inputs.StereoModes.size() && static_cast<uint8_t>(Inputs.StereoModes[last]) > 1 &&
            InputStereoCount > 0)
            --InputStereoCount;
    }
}

void tSessionStructure::RecountInputStereo() {
    InputStereoCount = static_cast<int32_t>(std::count(Inputs.StereoModes.begin(), Inputs.StereoModes.end(), char(2)));
}

void tSessionStructure::GetInputStereoModes() {
    Inputs.Clear();
    Multis.Clear();
    InputStereoCount = 0;
    // Inputs that are to be cleared get no list at all. PrepareOrderList recognises this by an
    // empty list beside a count above zero.
    if (ClearSettings.test(csInputs)) return;
    const int32_t wanted = NewConsoleRec.nInputs[0];
    ListGroup(ctInputs, Inputs, wanted);
    // Counted before the missing inputs are added; those are mono, so the stereo count still holds
    // afterwards.
    RecountInputStereo();
    if (Inputs.Count() < wanted) AddChannels(ctInputs, Inputs, 1, wanted - Inputs.Count());
    ListGroup(ctMultis, Multis, NewConsoleRec.nMultiGroups);
}

void tSessionStructure::CheckInputStereoModes() {
    // The IDs are cut with their widths: the two describe the same channels.
    const size_t n = NewConsoleRec.nInputs[0];
    if (Inputs.StereoModes.size() > n) Inputs.StereoModes.resize(n);
    if (Inputs.IDs.size() > n) Inputs.IDs.resize(n);
    RecountInputStereo();
}

// Gives the outputs as they run now, without a cap, not as edited. AddDeleteChannels must follow
// to apply the difference in counts.
void tSessionStructure::BuildChannelOrders(uint8_t Flags) {
    if (Flags & coAuxes) ListGroup(ctAuxOutputs, Auxes, INT32_MAX);
    if (Flags & coGroups) ListGroup(ctGroupOutputs, Groups, INT32_MAX);
}

void tSessionStructure::ClearChannelOrders() {
    // The input list is rebuilt at once, since its stereo widths count towards the processing
    // used; the other two wait until they are needed.
    GetInputStereoModes();
    Auxes.Clear();
    Groups.Clear();
}

// Appends up to Count channels of one width, giving each the lowest number that neither the
// running console nor the list holds. It can add fewer without reporting it, so a caller that
// depends on the result has to compare sizes.
void tSessionStructure::AddChannels(uint8_t acType, tChannelOrder& List, uint8_t Width, int32_t Count) {
    DefaultOptions = false;
    if (Count <= 0) return;
    // Inputs and nodal channels run over four consecutive types of 256 numbers each. Number 300 of
    // the inputs is therefore number 44 of the second type, and the ID is still first + 300.
    const int32_t banks = (acType == ctInputs || acType == ctNodal) ? 4 : 1;
    const int32_t numbers = banks * 256;
    tConsole* console = Console();
    // Numbers held by the running console, and numbers the list holds.
    std::vector<bool> running(size_t(numbers), false), listed(size_t(numbers), false);
    for (int32_t b = 0; b < banks && console; ++b) {
        const tByteSet256 used = console->GetUsedIDs(static_cast<uint8_t>(acType + b));
        for (int32_t n = 0; n < 256; ++n)
            if (InByteSet(used, static_cast<uint8_t>(n))) running[size_t(b * 256 + n)] = true;
    }
    const int32_t first = acType * 256;
    for (uint16_t id : List.IDs)
        if (id >= first && id < first + numbers) listed[size_t(id - first)] = true;

    // Moves forward only: numbers taken in this call stay taken, so those already passed need no
    // second look.
    int32_t next = 0;
    for (int32_t k = 0; k < Count; ++k) {
        while (next < numbers && (running[size_t(next)] || listed[size_t(next)])) ++next;
        int32_t number = next;
        if (number >= numbers) {
            // Every number is held: one no longer in the list is taken again; never a number
            // the list holds, so no two new channels share an ID.
            number = -1;
            // Reuse applies to types with a single bank. With four banks the method stops once the
            // numbers run out.
            if (banks == 1)
                for (int32_t n = 0; n < numbers && number < 0; ++n)
                    if (!listed[size_t(n)]) number = n;
            if (number < 0) return;
        }
        listed[size_t(number)] = true;
        List.IDs.push_back(static_cast<uint16_t>(first + number));
        List.StereoModes.push_back(static_cast<char>(Width));
    }
}

// Returns -1 when the console has no master (255), but also when the group list is not built or
// the master is no longer in it.
int32_t tSessionStructure::MasterIndex() const {
    const uint8_t master = RunningRec().MasterGroupID;
    if (master == 255) return -1;
    for (int32_t i = 0; i < Groups.Count(); ++i)
        if (Groups.IDs[size_t(i)] == uint16_t(ctGroupOutputs * 256 + master)) return i;
    return -1;
}

// Removes Count channels of one width, starting from the end, and spares the master group as long
// as another group can go in its place. The counts in NewConsoleRec must already be the new ones,
// because they decide which width the master may take.
void tSessionStructure::DeleteChannels(uint8_t acType, tChannelOrder& List, uint8_t Width, int32_t Count) {
    DefaultOptions = false;
    int32_t left = Count;
    while (left > 0) {
        // Looked up again in each round, since a removal or a change of the master's width moves
        // what is last.
        const int32_t i = LastOfWidth(List, Width, List.Count());
        if (i < 0) return;
        const int32_t master = (acType == ctGroupOutputs) ? MasterIndex() : -1;
        if (i != master) {
            RemoveAt(List, i);
            --left;
            continue;
        }
        if (const int32_t earlier = LastOfWidth(List, Width, i); earlier >= 0) {
            RemoveAt(List, earlier);
            --left;
            continue;
        }
        // The master is the only group of its width.
        if (Width <= 2) {
            // A mono or stereo master that is alone in its width goes; it is not given another
            // width.
            RemoveAt(List, i);
            --left;
            continue;
        }
        // Finds the widest width the new counts still contain, with mono as the fallback.
        uint8_t to = 1;
        for (int32_t w = 8; w >= 2 && to == 1; --w)
            if (NewConsoleRec.nGroups[size_t(w - 1)] != 0) to = static_cast<uint8_t>(w);
        if (to == Width) {
            RemoveAt(List, i);
            --left;
            continue;
        }
        ChangeMasterGroupMode(to);
        // Example: the master is the one 5.1 group, that count drops to 0 and 2 stereo groups
        // remain. The master turns stereo, which makes 3, and the next round removes a stereo
        // group other than the master.
        if (to < Width) {
            // The master now counts as one of the narrower groups to go.
            Width = to;
            continue;
        }
        // Wider: another group took the master's old width and goes in its place.
    }
}

void tSessionStructure::ChangeMasterGroupMode(uint8_t ToMode) {
    DefaultOptions = false;
    const int32_t m = MasterIndex();
    // Without a master in the list there is nothing to convert, and the edited record is marked as
    // having none.
    if (m < 0) {
        NewConsoleRec.MasterGroupID = 255;
        return;
    }
    const char old = Groups.StereoModes[size_t(m)];
    // Widening is a swap: a group that already has the target width takes the master's old one, so
    // the number of groups of each width stays the same. The first such group before the master is
    // preferred, then the last in the list. Narrowing swaps nothing, and DeleteChannels makes up
    // for it.
    if (static_cast<uint8_t>(old) < ToMode) {
        int32_t other = -1;
        for (int32_t i = 0; i < m && other < 0; ++i)
            if (Groups.Width(i) == ToMode) other = i;
        if (other < 0) other = LastOfWidth(Groups, ToMode, Groups.Count());
        if (other >= 0) Groups.StereoModes[size_t(other)] = old;
    }
    Groups.StereoModes[size_t(m)] = static_cast<char>(ToMode);
}

// Applies the difference between the edited and the running counts. The lists must therefore still
// hold the running console's channels; on a list already in line the difference would be applied
// twice.
void tSessionStructure::AddDeleteChannels(uint8_t Flags) {
    const tConsoleRec running = Folded(RunningRec());
    auto bringInLine = [&](uint8_t acType, tChannelOrder& List, const tModeCounts& Now, const tModeCounts& Was,
                           bool AddsFirst) {
        // Groups are added in all widths before any are deleted, so that a master whose width
        // disappears finds a new wider group to swap with. The other types take one pass, width by
        // width.
        for (int32_t pass = 0; pass < (AddsFirst ? 2 : 1); ++pass)
            for (size_t w = 1; w <= 8; ++w) {
                const int32_t diff = int32_t(Now[w - 1]) - int32_t(Was[w - 1]);
                const bool adding = diff > 0, deleting = diff < 0;
                if (AddsFirst && ((pass == 0 && !adding) || (pass == 1 && !deleting))) continue;
                if (adding) AddChannels(acType, List, static_cast<uint8_t>(w), diff);
                if (deleting) DeleteChannels(acType, List, static_cast<uint8_t>(w), -diff);
            }
    };
    if (Flags & coInputs) bringInLine(ctInputs, Inputs, Folded(NewConsoleRec).nInputs, running.nInputs, false);
    if (Flags & coAuxes) bringInLine(ctAuxOutputs, Auxes, NewConsoleRec.nAuxes, running.nAuxes, false);
    if (Flags & coGroups) bringInLine(ctGroupOutputs, Groups, NewConsoleRec.nGroups, running.nGroups, true);
}

void tSessionStructure::SetInitialBussIDs() {
    tChannelAllocation& A = ChannelAllocation();
    // The table must be empty first, as the code below only marks what the running outputs hold
    // and then counts the entries still unset.
    A.ResetBussTable();
    tConsole* console = Console();
    // The busses of outputs that go, and the legs the new outputs without busses need.
    std::vector<int32_t> released;
    int32_t needed = 0;
    for (uint8_t acType : {ctGroupOutputs, ctAuxOutputs}) {
        const tChannelOrder& list = acType == ctGroupOutputs ? Groups : Auxes;
        auto& row = *A.BussRow(acType);
        if (const tGroup* group = console ? console->FindGroup(acType) : nullptr)
            for (const tChannel* ch : *group) {
                const int32_t w = ch->DataRec.StereoMode;
                // Mono outputs are passed over, as are those whose buss ID is not of the buss
                // type.
                if (w <= 1 || (ch->DataRec.BussID >> 8) != ctBusses) continue;
                const int32_t first = ch->DataRec.BussID & 0xFF;
                const auto at = std::find(list.IDs.begin(), list.IDs.end(), ch->DataRec.ID);
                // For an ID no longer listed this is the list's size, so the test for the end has
                // to come first below.
                const size_t i = size_t(at - list.IDs.begin());
                // Made wider, its legs would run into the next buss run: it takes new busses.
                const bool keeps = at != list.IDs.end() &&
                                   !(i < list.StereoModes.size() && static_cast<uint8_t>(list.StereoModes[i]) > w);
                // An output of width w holds w - 1 busses here: width 6 starting at 20 marks 20 to
                // 24. The 255 bound keeps the run inside the table. An output made narrower still
                // marks its whole old run.
                for (int32_t b = first; b <= first + w - 2 && b <= 255; ++b) {
                    A.AllocatedBusses.set(size_t(b));
                    // Busses 0 to 7 are left out, so they stay marked even when room is short.
                    if (!keeps && b >= 8) released.push_back(b);
                }
                // Keeping the first buss in the row stops the loop below from counting this output
                // among those that need new ones.
                if (keeps) row[ch->DataRec.ID & 0xFF] = static_cast<uint8_t>(first);
            }
        for (int32_t i = 0; i < list.Count(); ++i)
            if (list.Width(i) > 1 && row[list.IDs[size_t(i)] & 0xFF] == 255) needed += list.Width(i) - 1;
    }
    // The busses of outputs that went stay unused while there is room, so that no new
    // output's legs take their IDs; without room the new outputs take them.
    if (int32_t(256 - A.AllocatedBusses.count()) < needed)
        for (int32_t b : released) A.AllocatedBusses.reset(size_t(b));
    A.BussTableSeeded = true;
}

namespace {

// The rack output sockets that carry a copy of an input.
std::vector<uint16_t> CopiedOutputSockets() {
    // Holds IDs rather than channel pointers, so the result does not depend on the channels while
    // ClearCopiedAudio changes them.
    std::vector<uint16_t> copied;
    const tConsole* console = Console();
    if (!console) return copied;
    // The output sockets take up 50 consecutive types; a type without a group is skipped.
    for (int32_t t = ctLocalSocketOutputs; t <= ctLocalSocketOutputs + 49; ++t)
        if (const tGroup* g = console->FindGroup(static_cast<uint8_t>(t)))
            for (const tChannel* ch : *g)
                for (const tModule* m : *ch)
                    if (const auto* out = dynamic_cast<const tOutputSocketModule*>(m); out && out->CopiedToBy != 0)
                        copied.push_back(ch->DataRec.ID);
    return copied;
}

} // namespace

// A copy shows in two places: on a single output socket, or as a non-zero Reserved[1] on a rack
// that copies to another. ClearCopiedAudio goes through the same two, and they have to stay in
// step.
bool tSessionStructure::CopiedAudioInUse() const {
    if (!CopiedOutputSockets().empty()) return true;
    for (int32_t i = 0; i < RackCount; ++i)
        if (Rack(i).Reserved[1] != 0) return true;
    return false;
}

void tSessionStructure::ClearCopiedAudio() {
    if (!Console()) return;
    // Collected first: removing a copy changes socket controllers.
    for (uint16_t id : CopiedOutputSockets()) IOCalls().ReceiveCopyChannelAudio(CopyAudioMode, id, 0);
    // A rack copying its inputs to another rack's outputs stops.
    for (int32_t i = 0; i < RackCount; ++i)
        if (Rack(i).Reserved[1] != 0) CommandList().Execute(SessionStructureAudioIOSection, CopyAudioToPortCommand, i, 0, false);
}

// Returns null for a type without an order list, and callers test for that before going on.
tChannelOrder* tSessionStructure::OrderList(uint8_t acType) {
    switch (acType) {
        case ctInputs: return &Inputs;
        case ctAuxOutputs: return &Auxes;
        case ctGroupOutputs: return &Groups;
        default: return nullptr;
    }
}

uint16_t* tSessionStructure::OrderCount(uint8_t acType, uint8_t Width) {
    if (Width < 1 || Width > 8) return nullptr;
    switch (acType) {
        // Inputs share the width 1 counter whatever their own width, because the edited record is
        // folded.
        case ctInputs: return &NewConsoleRec.nInputs[0];
        case ctAuxOutputs: return &NewConsoleRec.nAuxes[size_t(Width - 1)];
        case ctGroupOutputs: return &NewConsoleRec.nGroups[size_t(Width - 1)];
        default: return nullptr;
    }
}

bool tSessionStructure::PrepareOrderList(uint8_t acType) {
    if (acType == ctInputs) {
        // Inputs that are cleared are numbered from scratch: there is no order to edit.
        if (Inputs.Count() == 0 && NewConsoleRec.nInputs[0] > 0) return false;
        if (Inputs.Count() > NewConsoleRec.nInputs[0]) CheckInputStereoModes();
        return true;
    }
    // Aux and group lists are made when first needed, in line with the counts.
    const uint8_t flag = acType == ctAuxOutputs ? coAuxes : coGroups;
    // Dereferenced without a test, so the type must be one that has a list; InsertChannel checks
    // this first.
    if (OrderList(acType)->Count() == 0) {
        BuildChannelOrders(flag);
        AddDeleteChannels(flag);
    }
    return true;
}

// Adds one channel at a row. All refusals come before the list and its count are changed, although
// the list may already have been built and the limits applied to the record.
bool tSessionStructure::InsertChannel(uint8_t acType, uint8_t Width, int32_t Row) {
    tChannelOrder* list = OrderList(acType);
    if (!list || !OrderWidth(acType, Width) || !PrepareOrderList(acType)) return false;
    const tStructureLimits L = RecalcAudioResources();
    // Read after the recalculation, which may itself have changed this count.
    uint16_t* count = OrderCount(acType, Width);
    if (acType == ctInputs) {
        // A stereo input takes two processing channels.
        if (L.InputsMax - *count <= (Width == 2 ? 1 : 0)) return false;
    } else {
        const auto& max = acType == ctAuxOutputs ? L.AuxesMax : L.GroupsMax;
        if (*count >= max[size_t(Width - 1)]) return false;
    }
    // Noted before the insertion; 0 stands for no master in the list and skips the widening at the
    // end.
    uint8_t masterWidth = 0;
    if (acType == ctGroupOutputs && NewConsoleRec.MasterGroupID != 255) {
        const int32_t m = IndexOfID(Groups, uint16_t(ctGroupOutputs * 256 + NewConsoleRec.MasterGroupID));
        if (m >= 0) masterWidth = Groups.Width(m);
    }
    // The new ID is found as AddChannels finds one, then placed at the row.
    tChannelOrder added = *list;
    // Done on a copy because AddChannels appends at the end. If no number is free the copy does
    // not grow, and the real list is left alone.
    AddChannels(acType, added, Width, 1);
    if (added.Count() != list->Count() + 1) return false;
    InsertAtRow(*list, Row, added.IDs.back(), Width);
    ++*count;
    if (acType == ctInputs) RecountInputStereo();
    // A group wider than the master makes the master that wide.
    if (masterWidth != 0 && masterWidth < Width) ChangeMasterGroupMode(Width);
    ClearSettings.set(csRebuildBanks);
    return true;
}

// The row is counted with the channel already taken out. Moving row 2 to row 5 of 6 leaves 5
// entries and inserts at index 4, so the channel does end up in row 5.
bool tSessionStructure::MoveChannel(uint8_t acType, uint16_t ID, int32_t Row) {
    tChannelOrder* list = OrderList(acType);
    if (!list) return false;
    const int32_t i = IndexOfID(*list, ID);
    if (i < 0) return false;
    const uint8_t width = list->Width(i);
    RemoveAt(*list, i);
    InsertAtRow(*list, Row, ID, width);
    ClearSettings.set(csRebuildBanks);
    return true;
}

// An empty text means the group may go. An ID not in the list gives an empty text too, and
// DeleteChannel refuses that case itself.
std::string tSessionStructure::GroupDeleteRefusal(uint16_t ID) const {
    const uint8_t master = RunningRec().MasterGroupID;
    if (master != 255 && ID == uint16_t(ctGroupOutputs * 256 + master)) return CannotDeleteMasterGroupText;
    const int32_t i = IndexOfID(Groups, ID);
    if (i < 0 || Groups.Width(i) <= 1) return {};
    // At least one group wider than mono has to remain; any width from 2 to 8 will do. With one
    // stereo and one 5.1 group either may go, but then not the other.
    int32_t wide = 0;
    for (uint8_t w : {2, 3, 4, 6, 8}) wide += NewConsoleRec.nGroups[size_t(w - 1)];
    return wide <= 1 ? StereoGroupRequiredText : std::string();
}

// Every test comes before the first change, so a refusal leaves list, count and flags as they
// were.
bool tSessionStructure::DeleteChannel(uint8_t acType, uint16_t ID) {
    tChannelOrder* list = OrderList(acType);
    if (!list) return false;
    const int32_t i = IndexOfID(*list, ID);
    if (i < 0) return false;
    if (acType == ctGroupOutputs && !GroupDeleteRefusal(ID).empty()) return false;
    const uint8_t width = list->Width(i);
    uint16_t* count = OrderCount(acType, width);
    // The count is unsigned, and taking one from 0 would give 65535.
    if (!count || *count == 0) return false;
    // The minimum comes from a default-made limits record, which avoids a recalculation that could
    // change the structure.
    if (acType == ctInputs && *count <= tStructureLimits{}.InputsMin) return false;
    RemoveAt(*list, i);
    --*count;
    if (acType == ctInputs) RecountInputStereo();
    ClearSettings.set(csRebuildBanks);
    return true;
}

} // namespace zx
