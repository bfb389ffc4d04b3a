// The panels a bank strip opens on its screen, through a recording opener in place of the
// program's, and the commands its routes to processing run, on a loaded session wired as the
// program is.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/IOServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"
#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "platform/MainThread.h"
#include "snapshots/SnapshotData.h"
#include "tests/LogCaptureSupport.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/channel_forms/StripFormsSupport.h"

namespace zx::test_ExpandedDispatchTest {

using namespace zx::stripformstest;

namespace {

// Makes plain channel forms of a set size for every kind and notes what it was asked.
struct tRecordingOpener : tExpandedFormCalls {
    std::vector<tExpandedPanel> Made;
    std::vector<std::pair<tExpandedPanel, int32_t>> Opened;
    TTouchForm* CreateExpandedForm(tExpandedPanel Kind, TComponent* Owner) override {
        Made.push_back(Kind);
        auto* f = CreateForm<TChannelForm>(Owner);
        f->SetBounds(0, 0, 400, 300);
        return f;
    }
    void PanelOpened(TTouchForm&, tExpandedPanel Kind, TChannelForm&, int32_t Value) override {
        Opened.emplace_back(Kind, Value);
    }
    TTouchForm* CreateFXChannelForm(TWinControl* Container, tChannel& FX, uint32_t) override {
        auto* f = CreateForm<TChannelForm>(Container->Owner());
        f->SetBounds(0, 0, 300, 200);
        FXChannels[f] = &FX;
        return f;
    }
    tChannel* FXFormChannel(TTouchForm& Panel) override { return FXChannels[&Panel]; }
    std::map<TTouchForm*, tChannel*> FXChannels;
    // The screens' effect presets list: the strip it belongs to, and what it was asked.
    TChannelForm* FXPresetsOwner = nullptr;
    std::vector<int32_t> FXPresetsClosed;
    std::vector<std::pair<int32_t, tChannel*>> FXPresetsShown;
    TChannelForm* FXPresetsFormOwner(int32_t) override { return FXPresetsOwner; }
    void CloseFXPresetsForm(int32_t Screen) override {
        FXPresetsClosed.push_back(Screen);
        FXPresetsOwner = nullptr;
    }
    void SetFXPresetsFormChannel(int32_t Screen, tChannel& Channel) override {
        FXPresetsShown.emplace_back(Screen, &Channel);
    }
};

// A command the dispatch ran: ID, sub-ID, index, value.
struct tRun {
    uint16_t ID, Sub;
    int32_t Index, Value;
    friend bool operator==(const tRun&, const tRun&) = default;
};

class ExpandedDispatch : public StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        // In place of the program's opener, which the wiring registered.
        Override.emplace(&Opener);
        SwitchTo(0, 1);
        Drain();
        Strip = BankStripForm(BankA, 1);
        ASSERT_NE(Strip, nullptr);
    }
    tRecordingOpener Opener;
    std::optional<tUpwardOverride<tExpandedFormCalls>> Override;
    TChannelForm* Strip = nullptr;
};

// The dynamics panel: a second request closes it; the kind follows the multiband switch of the
// channel's dynamics; it stands at the screen's right, its bottom on the screen's.
TEST_F(ExpandedDispatch, TheDynamicsPanelTogglesAndTakesItsClassFromTheMultibandSwitch) {
    tController* multiband = Strip->Channel->FindController(5, 0, 58);
    ASSERT_NE(multiband, nullptr);
    for (const auto& [value, kind] : {std::pair{0.0f, tExpandedPanel::Dynamics},
                                      std::pair{1.0f, tExpandedPanel::DynamicsMultiband}}) {
        multiband->NextValue = value;
        Opener.Made.clear();
        Opener.Opened.clear();
        Strip->DisplayDynamicsForm(3);
        ASSERT_EQ(Opener.Made, std::vector<tExpandedPanel>{kind});
        EXPECT_EQ(Opener.Opened.front(), std::make_pair(kind, 3));
        TTouchForm* panel = ChannelFormGlobals().Screens[1].DynamicsForm;
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Left(), 1440 - 400);
        EXPECT_EQ(panel->Top(), 768 - 300);
        EXPECT_EQ(dynamic_cast<TChannelForm*>(panel)->Channel, Strip->Channel);
        Strip->DisplayDynamicsForm(3);
        EXPECT_EQ(ChannelFormGlobals().Screens[1].DynamicsForm, nullptr);
        EXPECT_EQ(Opener.Made.size(), 1u);
    }
}

