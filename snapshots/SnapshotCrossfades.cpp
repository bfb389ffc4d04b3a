/*
 * Carries out the commands that set a snapshot's module crossfade times and its wait time, and
 * builds the rows of the grid that shows those times. A set command finds its snapshot and its
 * target, stores an undo step, changes the values and then lets Changed tell the listeners, the
 * forms and the session; with Forward it is broadcast last. ColumnModuleID ties the grid columns
 * to module types, and CrossfadeRows asks it for headers and channels alike. A command for a
 * snapshot that does not exist is logged and changes nothing.
 */
#include "snapshots/SnapshotCrossfades.h"

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

constexpr uint16_t SnapshotCrossfadesS = SnapshotCrossfadesCommandSection;

// These run from 2 (CrossfadeFirstTimeColumn) to 9 (CrossfadeColumnCount − 1). Rows are indexed by
// these numbers, so a new column also needs a higher count.
enum : int32_t { colTrim = 2, colFilters, colEQ, colDynamics, colSends, colFader, colPanner, colExternal };

// The module types of a channel type come as a string with one character per type, hence the cast.
bool HasModule(uint8_t ChannelType, uint8_t ModuleType) {
    return ChannelModuleTypes(ChannelType).find(static_cast<char>(ModuleType)) != std::string::npos;
}

// A theatre console's fader is a different module type, so the fader column has to be resolved at
// run time.
uint8_t FaderModule() { return ConsoleMapGlobals().TheatreFlag ? mtTheatreFader : mtFader; }

void SnapshotCrossfadesRefused(uint16_t SubID, int32_t Index, int32_t Value) {
    WriteLogLine(FormatText("Snapshot crossfade command %u/%u refused: index %d, value %d", SnapshotCrossfadesS, SubID, Index, Value),
                 "SnapshotCrossfades");
}

// The common end of both commands. Call it after the values are set, since listeners and forms
// read them again from here.
void Changed(int32_t Index) {
    CrossfadeTimesChanged().Announce(Index);
    SnapshotForms().GetValues();
    SetSessionModified(true);
}

// Value: the time in the low 16 bits; in the high 16 bits a channel type (below 256: all its
// channels) or a channel ID.
void SetModuleCrossfadeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Forward) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    if (!s) return SnapshotCrossfadesRefused(SubID, Index, Value);
    // The high byte of the sub-ID is the module type: module 4 is registered as 4 × 256 + 180 =
    // 1204, and 1204 >> 8 gives 4 again. This works because scfModuleBase is below 256.
    const uint8_t module = static_cast<uint8_t>(SubID >> 8);
    const int32_t time = static_cast<int32_t>(static_cast<uint32_t>(Value) & 0xFFFF);
    // Shifted unsigned, so that a channel ID of 0x8000 or more is not filled with sign bits. A
    // Value of 0x000100C8 gives time 200 and target 1, a channel type; 0x010500C8 gives the
    // channel 0x0105.
    const uint32_t target = static_cast<uint32_t>(Value) >> 16;
    const bool wholeType = target < 256;
    int i = 0;
    if (wholeType) {
        // No type at all: the channels of the snapshot's first channel type.
        i = target == 0 ? 0 : s->FindFirstChannelIndex(static_cast<uint8_t>(target));
    } else {
        i = s->FindChannelIndex(static_cast<uint16_t>(target));
    }
    // Also catches an empty snapshot, where the start index 0 taken for target 0 is out of range.
    if (i < 0 || i >= s->Count()) return;
    const uint8_t type = static_cast<uint8_t>(s->Items(i)->ChannelID >> 8);
    // A start that lies in another type than the one asked for changes nothing. Both checks come
    // before the undo step, so a command without a target leaves none behind.
    if (wholeType && target != 0 && type != target) return;
    SnapshotsPanel().StoreEditUndoSnapshots();
    for (; i < s->Count(); ++i) {
        tChannelSnapshot* c = s->Items(i);
        // The channel snapshots are sorted by ID and the type is the ID's high byte, so a type's
        // channels lie together and the first other type ends the run.
        if (static_cast<uint8_t>(c->ChannelID >> 8) != type) break;
        c->ChangeModuleCrossFade(module, time);
        // The further legs of a wide aux or group follow its first.
        if ((type == ctAuxOutputs || type == ctGroupOutputs) && c->StereoMode > 1 && Console()) {
            const tChannel* ch = Console()->FindChannelID(c->ChannelID);
            for (int32_t leg = 1; ch && leg < c->StereoMode; ++leg) {
                // The width comes from the snapshot, the bus ID from the live console. StereoMode
                // 2 reaches the channel BussID, StereoMode 3 also BussID + 1; the first leg
                // missing from the snapshot ends the search.
                const int k = s->FindChannelIndex(static_cast<uint16_t>(ch->DataRec.BussID + leg - 1));
                if (k < 0) break;
                s->Items(k)->ChangeModuleCrossFade(module, time);
            }
        }
        if (!wholeType) break;
    }
    s->CheckCrossfades();
    Changed(Index);
    if (Forward) LinkCalls().NetBroadcastCommand(SnapshotCrossfadesS, SubID, Index, Value);
}

