// The queries of a channel: numbers and classes, routes and signals, names and status,
// multi-channels, snapshot safety and nodal solos.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/EngineServices.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "tests/foundation/ChannelQueriesTestSupport.h"
#include "tests/upward/DefinitionCallsDouble.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelQueriesTest {

namespace {

using querytest::QueryFixture;
using querytest::Route;
using querytest::RouteValue;

class ChannelQueriesTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        Build();
        Aux2 = &Ch(0x501);
        ASSERT_EQ(Aux2->DataRec.StereoMode, 2);
        Leg = &Ch(Aux2->DataRec.BussID);
    }
    // Every control the tally queue holds, in order.
    std::vector<tRTControl*> DrainTallies() {
        std::vector<tRTControl*> out;
        tRTControl* c = nullptr;
        while (RTControls().TallyQueue.Retrieve(c)) out.push_back(c);
        return out;
    }
    static bool Holds(const std::vector<tRTControl*>& v, const tRTControl* c) {
        return std::find(v.begin(), v.end(), c) != v.end();
    }

    tChannel* Aux2 = nullptr;
    tChannel* Leg = nullptr;
};

// ---- Lookups, numbers and classes ----

TEST_F(ChannelQueriesTest, ControllerOfAnotherBandIsFoundThroughItsModuleType) {
    // The dynamics controller of band 3 sits in the module of band 0.
    tController* c = Ctl(0x100, 5, 3, 11);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parent, Ch(0x100).FindModule(5, 0));
    EXPECT_EQ(Ctl(0x100, 5, 3, 99), nullptr);
}

TEST_F(ChannelQueriesTest, ChannelNumbersAndFormattedNumbers) {
    tChannel& c = Ch(0x100);
    const uint16_t keep = c.DataRec.ID;
    struct Case {
        uint16_t ID, Number;
    };
    for (const Case& k : {Case{1279, 1023}, Case{5121, 1}, Case{1283, 3}, Case{256, 0}, Case{0x1C05, 5}}) {
        c.DataRec.ID = k.ID;
        EXPECT_EQ(c.ChannelNumber(), k.Number) << k.ID;
    }
    c.DataRec.ID = keep;

    EXPECT_EQ(GetFormattedNumber(Ch(0x100)), "1");
    EXPECT_EQ(GetFormattedNumber(Ch(0x101)), "2s");   // the second input is stereo
    EXPECT_EQ(GetFormattedNumber(*Aux2), "A2s");
    Aux2->DataRec.StereoMode = 6;
    EXPECT_EQ(GetFormattedNumber(*Aux2), "A2~");
    Aux2->DataRec.StereoMode = 2;
}

TEST_F(ChannelQueriesTest, SmallClassifications) {
    auto& rec = ConsoleMapGlobals().ConsoleRec;
    // Fader detents: bit (type - 1); input banks count as inputs.
    rec.FaderDetents = 1u << 4;
    EXPECT_TRUE(UseFaderDetent(*Aux2));
    EXPECT_FALSE(UseFaderDetent(Ch(0x100)));
    rec.FaderDetents = 1;
    EXPECT_TRUE(UseFaderDetent(Ch(0x100)));

    // Master mute: the master group output and its buss leg.
    tChannel& master = Ch(static_cast<uint16_t>(0x600 + rec.MasterGroupID));
    EXPECT_TRUE(IsForMasterMute(master));
    EXPECT_TRUE(IsForMasterMute(Ch(master.DataRec.BussID)));
    EXPECT_FALSE(IsForMasterMute(*Aux2));

    // Option-all exclusion: multi members and the fader's exclude switch.
    EXPECT_FALSE(ExcludeOptionAll(Ch(0x100)));
    Ctl(0x100, 12, 0, 223)->SetOutputValue(true, true, 1);
    EXPECT_TRUE(ExcludeOptionAll(Ch(0x100)));
    Ch(0x102).DataRec.MultiChannelID = 0x1200;
    EXPECT_TRUE(ExcludeOptionAll(Ch(0x102)));

    // Effect type: controller 128 of an FX channel's first module.
    tChannel& fx = AddFX();
    fx.Items(0)->FindController(0, 128)->SetOutputValue(true, true, 41.6f);
    EXPECT_EQ(EffectType(fx), 42);
    EXPECT_EQ(EffectType(Ch(0x100)), 0);

    // Left-right: never; an automation event's controller answers 255.
    tController* fader = Ctl(0x100, 12, 0, 33);
    fader->EventIndex = 0;
    EXPECT_EQ(SnapshotLeftRight(*fader), 255);
    fader->EventIndex = 3;
    EXPECT_EQ(SnapshotLeftRight(*fader), 0);
}

