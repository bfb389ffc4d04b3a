// The effects rack, wired as the program is on a loaded session: "View FX" and "View FX auto"
// open and close it and are mirrored; its panels stand in rack rows with supports by kind and
// empty units below; the scroller and the surface's scroll keys move it by rows; NEW opens the
// presets list for a new effect; the FX group's changes rebuild it; the session's close shuts
// it; its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/forms/Effects.h"
#include "effects/forms/FXChannel.h"
#include "effects/forms/FXPresets.h"
#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "foundation/Group.h"
#include "io/forms/RoutingForm.h"
#include "foundation/ViewsChanged.h"
#include "session/SessionFormCalls.h"
#include "surfaces/SurfaceCommands.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/effects/EffectsFormsSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Scrollers32.h"
#include "ui/WarningForms.h"

namespace zx::test_EffectsRackTest {

using namespace zx::effectsformstest;

namespace {

using EffectsRack = EffectsForms;

// The mirrored commands, as "section/sub index value".
struct tMirrored {
    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Calls;
    tMirrored() {
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
            Calls.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                            std::to_string(Value));
        };
    }
};

TEST_F(EffectsRack, TheCommandsAreRegistered) {
    const struct {
        uint16_t SubID;
        const char* Name;
        uint16_t MacroGroup;
        int32_t Max;
    } rows[] = {{0, "View FX", 203, 1}, {1, "View FX auto", 0, 0}};
    for (const auto& r : rows) {
        const tCommandRec* c = CommandList().Find(ViewFXCommandSection, r.SubID);
        ASSERT_NE(c, nullptr) << r.Name;
        EXPECT_EQ(c->Description.str(), r.Name);
        EXPECT_EQ(c->MacroGroup, r.MacroGroup);
        EXPECT_EQ(c->MinValue, 0);
        EXPECT_EQ(c->MaxValue, r.Max);
    }
}

