/*
 * Exercises rebuilding a running console to a new structure: a test edits the tSessionStructure S,
 * hands it to NewSession and examines the console that runs afterwards. The fixture builds and
 * names a console, gives one controller a known value and opens S on the result, so S starts from
 * the running structure. A rebuild that succeeds replaces the console, so channels and controllers
 * are found again by ID afterwards, while a refused one must leave the same console object in
 * place. The tests cover what is carried over, what is cleared or set to defaults, which
 * structures are refused, and which session-wide references to the old console must be dropped.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "app/WireProgram.h"
#include "channel_forms/forms/Channel.h"
#include "expanded_forms/forms/AuxNodes.h"
#include "expanded_forms/forms/DynamicsNodal.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "expanded_forms/forms/KlangExpanded.h"
#include "external/ExternalMaster.h"
#include "foundation/ChannelServices.h"
#include "io/FeedNodeCommands.h"
#include "modules/SendModules.h"
#include "platform/UnitState.h"
#include "modules/ControlGroup.h"
#include "session/Restructure.h"
#include "session/forms/MainUnit.h"
#include "session/forms/MainUnit_p.h"
#include "settings/ChannelDefaults.h"
#include "settings/SystemCommands.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/Spiller.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/SessionLinkCallsDouble.h"

namespace zx::test_RestructureTest {

namespace {

using namespace zx;

// A running console of type 14: 8 mono inputs, 3 mono and 3 stereo auxes and groups, with
// names and a changed value on channels that every change below keeps.
class RestructureTest : public factorytest::ProcessingModulesFixture {
protected:
    // The order matters: the model is chosen before the console is built, and S opens last, so
    // that the editor starts from the finished console with its names and changed value.
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        ChooseModel(14, false);
        tConsoleRec r = ::testsupport::ConsoleRecOf({.Inputs = {8}, .Auxes = {3, 3}, .Groups = {3, 3}});
        r.BussingMode = 1;
        Session().Console = ::testsupport::NewConsole(r);
        // These names differ from the defaults later tests expect, such as "Ch 4" and "Aux 2", so
        // a title shows whether a channel was carried over or made afresh.
        for (const tKept& k : Kept) SetChannelName(Ch(k.ID), k.Name);
        Value = FirstController(Ch(0x103));
        ASSERT_NE(Value, nullptr);
        ValueID = Value->ID;
        Value->SetOutputValue(true, true, 0.25f);
        S.Open();
    }

    // For channels that must exist: a missing ID is reported with its number, but the reference is
    // still formed. Where a channel is expected to be gone, call FindChannelID directly, as the
    // multi test does for 0x107.
    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Console()->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << ID;
        return *ch;
    }

    // A controller of the channel that a user may change.
    static tController* FirstController(tChannel& Ch) {
        for (int32_t m = 0; m < Ch.Count(); ++m)
            for (int32_t c = 0; c < Ch.Items(m)->Count(); ++c) {
                tController* ctl = Ch.Items(m)->Items(c);
                // A default of 0.25 would make the tests blind: reading 0.25 back proves the value
                // was carried, and reading anything else proves a reset, only if the default
                // differs.
                if (ctl->DefaultValue != 0.25f) return ctl;
            }
        return nullptr;
    }

    // Gives the IDs in the group's own order, so comparisons check order as well as membership. A
    // console without that group gives an empty list.
    std::vector<uint16_t> IDsOf(uint8_t acType) {
        std::vector<uint16_t> ids;
        if (const tGroup* g = Console()->FindGroup(acType))
            for (const tChannel* ch : *g) ids.push_back(ch->DataRec.ID);
        return ids;
    }

    struct tKept {
        uint16_t ID;
        const char* Name;
    };
    // IDs run through the mono channels first and then the stereo ones: with 3 mono and 3 stereo,
    // 0x501 is the second mono aux and 0x604 the second stereo group. A new structure case must
    // leave these three channels in place.
    static constexpr tKept Kept[] = {{0x103, "Vocal"}, {0x501, "FX Send"}, {0x604, "Drums"}};

    // The group's group-to-group matrix, made when the console has none.
    tAudioSource& GroupMatrix(uint16_t ID) {
        tChannel& g = Ch(ID);
        // Made only when absent, so a second call on the same console returns the same matrix with
        // its gains intact.
        if (!g.BussToBussMatrix) g.BussToBussMatrix = std::make_unique<tAudioSource>(g.DataRec.StereoMode);
        return *g.BussToBussMatrix;
    }

    tSessionStructure S;
    // Points into the console built by SetUp, so it is good only until that console is replaced.
    // After NewSession, use ValueID with FindController.
    tController* Value = nullptr;
    tControlID ValueID{};
};

// Runs several structure edits, each on a fresh console, and checks the resulting channel IDs, the
// kept names, the kept value and the running console record.
TEST_F(RestructureTest, StructureChangesKeepTheKeptChannels) {
    struct tCase {
        const char* Name;
        std::function<void(tSessionStructure&)> Change;
        std::vector<uint16_t> Inputs, Auxes, Groups;
    };
    const std::vector<uint16_t> inputs8{0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107};
    const std::vector<uint16_t> outputs6{0, 1, 2, 3, 4, 5};
    // Takes the offsets by value and adds the base to each: outs(0x500, {0, 1, 3, 4, 5}) gives
    // 0x500, 0x501, 0x503, 0x504 and 0x505. In the aux case that means the last mono aux goes and
    // the stereo ones keep their IDs instead of moving down.
    auto outs = [](uint16_t Base, std::vector<uint16_t> N) {
        for (uint16_t& n : N) n = static_cast<uint16_t>(Base + n);
        return N;
    };
    std::vector<uint16_t> inputs253;
    // The last ID is 0x100 + 252 = 0x1FC.
    for (uint16_t n = 0; n < 253; ++n) inputs253.push_back(static_cast<uint16_t>(0x100 + n));
    const tCase cases[] = {
        // Type 14 processes 253 channels: more inputs are held to that.
        {"inputs over the limit", [](tSessionStructure& s) { s.ChangeCount(tStructureCount::Inputs, 1, "999"); },
         inputs253, outs(0x500, outputs6), outs(0x600, outputs6)},
        {"two more inputs",
         [](tSessionStructure& s) {
             // Writing the count alone does not touch the editor's channel list; AddDeleteChannels
             // follows it for the inputs. The aux and group cases set only the count, and
             // NewSession must cope with that too.
             s.NewConsoleRec.nInputs[0] = 10;
             s.AddDeleteChannels(coInputs);
         },
         {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109}, outs(0x500, outputs6),
         outs(0x600, outputs6)},
        {"one mono aux fewer", [](tSessionStructure& s) { s.NewConsoleRec.nAuxes[0] = 2; }, inputs8,
         outs(0x500, {0, 1, 3, 4, 5}), outs(0x600, outputs6)},
        {"a 5.1 group more", [](tSessionStructure& s) { s.NewConsoleRec.nGroups[5] = 1; }, inputs8,
         outs(0x500, outputs6), outs(0x600, {0, 1, 2, 3, 4, 5, 6})},
        {"96 kHz", [](tSessionStructure& s) { s.SetSampleRate(8); }, inputs8, outs(0x500, outputs6),
         outs(0x600, outputs6)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The test framework has already run SetUp once and will run TearDown once at the end, so
        // tearing down before setting up keeps the calls paired and gives every case an unchanged
        // console.
        TearDown();
        SetUp();
        c.Change(S);
        ASSERT_TRUE(NewSession(S, false));
        EXPECT_EQ(IDsOf(ctInputs), c.Inputs);
        EXPECT_EQ(IDsOf(ctAuxOutputs), c.Auxes);
        EXPECT_EQ(IDsOf(ctGroupOutputs), c.Groups);
        for (const tKept& k : Kept) EXPECT_EQ(Ch(k.ID).DataRec.Title.str(), k.Name);
        // Value still points at the console that was replaced, so the controller is found again by
        // its ID.
        tController* v = Console()->FindController(ValueID);
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v->NextValue, 0.25f);
        // Compared with the editor's record and not with the figure asked for: in the first case
        // 999 was requested, but 253 inputs are what must run.
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nInputs, S.NewConsoleRec.nInputs);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, S.NewConsoleRec.SampleFrequency);
    }
}

TEST_F(RestructureTest, WiredRestructureAsksToSaveTheNewSession) {
    WireProgram();
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> warnings;
    // Records the text and answers true, so the test goes on without a real dialog and can compare
    // the complete list of warnings.
    forms.OnShowWarning = [&](int32_t, const std::string& t) {
        warnings.push_back(t);
        return true;
    };
    // The second argument counts the modes from 1, so 2 is the stereo count, nAuxes[1]. Three mono
    // and four stereo auxes make seven, 0x500 to 0x506, with the new one at the end.
    S.ChangeCount(tStructureCount::Auxes, 2, "4");
    ASSERT_TRUE(NewSession(S, false));
    // Comparing the whole list also fails on a second or an unexpected warning.
    EXPECT_EQ(warnings, std::vector<std::string>{"Session Restructured\r\nPlease save your new session"});
    EXPECT_EQ(IDsOf(ctAuxOutputs), (std::vector<uint16_t>{0x500, 0x501, 0x502, 0x503, 0x504, 0x505, 0x506}));
    EXPECT_EQ(Ch(0x501).DataRec.Title.str(), "FX Send");
}

TEST_F(RestructureTest, NothingChangesDuringAFileTransfer) {
    testsupport::tJournal j;
    testsupport::tSessionLinkCallsDouble links{j};
    links.FileTransfer = true;
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> warnings;
    forms.OnShowWarning = [&](int32_t, const std::string& t) {
        warnings.push_back(t);
        return true;
    };
    const tConsole* before = Console();
    // A real change is requested, so that the unchanged console afterwards is due to the refusal
    // and not to an empty edit.
    S.ChangeCount(tStructureCount::Inputs, 1, "40");
    EXPECT_FALSE(NewSession(S, false));
    // The same address shows that the console was not rebuilt, which an equal channel count alone
    // would not.
    EXPECT_EQ(Console(), before);
    EXPECT_EQ(IDsOf(ctInputs).size(), 8u);
    EXPECT_EQ(warnings, std::vector<std::string>{"A file transfer is in progress. Please try again later"});
}

TEST_F(RestructureTest, DefaultAllStartsFromTheDefaultStructure) {
    // Gives the snapshot list something to lose; otherwise the count of 0 checked below would hold
    // from the start.
    SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, true, false));
    ConsoleMapGlobals().ConsoleOptions.LEDBarBrightness = 7;
    // Copied before the next line alters a set, so the final comparison shows that the defaults
    // bring the earlier sets back.
    const std::array<uint16_t, 6> gangSets = ModuleGangs().ModuleSets;
    ModuleGangs().ModuleSets[2] = 0x0004;
    S.SetDefaultAll(true);
    // Asking for defaults marks every kind of setting for clearing and switches on five automatic
    // routings, three of which are checked by name. NewSession uses these sets up: both are empty
    // again at the end of the test.
    EXPECT_TRUE(S.ClearSettings.all());
    EXPECT_EQ(S.AutoRouting.count(), 5u);
    EXPECT_TRUE(S.AutoRouting.test(csInputs) && S.AutoRouting.test(csComms) && S.AutoRouting.test(csClearAudioIO));
    ASSERT_TRUE(NewSession(S, true));

    const tConsoleRec& r = ConsoleMapGlobals().ConsoleRec;
    EXPECT_EQ(r.nInputs, (tModeCounts{32, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(IDsOf(ctInputs).size(), 32u);
    EXPECT_EQ(IDsOf(ctAuxOutputs), (std::vector<uint16_t>{0x500, 0x501, 0x502, 0x503, 0x504, 0x505}));
    EXPECT_EQ(r.ExtraOptions & 0x10, 0x10);
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    EXPECT_EQ(o.LEDBarBrightness, 255);
    EXPECT_TRUE(o.AutoExpandExcludesOff);
    EXPECT_EQ(SnapshotList().Count(), 0);
    EXPECT_EQ(ModuleGangs().ModuleSets, gangSets);
    for (const tChannel* solo : *Console()->FindGroup(ctSolo)) EXPECT_EQ(solo->FindController(mtSolo, 0, 5)->OutputValue, 1.0f);
    // Nothing carried: names and values start afresh; the inputs are routed to rack 1's
    // inputs and named after them.
    EXPECT_EQ(Ch(0x103).DataRec.Title.str(), "1:Mic 3");
    // The controller holds an integer pattern in a float, so the bits are compared. A float
    // comparison would also accept patterns a few units away.
    EXPECT_EQ(std::bit_cast<uint32_t>(Ch(0x103).FindController(mtInput, 0, 0)->NextValue), 0x1D030000u);
    EXPECT_EQ(Ch(0x501).DataRec.Title.str(), "Aux 2");
    EXPECT_NE(Console()->FindController(ValueID)->NextValue, 0.25f);
    // The sets go back to those the editor opened with.
    EXPECT_TRUE(S.ClearSettings.none());
    EXPECT_TRUE(S.AutoRouting.none());
}

// Checks both ways back from the defaults, SetDefaultAll(false) and Revert. Neither runs
// NewSession, so the running record stays the reference throughout.
TEST_F(RestructureTest, RevertAfterDefaultAllGivesBackTheRunningStructure) {
    S.SetDefaultAll(true);
    S.SetDefaultAll(false);
    EXPECT_FALSE(S.DefaultOptions);
    EXPECT_EQ(S.NewConsoleRec, ConsoleMapGlobals().ConsoleRec);
    EXPECT_TRUE(S.ClearSettings.none());
    S.SetDefaultAll(true);
    S.Revert();
    EXPECT_EQ(S.NewConsoleRec, ConsoleMapGlobals().ConsoleRec);
    EXPECT_TRUE(S.ClearSettings.none());
    EXPECT_TRUE(S.AutoRouting.none());
    // The channel list must return along with the record: the default structure has 32 inputs, the
    // running one 8.
    EXPECT_EQ(S.Inputs.Count(), 8);
}

TEST_F(RestructureTest, KeptSnapshotsHoldExactlyTheNewChannels) {
    // A stored snapshot with the changed value; the console then moves on.
    SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, true, false));
    // The snapshot now holds 0.25 and the console 0.5, so the checks below can tell a carried
    // snapshot value from one taken again from the console.
    Value->SetOutputValue(true, true, 0.5f);
    S.NewConsoleRec.nInputs[0] = 9;
    S.AddDeleteChannels(coInputs);
    S.NewConsoleRec.nAuxes[0] = 2;
    ASSERT_TRUE(NewSession(S, false));

    ASSERT_EQ(SnapshotList().Count(), 1);
    const tConsoleSnapshot& snap = *SnapshotList().Items(0);
    // A negative index means the snapshot lacks the channel. The ninth input, 0x108, must have
    // been added to it, and the removed third mono aux, 0x502, must be gone from it.
    EXPECT_GE(snap.FindChannelIndex(0x108), 0);
    EXPECT_LT(snap.FindChannelIndex(0x502), 0);
    EXPECT_FLOAT_EQ(snap.GetControllerValue(ValueID), 0.25f);
    // The console shows the values it had when restructured.
    EXPECT_FLOAT_EQ(Console()->FindController(ValueID)->NextValue, 0.5f);
    // Goes from the console to the snapshot only: it finds channels the snapshot lacks, while a
    // leftover one is caught by the 0x502 check above.
    for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs})
        for (const tChannel* ch : *Console()->FindGroup(t)) EXPECT_GE(snap.FindChannelIndex(ch->DataRec.ID), 0);
}

TEST_F(RestructureTest, ClearedKindsStartAfresh) {
    SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, true, false));
    S.ClearSettings.set(csInputs);
    S.ClearSettings.set(csSnapshots);
    // Four is the smallest count that still includes 0x103, so its default name and value come
    // from the clearing and not from the channel's removal.
    S.NewConsoleRec.nInputs[0] = 4;
    ASSERT_TRUE(NewSession(S, false));
    EXPECT_EQ(SnapshotList().Count(), 0);
    EXPECT_EQ(IDsOf(ctInputs), (std::vector<uint16_t>{0x100, 0x101, 0x102, 0x103}));
    // The cleared input starts from its defaults; the kept aux and group keep their names.
    EXPECT_EQ(Ch(0x103).DataRec.Title.str(), "Ch 4");
    EXPECT_NE(Console()->FindController(ValueID)->NextValue, 0.25f);
    EXPECT_EQ(Ch(0x501).DataRec.Title.str(), "FX Send");
    EXPECT_EQ(Ch(0x604).DataRec.Title.str(), "Drums");
}

// The loaded session's own snapshot refers to the running store: clearing the snapshots
// empties that store in place, so the session snapshot still has it when it goes.
TEST_F(RestructureTest, ClearedSnapshotsEmptyTheStoreTheSessionSnapshotUses) {
    SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, true, false));
    SnapshotList().Groups->Add(std::make_unique<tSnapshotGroupRec>());
    TakeSessionSnapshot();
    // Kept to compare addresses: the store must be emptied where it is, not replaced by another
    // one.
    const tSnapshotList* store = &SnapshotList();
    S.ClearSettings.set(csSnapshots);
    ASSERT_TRUE(NewSession(S, false));
    EXPECT_EQ(&SnapshotList(), store);
    EXPECT_EQ(SnapshotList().Count(), 0);
    EXPECT_EQ(SnapshotList().Groups->Count(), 0);
    ASSERT_NE(SessionSnapshot(), nullptr);
    // Destroys the session snapshot here, while the store it refers to is still alive, so a bad
    // reference would show up within this test.
    Session().Part<tSessionSnapshotPart>().Snapshot.reset();
}

TEST_F(RestructureTest, SettingsOutsideTheControllersComeBackByChannelID) {
    // The kept channels' and groups' settings that no snapshot carries.
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    inputs.GlobalModuleRecallScope = 0x12345;
    inputs.GlobalControllerUpdateScope[3] = 0x5A;
    inputs.OverviewOptions |= 1;
    // Set on the first input only, yet the loop below expects 0x0107 on every input: after the
    // restructure the whole group shares this setting.
    Ch(0x100).DataRec.BridgeMeterID = 0x0107;
    Ch(0x501).DataRec.FloatingMeterView = fmvFull | fmvOverviewScreen;
    Ch(0x501).DataRec.FloatingMeterPosition = {120, 340};
    // Inverted instead of set to a fixed value, so it differs from what the console started with
    // whatever that was. The result goes into a local because the channel itself will be replaced.
    Ch(0x604).DataRec.GroupAuxSendEnabled = !Ch(0x604).DataRec.GroupAuxSendEnabled;
    const bool auxSend = Ch(0x604).DataRec.GroupAuxSendEnabled;
    ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = false;
    // SetUp opened the editor before these edits, so it is opened again to start from the current
    // settings.
    S.Open();
    S.NewConsoleRec.nAuxes[0] = 2;
    ASSERT_TRUE(NewSession(S, false));

    const tGroup& now = *Console()->FindGroup(ctInputs);
    EXPECT_EQ(now.GlobalModuleRecallScope, 0x12345u);
    EXPECT_EQ(now.GlobalControllerUpdateScope[3], 0x5A);
    EXPECT_EQ(now.OverviewOptions & 1, 1);
    for (const tChannel* ch : now) EXPECT_EQ(ch->DataRec.BridgeMeterID, 0x0107) << ch->DataRec.ID;
    EXPECT_EQ(Ch(0x501).DataRec.FloatingMeterView, fmvFull | fmvOverviewScreen);
    EXPECT_EQ(Ch(0x501).DataRec.FloatingMeterPosition, (tMeterPosition{120, 340}));
    EXPECT_EQ(Ch(0x604).DataRec.GroupAuxSendEnabled, auxSend);
    EXPECT_FALSE(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled);

    // Cleared snapshots take the scopes with them.
    S.Open();
    S.ClearSettings.set(csSnapshots);
    ASSERT_TRUE(NewSession(S, false));
    EXPECT_NE(Console()->FindGroup(ctInputs)->GlobalModuleRecallScope, 0x12345u);
}

// Each case breaks one limit by writing to the record directly: 254 inputs is one more than the
// 253 that can be processed, 130 stereo auxes need 260 busses, and 43 groups of 5.1 need 258.
TEST_F(RestructureTest, StructuresOverTheModelsLimitsAreRefused) {
    // Set directly, as no count control would let them through.
    const struct {
        const char* Name;
        std::function<void(tConsoleRec&)> Edit;
    } cases[] = {
        {"inputs beyond the processing", [](tConsoleRec& r) { r.nInputs[0] = 254; }},
        {"auxes beyond the busses", [](tConsoleRec& r) { r.nAuxes[1] = 130; }},
        {"5.1 groups beyond the busses", [](tConsoleRec& r) { r.nGroups[5] = 43; }},
        {"matrix outputs", [](tConsoleRec& r) { r.nMatrixOutputs = 255; }},
        {"matrix inputs", [](tConsoleRec& r) { r.nMatrixInputs = 255; }},
        {"control groups", [](tConsoleRec& r) { r.nControlGroups = 37; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Opening again discards the previous case's edit, so only one limit is broken at a time.
        S.Open();
        c.Edit(S.NewConsoleRec);
        // A refusal must also leave the request as it was, neither trimmed nor reverted, so a copy
        // is taken for comparison.
        const tConsoleRec asked = S.NewConsoleRec;
        const tConsole* before = Console();
        EXPECT_FALSE(NewSession(S, false));
        EXPECT_EQ(Console(), before);
        EXPECT_EQ(S.NewConsoleRec, asked);
        EXPECT_EQ(IDsOf(ctInputs).size(), 8u);
        EXPECT_EQ(Ch(0x103).DataRec.Title.str(), "Vocal");
    }
    // At the limits it goes ahead: 253 inputs, and busses to the last one.
    S.Open();
    S.NewConsoleRec.nInputs[0] = 253;
    S.AddDeleteChannels(coInputs);
    // Uses up the spare busses with stereo auxes at two busses each, on top of the three already
    // there: 10 spare busses would give 3 + 5 = 8. It comes after the input change, so the spare
    // count reflects the structure being built.
    S.NewConsoleRec.nAuxes[1] = static_cast<uint16_t>(3 + S.RecalcAudioResources().SpareBusses / 2);
    EXPECT_TRUE(NewSession(S, false));
    EXPECT_EQ(IDsOf(ctInputs).size(), 253u);
    // A count the running session already holds runs, over the editor's maximum or not.
    ConsoleMapGlobals().ConsoleRec.nControlGroups = 40;
    // Opened after the running record was given 40 control groups, so the editor sees that count
    // as already held. Above, 37 was refused because the running console had fewer.
    S.Open();
    EXPECT_TRUE(NewSession(S, false));
    EXPECT_EQ(Console()->FindGroup(ctControlGroups)->Count(), 40);
}

TEST_F(RestructureTest, AMultiClosesUpWhereAMemberWent) {
    // This console replaces the one from SetUp, so Value is stale here and is not used; S is
    // opened again for the same reason.
    tConsoleRec r = ::testsupport::ConsoleRecOf({.Inputs = {8}, .Auxes = {3, 3}, .Groups = {3, 3}, .MultiGroups = 1});
    r.BussingMode = 1;
    Session().Console = ::testsupport::NewConsole(r);
    S.Open();
    constexpr uint16_t multi = 0x1200;
    // Inputs 6, 8 and 7 join as members 0..2, through their faders' multi controllers.
    const uint16_t joining[] = {0x105, 0x107, 0x106};
    for (int32_t i = 0; i < 3; ++i) {
        tModule* fader = Ch(joining[i]).FaderModule;
        // The value packs the member's position above the multi's ID: position 1 gives 65536 +
        // 0x1200 = 70144. BitsSingle carries that integer in the controller's float, and
        // SingleBits reads it back below.
        fader->FindController(fader->ID.Band, 231)->SetFromSurfaceNow(false, BitsSingle(i * 65536 + multi));
    }
    // Lists the members as "channel ID:fader value" in decimal. The multi is looked up on every
    // call, so this works on the old and the new console alike. "-" marks an empty position, 57005
    // (0xDEAD) a fader without the controller, and a missing multi gives an empty list.
    auto members = [&] {
        std::vector<std::string> out;
        const auto* list = dynamic_cast<const tControlGroup*>(Ch(multi).FindModule(16, 0));
        for (int32_t i = 0; list && i < list->GroupMembers->Count(); ++i) {
            const tModule* m = list->GroupMembers->Items(i);
            if (!m) {
                out.push_back("-");
                continue;
            }
            const tController* c = m->FindController(m->ID.Band, 231);
            out.push_back(std::to_string(m->ID.IDhi()) + ":" +
                          std::to_string(c ? static_cast<uint32_t>(SingleBits(c->OutputValue)) : 0xDEADu));
        }
        return out;
    };
    ASSERT_EQ(members(), (std::vector<std::string>{"261:4608", "263:70144", "262:135680"}));
    // The last input, the middle member, goes.
    S.NewConsoleRec.nInputs[0] = 7;
    S.DeleteChannels(ctInputs, S.Inputs, 1, 1);
    ASSERT_TRUE(NewSession(S, false));
    EXPECT_EQ(Console()->FindChannelID(0x107), nullptr);
    // Input 0x106 (262) moves from position 2 to 1, and its own fader value must follow, from
    // 135680 to 70144. Closing the gap in the list alone would leave the two disagreeing.
    EXPECT_EQ(members(), (std::vector<std::string>{"261:4608", "262:70144"}));
}

// A restructure frees the console inside the same session state: what the session keeps of
// the old console's channels, modules and controllers lets go of it, so that nothing recalls
// old settings onto, or reaches through, the new console (the sanitizer sees any dangling use).
TEST_F(RestructureTest, WhatTheSessionKeepsLetsGoOfTheOldConsole) {
    // Set plants a reference to the old console and Gone checks that it was dropped. Both look
    // channels up when they run, so Gone works on the new console.
    struct tCase {
        const char* Name;
        std::function<void()> Set;
        std::function<void()> Gone;
    };
    static constexpr uint32_t Node = 0x01030102;   // input 4's send to aux 1
    const tCase cases[] = {
        {"aux nodes' remembered channels",
         [this] {
             AuxNodesSession().LastSourceChannel = &Ch(0x103);
             AuxNodesSession().LastAuxBussChannel = &Ch(0x501);
             AuxNodesSession().AuxNodesFollowSelection = false;
         },
         [] {
             EXPECT_EQ(AuxNodesSession().LastSourceChannel, nullptr);
             EXPECT_EQ(AuxNodesSession().LastAuxBussChannel, nullptr);
             EXPECT_FALSE(AuxNodesSession().AuxNodesFollowSelection) << "a choice of the session, not of the console";
         }},
        {"OSC meter slots", [this] { OSCMetersList().assign(2, Value); },
         [] { EXPECT_TRUE(OSCMetersList().empty()); }},
        {"external master",
         [] {
             EnsureExternalMaster();
             ExternalMaster()->ConnectFader(0x103);
             EXPECT_NE(ExternalMaster()->ChannelFaderControl, nullptr);
         },
         // Its kind is off: no set build makes a new one.
         [] { EXPECT_EQ(ExternalMaster(), nullptr); }},
        {"processing undo points",
         [this] {
             StoreUndoPreset(1, &Ch(0x103), 0);
             StoreUndoPreset(1, &Ch(0x103), 1);
         },
         [] {
             // No list at all passes as well as a list of empty entries; only a surviving undo
             // point fails.
             const tUndoPresets* presets = FindUndoPresets(1);
             for (size_t i = 0; presets && i < presets->size(); ++i) EXPECT_EQ((*presets)[i], nullptr) << i;
         }},
        {"defaults undo snapshot", [] { DefaultsUndoCommand(1, false); },
         [] { EXPECT_FALSE(HasDefaultsUndoSnapshot()); }},
        {"nodal EQ copy source", [] { EQCopySource() = Node; },
         [] { EXPECT_EQ(EQCopySource(), 0u); }},
        {"nodal dynamics copy source", [] { DynamicsCopySource() = Node; },
         [] { EXPECT_EQ(DynamicsCopySource(), 0u); }},
        // The new console has a send of the same channel and band: it is not the one chosen.
        {"KLANG copy source",
         [this] {
             auto* send = dynamic_cast<tAuxSendModule*>(Ch(0x103).FindModule(mtAuxSend, 1));
             ASSERT_NE(send, nullptr);
             SetKlangCopySource(send);
             ASSERT_EQ(KlangCopySource(), send);
         },
         [] { EXPECT_EQ(KlangCopySource(), nullptr); }},
        {"group mix undo",
         [this] {
             // The old console's gains of 0.125 go into the undo store, and the new matrix is
             // filled with 0.5 before the recall. Any node that no longer reads 0.5 was given an
             // old gain. 0.5 is exact in a float, so a plain comparison is enough.
             tAudioSource& m = GroupMatrix(0x600);
             for (tFeedMatrix* f : m) f->Nodes.fill(0.125f);
             GroupToGroupCommand(fncStoreUndo, 0x600, 1, false);
         },
         [this] {
             tAudioSource& m = GroupMatrix(0x600);
             for (tFeedMatrix* f : m) f->Nodes.fill(0.5f);
             GroupToGroupCommand(fncRecallUndo, 0, 0, false);
             int32_t recalled = 0;
             for (const tFeedMatrix* f : m)
                 for (float g : f->Nodes) recalled += g != 0.5f;
             EXPECT_EQ(recalled, 0) << "nodes given the old console's gains";
         }},
        // Nothing spilled (the close clears a spill): only the lists kept the channels.
        {"spill lists",
         [this] {
             Spiller().SpilledChannelList = {&Ch(0x103)};
             Spiller().InputGroup = Console()->FindGroup(ctInputs);
         },
         [] {
             EXPECT_TRUE(Spiller().SpilledChannelList.empty());
             EXPECT_EQ(Spiller().InputGroup, nullptr);
         }},
    };
    // Every part set at once: each lets go of its own, whatever the others hold.
    WireProgram();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Set();
    }
    // The change adds a stereo aux and removes nothing, so 0x103, 0x501 and 0x600 exist in the new
    // console too. References must be dropped because the console was replaced, not because their
    // channel disappeared.
    S.ChangeCount(tStructureCount::Auxes, 2, "4");
    ASSERT_TRUE(NewSession(S, false));
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Gone();
    }
}

}  // namespace

} // namespace zx::test_RestructureTest