TEST_F(ChannelQueriesTest, StereoIdentification) {
    auto& rec = ConsoleMapGlobals().ConsoleRec;
    tChannel& stereoIn = Ch(0x101);
    stereoIn.DataRec.InputRoute = 0x1B020000;
    EXPECT_FALSE(IdentActive(stereoIn));   // no identification set up
    rec.OscStereoID = 0x04;
    EXPECT_FALSE(IdentActive(stereoIn));   // bits 0 and 1 only
    rec.OscStereoID = 0x02;
    EXPECT_TRUE(IdentActive(stereoIn));
    stereoIn.DataRec.InputRoute = 0x1B030000;
    EXPECT_FALSE(IdentActive(stereoIn));
    Ch(0x100).DataRec.InputRoute = 0x1B020000;
    EXPECT_FALSE(IdentActive(Ch(0x100)));   // mono

    tController* ident = Aux2->Items(0)->FindController(0, 56);
    ident->SetOutputValue(true, true, 2);
    EXPECT_FALSE(IdentActive(*Aux2));
    ident->SetOutputValue(true, true, 1);
    EXPECT_TRUE(IdentActive(*Aux2));
}

TEST_F(ChannelQueriesTest, AuxToFadersFollowsTheAssignment) {
    auto& rec = ConsoleMapGlobals().ConsoleRec;
    tChannel& group = Ch(0x600);
    EXPECT_FALSE(IsAuxToFadersEnabled(Ch(0x100)));   // no assignment
    tController* assign = Ctl(0x500, 12, 0, 16);
    ModuleRefs().AuxSendsToFadersController = assign;
    EXPECT_FALSE(IsAuxToFadersEnabled(Ch(0x100)));
    assign->SetOutputValue(true, true, 1);
    EXPECT_TRUE(IsAuxToFadersEnabled(Ch(0x100)));
    EXPECT_FALSE(IsAuxToFadersEnabled(group));   // needs the option bit
    rec.MoreMiscOptions = 0x02;
    EXPECT_TRUE(IsAuxToFadersEnabled(group));
    group.DataRec.GroupAuxSendEnabled = false;
    EXPECT_FALSE(IsAuxToFadersEnabled(group));
    // A buss leg asks its main channel.
    tChannel& master = Ch(0x601);
    tChannel& leg = Ch(master.DataRec.BussID);
    master.DataRec.GroupAuxSendEnabled = true;
    leg.DataRec.GroupAuxSendEnabled = false;
    EXPECT_TRUE(IsAuxToFadersEnabled(leg));
    EXPECT_FALSE(IsAuxToFadersEnabled(*Aux2));
    EXPECT_TRUE(IsAuxToFadersEnabled(*Aux2, 1));
}

TEST_F(ChannelQueriesTest, ProcessingActiveAndSections) {
    tChannel& in = Ch(0x100);
    querytest::tCountingForm form(in);
    auto* eq = static_cast<querytest::tActiveModule*>(in.FindFirstModule(4));
    auto* branded = static_cast<querytest::tActiveModule*>(in.FindFirstModule(28));
    bool standard = true, brandedActive = true;
    GetProcessingModulesActive(in, standard, brandedActive);
    EXPECT_FALSE(standard);
    EXPECT_FALSE(brandedActive);
    branded->Active = true;
    GetProcessingModulesActive(in, standard, brandedActive);
    EXPECT_FALSE(standard);
    EXPECT_TRUE(brandedActive);
    eq->Active = true;

    // A multi answers for the member on top; the forms of its member's multi are told too.
    tChannel& multi = Ch(0x1200);
    querytest::tCountingForm multiForm(multi);
    JoinMultiChannel(in, 0x1200, 0);
    multi.DataRec.OnTopIndex = 0;
    GetProcessingModulesActive(multi, standard, brandedActive);
    EXPECT_TRUE(standard);
    EXPECT_TRUE(brandedActive);
    multi.DataRec.OnTopIndex = 1;
    GetProcessingModulesActive(multi, standard, brandedActive);
    EXPECT_FALSE(standard);
    multi.DataRec.OnTopIndex = 0;
    UpdateProcessingModulesActive(in);
    EXPECT_EQ(form.ProcessingUpdates, 1);
    EXPECT_TRUE(form.Standard && form.Branded);
    EXPECT_EQ(multiForm.ProcessingUpdates, 1);

    // Sections: a multi-leg output passes the section to its leg.
    querytest::tCountingForm auxForm(*Aux2), legForm(*Leg);
    SetSection(*Aux2, 3);
    EXPECT_EQ(Aux2->DataRec.Section, 3);
    EXPECT_EQ(Leg->DataRec.Section, 3);
    EXPECT_EQ(auxForm.SectionLabels, 1);
    EXPECT_EQ(legForm.SectionLabels, 1);
}

TEST_F(ChannelQueriesTest, ExternalControlModule) {
    tChannel& in = Ch(0x100);
    auto* ext = dynamic_cast<moduletest::tRecordingModule*>(in.FindFirstModule(19));
    ASSERT_NE(ext, nullptr);
    int resent = 0;
    ::testsupport::tExternalCallsDouble external;
    external.OnSendResendAllOSC = [&] { ++resent; };
    auto processed = [&] { return std::count(ext->Received.begin(), ext->Received.end(), "ProcessExternalChannelNumber"); };
    AddExternalControlModule(in, 3);
    EXPECT_EQ(ext->Items(0)->OutputValue, 3);
    ViewExternalControlModule(in, 1);
    EXPECT_EQ(ext->Items(1)->OutputValue, 1);
    ext->FindController(0, 5)->SetOutputValue(true, true, 7);

    RemoveExternalControlModule(in, 3);
    EXPECT_EQ(ext->Items(0)->OutputValue, 0);
    EXPECT_EQ(ext->FindController(0, 5)->OutputValue, 7);   // no external option set
    EXPECT_EQ(processed(), 0);

    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0x40;
    AddExternalControlModule(in, 3);
    RemoveExternalControlModule(in, 3);
    EXPECT_EQ(ext->FindController(0, 5)->OutputValue, 0);
    EXPECT_EQ(processed(), 1);
    EXPECT_EQ(resent, 1);
    // A channel without external module is left alone.
    AddExternalControlModule(*Aux2, 3);
}