// "View FX": -1 toggles, 1 opens, 0 closes, 2 closes the rack on top; each sets the
// views-changed flag, and with the send flag the resolved value is mirrored.
TEST_F(EffectsRack, ViewFXOpensClosesAndMirrorsTheResolvedValue) {
    tMirrored net;
    const struct {
        const char* What;
        int32_t Value;
        bool Send;
        bool Open;
        std::vector<std::string> Mirrored;
    } cases[] = {
        {"toggle opens", -1, true, true, {"710/0 0 1"}},
        {"open again changes nothing", 1, false, true, {}},
        {"2 on top closes", 2, true, false, {"710/0 0 2"}},
        {"close a closed rack", 0, true, false, {"710/0 0 0"}},
        {"open", 1, false, true, {}},
        {"toggle closes", -1, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        net.Calls.clear();
        ViewsChanged() = false;
        ViewFXCommand(c.Value, 0, c.Send);
        Done();
        EXPECT_EQ(EffectsForm() != nullptr, c.Open);
        if (EffectsForm()) { EXPECT_TRUE(EffectsForm()->Visible()); }
        EXPECT_EQ(net.Calls, c.Mirrored);
        EXPECT_TRUE(ViewsChanged());
    }
}

// "View FX auto": a solo's request opens the rack for its channel and closes it only when it
// was opened for that channel; a rack opened by hand stays.
TEST_F(EffectsRack, ViewFXAutoClosesOnlyWhatASoloOpened) {
    tMirrored net;
    const struct {
        const char* What;
        int32_t Data, Value;
        bool Open;
        int32_t Soloed;
    } cases[] = {
        {"solo opens", 0x0100, 1, true, 0x0100},
        {"another solo takes it over", 0x0101, 1, true, 0x0101},
        {"the first solo's end leaves it", 0x0100, 0, true, 0x0101},
        {"the second solo's end closes it", 0x0101, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        CommandList().Execute(ViewFXCommandSection, 1, c.Data, c.Value, false);
        Done();
        ASSERT_EQ(EffectsForm() != nullptr, c.Open);
        if (EffectsForm()) { EXPECT_EQ(EffectsForm()->SoloedChannelOpened, c.Soloed); }
    }
    // The close a solo's end makes is mirrored.
    EXPECT_EQ(net.Calls, (std::vector<std::string>{"710/0 0 0"}));
    // Opened by hand: a solo neither takes it over nor closes it.
    OpenRack();
    ViewFXAutoCommand(0x0100, false, 1);
    ViewFXAutoCommand(0x0100, false, 0);
    Done();
    ASSERT_NE(EffectsForm(), nullptr);
    EXPECT_EQ(EffectsForm()->SoloedChannelOpened, 0);
}

// Three effects fill rack rows 0-2 between supports showing their kind, their panels widened
// over the room between the supports with a black filler (wider panels keep their width); rows
// 3-6 show empty units.
TEST_F(EffectsRack, EachEffectTakesARackRowWithSupportsOfItsKind) {
    AddEffect(1, "Simple delay");
    AddEffect(2, "Stage hall");
    AddEffect(3, "Wide String chorus");
    TEffectsForm* rack = OpenRack();
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(rack->FXForms.size(), 3u);
    const int32_t h = rack->LeftRackSupport->Height();
    const int32_t room = rack->RackPanel->Width() - 2 * rack->RightRackSupport->Width();
    for (size_t i = 0; i < 3; ++i) {
        const TFXChannelForm& p = *rack->FXForms[i];
        EXPECT_EQ(p.Channel, Console()->FindChannelID(FXID(static_cast<uint8_t>(i + 1))));
        EXPECT_EQ(p.Top(), static_cast<int32_t>(i) * h);
        EXPECT_EQ(p.Left(), rack->LeftRackSupport->Width());
        // Narrower panels widen to the room; wider ones keep their own width.
        EXPECT_GE(p.Width(), room);
        if (i == 2) { EXPECT_EQ(p.Width(), room); }
        EXPECT_TRUE(p.Visible());
        EXPECT_EQ(p.Parent(), rack->RackPanel);
    }
    // Two supports per row: the effects' glyphs, then empty units.
    const std::vector<uint16_t> glyphs = {1, 2, 3, 0, 0, 0, 0};
    ASSERT_EQ(rack->RackSupports.size(), 14u);
    for (size_t r = 0; r < glyphs.size(); ++r)
        for (size_t side = 0; side < 2; ++side) {
            const tIndicator32& s = *rack->RackSupports[2 * r + side];
            EXPECT_EQ(s.GlyphIndex(), glyphs[r]) << r;
            EXPECT_EQ(s.Top(), static_cast<int32_t>(r) * h) << r;
            EXPECT_EQ(s.Left(), side == 0 ? 0 : rack->RackPanel->Width() - s.Width()) << r;
        }
    EXPECT_EQ(rack->Scroller->MaxValue(), 0);
    EXPECT_EQ(rack->Scroller->PageSize(), 7);
}

TEST_F(EffectsRack, TheSupportGlyphFollowsTheProgram) {
    const struct {
        uint16_t Program;
        uint16_t Glyph;
    } rows[] = {{20255, 1}, {20253, 1}, {20001, 1}, {20151, 2}, {20170, 2}, {20171, 1},
                {20175, 2}, {20246, 3}, {20234, 4}, {20229, 5}};
    for (const auto& r : rows) EXPECT_EQ(RackSupportGlyph(r.Program), r.Glyph) << r.Program;
}

// Nine effects: the scroller reaches row 2; a touch low on the scroller pages down, the
// surface's scroll keys step by rows within the ends; the panels move with it.
TEST_F(EffectsRack, TheScrollerAndTheSurfaceKeysMoveTheRackByRows) {
    for (uint8_t k = 1; k <= 9; ++k) AddEffect(k, "Simple delay");
    TEffectsForm* rack = Loose(OpenRack());
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(rack->FXForms.size(), 9u);
    EXPECT_EQ(rack->Scroller->MaxValue(), 2);
    const int32_t h = rack->LeftRackSupport->Height();
    const tVScroller32& sc = *rack->Scroller;
    SimulateTouch(*rack, TTouchAction::Down, sc.Left() + sc.Width() / 2, sc.Top() + sc.Height() - 4);
    SimulateTouch(*rack, TTouchAction::Up, sc.Left() + sc.Width() / 2, sc.Top() + sc.Height() - 4);
    Done();
    EXPECT_EQ(rack->ScrollIndex, 2);
    EXPECT_EQ(rack->FXForms[2]->Top(), 0);
    const struct {
        uint32_t Control;
        int32_t State;
        int32_t Index;
    } keys[] = {{109, 1, 1}, {109, 0, 1}, {109, 1, 0}, {109, 1, 0}, {110, 1, 1}, {110, 1, 2}, {110, 1, 2}, {53, 1, 2}};
    for (const auto& k : keys) {
        rack->Perform(umWSController, k.Control, static_cast<uint32_t>(k.State) << 16);
        EXPECT_EQ(rack->ScrollIndex, k.Index) << k.Control << " " << k.State;
        EXPECT_EQ(rack->FXForms[0]->Top(), -k.Index * h);
    }
}

// A new effect, a changed effect and a removed one rebuild the open rack.
TEST_F(EffectsRack, TheFXGroupsChangesRebuildTheRack) {
    AddEffect(1, "Simple delay");
    TEffectsForm* rack = OpenRack();
    ASSERT_EQ(rack->FXForms.size(), 1u);
    AddEffect(2, "Stage hall");
    ASSERT_EQ(rack->FXForms.size(), 2u);
    EXPECT_EQ(rack->RackSupports[2]->GlyphIndex(), 2);
    AddEffect(2, "Wide String chorus");
    ASSERT_EQ(rack->FXForms.size(), 2u);
    EXPECT_EQ(rack->RackSupports[2]->GlyphIndex(), 3);
    CommandList().Execute(440, 0, 0, FXID(1), false);
    Done();
    ASSERT_EQ(rack->FXForms.size(), 1u);
    EXPECT_EQ(rack->FXForms[0]->Channel, Console()->FindChannelID(FXID(2)));
}

// NEW, touched, opens screen 0's presets list for a new effect, in the rack beside its supports.
TEST_F(EffectsRack, TheNewKeyOpensThePresetsListForANewEffect) {
    AddEffect(1, "Simple delay");
    TEffectsForm* rack = Loose(OpenRack());
    ASSERT_NE(rack, nullptr);
    TouchCentre(*rack, *rack->NewEffectButton);
    TFXPresetsForm* presets = FXPresetsForms()[0];
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->Visible());
    EXPECT_EQ(presets->Parent(), rack);
    EXPECT_EQ(presets->Owner(), rack);
    EXPECT_EQ(presets->FXChannel, nullptr);
    EXPECT_EQ(presets->OwnerChannelForm, nullptr);
    EXPECT_EQ(presets->TitleLabel1->Caption(), "          Presets:  new effect");
    const TRect panel = rack->RackPanel->BoundsRect();
    EXPECT_EQ(presets->Left() + presets->Width(), panel.Right - rack->RightRackSupport->Width() - 1);
    // A second NEW makes a fresh list.
    TouchCentre(*rack, *rack->NewEffectButton);
    Done();
    ASSERT_NE(FXPresetsForms()[0], nullptr);
    // Closing the rack closes its list.
    ViewFXCommand(0, 0, false);
    Done();
    EXPECT_EQ(FXPresetsForms()[0], nullptr);
}

// A new effect made from NEW has no send to tell the routing pop-ups of it: an open pop-up on
// an input's route, showing the effects, offers the new one's legs at once.
TEST_F(EffectsRack, ANewEffectWithoutASendShowsOnAnOpenRoutingPopup) {
    tController* input = Console()->FindChannelID(0x0101)->FindController(1, 0, 0);
    ASSERT_NE(input, nullptr);
    auto* routing = dynamic_cast<TRoutingForm*>(ChannelRoutingCalls().CreateRoutingForm(Form));
    ASSERT_NE(routing, nullptr);
    ChannelRoutingCalls().SetRoutingFormController(*routing, *input, false, nullptr);
    routing->Show();
    Done();
    TouchCentre(*routing, *routing->PortButtons[0]);
    ASSERT_EQ(routing->GroupButtons[2]->Caption(), "Effects");
    TouchCentre(*routing, *routing->GroupButtons[2]);
    const auto signals = [&] {
        std::vector<std::string> shown;
        for (tPXButton32* b : routing->SignalButtons)
            if (b->Visible()) shown.push_back(b->Caption());
        return shown;
    };
    EXPECT_TRUE(signals().empty());

    TEffectsForm* rack = Loose(OpenRack());
    ASSERT_NE(rack, nullptr);
    TouchCentre(*rack, *rack->NewEffectButton);
    TFXPresetsForm* presets = FXPresetsForms()[0];
    ASSERT_NE(presets, nullptr);
    presets->CurrentGroupName = "Delays";
    presets->GroupChosen = true;
    presets->FillGrid();
    int32_t row = 0;
    for (int32_t r = 1; r < presets->Grid->RowCount() && !row; ++r)
        if (const tPreset* p = presets->RowPreset(r); p && p->Name.str() == "Simple delay") row = r;
    ASSERT_NE(row, 0);
    const TRect cell = presets->Grid->CellRect(TFXPresetsForm::ColName, row);
    const int32_t x = presets->Grid->Left() + presets->Grid->BorderWidth() + (cell.Left + cell.Right) / 2;
    const int32_t y = presets->Grid->Top() + presets->Grid->BorderWidth() + (cell.Top + cell.Bottom) / 2;
    SimulateTouch(*presets, TTouchAction::Down, x, y);
    SimulateTouch(*presets, TTouchAction::Up, x, y);
    Done();
    ASSERT_NE(Console()->FindChannelID(FXID(0)), nullptr);
    EXPECT_EQ(signals(), (std::vector<std::string>{"1.Simple delay L", "1.Simple delay R"}));
    routing->Close();
    Done();
}

// Without a console there are no effects: the warning, and no rack.
TEST_F(EffectsRack, WithoutEffectsTheRackWarnsAndDoesNotStay) {
    Session().Console.reset();
    ViewFXCommand(1, 0, false);
    Done();
    EXPECT_EQ(EffectsForm(), nullptr);
    EXPECT_EQ(ShownWarnings(), (std::vector<std::string>{"Effects: Effects are not enabled on this console\r\n"}));
}

// A session's close shuts the rack and every presets list.
TEST_F(EffectsRack, TheSessionsCloseShutsTheRackAndThePresetsLists) {
    TEffectsForm* rack = Loose(OpenRack());
    ASSERT_NE(rack, nullptr);
    TouchCentre(*rack, *rack->NewEffectButton);
    ASSERT_NE(FXPresetsForms()[0], nullptr);
    SessionFormCalls().CloseConsoleForms(false);
    Done();
    EXPECT_EQ(EffectsForm(), nullptr);
    EXPECT_EQ(FXPresetsForms()[0], nullptr);
}

TEST_F(EffectsRack, TheRackMatchesItsPicture) {
    AddEffect(1, "Simple delay");
    AddEffect(2, "Stage hall");
    AddEffect(3, "Octave Down");
    TEffectsForm* rack = Loose(OpenRack());
    ASSERT_NE(rack, nullptr);
    rack->Invalidate();
    const TBitmap32 picture = rack->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::EffectsPicturesFolder() + "EffectsRack.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
}

} // namespace

} // namespace zx::test_EffectsRackTest
