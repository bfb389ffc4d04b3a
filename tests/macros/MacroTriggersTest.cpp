// When macros fire, wired as the program is: trigger events paired by the state sets, the master
// section's keys, conditions on faders, switches and meters, and the audio master of a second
// console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/MacroCalls.h"
#include "links/MeterMacroCalls.h"
#include "links/NetCon.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "macros/MacroSurfaceCalls.h"
#include "snapshots/SnapshotData.h"
#include "tests/NetConsolesSupport.h"
#include "tests/UpwardDoubles.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/session/SessionBuilder.h"

namespace zx::test_MacroTriggersTest {

namespace {

using testsupport::tUpwardOverride;

constexpr uint16_t NoteCommand = 3991;

struct tTrigger {
    uint8_t Type, Index;
};

class MacroTriggers : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        WireProgram();
        const tConsoleRec rec = treetest::SmallRec();
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        CommandList().CreateItem(NoteCommand, 1, "fired", 0,
                                 [this](tCommandList*, uint16_t, int32_t Index, int32_t, bool) { Fired.push_back(Index); },
                                 0, 0);
    }
    void TearDown() override {
        MacroGlobals().IgnoreGPIoff = false;
        MacroFixture::TearDown();
    }

    // A macro at the end of the list, assigned to the trigger, whose one command notes its index.
    tMacroRec& AddMacro(uint8_t Type, uint8_t Index) {
        tMacrosList& list = MacrosList();
        tMacroRec* m = list.CreateItem(list.Count());
        m->AssignedType = Type;
        m->AssignedIndex = Index;
        tMacroCommandRec note;
        note.SetCommandGroup(201);
        tControlID id;
        id.SetIDhi(NoteCommand);
        id.SetIDlo(1);
        note.SetControlID(id);
        note.SetIndex(list.Count() - 1);
        m->CommandList->CreateItem(0, &note);
        return *m;
    }

    static tChannel& Ch(uint16_t Type, uint16_t Number) { return *Console()->FindChannel(Type, Number); }

    std::vector<int32_t> Fired;
};