// ---- Routes ----

TEST_F(ChannelQueriesTest, SendAndOutputRoutes) {
    tChannel& in = Ch(0x100);
    in.OutputSockets->Add(0x11000000);
    in.OutputSockets->Add(0x4E050000);
    in.OutputSockets->Add(0x4E060000);
    const tControlID output = MakeControlID(1, 0, 0, 14, 0);
    EXPECT_EQ(FindSendRoute(in, output, 0x4E), 0x4E050000);
    EXPECT_EQ(FindSendRoute(in, output, 0x11), 0x11000000);
    EXPECT_EQ(FindSendRoute(in, output, 0x12), 0);
    EXPECT_EQ(FindFirstOutputRoute(in), 0x4E050000);
    EXPECT_TRUE(HasMultipleOutputs(in, 0x4E));
    EXPECT_FALSE(HasMultipleOutputs(in, 0x11));

    // Any other module: its controller 254 when the port matches.
    Ctl(0x100, 8, 1, 254)->SetOutputValue(true, true, RouteValue(0x0E030000));
    const tControlID insertB = MakeControlID(1, 0, 1, 8, 0);
    EXPECT_EQ(FindSendRoute(in, insertB, 0x0E), 0x0E030000);
    EXPECT_EQ(FindSendRoute(in, insertB, 0x4E), 0);
    EXPECT_EQ(FindSendRoute(in, MakeControlID(1, 0, 0, 8, 0), 0x0E), 0);

    in.OutputSockets->Clear();
    in.OutputSockets->Add(0x4DFFFFFF);
    EXPECT_EQ(FindFirstOutputRoute(in), 0);
}

TEST_F(ChannelQueriesTest, ActiveInputRouteFollowsTheAlternativeSwitch) {
    for (uint16_t id : {uint16_t{0x100}, uint16_t{0x0C00}, uint16_t{0x0F00}}) {
        tChannel& c = Ch(id);
        c.DataRec.InputRoute = 0x1C010000;
        c.DataRec.AltInputRoute = 0x1C020000;
        EXPECT_EQ(ActiveInputRoute(c), 0x1C010000);
        Ctl(id, 1, 0, 14)->SetOutputValue(true, true, 1);
        // Matrix inputs have no alternative input.
        EXPECT_EQ(ActiveInputRoute(c), id == 0x0F00 ? 0x1C010000 : 0x1C020000) << id;
    }
}

TEST_F(ChannelQueriesTest, PostFadeInsert) {
    tChannel& in = Ch(0x100);
    tController* position = Ctl(0x100, 8, 1, 225);
    position->SetOutputValue(true, true, 1);
    Ctl(0x100, 8, 0, 225)->SetOutputValue(true, true, 1);
    EXPECT_FALSE(UsingPostFadeInsert(in));
    Ctl(0x100, 8, 1, 2)->SetOutputValue(true, true, 1);
    EXPECT_FALSE(UsingPostFadeInsert(in));   // switched in, but pre-fade
    position->SetOutputValue(true, true, 0);
    EXPECT_TRUE(UsingPostFadeInsert(in));
    Ctl(0x100, 8, 1, 2)->SetOutputValue(true, true, 0);
    EXPECT_FALSE(UsingPostFadeInsert(in));
    // The branded pre-amp counts only while it holds a branded-processing channel.
    Ctl(0x100, 26, 0, 225)->SetOutputValue(true, true, 0);
    EXPECT_FALSE(UsingPostFadeInsert(in));
    in.DataRec.VantleChannel = 4;
    EXPECT_TRUE(UsingPostFadeInsert(in));
}

// ---- Signals ----