// The outside panner's form by the channel's external-controller bits, the first bit winning.
TEST_F(ExpandedDispatch, TheOutsidePannerFormFollowsTheFirstExternalBit) {
    const struct {
        uint8_t Bits, Mode;
        tExpandedPanel Kind;
    } cases[] = {
        {0, 1, tExpandedPanel::External},
        {1u << 2, 1, tExpandedPanel::ExternalLISA},
        {1u << 2, 2, tExpandedPanel::ExternalLISAstereo},
        {1u << 2 | 1u << 4, 1, tExpandedPanel::ExternalLISA},
        {1u << 4, 1, tExpandedPanel::ExternalDnB},
        {1u << 5, 1, tExpandedPanel::ExternalAFM},
        {1u << 5, 2, tExpandedPanel::ExternalAFMstereo},
        {1u << 6 | 1u << 4, 1, tExpandedPanel::ExternalDnB},
        {1u << 6, 1, tExpandedPanel::ExternalMeyer},
    };
    tChannelRec& rec = Strip->Channel->DataRec;
    const tChannelRec kept = rec;
    for (const auto& c : cases) {
        rec.ExternalControllers = c.Bits;
        rec.StereoMode = c.Mode;
        Opener.Made.clear();
        Strip->DisplayExternalForm();
        EXPECT_EQ(Opener.Made, std::vector<tExpandedPanel>{c.Kind}) << int(c.Bits) << " " << int(c.Mode);
        auto* panel = dynamic_cast<TChannelForm*>(ChannelFormGlobals().Screens[1].ExternalForm);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->nStrip, 1);
        EXPECT_EQ(panel->Channel, Strip->Channel);
    }
    rec = kept;
}

// Opening a panel closes the screen's others.
TEST_F(ExpandedDispatch, OpeningAPanelClosesTheOthersOfTheScreen) {
    Strip->DisplayDynamicsForm(0);
    ASSERT_NE(ChannelFormGlobals().Screens[1].DynamicsForm, nullptr);
    Strip->DisplayAuxSendsForm(13);
    EXPECT_EQ(ChannelFormGlobals().Screens[1].DynamicsForm, nullptr);
    ASSERT_NE(ChannelFormGlobals().Screens[1].AuxSendsForm, nullptr);
    EXPECT_EQ(Opener.Opened.back(), std::make_pair(tExpandedPanel::AuxSends, 13));
    Strip->DisplayAuxSendsForm(13);
    EXPECT_EQ(ChannelFormGlobals().Screens[1].AuxSendsForm, nullptr);
}