TEST_F(MacroTriggers, EventsFireTheirMacrosPairedByTheStateSets) {
    struct tCase {
        const char* Name;
        std::vector<tTrigger> Macros;
        bool IgnoreGPIoff;
        std::vector<tTrigger> Events;
        std::vector<int32_t> Fired;
    } cases[] = {
        {"GPI ON only: two on-events alternate", {{1, 0}, {2, 0}}, true, {{1, 0}, {1, 0}, {1, 0}}, {0, 1, 0}},
        {"GPI ON and OFF: both fire the on-macro", {{1, 0}, {2, 0}}, false, {{1, 0}, {1, 0}}, {0, 0}},
        {"a GPI off-event without its macro fires the on-macro", {{1, 4}}, false, {{2, 4}}, {0}},
        {"two macros on OSC 3 on both fire", {{9, 2}, {9, 2}}, false, {{9, 2}}, {0, 1}},
        {"an OSC pair alternates", {{9, 2}, {10, 2}}, false, {{9, 2}, {9, 2}, {9, 2}}, {0, 1, 0}},
        {"two macros on M1-1 on: the first fires", {{3, 0}, {3, 0}}, false, {{3, 0}}, {0}},
        {"a key with only its on-macro fires it again", {{3, 0}}, false, {{3, 0}, {3, 0}}, {0, 0}},
        {"a key pair alternates", {{3, 5}, {4, 5}}, false, {{3, 5}, {3, 5}, {3, 5}}, {0, 1, 0}},
        {"prev and next", {{7, 1}, {7, 0}}, false, {{7, 0}, {7, 1}}, {1, 0}},
        {"an audio master fires its first macro", {{8, 1}, {8, 1}}, false, {{8, 1}}, {0}},
        {"MIDI program changes fire every macro", {{130, 7}, {130, 7}, {130, 6}}, false, {{130, 7}}, {0, 1}},
        {"another index fires nothing", {{3, 0}, {9, 0}}, false, {{3, 1}, {9, 1}, {5, 0}}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ReplaceMacrosList(nullptr);
        MacroGlobals().IgnoreGPIoff = c.IgnoreGPIoff;
        for (const tTrigger& t : c.Macros) AddMacro(t.Type, t.Index);
        Fired.clear();
        for (const tTrigger& e : c.Events) MacrosList().FireButton(e.Type, e.Index);
        EXPECT_EQ(Fired, c.Fired);
    }
}

struct tKeysDouble : tMacroSurfaceCalls {
    tUpwardOverride<tMacroSurfaceCalls> Registered{this};
    int32_t MacroSwitchCount() override { return 10; }
};

struct tListFormDouble : tMacroFormCalls {
    tUpwardOverride<tMacroFormCalls> Registered{this};
    int32_t Pending = -1;
    int32_t Resets = 0;
    bool AssignPending(int32_t& Macro) override {
        Macro = Pending;
        return Pending >= 0;
    }
    void ResetAction() override {
        ++Resets;
        Pending = -1;
    }
};

TEST_F(MacroTriggers, TheMasterSectionsKeysFireAssignAndChooseTheBank) {
    tKeysDouble keys;
    tListFormDouble form;
    AddMacro(matSmartKeyOn, 23);
    AddMacro(matSmartKeyOn, 3);
    std::vector<int32_t> panel;
    CommandList().CreateHiddenItem(MacroCommandSection, 0, "Macros panel", 0,
                                   [&](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { panel.push_back(Value); },
                                   -1, 2);
    tMacrosList& list = MacrosList();
    // The bank keys show their bank; a macro key fires the key of the shown bank on its press.
    MacroCalls().BankButtonPress(2, true);
    MacroCalls().BankButtonPress(5, false);
    EXPECT_EQ(list.SmartKeyBank, 2);
    MacroCalls().MacroSwitchReceived(0, 3, true);
    MacroCalls().MacroSwitchReceived(0, 3, false);
    EXPECT_EQ(Fired, (std::vector<int32_t>{0}));
    // A bank reserved for the transport fires nothing.
    list.ReservedForTransport = 1u << 2;
    MacroCalls().MacroSwitchReceived(0, 3, true);
    EXPECT_EQ(Fired.size(), 1u);
    list.ReservedForTransport = 0;
    // The assign key toggles the macro list form.
    MacroCalls().AssignButtonPress(true);
    MacroCalls().AssignButtonPress(false);
    EXPECT_EQ(panel, (std::vector<int32_t>{-1}));
    // While the form waits for a key, the key is assigned to its highlighted macro, not fired.
    form.Pending = 1;
    MacroCalls().BankButtonPress(0, true);
    MacroCalls().MacroSwitchReceived(0, 7, true);
    EXPECT_EQ(Fired.size(), 1u);
    EXPECT_EQ(form.Resets, 1);
    EXPECT_EQ(list.Macro(1)->AssignedType, matSmartKeyOn);
    EXPECT_EQ(list.Macro(1)->AssignedIndex, 7);
}

// A processed change of the controller: the macros hear it while the controller still has
// its old output value, then it takes the new one.
void Move(tController& C, float v) {
    MacrosList().ProcessMacroTriggers(C, v, 0);
    C.OutputValue = v;
}

tMacroTriggerRec& AddCondition(tMacroRec& M, const tController& C, uint8_t Kind, float Value) {
    tMacroTriggerRec t;
    t.ControlID = C.ID;
    t.AssignedType = Kind;
    t.ConditionalValue = Value;
    tMacroTriggerRec* added = M.TriggerList->CreateItem(M.TriggerList->Count(), &t);
    AddToMacroTriggerList(&M, *added);
    return *added;
}

TEST_F(MacroTriggers, FaderConditionsFireOnceAndReArmBelowTheirValue) {
    tController& fader = *Ch(ctInputs, 1).FindController(mtFader, 0, 33);
    tMacroRec& rises = AddMacro(mtkRises, 0);
    AddCondition(rises, fader, mtkRises, 0.5f);
    tMacroRec& falls = AddMacro(mtkFalls, 0);
    AddCondition(falls, fader, mtkFalls, 0.3f);
    fader.OutputValue = 0.4f;
    struct tStep {
        float To;
        std::vector<int32_t> Fired;
    } steps[] = {{0.6f, {0}}, {0.7f, {}},  {0.5f, {}}, {0.6f, {0}}, {0.2f, {1}},
                 {0.1f, {}},  {0.35f, {}}, {0.2f, {1}}, {0.25f, {}}, {0.9f, {0}}};
    for (const tStep& s : steps) {
        SCOPED_TRACE(std::to_string(s.To));
        Fired.clear();
        Move(fader, s.To);
        EXPECT_EQ(Fired, s.Fired);
    }
}

TEST_F(MacroTriggers, SwitchMeterAndAllConditionsAreKeyedAndEvaluated) {
    tChannel& in1 = Ch(ctInputs, 1);
    tController& mute = *in1.FindController(mtFader, 0, 34);
    tController& fader2 = *Ch(ctInputs, 2).FindController(mtFader, 0, 33);
    // A mute condition fires on every switch-on.
    tMacroRec& onMute = AddMacro(mtkSwitchedOn, 0);
    AddCondition(onMute, mute, mtkSwitchedOn, 1.0f);
    Move(mute, 1.0f);
    Move(mute, 0.0f);
    Move(mute, 1.0f);
    EXPECT_EQ(Fired, (std::vector<int32_t>{0, 0}));

    // All of: input 2's fader above 0.5 when input 1's mute goes off.
    Fired.clear();
    tMacroRec& all = AddMacro(mtkSwitchedOff, 1);
    AddCondition(all, mute, mtkSwitchedOff, 0.0f);
    AddCondition(all, fader2, mtkRises, 0.5f);
    fader2.OutputValue = 0.3f;
    Move(mute, 0.0f);
    EXPECT_TRUE(Fired.empty());
    fader2.OutputValue = 0.8f;
    Move(mute, 1.0f);
    Move(mute, 0.0f);
    EXPECT_EQ(Fired, (std::vector<int32_t>{0, 1}));

    // A meter of a stereo input's right leg is keyed under the left leg's parameter.
    Fired.clear();
    tChannel& stereo = Ch(ctInputs, 9);
    tController* left = stereo.FindController(mtInput, 0, 32);
    tController* right = stereo.FindController(mtInput, 0, 36);
    ASSERT_TRUE(left && right);
    tMacroRec& loud = AddMacro(mtkRises, 0);
    AddCondition(loud, *left, mtkRises, 0.5f);
    ASSERT_TRUE(MeterMacroCalls().MacrosExist());
    MeterMacroCalls().ProcessMacroTriggers(*right, 0.2f, 0.7f);
    EXPECT_EQ(Fired, (std::vector<int32_t>{2}));
    // Falling levels do not meet it.
    MeterMacroCalls().ProcessMacroTriggers(*right, 0.9f, 0.8f);
    EXPECT_EQ(Fired, (std::vector<int32_t>{2}));

    // A buss leg's fader is keyed under the aux it belongs to.
    Fired.clear();
    tChannel& aux = Ch(ctAuxOutputs, 5);
    tChannel* leg = Console()->FindChannelID(aux.DataRec.BussID);
    ASSERT_TRUE(leg && leg->DataRec.ID >> 8 == ctBusses && leg->DataRec.BussID == aux.DataRec.ID);
    tMacroRec& auxUp = AddMacro(mtkRises, 0);
    AddCondition(auxUp, *aux.FindController(mtFader, 0, 33), mtkRises, 0.5f);
    tController& legFader = *leg->FindController(mtFader, 0, 33);
    legFader.OutputValue = 0.4f;
    Move(legFader, 0.6f);
    EXPECT_EQ(Fired, (std::vector<int32_t>{3}));
}

TEST_F(MacroTriggers, ConditionOperationsFindAndResetConditions) {
    tMacrosList& list = MacrosList();
    tController& mute = *Ch(ctInputs, 1).FindController(mtFader, 0, 34);
    tController& fader = *Ch(ctInputs, 1).FindController(mtFader, 0, 33);
    tMacroRec& a = AddMacro(mtkSwitchedOn, 0);
    AddCondition(a, mute, mtkSwitchedOn, 1.0f);
    tMacroRec& b = AddMacro(mtkRises, 0);
    AddCondition(b, fader, mtkRises, 0.5f);
    AddCondition(b, fader, mtkRises, 0.5f);
    // Switches match on their value too; the last macro with a match is named.
    EXPECT_EQ(list.ContainsTrigger(mute.ID, mtkSwitchedOn, 1.0f).Macro, &a);
    EXPECT_FALSE(list.ContainsTrigger(mute.ID, mtkSwitchedOn, 0.0f).Found);
    EXPECT_EQ(list.ContainsTrigger(fader.ID, mtkRises, 0.9f).Macro, &b);
    EXPECT_FALSE(list.ContainsTrigger(tControlID{}, 0, 0).Found);
    // Two conditions on one switch, not on one fader.
    EXPECT_FALSE(list.ContainsSameAssignedTrigger(&b));
    AddCondition(a, mute, mtkSwitchedOff, 0.0f);
    EXPECT_TRUE(list.ContainsSameAssignedTrigger(&a));
    // A new condition names only the channel.
    const auto made = tMacrosList::CreateMacroTrigger(Ch(ctInputs, 4));
    const uint16_t in4 = Ch(ctInputs, 4).DataRec.ID;
    ASSERT_EQ(in4 >> 8, ctInputs);
    const auto bytes = made->ToBytes();
    char channel[3];
    std::snprintf(channel, sizeof channel, "%02x", in4 & 0xFF);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes.begin(), bytes.end())),
              std::string("0e 00 00 00 00 ") + channel + " 01 00 00 00 00 00 00 00");
    list.SetMacroTrigger(1, 1, true, *made);
    EXPECT_EQ(b.TriggerList->Items(1)->ChannelID(), Ch(ctInputs, 4).DataRec.ID);
    EXPECT_EQ(b.TriggerList->Items(1)->AssignedType, 0);
    list.SetMacroTrigger(1, 5, true, *made);   // no such condition: nothing
}

TEST_F(MacroTriggers, AnAudioMasterChangeOnEitherConsoleFiresItsMacro) {
    AddMacro(matAudioMaster, 0);
    AddMacro(matAudioMaster, 1);
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    net.A.PeerList->Peers[0]->EngineSide = 1;
    net.B.NetworkID = 1;
    net.B.PeerList->Peers[0]->EngineSide = 0;
    // A (side 0) becomes master and B (side 1) loses it: both fire "audio mast A".
    net.On(net.A, [] { CommandList().Execute(NetCommandSection, ncAudioMaster, 0, 1, true); });
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return Fired.size() >= 2; }));
    EXPECT_EQ(Fired, (std::vector<int32_t>{0, 0}));
}

} // namespace

} // namespace zx::test_MacroTriggersTest