TEST_F(ChannelQueriesTest, ResultAndOutputSignals) {
    tChannel& in = Ch(0x100);
    ASSERT_GE(in.nAudioChannel, 0);
    const tEngineHeader output = in.OutputModule->ResultSignalID();
    ASSERT_FALSE(EngineHeaderEmpty(output));
    EXPECT_EQ(ResultSignalID(in), output);
    EXPECT_EQ(OutputSignalID(in), output);
    // Talkback on: the talkback input's fader.
    tChannel* talk = ConsoleMapGlobals().TalkbackInputChannel;
    ASSERT_NE(talk, nullptr);
    Ctl(0x100, 12, 0, 31)->SetOutputValue(true, true, 1);
    EXPECT_EQ(ResultSignalID(in), talk->FaderModule->ResultSignalID());
    EXPECT_EQ(OutputSignalID(in), talk->FaderModule->ResultSignalID());
    EXPECT_EQ(ResultSignalID(*talk), talk->FaderModule->ResultSignalID());

    // Module results: dynamics, EQ and fader taps are read at insert B.
    EXPECT_EQ(ModuleResultSignalID(in, 0, 0), ResultSignalID(in));
    EXPECT_EQ(ModuleResultSignalID(in, 5, 0), in.FindModule(8, 1)->ResultSignalID());
    EXPECT_EQ(ModuleResultSignalID(in, 8, 0), in.FindModule(8, 0)->ResultSignalID());
    EXPECT_EQ(ModuleResultSignalID(in, 9, 0), tEngineHeader{});   // no such module

    EXPECT_EQ(ResultSignalID(*Aux2), Aux2->OutputModule->ResultSignalID());

    // Solo busses: the solo engine buss comes off and selector 3 is set, unless broadcast.
    tChannel& solo = Ch(0x0B00);
    ConsoleMapGlobals().SoloEngineBuss = 2;
    tEngineHeader expected = solo.OutputModule->ResultSignalID();
    expected.Channel = static_cast<uint16_t>(expected.Channel - 2);
    SetEngineHeaderSelector(expected, 3);
    EXPECT_EQ(OutputSignalID(solo), expected);
    ConsoleMapGlobals().BroadcastFlag = true;
    EXPECT_EQ(OutputSignalID(solo), solo.OutputModule->ResultSignalID());
}

// ---- Multi-channels ----

TEST_F(ChannelQueriesTest, JoiningAndLeavingAMulti) {
    tChannel& a = Ch(0x100);
    tChannel& b = Ch(0x102);
    tChannel& multi = Ch(0x1200);
    auto* list = static_cast<querytest::tMemberListModule*>(multi.FindFirstModule(16));
    std::vector<tChannel*> folded;
    ::testsupport::tSurfaceCallsDouble surfaces;
    surfaces.OnFoldChannelViews = [&](tChannel& c) { folded.push_back(&c); };
    querytest::tCountingForm form(a);

    // A missing multi changes nothing.
    JoinMultiChannel(a, 0x1205, 0);
    EXPECT_EQ(a.DataRec.MultiChannelID, 0);
    EXPECT_TRUE(folded.empty());
    EXPECT_EQ(form.MultiSwitches, 0);

    JoinMultiChannel(a, 0x1200, 1);
    EXPECT_EQ(a.DataRec.MultiChannelID, 0x1200);
    EXPECT_EQ(a.DataRec.MultiChannelIndex, 1);
    ASSERT_EQ(list->MemberCount(), 2);
    EXPECT_EQ(list->Member(1), a.FaderModule);
    EXPECT_EQ(GetMultiMember(multi, 1), &a);
    EXPECT_EQ(form.MultiSwitches, 1);
    EXPECT_EQ(folded, std::vector<tChannel*>{&a});

    // Taking the place of another member: the old one's multi controller is cleared.
    tController* aMulti = a.FaderModule->FindController(0, 231);
    aMulti->SetOutputValue(true, true, RouteValue(0x00011200));
    JoinMultiChannel(b, 0x1200, 1);
    EXPECT_EQ(aMulti->OutputValue, 0);
    EXPECT_TRUE(aMulti->Changes & chgRemoteName);
    EXPECT_EQ(list->Member(1), b.FaderModule);

    // Leaving takes the fader out and forgets the multi.
    JoinMultiChannel(b, 0x1200, -1);
    EXPECT_EQ(list->Member(1), nullptr);
    EXPECT_EQ(b.DataRec.MultiChannelID, 0);
    EXPECT_EQ(folded.size(), 3u);
}

// ---- Names and status ----

// A rename is announced on the list of the session in place: a receiver of a session that was
// replaced hears nothing of it, one that follows the running session hears every rename.
TEST_F(ChannelQueriesTest, ARenameIsAnnouncedToTheSessionInPlace) {
    std::vector<std::string> ofRunning, following;
    const tSubscription running =
        ChannelRenamed().Subscribe([&](tChannel& c) { ofRunning.push_back(c.DataRec.Title.str()); });
    const tSubscription follows =
        SubscribeSession(ChannelRenamed, [&](tChannel& c) { following.push_back(c.DataRec.Title.str()); });
    std::unique_ptr<tSessionState> replaced = SwapSession(std::make_unique<tSessionState>());
    SetChannelName(*Aux2, "Kit");
    std::unique_ptr<tSessionState> fresh = SwapSession(std::move(replaced));
    SetChannelName(*Aux2, "Drums");
    EXPECT_EQ(ofRunning, (std::vector<std::string>{"Drums"}));
    EXPECT_EQ(following, (std::vector<std::string>{"Kit", "Drums"}));
}