// Routes to processing run their commands with the route's values, by the route's port.
TEST_F(ExpandedDispatch, RoutesToProcessingRunTheirCommands) {
    std::vector<tRun> runs;
    for (const auto& [id, sub] : {std::pair<uint16_t, uint16_t>{710, 1}, {2500, 1}, {445, 1}, {3500, 0}, {2030, 1}})
        CommandList().CreateHiddenItem(id, sub, "recorded", 0,
                                       [&runs, id = id](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool) {
                                           runs.push_back({id, Sub, Index, Value});
                                       },
                                       -0x7FFFFFFF, 0x7FFFFFFF);
    const int32_t channel = Strip->Channel->DataRec.ID;
    const uint8_t oldMode = IOServices().IntegrationMode;
    tRackRec& rack3 = Rack(3);
    const tRackRec kept = rack3;
    struct tCase {
        const char* Name;
        uint32_t Route;
        int32_t Opening;
        uint8_t Integration, RackKind;
        std::vector<tRun> Expected;
    };
    const std::vector<tCase> cases = {
        {"graphic EQ 3 opens", 0x11020000u, 1, 0, 0, {{2500, 1, channel, 3}}},
        {"graphic EQ closes", 0x11020000u, 0, 0, 0, {{2500, 1, channel, 0}}},
        {"insert rack 1", 0x18000000u, 1, 0, 0, {{445, 1, channel, 1}}},
        {"a Waves rack", 0x1F001234u, 1, 1, IOServices().PluginRackKind, {{3500, 0, 0x1234, 1}}},
        {"an AMM rack on the third kind of opening", 0x1F000000u, 3, 0, 53, {{2030, 1, 3 + channel * 65536, 1}}},
        {"an AMM rack opened otherwise", 0x1F000000u, 1, 0, 53, {}},
        {"another port", 0x05000000u, 1, 0, 0, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        runs.clear();
        IOServices().IntegrationMode = c.Integration;
        rack3.Kind = c.RackKind;
        Strip->Display_GEQ_FX_Waves(0x0800, c.Route, c.Opening);
        EXPECT_EQ(runs, c.Expected);
    }
    // The FX rack from a screen beyond the surfaces goes by its command too.
    runs.clear();
    Strip->nWS = 7;
    Strip->Display_GEQ_FX_Waves(0x0800, 0x0E000000u, 1);
    const std::vector<tRun> fxRack{{710, 1, channel, 1}};
    EXPECT_EQ(runs, fxRack);
    Strip->nWS = 1;
    rack3 = kept;
    IOServices().IntegrationMode = oldMode;
}

// An effect panel that would pass x = 1536 stands right-aligned to its strip and takes a strip
// number from its place; a second request closes it.
TEST_F(ExpandedDispatch, AnEffectPanelPastTheScreenEdgeIsRightAlignedToItsStrip) {
    tChannel* fx = Console()->FindChannelID(0x0101);
    const uint32_t route = 0x0E000000u | static_cast<uint32_t>(fx->DataRec.ID) << 16;
    Strip->SetBounds(1400, 0, 85, Strip->Height());
    Strip->DisplayEffect(0x0800, route, 1);
    ASSERT_EQ(Strip->FXForms.size(), 1u);
    auto* panel = dynamic_cast<TChannelForm*>(Strip->FXForms.front().first);
    ASSERT_NE(panel, nullptr);
    const int32_t w = Strip->Width();
    EXPECT_EQ(panel->Left(), 1400 + w - 300);
    EXPECT_EQ(panel->nStrip, (1400 + w - 300 + 42) / w + 2);
    Strip->DisplayEffect(0x0800, route, 0);
    EXPECT_TRUE(Strip->FXForms.empty() || Strip->FXForms.front().second.expired() || !panel->Visible());
}

// The output section without a route to the graphic EQs, the FX rack or the insert racks looks
// for an output to a rack of processing (ports 77..125): an AMM rack's window opens by its
// command; a rack of another kind leaves the outputs panel to open.
TEST_F(ExpandedDispatch, TheOutputSectionFindsARouteToARackOfProcessing) {
    std::vector<tRun> runs;
    for (const auto& [id, sub] : {std::pair<uint16_t, uint16_t>{2030, 1}, {3500, 0}})
        CommandList().CreateHiddenItem(id, sub, "recorded", 0,
                                       [&runs, id = id](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool) {
                                           runs.push_back({id, Sub, Index, Value});
                                       },
                                       -0x7FFFFFFF, 0x7FFFFFFF);
    ASSERT_NE(Strip->ChannelLabel, nullptr);
    tChannel& channel = *Strip->Channel;
    ASSERT_NE(channel.OutputSockets, nullptr);
    const int32_t id = channel.DataRec.ID;
    // Rack 5's output port is 83 (0x53).
    channel.OutputSockets->Add(0x53001234);
    tRackRec& rack5 = Rack(5);
    const tRackRec kept = rack5;
    const uint8_t oldMode = IOServices().IntegrationMode;
    struct tCase {
        const char* Name;
        uint8_t RackKind, Integration;
        std::vector<tRun> Expected;
        bool Panel;
    };
    const std::vector<tCase> cases = {
        {"an AMM rack", 53, 0, {{2030, 1, 5 + id * 65536, 1}}, false},
        {"a plug-in rack under Waves", 28, 1, {{3500, 0, 0x1234, 1}}, false},
        {"a rack of another kind", 3, 0, {}, true},
    };
    const TPoint upperHalf{Strip->ChannelLabel->Left(), Strip->ChannelLabel->Top()};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        runs.clear();
        Opener.Made.clear();
        rack5.Kind = c.RackKind;
        IOServices().IntegrationMode = c.Integration;
        Strip->OutputTouched(upperHalf, 0);
        EXPECT_EQ(runs, c.Expected);
        EXPECT_EQ(!Opener.Made.empty(), c.Panel);
        CloseExpandedForms(1, nullptr);
    }
    IOServices().IntegrationMode = oldMode;
    rack5 = kept;
}

// The selection moving to or from the strip closes the strip's effect panels.
TEST_F(ExpandedDispatch, TheStripsEffectPanelsCloseWhenItsSelectionChanges) {
    tChannel* fx = Console()->FindChannelID(0x0101);
    const uint32_t route = 0x0E000000u | static_cast<uint32_t>(fx->DataRec.ID) << 16;
    for (bool assigned : {true, false}) {
        SCOPED_TRACE(assigned);
        Strip->DisplayEffect(0x0800, route, 1);
        ASSERT_EQ(Strip->FXForms.size(), 1u);
        std::weak_ptr<bool> panel = Strip->FXForms.front().second;
        TTouchForm* form = Strip->FXForms.front().first;
        Strip->SwitchAssignHighlight(assigned);
        EXPECT_TRUE(Strip->FXForms.empty());
        EXPECT_TRUE(panel.expired() || !form->Visible());
    }
}