// Unlike the module command, a value out of range is refused and logged rather than cut to 16
// bits; 65535 is the longest wait accepted.
void SetCrossfadeWaitCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Forward) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    if (!s) return SnapshotCrossfadesRefused(SubID, Index, Value);
    // The wait is stored in 16 bits; anything else comes from a damaged macro or peer.
    if (Value < 0 || Value > 0xFFFF) return SnapshotCrossfadesRefused(SubID, Index, Value);
    SnapshotsPanel().StoreEditUndoSnapshots();
    s->CrossfadeWaitTime = static_cast<uint16_t>(Value);
    Changed(Index);
    if (Forward) LinkCalls().NetBroadcastCommand(SnapshotCrossfadesS, SubID, Index, Value);
}

} // namespace

// Both the header rows and the channel rows depend on this answer: a 0 leaves the column at -1 in
// both. The filters column also asks whether the channel type has the module at all.
uint8_t ColumnModuleID(int32_t aCol, uint8_t ChannelType) {
    const uint8_t t = ChannelType;
    const bool input = t >= ctInputs && t <= ctInputs + 3;
    const bool bus = t == ctAuxOutputs || t == ctGroupOutputs || t == ctMatrixOutputs;
    switch (aCol) {
    case colTrim: return input ? mtInput : bus ? mtBussTrim : 0;
    case colFilters: return (input || bus) && HasModule(t, mtInputFilters) ? mtInputFilters : 0;
    case colEQ:
        if (input || bus || (t >= ctNodal && t <= ctNodal + 3)) return mtEQ;
        return t == ctGraphicEQs ? mtGraphicEQ : 0;
    case colDynamics:
        if (input || bus || (t >= ctNodal && t <= ctNodal + 3)) return mtDynamics;
        return t == ctCargoRack ? mtCargoRack : 0;
    case colSends:
        if (input || t == ctGroupOutputs) return mtAuxSend;
        // Aux outputs and matrix inputs send to the matrices; matrix outputs get no sends column.
        return t == ctAuxOutputs || t == ctMatrixInputs ? mtMatrixSend : 0;
    case colFader:
        if (input || bus) return FaderModule();
        return t == ctControlGroups || t == ctMultis ? mtControlGroup : 0;
    case colPanner: return input ? mtPanner : 0;
    case colExternal: return input ? mtExternal : 0;
    default: return 0;
    }
}

std::string CrossfadeGroupName(uint8_t ChannelType) {
    if (ChannelType >= ctInputs && ChannelType <= ctInputs + 3) return "Inputs";
    if (ChannelType >= ctNodal && ChannelType <= ctNodal + 3) return "Nodal";
    switch (ChannelType) {
    case ctAuxOutputs: return "Auxes";
    case ctGroupOutputs: return "Groups";
    case ctControlGroups: return "Control Groups";
    case ctSoftChannels: return "Soft Channels";
    case ctFX: return "FX";
    case ctMatrixInputs: return "Matrix Inputs";
    case ctMatrixOutputs: return "Matrix Outputs";
    case ctGraphicEQs: return "Graphic EQs";
    case ctMultis: return "Multis";
    case ctCargoRack: return "Insert Racks";
    default: return {};
    }
}

