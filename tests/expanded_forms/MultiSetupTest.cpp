// Multi-channels wired as the program is, on a loaded session with the surface emulator: the
// commands of section 407 run through the command list and followed by a second console on
// 127.0.0.1, the setup panel's members picked by the strips' LCD keys, the links and pans a
// build hands out, and the limits (255 multis, a member that went).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/InputSetup.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "links/NetCon.h"
#include "session/SessionFormCalls.h"
#include "surfaces/FaderFunctions.h"
#include "tests/NetConsolesSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/ButtonList.h"
#include "ui/Indicators32.h"

namespace zx::test_MultiSetupTest {

using namespace zx::stripformstest;

namespace {

constexpr uint16_t In1 = 0x0100, In2 = 0x0101, In3 = 0x0102, In4 = 0x0103, In5 = 0x0104, In6 = 0x0105, In8 = 0x0107;

// What a console holds of its multis: mode, on-top member, and per member its channel, link and
// pan (pan, f-b, LFE).
struct tMember {
    uint16_t ID;
    int32_t Index;
    uint8_t Link;
    float Pan, FrontBack, LFE;
    friend bool operator==(const tMember&, const tMember&) = default;
};
struct tMulti {
    uint8_t Mode;
    int32_t OnTop;
    std::vector<tMember> Members;
    friend bool operator==(const tMulti&, const tMulti&) = default;
};
struct tMultis {
    std::map<uint16_t, tMulti> Multis;
    uint8_t Count;
    friend bool operator==(const tMultis&, const tMultis&) = default;
};
std::ostream& operator<<(std::ostream& Out, const tMultis& M) {
    Out << M.Count << " multis:";
    for (const auto& [id, m] : M.Multis) {
        Out << " [" << id << " mode " << int(m.Mode) << " top " << m.OnTop;
        for (const tMember& x : m.Members)
            Out << " (" << x.ID << "@" << x.Index << " link " << int(x.Link) << " pan " << x.Pan << "/" << x.FrontBack
                << "/" << x.LFE << ")";
        Out << "]";
    }
    return Out;
}

float Value(const tChannel& Ch, uint8_t Module, uint8_t Parameter) {
    const tController* c = Ch.FindController(Module, 0, Parameter);
    return c ? c->OutputValue : -99.0f;
}

tMultis MultisNow() {
    tMultis m{{}, ConsoleMapGlobals().ConsoleRec.nMultiGroups};
    const tGroup* g = Console()->FindGroup(ctMultis);
    if (!g) return m;
    for (const tChannel* multi : *g) {
        tMulti& x = m.Multis[multi->DataRec.ID];
        x.Mode = multi->DataRec.StereoMode;
        x.OnTop = multi->DataRec.OnTopIndex;
        for (int32_t i = 0; i < GetMultiCount(*multi); ++i)
            if (const tChannel* member = GetMultiMember(*multi, i))
                x.Members.push_back({member->DataRec.ID, member->DataRec.MultiChannelIndex, member->DataRec.MultiLinked,
                                     Value(*member, mtPanner, 35), Value(*member, mtPanner, 22), Value(*member, mtPanner, 24)});
    }
    return m;
}

// The same as the input channels' controllers hold it (membership, link, pans): what a second
// console takes from the first.
tMultis MultisByControllers() {
    tMultis m{{}, ConsoleMapGlobals().ConsoleRec.nMultiGroups};
    const tGroup* g = Console()->FindGroup(ctMultis);
    if (!g) return m;
    for (const tChannel* multi : *g) m.Multis[multi->DataRec.ID] = {multi->DataRec.StereoMode, multi->DataRec.OnTopIndex, {}};
    for (const tChannel* in : *Console()->FindGroup(ctInputs)) {
        const auto bits = static_cast<uint32_t>(std::bit_cast<int32_t>(Value(*in, mtFader, 231)));
        auto it = m.Multis.find(static_cast<uint16_t>(bits & 0xFFFF));
        if (bits == 0 || it == m.Multis.end()) continue;
        it->second.Members.push_back({in->DataRec.ID, static_cast<int32_t>(bits >> 16),
                                      static_cast<uint8_t>(Value(*in, mtFader, 12)), Value(*in, mtPanner, 35),
                                      Value(*in, mtPanner, 22), Value(*in, mtPanner, 24)});
    }
    for (auto& [id, x] : m.Multis)
        std::sort(x.Members.begin(), x.Members.end(), [](const tMember& a, const tMember& b) { return a.Index < b.Index; });
    return m;
}

class MultiSetup : public StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip1 = BankStripForm(BankA, 1);
        ASSERT_NE(Strip1, nullptr);
    }
    void TearDown() override {
        if (TMultiSetupForm* open = ActiveMultiSetupForm()) open->Close();
        if (Setup && !SetupAlive.expired()) Setup->Close();
        MainThreadQueue().Drain();
        FaderFunctionState() = tFaderFunctionState();
        StripForms::TearDown();
    }
    tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    // The unit's LCD key under strip Strip pressed and let go.
    void PressLCDKey(int32_t Strip) {
        const uint8_t key = static_cast<uint8_t>(Strip - 1);
        auto frame = [&](uint8_t v) {
            char text[32];
            std::snprintf(text, sizeof text, "04 35 %02x %02x %02x", key, v, (0x04 + 0x35 + key + v) & 0xFF);
            return std::string(text);
        };
        UnitSends(frame(1));
        UnitSends(frame(0));
        Settle();
    }
    // A panel as the strip's or setup panel's key opens it. The surface form here is taller
    // than one screen, so the panel sits in the lower row, below what the form shows: it is
    // moved up to be touched.
    TMultiSetupForm& Open(TChannelForm& From) {
        auto* p = dynamic_cast<TMultiSetupForm*>(ExpandedFormCalls().OpenMultiSetupForm(From));
        EXPECT_NE(p, nullptr);
        Settle();
        if (p && p->Top() > 1000) p->SetBounds(p->Left(), 100, p->Width(), p->Height());
        return *p;
    }
    // The panel for a channel of no strip, opened as from the channel's setup panel.
    TMultiSetupForm& OpenFor(uint16_t ID) {
        if (!Setup) {
            Setup = CreateForm<TInputSetupForm>(Strip1->Owner());
            Setup->SetParent(Strip1->Parent());
            Setup->nWS = 1;
            Setup->SetBounds(200, 300, Setup->Width(), Setup->Height());
            SetupAlive = Setup->AliveToken();
        }
        Setup->SetChannel(&Ch(ID));
        return Open(*Setup);
    }
    // A touch on a mode key of the panel's mode list.
    void TapMode(TMultiSetupForm& P, const std::string& Caption) {
        TButtonListFrame& list = *P.ButtonListFrame;
        for (tPXButton32* b : list.SelectButtons)
            if (b && b->Visible() && b->Caption() == Caption) {
                paneltest::TapAt(P, list.Left() + b->Left() + b->Width() / 2, list.Top() + b->Top() + b->Height() / 2);
                Settle();
                return;
            }
        ADD_FAILURE() << "no mode key " << Caption;
    }
    void Tap(TMultiSetupForm& P, const TControl& C) {
        paneltest::Tap(P, C);
        Settle();
    }
    // The panel's slots filled by hand (what the LCD keys do is tested on its own).
    static void Fill(TMultiSetupForm& P, uint8_t Mode, const std::vector<uint16_t>& IDs) {
        P.BuildingMode = Mode;
        P.BuildingChannels.fill(0);
        for (size_t i = 0; i < IDs.size(); ++i) P.BuildingChannels[i] = IDs[i];
    }
    TChannelForm* Strip1 = nullptr;
    TInputSetupForm* Setup = nullptr;
    std::weak_ptr<bool> SetupAlive;
};