// A row lock ends the surface's wait for a touch to assign that row, and the screen's panels
// close; a lock of another row leaves both.
TEST_F(ExpandedDispatch, LockingTheWaitingRowEndsTheWaitAndClosesThePanels) {
    TSurfaceForm* surface = SurfaceFormOf(1);
    ASSERT_NE(surface, nullptr);
    Strip->DisplayDynamicsForm(0);
    ASSERT_NE(ChannelFormGlobals().Screens[1].DynamicsForm, nullptr);
    surface->RowForTouchAssignment = 2;
    Strip->LockAssignedRow(1, true);
    EXPECT_EQ(surface->RowForTouchAssignment, 2);
    EXPECT_NE(ChannelFormGlobals().Screens[1].DynamicsForm, nullptr);
    Strip->LockAssignedRow(2, true);
    EXPECT_EQ(surface->RowForTouchAssignment, 0);
    EXPECT_EQ(ChannelFormGlobals().Screens[1].DynamicsForm, nullptr);
    EXPECT_TRUE(Strip->AssignedRowLocked[2]);
}

// Two effect channels, the routes to them (as a route controller's value holds them) and their
// panels opened from the strip.
class EffectPanels : public ExpandedDispatch {
protected:
    void SetUp() override {
        ExpandedDispatch::SetUp();
        for (size_t i = 0; i < 2; ++i) {
            const auto id = static_cast<uint16_t>(0x0E01 + i);
            ASSERT_TRUE(RecallFXChannel(id, 40, 1));
            FX[i] = Console()->FindChannelID(id);
        }
        ASSERT_TRUE(FX[0] && FX[1]);
    }
    static uint32_t RouteTo(const tChannel* C) { return C ? static_cast<uint32_t>(C->DataRec.ID) << 16 : 0; }
    // Panels of both effects open, each with the token that tells whether it is still there.
    struct tPanel {
        TTouchForm* Form = nullptr;
        std::weak_ptr<bool> Alive;
        bool Open() const { return !Alive.expired() && Form->Visible(); }
    };
    std::array<tPanel, 2> OpenBoth() {
        std::array<tPanel, 2> panels;
        for (size_t i = 0; i < 2; ++i) {
            Strip->DisplayEffect(0x0800, RouteTo(FX[i]), 1);
            for (const auto& [form, token] : Strip->FXForms)
                if (Opener.FXChannels[form] == FX[i]) panels[i] = {form, token};
        }
        return panels;
    }
    std::array<tChannel*, 2> FX{};
};

// A new channel on the strip closes the effect panels it opened, and the screen's effect presets
// list when it belongs to this strip.
TEST_F(EffectPanels, ANewChannelClosesTheStripsEffectPanelsAndItsOwnEffectPresetsList) {
    TChannelForm* other = BankStripForm(BankA, 3);
    ASSERT_NE(other, nullptr);
    struct tCase {
        const char* Name;
        TChannelForm* Owner;
        std::vector<int32_t> Closed;
    };
    const tCase cases[] = {
        {"the list is this strip's", Strip, {1}},
        {"the list is another strip's", other, {}},
        {"no list", nullptr, {}},
    };
    tChannel* shown = Strip->Channel;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto panels = OpenBoth();
        ASSERT_TRUE(panels[0].Open() && panels[1].Open());
        Opener.FXPresetsOwner = c.Owner;
        Opener.FXPresetsClosed.clear();
        Strip->SetChannel(shown);
        EXPECT_EQ(Opener.FXPresetsClosed, c.Closed);
        EXPECT_FALSE(panels[0].Open());
        EXPECT_FALSE(panels[1].Open());
        EXPECT_TRUE(Strip->FXForms.empty());
    }
}