bool HasCrossfadeRows(uint8_t T) {
    return (T >= 1 && T <= 6) || T == ctControlGroups || (T >= 13 && T <= 18) || (T >= 20 && T <= 24);
}

std::vector<tCrossfadeRow> CrossfadeRows(const tConsoleSnapshot& Snapshot, const tFoldedTypes& Folded) {
    std::vector<tCrossfadeRow> rows;
    size_t header = 0;
    for (const tChannelSnapshot* c : Snapshot) {
        const uint8_t type = static_cast<uint8_t>(c->ChannelID >> 8);
        if (!HasCrossfadeRows(type)) continue;
        // A new header starts wherever the channel type changes. It is remembered by index,
        // because push_back may move the rows and leave a pointer dangling.
        if (rows.empty() || rows[header].ChannelType != type) {
            tCrossfadeRow h;
            h.ChannelType = type;
            for (int32_t col = CrossfadeFirstTimeColumn; col < CrossfadeColumnCount; ++col)
                h.Times[static_cast<size_t>(col)] = ColumnModuleID(col, type) != 0 ? 0 : -1;
            rows.push_back(h);
            header = rows.size() - 1;
        }
        tCrossfadeRow r;
        r.ChannelType = type;
        r.Channel = c;
        r.Times.fill(-1);
        for (int32_t col = CrossfadeFirstTimeColumn; col < CrossfadeColumnCount; ++col) {
            const uint8_t m = ColumnModuleID(col, type);
            const int k = m != 0 ? c->FindModuleIndex(m) : -1;
            // Without the module the time stays at the -1 filled in above, and the header is not
            // touched either.
            if (k < 0 || !c->Items(k)) continue;
            const int32_t t = c->Items(k)->CrossfadeTime;
            r.Times[static_cast<size_t>(col)] = t;
            // The header shows the last time that is not 0: channels with 0, 20, 50 and 0 give 50.
            // Folded channels count too, since their row is dropped only afterwards.
            if (t != 0) rows[header].Times[static_cast<size_t>(col)] = t;
        }
        if (!Folded.test(type)) rows.push_back(r);
    }
    return rows;
}

tListenerList<int32_t>& CrossfadeTimesChanged() { return SnapshotNotices().CrossfadeTimesChanged; }

void RegisterSnapshotCrossfadeCommands() {
    tCommandList& list = CommandList();
    // The wait command is created first and so marks the whole set as registered.
    if (list.Find(SnapshotCrossfadesS, scfWaitTime)) return;
    list.CreateItem(SnapshotCrossfadesS, scfWaitTime, "Fader & Pan Crossfade Wait", 0, &SetCrossfadeWaitCommand, 0, 0);
    static constexpr struct {
        uint8_t Module;
        const char* Name;
    } modules[] = {
        {mtBussTrim, "o/p Trim Crossfade"}, {mtInput, "i/p Trim Crossfade"},
        {mtInputFilters, "Filters Crossfade"}, {mtEQ, "EQ Crossfade"},
        {mtDynamics, "Dynamics Crossfade"}, {mtAuxSend, "Sends Crossfade"},
        {mtMatrixSend, "Matrix Sends Crossfade"}, {mtFader, "Fader Crossfade"},
        {mtTheatreFader, "TheatreFader Crossfade"}, {mtControlGroup, "CG Fader Crossfade"},
        {mtPanner, "Panner Crossfade"}, {mtExternal, "External Crossfade"},
        {mtGraphicEQ, "Graphic EQ Crossfade"},
    };
    // Both fader module types get a command whatever the console is, so the sub-IDs do not depend
    // on TheatreFlag.
    for (const auto& m : modules)
        list.CreateItem(SnapshotCrossfadesS, static_cast<uint16_t>(m.Module * 256 + scfModuleBase), m.Name, 0, &SetModuleCrossfadeCommand,
                        0, 0);
}

} // namespace zx