TEST_F(ChannelQueriesTest, RenamingAStereoAuxRenamesItsLeg) {
    SetChannelName(*Aux2, "Drums");
    EXPECT_EQ(Leg->DataRec.Title.str(), "Drums R");
    tController* label = Aux2->LabelControl;
    ASSERT_NE(label, nullptr);
    const float before = label->NextValue;
    std::vector<std::string> renamed;
    const tSubscription listening =
        ChannelRenamed().Subscribe([&](tChannel& c) { renamed.push_back(c.DataRec.Title.str()); });
    ChannelQuerySettings().NamesChanged = false;
    SetChannelName(*Aux2, "Kit", false, false, true);
    EXPECT_EQ(Aux2->DataRec.Title.str(), "Kit");
    EXPECT_EQ(Leg->DataRec.Title.str(), "Kit R");
    EXPECT_EQ(renamed, (std::vector<std::string>{"Kit", "Kit R"}));   // the aux, then its leg
    EXPECT_TRUE(ChannelQuerySettings().NamesChanged);
    // The label value toggles bit 0 on every rename; a remote change is marked.
    EXPECT_EQ(label->NextValue, static_cast<float>(RoundValue(before) ^ 1));
    EXPECT_TRUE(label->Changes & chgRemoteName);

    // A leg renamed by hand keeps its own name.
    SetChannelName(*Leg, "Snare");
    SetChannelName(*Aux2, "Band");
    EXPECT_EQ(Leg->DataRec.Title.str(), "Snare");

    // Names are cut to 31 characters.
    SetChannelName(*Aux2, std::string(40, 'x'));
    EXPECT_EQ(Aux2->DataRec.Title.str(), std::string(31, 'x'));
}

TEST_F(ChannelQueriesTest, RenamingPassesToRoutesSocketPairsAndForms) {
    // Local input socket 4 is an AES pair: the even socket names the odd one.
    SetChannelName(Ch(0x1C04), "Stage L");
    EXPECT_EQ(Ch(0x1C05).DataRec.Title.str(), "Stage L");
    const std::string sixth = Ch(0x1C06).DataRec.Title.str();
    SetChannelName(Ch(0x1C05), "Stage R");
    EXPECT_EQ(Ch(0x1C06).DataRec.Title.str(), sixth);
    const std::string first = Ch(0x1C01).DataRec.Title.str();
    SetChannelName(Ch(0x1C00), "Mic");   // mic sockets are single
    EXPECT_EQ(Ch(0x1C01).DataRec.Title.str(), first);

    // Inputs fed by a socket follow its name when they still carry its old name.
    tChannel& fed = Ch(0x100);
    tChannel& other = Ch(0x102);
    for (tChannel* c : {&fed, &other}) c->FindController(1, 0, 0)->SetOutputValue(true, true, RouteValue(Route(0x1C07)));
    SetChannelName(Ch(0x1C07), "Guitar");
    SetChannelName(fed, "Guitar");
    SetChannelName(other, "Bass");
    fed.DataRec.InputRoute = Route(0x1C07);
    tController* socketStatus = Ch(0x1C07).StatusControl;
    ASSERT_NE(socketStatus, nullptr);
    DrainTallies();
    std::vector<uint16_t> renamedIDs;
    const tSubscription listening = ChannelRenamed().Subscribe([&](tChannel& c) { renamedIDs.push_back(c.DataRec.ID); });
    SetChannelName(Ch(0x1C07), "Lead");
    EXPECT_EQ(fed.DataRec.Title.str(), "Lead");
    EXPECT_EQ(other.DataRec.Title.str(), "Bass");
    // The socket and the input that follows it, each once.
    std::sort(renamedIDs.begin(), renamedIDs.end());
    EXPECT_EQ(renamedIDs, (std::vector<uint16_t>{0x100, 0x1C07}));
    const auto tallies = DrainTallies();
    EXPECT_TRUE(Holds(tallies, fed.FindController(1, 0, 0)));
    EXPECT_TRUE(Holds(tallies, other.FindController(1, 0, 0)));

    // Renaming the input toggles the status of the socket that feeds it.
    const float status = socketStatus->OutputValue;
    SetChannelName(fed, "Lead 2");
    EXPECT_NE(socketStatus->OutputValue, status);

    // A route controller pointing at a renamed output is refreshed too.
    Ctl(0x100, 8, 0, 254)->SetOutputValue(true, true, RouteValue(Route(0x500)));
    Ch(0x102).OutputSockets->Add(Route(0x500));
    DrainTallies();
    SetChannelName(Ch(0x500), "FX send");
    const auto outputs = DrainTallies();
    EXPECT_TRUE(Holds(outputs, Ctl(0x100, 8, 0, 254)));
    EXPECT_TRUE(Holds(outputs, Ctl(0x102, 14, 0, 254)));
    EXPECT_FALSE(Holds(outputs, Ctl(0x100, 14, 0, 254)));
}

TEST_F(ChannelQueriesTest, RenamingTheSameNameAroundARouteLoopEnds) {
    // Two inputs routed from each other under one name: a rename to the same name stops.
    tChannel& a = Ch(0x100);
    tChannel& b = Ch(0x102);
    a.FindController(1, 0, 0)->SetOutputValue(true, true, RouteValue(Route(0x102)));
    b.FindController(1, 0, 0)->SetOutputValue(true, true, RouteValue(Route(0x100)));
    SetChannelName(a, "Loop");
    SetChannelName(b, "Loop");
    SetChannelName(a, "Loop");
    EXPECT_EQ(b.DataRec.Title.str(), "Loop");
    SetChannelName(a, "Ring");
    EXPECT_EQ(b.DataRec.Title.str(), "Ring");
}