// A route readout's change: a route that leaves an effect for no effect closes that effect's
// panels; any route to or from an effect refreshes the screen's effect presets list when it
// shows this strip's channel.
TEST_F(EffectPanels, ARouteLeavingAnEffectClosesItsPanelsAndRefreshesThePresetsList) {
    tController* route = Strip->Channel->FindController(8, 0, 254);
    ASSERT_NE(route, nullptr);
    auto* readout = Make<tPXLabel32>(Strip);
    readout->SetParent(Strip);
    readout->SetBounds(0, 0, 60, 14);
    readout->SetCaption("|");   // the route's own text stays
    readout->MessageHeader = 0x000008FE;
    Strip->ConnectControl(*readout);
    ASSERT_EQ(readout->TagController, route);
    tChannel* input = Console()->FindChannelID(0x0101);
    struct tCase {
        const char* Name;
        uint32_t Before, Now;
        float Sign;
        bool FX0Open, FX1Open, Refreshed;
    };
    const tCase cases[] = {
        {"effect to no route", RouteTo(FX[0]), 0, 1, false, true, true},
        {"effect to an input", RouteTo(FX[0]), RouteTo(input), 1, false, true, true},
        {"effect to another effect", RouteTo(FX[0]), RouteTo(FX[1]), 1, true, true, true},
        {"effect to the same effect, negative", RouteTo(FX[0]), RouteTo(FX[0]), -1, false, true, true},
        {"no route to an effect", 0, RouteTo(FX[1]), 1, true, true, true},
        {"input to input", RouteTo(input), RouteTo(Strip->Channel), 1, true, true, false},
    };
    for (const bool ownerShowsChannel : {true, false}) {
        for (const tCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (ownerShowsChannel ? ", list of this channel" : ", list of another"));
            const auto panels = OpenBoth();
            ASSERT_TRUE(panels[0].Open() && panels[1].Open());
            Opener.FXPresetsOwner = ownerShowsChannel ? Strip : BankStripForm(BankA, 3);
            Opener.FXPresetsShown.clear();
            // The route controller as a change leaves it.
            route->PrevOutputValue = BitsSingle(static_cast<int32_t>(c.Before));
            route->OutputValue = c.Sign * BitsSingle(static_cast<int32_t>(c.Now));
            Strip->ReadoutValueChange(readout);
            EXPECT_EQ(readout->Caption(), "|");
            EXPECT_EQ(panels[0].Open(), c.FX0Open);
            EXPECT_EQ(panels[1].Open(), c.FX1Open);
            const auto shown = c.Refreshed && ownerShowsChannel
                                   ? std::vector<std::pair<int32_t, tChannel*>>{{1, Strip->Channel}}
                                   : std::vector<std::pair<int32_t, tChannel*>>{};
            EXPECT_EQ(Opener.FXPresetsShown, shown);
            Strip->CloseFXForms([](TTouchForm&) { return true; });
        }
    }
    route->PrevOutputValue = route->OutputValue = 0;
}

// Wired as the program is, a strip's key opens the effect presets list of its screen for its
// insert and a second press closes it; the strip's channel set again closes it too. No call goes
// unanswered.
TEST_F(StripForms, TheEffectPresetsListOpensForItsStripAndClosesWithIt) {
    testsupport::tLogCapture log;
    SwitchTo(0, 1);
    Drain();
    TChannelForm* strip = BankStripForm(BankA, 1);
    ASSERT_NE(strip, nullptr);
    const uint32_t insertA = MakeControlID(0, 0, 0, 8, 0).ID32();
    const auto owner = [&] { return ExpandedFormCalls().FXPresetsFormOwner(strip->nWS); };
    ExpandedFormCalls().ToggleFXPresetsForm(strip, insertA, nullptr);
    EXPECT_EQ(owner(), strip);
    EXPECT_EQ(ExpandedFormCalls().FXPresetsFormChannel(strip->nWS), nullptr);   // no effect yet
    ExpandedFormCalls().ToggleFXPresetsForm(strip, insertA, nullptr);
    MainThreadQueue().Drain();
    EXPECT_EQ(owner(), nullptr);
    ExpandedFormCalls().ToggleFXPresetsForm(strip, insertA, nullptr);
    ASSERT_EQ(owner(), strip);
    strip->SetChannel(strip->Channel);
    MainThreadQueue().Drain();
    EXPECT_EQ(owner(), nullptr);
    EXPECT_TRUE(log.LinesEndingWith("ExpandedForms.FXPresetsFormOwner").empty());
    EXPECT_TRUE(log.LinesEndingWith("ExpandedForms.ToggleFXPresetsForm").empty());
}

// Wired as the program is, every panel kind a strip asks for is made, and nothing is logged.
TEST_F(StripForms, EveryPanelKindIsMadeForAStrip) {
    testsupport::tLogCapture log;
    SwitchTo(0, 1);
    Drain();
    TChannelForm* strip = BankStripForm(BankA, 1);
    ASSERT_NE(strip, nullptr);
    for (uint8_t k = 0; k <= uint8_t(tExpandedPanel::EQExpanded); ++k) {
        TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(tExpandedPanel(k), strip);
        EXPECT_NE(panel, nullptr) << int(k);
        if (panel) panel->Free();
    }
    Drain();
    EXPECT_TRUE(log.LinesEndingWith("ExpandedForms.CreateExpandedForm").empty());
}

} // namespace

} // namespace zx::test_ExpandedDispatchTest
