#include "session/Restructure.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "foundation/Channel.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "modules/ModuleTypes.h"
#include "session/ConsoleSession.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// The widest group width 8..2 in the record, 1 when none.
uint8_t WidestGroup(const tConsoleRec& R) {
    for (int32_t w = 8; w >= 2; --w)
        if (R.nGroups[size_t(w - 1)] != 0) return static_cast<uint8_t>(w);
    return 1;
}

// Types whose channel settings the captured snapshot carries.
constexpr std::initializer_list<size_t> CarriedTypes = {1, 5, 6, 9, 10, 14, 15, 16, 17, 24, 27};

} // namespace

bool PrepareNewConsole(tSessionStructure& S, bool DefaultAll) {
    tConsoleRec& rec = S.NewConsoleRec;
    const tConsoleRec& running = ConsoleMapGlobals().ConsoleRec;
    const bool theatre = ConsoleMapGlobals().TheatreFlag;

    rec.nSoftChannels = DefaultConsoleRec().nSoftChannels;
    if (DefaultAll || theatre) rec.MasterGroupID = 255;

    uint8_t flags = 0;
    if (S.Auxes.Count() == 0) flags |= coAuxes;
    if (S.Groups.Count() == 0) flags |= coGroups;
    if (flags) {
        S.BuildChannelOrders(flags);
        S.AddDeleteChannels(flags);
    }

    bool masterWidthChange = false;
    if (rec.MasterGroupID == 255 && !theatre) {
        rec.MasterGroupID = running.MasterGroupID;
        bool found = false;
        for (uint16_t id : S.Groups.IDs)
            if (id == uint16_t(ctGroupOutputs * 256 + rec.MasterGroupID)) found = true;
        if (!found && S.Groups.Count() > 0) {
            // The first group of the greatest width becomes the master.
            int32_t best = 0;
            for (int32_t i = 1; i < S.Groups.Count(); ++i)
                if (S.Groups.Width(i) > S.Groups.Width(best)) best = i;
            rec.MasterGroupID = static_cast<uint8_t>(S.Groups.IDs[size_t(best)] & 0xFF);
        }
    } else {
        const uint8_t w = std::max(WidestGroup(rec), WidestGroup(running));
        masterWidthChange = (rec.nGroups[size_t(w - 1)] != 0) != (running.nGroups[size_t(w - 1)] != 0);
    }

    S.ClearSettings.set(csNodal, S.ClearSettings.test(csInputs) && S.ClearSettings.test(csGroups));
    if (S.ClearSettings.test(csInputs)) rec.nMultiGroups = 0;

    if (S.ClearSettings.test(csInputs)) {
        S.Inputs.Clear();
        S.InputStereoCount = 0;
        S.Multis.Clear();
    } else {
        S.CheckInputStereoModes();
    }
    if (DefaultAll) {
        S.Inputs.Clear();
        S.InputStereoCount = 0;
        S.Auxes.Clear();
        S.Multis.Clear();
        if (rec.MasterGroupID == 255) S.Groups.Clear();
    }
    return masterWidthChange;
}

bool NewSession(tSessionStructure& S, bool DefaultAll) {
    if (!CheckNoFileTransfer()) return false;
    PrepareNewConsole(S, DefaultAll);

    // Cleared snapshots go with their pool and groups, before the capture: the captured
    // snapshot keeps its own module snapshots but reads the running store's settings.
    if (S.ClearSettings.test(csSnapshots)) ReplaceSnapshotList(nullptr);

    // The running console's values, unless every type they belong to is cleared.
    std::unique_ptr<tConsoleSnapshot> captured;
    bool anyKept = false;
    for (size_t t : CarriedTypes) anyKept = anyKept || !S.ClearSettings.test(t);
    if (anyKept && Console())
        captured = tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, true, true, true, false);

    CloseConsoleSession();
    Session().Console.reset();

    tConsoleOptionsRec& options = ConsoleMapGlobals().ConsoleOptions;
    if (DefaultAll) {
        options = tConsoleOptionsRec{};
        options.LEDBarBrightness = 255;
        options.KeyboardBrightness = 255;
        options.BankSwitchScreenBrightness = 255;
        options.MeterLEDBrightness = 255;
        options.AutoExpandExcludesOff = true;
        S.NewConsoleRec.ExtraOptions |= 0x10;
    } else {
        options = S.NewConsoleOptionsRec;
        if (S.DefaultOptions) {
            options.AutoExpandExcludesOff = true;
            S.NewConsoleRec.ExtraOptions |= 0x10;
        }
    }

    Session().Console = std::make_unique<tConsole>(S.NewConsoleRec, S.Inputs.IDs, S.Auxes.IDs, S.Groups.IDs,
                                                   S.Multis.IDs, S.Inputs.StereoModes, S.Auxes.StereoModes,
                                                   S.Groups.StereoModes, S.Multis.StereoModes);

    if (!S.ClearSettings.test(csSnapshots)) {
        // Every kept snapshot holds exactly the new console's channels: those that went are
        // dropped, new ones take the console's values.
        tSnapshotList& list = SnapshotList();
        for (int32_t i = 0; i < list.Count(); ++i)
            if (tConsoleSnapshot* s = list.Items(i)) s->SynchroniseChannels(false, ChannelTypes({ctFX, ctNodal}));
        if (list.Pool) list.Pool->RemoveUnused();
    }

    if (captured) {
        // Channels of cleared types keep the new console's values; the rest take every
        // value they had.
        for (int32_t i = captured->Count() - 1; i >= 0; --i) {
            tChannelSnapshot* cs = captured->Items(i);
            const uint8_t type = static_cast<uint8_t>(cs->ChannelID >> 8);
            uint8_t owner = type;
            if (type == ctMultis) owner = ctInputs;
            if (type >= 1 && type <= 4) owner = ctInputs;
            if (owner < 127 && S.ClearSettings.test(owner)) {
                captured->Delete(i);
                continue;
            }
            for (int32_t m = 0; m < cs->Count(); ++m) cs->Items(m)->IgnoreScope = true;
        }
        captured->Recall();
        captured.reset();
    }

    StartConsoleSession();
    for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs}) Console()->ResetDefaultNames(t);
    if (DefaultAll) {
        S.ClearSettings = S.RevertClearSettings;
        S.AutoRouting = S.RevertAutoRouting;
    }
    FormCalls().ShowWarning(0, RestructuredWarning);
    return true;
}

} // namespace zx