TEST_F(ChannelQueriesTest, ControlGroupRenameRefreshesItsMembersReadout) {
    tChannel& cg = Ch(0x0A01);
    Ch(0x100).DataRec.ControlGroups.set(1);
    DrainTallies();
    SetChannelName(cg, "Drums");
    const auto tallies = DrainTallies();
    EXPECT_TRUE(Holds(tallies, Ctl(0x100, 12, 0, 27)));
    EXPECT_FALSE(Holds(tallies, Ctl(0x102, 12, 0, 27)));
}

TEST_F(ChannelQueriesTest, RenameCallsByKindAndTheatre) {
    int pool = 0, renamed = 0;
    ::testsupport::tDefinitionCallsDouble definitions;
    definitions.OnNodalPoolChannelRenamed = [&](tChannel&) { ++pool; };
    const tSubscription listening = ChannelRenamed().Subscribe([&](tChannel&) { ++renamed; });
    SetChannelName(Ch(0x0F00), "Matrix in");
    EXPECT_EQ(pool, 0);
    SetChannelName(Ch(0x600), "Drums");
    EXPECT_EQ(pool, 1);
    ConsoleMapGlobals().TheatreFlag = true;
    SetChannelName(Ch(0x100), "Vox");
    EXPECT_EQ(pool, 2);
    EXPECT_EQ(renamed, 3);
}

TEST_F(ChannelQueriesTest, PlugInNamesReachTheLinkedSocket) {
    ChangePlugInName(Ch(0x1C04), "Reverb");
    EXPECT_EQ(Ch(0x4E04).DataRec.Title.str(), "Reverb");
    ChangePlugInName(Ch(0x4E02), "Delay");
    EXPECT_EQ(Ch(0x1C02).DataRec.Title.str(), "Delay");
    // The internal outputs have no input twin below them.
    ChangePlugInName(Ch(0x4D01), "Phones");
    EXPECT_EQ(Ch(0x4D01).DataRec.Title.str(), "Phones");
}

TEST_F(ChannelQueriesTest, StatusTexts) {
    const std::string gangMark = std::string(" ") + static_cast<char>(130) + static_cast<char>(132);
    EXPECT_EQ(GetStatus(Ch(0x0C00)), "TALKBACK");
    EXPECT_EQ(GetStatus(Ch(0x0B01)), "SOLO 2");
    EXPECT_EQ(GetStatus(Ch(0x100)), "1  Mo");
    EXPECT_EQ(GetStatus(*Aux2), "A2  St");
    EXPECT_EQ(GetStatus(*Leg), "A" + std::to_string(Leg->DataRec.nLogicalChannel) + "  St -- RIGHT");
    EXPECT_EQ(GetStatus(Ch(0x0F00)), "Mi1");

    Aux2->DataRec.SnapshotSafe.set(244);
    EXPECT_EQ(GetStatus(*Aux2), "A2  St !");
    Aux2->DataRec.SnapshotSafe.set(240);
    EXPECT_EQ(GetStatus(*Aux2), "A2  St !!");
    Aux2->GangEndFlag = 2;   // a gang's single member
    EXPECT_EQ(GetStatus(*Aux2), "A2  St !!" + gangMark);
    Aux2->GangEndFlag = 1;
    EXPECT_EQ(GetStatus(*Aux2), "A2  St !! " + std::string(1, static_cast<char>(132)));
    Aux2->GangEndFlag = 3;
    EXPECT_EQ(GetStatus(*Aux2), "A2  St !! " + std::string(1, static_cast<char>(130)));
}

TEST_F(ChannelQueriesTest, StatusOfControlGroupsAndSockets) {
    tChannel& cg = Ch(0x0A00);
    auto* list = static_cast<querytest::tMemberListModule*>(cg.FindFirstModule(16));
    EXPECT_EQ(GetStatus(cg), "CG1  [0]");
    list->JoinAt(*Ch(0x100).FaderModule, 0);
    list->JoinAt(*Leg->FaderModule, 2);   // buss legs are not counted
    EXPECT_EQ(GetStatus(cg), "CG1  [1]");
    cg.GangEndFlag = 2;                   // no gang mark on control groups
    EXPECT_EQ(GetStatus(cg), "CG1  [1]");
    // Sends on the faders: the assigned aux's title.
    SetChannelName(*Aux2, "Monitors");
    ModuleRefs().AuxSendsToFadersController = Aux2->FaderModule->FindController(0, 16);
    EXPECT_EQ(GetStatus(cg), "CG1  [1]");
    cg.Items(0)->FindController(0, 29)->SetOutputValue(true, true, 1);
    EXPECT_EQ(GetStatus(cg), "Monitors  [1]");

    // Input sockets: the first user's channel, "..." for more; solo and control room left out.
    tChannel& socket = Ch(0x1C03);
    auto* sm = static_cast<querytest::tSocketModule*>(socket.Items(0));
    EXPECT_EQ(GetStatus(socket), "");
    tModule solo(nullptr, MakeControlID(ctSolo, 0, 0, 23, 0));
    sm->Users = {&solo};
    EXPECT_EQ(GetStatus(socket), "");
    SetChannelName(Ch(0x100), "Vocal");
    sm->Users = {&solo, Ch(0x100).Items(0)};
    EXPECT_EQ(GetStatus(socket), "Vocal");
    sm->Users.push_back(Ch(0x102).Items(0));
    EXPECT_EQ(GetStatus(socket), "Vocal...");
    SetChannelName(Ch(0x100), std::string(31, 'v'));
    EXPECT_EQ(GetStatus(socket), std::string(31, 'v'));   // cut to 31 with the dots
}