// ---- Panel and LCD keys ----

TEST_F(MultiSetup, MembersArePickedByTheStripsLCDKeysAndOKMakesTheMultiOnTheFirstStrip) {
    const int32_t stripRight = Strip1->Left() + Strip1->Width();
    auto* opened = dynamic_cast<TMultiSetupForm*>(ExpandedFormCalls().OpenMultiSetupForm(*Strip1));
    ASSERT_NE(opened, nullptr);
    // Beside the strip, in the lower row of a parent taller than one screen.
    EXPECT_EQ(opened->Left(), std::clamp(stripRight - opened->Width() / 2, 96, 1536 - opened->Width()));
    EXPECT_EQ(opened->Top(), 137 + 1280);
    const uint8_t function = FaderFunctionState().FaderFunction[1];
    TMultiSetupForm& p = Open(*Strip1);
    EXPECT_TRUE(FormCalls().ShowsMultiSetup());
    EXPECT_EQ(p.TypeLabel->Caption(), "(none)");
    EXPECT_EQ(p.BuildingChannels[0], In1);
    EXPECT_FALSE(p.OKButton->Enabled());
    TapMode(p, "multi-input");
    EXPECT_EQ(p.BuildingMode, 1);
    EXPECT_EQ(p.TypeLabel->Caption(), "multi-input");
    // The first slot keeps the strip the panel came from; picking starts at the second.
    EXPECT_EQ(p.SelectingIndex, 1);
    EXPECT_EQ(p.SelectTypeLabel->Caption(), "Please select the 2nd");
    EXPECT_TRUE(p.SelectMessageLabel->Visible());
    EXPECT_FALSE(p.ChannelSelectButtons[0]->Enabled());
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffMultiSetup);
    // The first member's strip lights as chosen.
    EXPECT_EQ(Ch(In1).FindController(mtFader, 0, 238)->OutputValue, 1.0f);
    EXPECT_FALSE(p.OKButton->Enabled());

    // Input 0101 on strip 3 is picked with its LCD key, and picking moves on.
    PressLCDKey(3);
    EXPECT_EQ(p.BuildingChannels[1], In2);
    EXPECT_EQ(p.BuildingChannelBankIDs[1], 0x01000103u);
    EXPECT_EQ(p.SelectingIndex, 2);
    EXPECT_EQ(p.SelectTypeLabel->Caption(), "Please select the 3rd");
    EXPECT_TRUE(p.OKButton->Enabled());
    EXPECT_EQ(p.ChannelSelectLabels[1]->Caption(), Ch(In2).DataRec.Title.str());
    // Pressed again it leaves its slot, which is picked anew ...
    PressLCDKey(3);
    EXPECT_EQ(p.BuildingChannels[1], 0);
    EXPECT_EQ(p.SelectingIndex, 1);
    EXPECT_FALSE(p.OKButton->Enabled());
    PressLCDKey(3);
    // ... and a pick's own key ends picking: the strips get their function back.
    ASSERT_EQ(p.SelectingIndex, 2);
    Tap(p, *p.ChannelSelectButtons[2]);
    EXPECT_EQ(p.SelectingIndex, -1);
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], function);
    EXPECT_EQ(Ch(In1).FindController(mtFader, 0, 238)->OutputValue, 0.0f);

    Tap(p, *p.OKButton);
    MainThreadQueue().Drain();
    Settle();
    EXPECT_EQ(ActiveMultiSetupForm(), nullptr);
    EXPECT_FALSE(FormCalls().ShowsMultiSetup());
    const tMultis now = MultisNow();
    ASSERT_EQ(now.Multis.count(FirstMultiID), 1u);
    const tMulti& m = now.Multis.at(FirstMultiID);
    EXPECT_EQ(m.Mode, 1);
    ASSERT_EQ(m.Members.size(), 2u);
    EXPECT_EQ(m.Members[0].ID, In1);
    EXPECT_EQ(m.Members[1].ID, In2);
    EXPECT_EQ(m.Members[1].Index, 1);
    // The multi took its first member's strip.
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->ChannelIDs[0], FirstMultiID);
}