TEST_F(ChannelQueriesTest, NameColours) {
    tChannel& in = Ch(0x100);
    tController* colour = in.LabelColourControl;
    ASSERT_NE(colour, nullptr);
    auto computed = [&] {
        SetNameColour(in, 0);
        return colour->NextValue;
    };
    EXPECT_EQ(computed(), 0);
    Ctl(0x100, 1, 0, 128)->SetOutputValue(true, true, 1);   // listen-safe input
    EXPECT_EQ(computed(), 1);
    Ctl(0x100, 1, 0, 14)->SetOutputValue(true, true, 1);    // the alternative input is selected
    EXPECT_EQ(computed(), 0);
    in.DataRec.SnapshotSafe.set(245);
    EXPECT_EQ(computed(), 1);
    Ctl(0x100, 12, 0, 18)->SetOutputValue(true, true, 1);
    EXPECT_EQ(computed(), 3);
    Ctl(0x100, 12, 0, 19)->SetOutputValue(true, true, 1);
    EXPECT_EQ(computed(), 4);
    in.FaderModule->HardTouch = true;
    EXPECT_EQ(computed(), 5);

    // A given colour is set unless a higher one is showing.
    SetNameColour(in, 3);
    EXPECT_EQ(colour->NextValue, 5);
    in.FaderModule->HardTouch = false;
    SetNameColour(Ch(0x100), 0);
    SetNameColour(in, 6);
    EXPECT_EQ(colour->NextValue, 6);

    // Matrix inputs need the input safe; aux outputs show their sends on the faders.
    tChannel& mi = Ch(0x0F00);
    mi.DataRec.SnapshotSafe.set(245);
    SetNameColour(mi, 0);
    EXPECT_EQ(mi.LabelColourControl, nullptr);   // no label colour: nothing to set
    Ctl(0x500, 12, 0, 16)->SetOutputValue(true, true, 1);
    SetNameColour(Ch(0x500), 0);
    EXPECT_EQ(Ch(0x500).LabelColourControl->NextValue, 2);
    tChannel& cg = Ch(0x0A00);
    EXPECT_EQ(cg.LabelColourControl, nullptr);
}

// ---- Safety and nodal solos ----

TEST_F(ChannelQueriesTest, SnapshotSafetyByMember) {
    tChannel& in = Ch(0x100);
    const tControlID eq = MakeControlID(1, 0, 0, 4, 5);
    EXPECT_FALSE(ControllerSnapshotSafe(in, eq));
    in.DataRec.SnapshotSafe.set(244);
    EXPECT_TRUE(ControllerSnapshotSafe(in, eq));
    EXPECT_FALSE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 5, 14)));
    struct Case {
        uint8_t Module, Member;
    };
    for (const Case& k : {Case{1, 241}, Case{9, 241}, Case{11, 241}, Case{2, 242}, Case{6, 242}, Case{3, 243},
                          Case{7, 244}, Case{5, 245}, Case{12, 246}, Case{22, 246}, Case{13, 247}, Case{8, 248},
                          Case{14, 249}, Case{19, 250}}) {
        tChannel& g = Ch(0x600);
        g.DataRec.SnapshotSafe.reset();
        const tControlID id = MakeControlID(6, 0, 0, k.Module, 40);
        EXPECT_FALSE(ControllerSnapshotSafe(g, id)) << int(k.Module);
        g.DataRec.SnapshotSafe.set(k.Member);
        EXPECT_TRUE(ControllerSnapshotSafe(g, id)) << int(k.Module);
    }
    // A channel-safe channel is safe for everything else.
    in.DataRec.SnapshotSafe.reset();
    in.DataRec.SnapshotSafe.set(240);
    EXPECT_TRUE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 17, 3)));
}