TEST_F(MultiSetup, TheInputSetupPanelsMultiKeyOpensThePanelBesideItAndShowsTheMultiAfterwards) {
    Setup = CreateForm<TInputSetupForm>(Strip1->Owner());
    TInputSetupForm* setup = Setup;
    setup->SetParent(Strip1->Parent());
    setup->nWS = 1;
    setup->SetBounds(200, 300, setup->Width(), setup->Height());
    SetupAlive = Setup->AliveToken();
    setup->SetChannel(&Ch(In1));
    setup->Show();
    setup->BringToFront();
    setup->SwitchMulti();
    ASSERT_TRUE(setup->MultiButton->Enabled());
    paneltest::Tap(*setup, *setup->MultiButton);
    Settle();
    TMultiSetupForm* p = ActiveMultiSetupForm();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(setup->MultiSetupForm, p);
    EXPECT_EQ(p->Left(), 200 + setup->Width() + 96);
    EXPECT_EQ(p->Top(), 300 + setup->MultiButton->Top() + setup->MultiButton->Height());
    EXPECT_FALSE(p->SetupChannelLabel->Visible());
    Fill(*p, 1, {In1, In3});
    p->CheckOKEnabled();
    Tap(*p, *p->OKButton);
    MainThreadQueue().Drain();
    Settle();
    EXPECT_EQ(ActiveMultiSetupForm(), nullptr);
    EXPECT_EQ(setup->MultiSetupForm, nullptr);
    EXPECT_EQ(Ch(In1).DataRec.MultiChannelID, FirstMultiID);
    EXPECT_EQ(setup->MultiButton->Value(), 2);
}