TEST_F(ChannelQueriesTest, SnapshotSafetyOfSendsAlternativeInputsAndBrandedModules) {
    tChannel& in = Ch(0x100);
    EXPECT_FALSE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 1, 14)));
    ChannelQuerySettings().AlternativeInputSafe = true;
    EXPECT_TRUE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 1, 14)));

    const tControlID send1 = MakeControlID(1, 0, 1, 2, 1);
    EXPECT_FALSE(ControllerSnapshotSafe(in, send1));
    Ctl(0x100, 2, 1, 242)->SetOutputValue(true, true, 1);   // this send's safe
    EXPECT_TRUE(ControllerSnapshotSafe(in, send1));
    EXPECT_FALSE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 2, 1)));
    Aux2->DataRec.SnapshotSafe.set(242);                     // the aux itself is aux-safe
    Ctl(0x100, 2, 1, 242)->SetOutputValue(true, true, 0);
    EXPECT_TRUE(ControllerSnapshotSafe(in, send1));
    // Recall-time flag: only the KLANG parameters.
    ChannelQuerySettings().SecondRecallTimeFlag = true;
    EXPECT_TRUE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 2, 15)));
    EXPECT_FALSE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 2, 12)));

    // Branded modules: 27 is asked as 28, 30 as 29.
    EXPECT_FALSE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 27, 3)));
    Ctl(0x100, 28, 0, 244)->SetOutputValue(true, true, 1);
    EXPECT_TRUE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 27, 3)));
    EXPECT_TRUE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 28, 5)));
    EXPECT_FALSE(ControllerSnapshotSafe(in, MakeControlID(1, 0, 0, 26, 5)));
}

TEST_F(ChannelQueriesTest, SourceRouteSafetyFollowsTheSourceOutput) {
    // A channel-safe graphic EQ asks the channel that feeds it about that one's output.
    tChannel& geq = Ch(0x1100);
    geq.DataRec.SnapshotSafe.set(240);
    const tControlID source = MakeControlID(ctGraphicEQs, 0, 0, 15, 0);
    EXPECT_FALSE(ControllerSnapshotSafe(geq, source));   // no source
    geq.FindController(source)->SetOutputValue(true, true, RouteValue(Route(0x600)));
    EXPECT_FALSE(ControllerSnapshotSafe(geq, source));
    Ch(0x600).DataRec.SnapshotSafe.set(249);             // output safe
    EXPECT_TRUE(ControllerSnapshotSafe(geq, source));
    // A source tapped at insert B is asked about module 8.
    geq.FindController(source)->SetOutputValue(true, true, RouteValue(Route(0x600) | 0x1008));
    EXPECT_FALSE(ControllerSnapshotSafe(geq, source));
    Ch(0x600).DataRec.SnapshotSafe.set(248);
    EXPECT_TRUE(ControllerSnapshotSafe(geq, source));
    // Other controls of a channel-safe channel stay safe.
    EXPECT_TRUE(ControllerSnapshotSafe(geq, MakeControlID(ctGraphicEQs, 0, 0, 15, 7)));
}

TEST_F(ChannelQueriesTest, NodalSolosAndBypass) {
    tChannel& in = Ch(0x100);
    auto* send0 = static_cast<querytest::tAuxSendModule*>(in.FindModule(2, 0));
    auto* send1 = static_cast<querytest::tAuxSendModule*>(in.FindModule(2, 1));
    tController* solo0 = send0->FindController(0, 10);
    tController* solo1 = send1->FindController(1, 10);
    tController* channelSolo = Ctl(0x100, 12, 0, 3);
    tController* label = in.LabelControl;

    SetNodalSolo(in, true);
    EXPECT_TRUE(in.NodalSoloActive);
    const float labelValue = label->NextValue;

    solo0->SetOutputValue(true, true, 1);
    solo1->SetOutputValue(true, true, 1);
    send1->ActivatedSolo = true;
    // Except one send: the others are cancelled, the channel's solo stays.
    EXPECT_EQ(CancelNodalSolos(in, send1), 0);
    EXPECT_EQ(solo0->OutputValue, 0);
    EXPECT_EQ(solo1->OutputValue, 1);
    EXPECT_TRUE(in.NodalSoloActive);

    channelSolo->SetOutputValue(true, true, 1);
    EXPECT_EQ(CancelNodalSolos(in, nullptr), 1);
    EXPECT_EQ(solo1->OutputValue, 0);
    EXPECT_FALSE(send1->ActivatedSolo);
    EXPECT_FALSE(in.NodalSoloActive);
    EXPECT_EQ(channelSolo->OutputValue, 0);   // the nodal solo had switched it on
    EXPECT_NE(label->NextValue, labelValue);   // redrawn

    // Bypassed nodal inserts (1) go to inserted (2); others stay.
    tController* node0 = send0->FindController(0, 8);
    tController* node1 = send1->FindController(1, 8);
    node0->SetOutputValue(true, true, 1);
    node1->SetOutputValue(true, true, 0);
    CancelNodalBypass(in);
    ProcessInputQueue();
    EXPECT_EQ(node0->OutputValue, 2);
    EXPECT_EQ(node1->OutputValue, 0);
}

TEST_F(ChannelQueriesTest, StatusOfALegWithoutItsOutputAndRounding) {
    // A buss leg whose output is gone still gets a text.
    tChannel& leg = *Leg;
    const uint16_t owner = leg.DataRec.BussID;
    leg.DataRec.BussID = 0x05F0;
    EXPECT_EQ(GetStatus(leg), "A" + std::to_string(leg.DataRec.nLogicalChannel) + "  Mo -- ");
    leg.DataRec.BussID = owner;
    EXPECT_EQ(RoundValue(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RoundValue(2.5f), 2);
    EXPECT_EQ(RoundValue(3.5f), 4);
    EXPECT_EQ(RoundValue(1e20f), INT32_MAX);
}

} // namespace

}  // namespace zx::test_ChannelQueriesTest