TEST_F(MultiSetup, AConsoleSessionCloseClosesThePanel) {
    Open(*Strip1);
    ASSERT_NE(ActiveMultiSetupForm(), nullptr);
    SessionFormCalls().CloseConsoleForms(false);
    MainThreadQueue().Drain();
    EXPECT_EQ(ActiveMultiSetupForm(), nullptr);
}

TEST_F(MultiSetup, OKAndTheModeKeysFollowTheFilledSlots) {
    TMultiSetupForm& p = Open(*Strip1);
    struct tCase {
        uint8_t Mode;
        std::vector<uint16_t> IDs;
        bool OK;
    } cases[] = {{1, {In1}, false}, {1, {In1, In2}, true}, {3, {In1, In2}, false}, {3, {In1, In2, In3}, true},
                 {4, {In1, In2, In3}, false}, {0, {In1}, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        SCOPED_TRACE(c.IDs.size());
        Fill(p, c.Mode, c.IDs);
        p.CheckOKEnabled();
        EXPECT_EQ(p.OKButton->Enabled(), c.OK);
    }
    // The rows name the legs in their slot order.
    Fill(p, 4, {});
    p.ShowBuildMode();
    std::vector<std::string> rows;
    for (tPXButton32* b : p.ChannelSelectButtons)
        if (b->Visible()) rows.push_back(b->Caption());
    EXPECT_EQ(rows, (std::vector<std::string>{"LEFT", "RIGHT", "CENTRE", "SURR"}));
    Fill(p, 6, {});
    p.ShowBuildMode();
    rows.clear();
    for (tPXButton32* b : p.ChannelSelectButtons)
        if (b->Visible()) rows.push_back(b->Caption());
    EXPECT_EQ(rows, (std::vector<std::string>{"LEFT", "RIGHT", "CENTRE", "LFE", "S-LEFT", "S-RIGHT"}));
    // "clear all" forgets the mode, not the channels: a new mode shows them again.
    Fill(p, 3, {In1, In2, In3});
    p.ShowBuildMode();
    p.ActivateChannelSelection(-1);
    Tap(p, *p.ClearMultiButton);
    EXPECT_EQ(p.BuildingMode, 0);
    EXPECT_TRUE(p.ButtonListFrame->Visible());
    TapMode(p, "LCR");
    EXPECT_EQ(p.ChannelSelectLabels[2]->Caption(), Ch(In3).DataRec.Title.str());
}

// ---- Building ----

TEST_F(MultiSetup, ABuildHandsOutLinksAndPansByLegAndARebuildKeepsThoseOfUnmovedMembers) {
    // The console takes 5.1 groups: the surround legs go to the rear and the sub is set.
    ConsoleMapGlobals().ConsoleRec.nGroups[5] = 1;
    struct tCase {
        const char* Name;
        uint8_t Mode;
        std::vector<uint16_t> IDs;
        std::vector<tMember> Expected;
    };
    const std::vector<tCase> cases = {
        // Links: 1 the first free number, 2 the second.
        {"LCRS", 4, {In1, In2, In3, In4},
         {{In1, 0, 1, -1, 0, 0}, {In2, 1, 1, 1, 0, 0}, {In3, 2, 0, 0, 0, 0}, {In4, 3, 0, 0, 1, 0}}},
        {"5.1", 6, {In1, In2, In3, In4, In5, In6},
         {{In1, 0, 1, -1, 0, 0}, {In2, 1, 1, 1, 0, 0}, {In3, 2, 0, 0, 0, 0}, {In4, 3, 0, 0, -99, 1},
          {In5, 4, 2, -1, 1, 0}, {In6, 5, 2, 1, 1, 0}}},
        {"multi-input", 1, {In1, In2, In3}, {{In1, 0, 0, 0, 0, 0}, {In2, 1, 0, 0, 0, 0}, {In3, 2, 0, 0, 0, 0}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The free link numbers before the build (the new multi channel holds link 1 itself).
        tByteSet256 used = Console()->GetMultiChannelLinksUsed();
        used[0] |= 2;
        std::vector<uint8_t> free;
        for (int32_t n = 1; n <= 255 && free.size() < 2; ++n)
            if (!(used[static_cast<size_t>(n / 8)] >> (n % 8) & 1)) free.push_back(static_cast<uint8_t>(n));
        ASSERT_EQ(free.size(), 2u);
        TMultiSetupForm& p = OpenFor(In8);
        Fill(p, c.Mode, c.IDs);
        p.CreateMulti();
        Settle();
        p.Close();
        MainThreadQueue().Drain();
        const tMultis now = MultisNow();
        ASSERT_FALSE(now.Multis.empty());
        const tMulti& m = now.Multis.rbegin()->second;
        EXPECT_EQ(m.Mode, c.Mode);
        std::vector<tMember> got = m.Members;
        std::vector<tMember> expected = c.Expected;
        for (tMember& e : expected)
            if (e.Link != 0) e.Link = free[e.Link - 1u];
        // Pans a mode leaves alone keep what they had; only what the mode sets is compared.
        for (size_t i = 0; i < got.size() && i < c.Expected.size(); ++i) {
            if (c.Mode == 1) got[i].Pan = got[i].FrontBack = got[i].LFE = 0;
            if (c.Expected[i].FrontBack == -99) got[i].FrontBack = -99;
        }
        EXPECT_EQ(got, expected);
        // The next case builds on inputs that are members of this one.
        for (uint16_t id : c.IDs) Ch(id).FindController(mtFader, 0, 231)->SetFromSurfaceNow(false, 0.0f);
        Settle();
    }

    // A 5.1 rebuilt: members left in their slots keep their links and pans, a moved one gets fresh ones.
    TMultiSetupForm& p = OpenFor(In8);
    Fill(p, 6, {In1, In2, In3, In4, In5, In6});
    p.CreateMulti();
    Settle();
    p.Close();
    MainThreadQueue().Drain();
    const uint16_t id = MultisNow().Multis.rbegin()->first;
    Ch(In5).FindController(mtFader, 0, 12)->SetFromSurface(false, 77);
    Ch(In1).FindController(mtFader, 0, 12)->SetFromSurface(false, 78);
    Settle();
    TMultiSetupForm& q = OpenFor(In8);
    q.SetChannel(&Ch(id));
    // In1 and In2 change places.
    Fill(q, 6, {In2, In1, In3, In4, In5, In6});
    q.CreateMulti();
    Settle();
    q.Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(Ch(In5).DataRec.MultiLinked, 77);
    EXPECT_NE(Ch(In1).DataRec.MultiLinked, 78);
    EXPECT_EQ(Value(Ch(In1), mtPanner, 35), 1.0f);
    EXPECT_EQ(Value(Ch(In2), mtPanner, 35), -1.0f);
    EXPECT_EQ(Ch(In2).DataRec.MultiChannelIndex, 0);
}

TEST_F(MultiSetup, AMemberThatWentStopsTheBuildBeforeAnythingChanges) {
    TMultiSetupForm& p = OpenFor(In8);
    Fill(p, 1, {In1, In2});
    p.CreateMulti();
    Settle();
    p.Close();
    MainThreadQueue().Drain();
    const tMultis built = MultisNow();
    ASSERT_EQ(built.Multis.size(), 1u);
    // Rebuilt with a slot whose channel the console lacks: the old members stay and no new
    // multi is made.
    TMultiSetupForm& q = OpenFor(In8);
    q.SetChannel(&Ch(FirstMultiID));
    Fill(q, 3, {In3, 0x0FFF, In4});
    q.CreateMulti();
    Settle();
    EXPECT_EQ(MultisNow(), built);
    // A fresh multi from a strip does not even take a number.
    q.SetChannel(&Ch(In5));
    Fill(q, 1, {In5, 0x0FFF});
    q.CreateMulti();
    Settle();
    EXPECT_EQ(MultisNow(), built);
}

TEST_F(MultiSetup, With255MultisTheNextIsRefusedAndADeletedOnesNumberIsTakenAgain) {
    for (int32_t id = FirstMultiID; id <= LastMultiID; ++id)
        CommandList().Execute(MultiCommandSection, mcCreateMultiChannel, id, 0, false);
    ASSERT_EQ(ConsoleMapGlobals().ConsoleRec.nMultiGroups, 255);
    (void)paneltest::TakePopups();
    TMultiSetupForm& p = OpenFor(In8);
    Fill(p, 1, {In1, In2});
    p.CreateMulti();
    Settle();
    EXPECT_EQ(paneltest::TakePopups(true),
              (std::vector<std::string>{"Cannot create Multi|The maximum number of Multis are in use"}));
    EXPECT_EQ(Ch(In1).DataRec.MultiChannelID, 0);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nMultiGroups, 255);
    // Multi 4608 + 7 goes; the next build takes its number.
    CommandList().Execute(MultiCommandSection, mcDeleteMultiChannel, FirstMultiID + 7, 0, false);
    EXPECT_EQ(Console()->FindChannelID(FirstMultiID + 7), nullptr);
    p.CreateMulti();
    Settle();
    EXPECT_EQ(Ch(In1).DataRec.MultiChannelID, FirstMultiID + 7);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nMultiGroups, 255);
}

// ---- Commands 407 from console A to console B ----

class MultiCommandsNet : public MultiSetup {
protected:
    void SetUp() override {
        MultiSetup::SetUp();
        ASSERT_TRUE(Net.Connect());
        Net.On(Net.A, [] { NetEnableTallies(0, true); });
        Net.On(Net.B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net.Next(Net.ReceivedA).empty());
        ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    }
    void TearDown() override {
        GlobalTables().ConsoleNetworkActive = ControllerChangeState().PendingConsoleNetwork = false;
        MultiSetup::TearDown();
    }
    // Console A does Step with its network running and ends with a marker; the session is then
    // loaded afresh as B's own, and B takes everything A sent up to the marker. A's state
    // afterwards is returned, B's is left in the session. (A received controller value is set
    // on B's controller without the module's processing, so B's member lists are read from the
    // members' controllers.)
    tMultis RunOnA(const std::function<void()>& Step) {
        tMultis onA;
        Net.On(Net.A, [&] {
            GlobalTables().ConsoleNetworkActive = ControllerChangeState().PendingConsoleNetwork = true;
            Step();
            Settle();
            onA = MultisByControllers();
            GlobalTables().ConsoleNetworkActive = ControllerChangeState().PendingConsoleNetwork = false;
            LinkCalls().NetBroadcastCommand(MultiCommandSection, Marker, 0, 0);
        });
        return onA;
    }
    // B takes what came until the marker.
    void TakeOnB() {
        for (;;) {
            const std::string m = Net.Next(Net.ReceivedB);
            ASSERT_FALSE(m.empty()) << "the marker never came";
            if (getenv("ZX_DEBUG_NET")) std::cerr << "B got " << m << "\n";
            Settle();
            if (m.find("97 01 00 00 00 00") != std::string::npos) {
                // What the last messages started settles.
                MainThreadQueue().Drain();
                Settle();
                return;
            }
        }
    }
    static constexpr uint16_t Marker = 0x197;
    testsupport::tNetConsoles Net;
};

TEST_F(MultiCommandsNet, CreateModeOnTopAndDeleteEndTheSameOnTheSecondConsole) {
    const std::string start = Folder + "/start.ses";
    struct tStep {
        const char* Name;
        std::function<void()> Run;
    };
    const std::vector<tStep> steps = {
        {"LCR built on the panel",
         [&] {
             TMultiSetupForm& p = OpenFor(In8);
             Fill(p, 3, {In1, In2, In3});
             p.CreateMulti();
             p.Close();
         }},
        {"member 2 on top", [] { CommandList().Execute(MultiCommandSection, mcSelectMultiOnTop, FirstMultiID, 2, true); }},
        {"an empty multi made", [] { CommandList().Execute(MultiCommandSection, mcCreateMultiChannel, FirstMultiID + 1, 4, true); }},
        {"on top beyond the members", [] { CommandList().Execute(MultiCommandSection, mcSelectMultiOnTop, FirstMultiID, 5, true); }},
        // Three members: the on-top index 5 falls back to 0.
        {"mode stereo", [] { CommandList().Execute(MultiCommandSection, mcSetMultiChannelMode, FirstMultiID, 2, true); }},
        {"a multi with members is not deleted",
         [] { CommandList().Execute(MultiCommandSection, mcDeleteMultiChannel, FirstMultiID, 0, true); }},
        {"the empty one deleted",
         [] { CommandList().Execute(MultiCommandSection, mcDeleteMultiChannel, FirstMultiID + 1, 0, true); }},
    };
    std::vector<tMultis> seenOnA;
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        // B starts where A starts.
        Form->SaveSession(start);
        const tMultis onA = RunOnA(s.Run);
        seenOnA.push_back(onA);
        Form->LoadSession(start);
        ASSERT_NE(Console(), nullptr);
        TakeOnB();
        EXPECT_EQ(MultisByControllers(), onA);
    }
    ASSERT_EQ(seenOnA.size(), 7u);
    EXPECT_EQ(seenOnA[0].Multis.at(FirstMultiID).Members.size(), 3u);
    EXPECT_EQ(seenOnA[1].Multis.at(FirstMultiID).OnTop, 2);
    EXPECT_EQ(seenOnA[2].Count, 2);
    EXPECT_EQ(seenOnA[3].Multis.at(FirstMultiID).OnTop, 5);
    EXPECT_EQ(seenOnA[4].Multis.at(FirstMultiID).OnTop, 0);
    EXPECT_EQ(seenOnA[4].Multis.at(FirstMultiID).Mode, 2);
    EXPECT_EQ(seenOnA[5].Multis.count(FirstMultiID), 1u);
    EXPECT_EQ(seenOnA[6].Multis.count(FirstMultiID + 1), 0u);
    EXPECT_EQ(seenOnA[6].Count, 1);
}

TEST_F(MultiCommandsNet, CommandsForChannelsOutsideTheMultisChangeNothing) {
    const tMultis before = MultisNow();
    const uint8_t mode = Ch(In1).DataRec.StereoMode;
    Net.On(Net.A, [] {
        LinkCalls().NetBroadcastCommand(MultiCommandSection, mcCreateMultiChannel, In1, 8);
        LinkCalls().NetBroadcastCommand(MultiCommandSection, mcDeleteMultiChannel, In1, 0);
        LinkCalls().NetBroadcastCommand(MultiCommandSection, mcSetMultiChannelMode, LastMultiID, 3);
        LinkCalls().NetBroadcastCommand(MultiCommandSection, Marker, 0, 0);
    });
    TakeOnB();
    EXPECT_EQ(MultisNow(), before);
    EXPECT_EQ(Ch(In1).DataRec.StereoMode, mode);
    EXPECT_NE(Console()->FindChannelID(In1), nullptr);
}

} // namespace

} // namespace zx::test_MultiSetupTest
