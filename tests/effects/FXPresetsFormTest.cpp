// The effect presets list, wired as the program is on a loaded session: opened for a strip's
// insert or for a new effect from the rack; its title, groups and buttons; presets that do not
// fit greyed and deaf to touches and redrawn at the timer's tick; a touch on a preset gives the
// send an effect, changes it or (touched again, confirmed) removes it, with the sends, the send
// mode, the channel's number and ID, the snapshots' editor and the networked consoles kept in
// step; the edit and delete actions leave locked presets alone; its picture.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "channel_forms/forms/AuxChannel.h"
#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "effects/EffectPresets.h"
#include "effects/SharcFXResources.h"
#include "effects/forms/Effects.h"
#include "effects/forms/FXChannel.h"
#include "effects/forms/FXPresets.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/EngineServices.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/NetMessages.h"
#include "platform/Sockets.h"
#include "platform/Timers.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/FaderBanks.h"
#include "tests/NetConsolesSupport.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/effects/EffectsFormsSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SnapshotCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/KeyPad.h"
#include "ui/TouchServices.h"

namespace zx::test_FXPresetsFormTest {

using namespace zx::effectsformstest;

namespace {

constexpr uint16_t kInput = 0x0100;

class FXPresetsList : public EffectsForms {
protected:
    void SetUp() override {
        EffectsForms::SetUp();
        AssignSurfaceFormSwitches(1);
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip = BankStripForm(BankA, 1);
        ASSERT_NE(Strip, nullptr);
        Input = Console()->FindChannelID(kInput);
        ASSERT_NE(Input, nullptr);
        if (RecordNetwork) Net.emplace().RecordPassedOn(Passed);
    }
    // The list for the strip's insert A, as the strip's key opens it, on a window of its own.
    TFXPresetsForm* OpenForInsert() {
        ExpandedFormCalls().ToggleFXPresetsForm(Strip, MakeControlID(0, 0, 0, mtInsert, 0).ID32(), nullptr);
        return Loose(FXPresetsForms()[size_t(Strip->nWS)]);
    }
    // A finger on a cell of a preset row.
    static void TouchRow(TFXPresetsForm& F, int32_t Row, int32_t Col = TFXPresetsForm::ColName) {
        TRect r = F.Grid->CellRect(Col, Row);
        const int32_t x = F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2;
        const int32_t y = F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2;
        SimulateTouch(F, TTouchAction::Down, x, y);
        SimulateTouch(F, TTouchAction::Up, x, y);
        Done();
    }
    // The grid row of the named preset in the current group; 0 when it is not shown.
    static int32_t RowOf(TFXPresetsForm& F, const std::string& Name) {
        for (int32_t r = 1; r < F.Grid->RowCount(); ++r)
            if (const tPreset* p = F.RowPreset(r); p && p->Name.str() == Name) return r;
        return 0;
    }
    static void ChooseGroup(TFXPresetsForm& F, const std::string& Group) {
        F.CurrentGroupName = Group;
        F.GroupChosen = true;
        F.FillGrid();
    }
    // Recalls the named preset by touching its row; the list is shown again first when it
    // closed.
    TFXPresetsForm* Touch(const std::string& Group, const std::string& Name) {
        TFXPresetsForm* f = FXPresetsForms()[size_t(Strip->nWS)];
        if (!f) f = OpenForInsert();
        ChooseGroup(*f, Group);
        const int32_t row = RowOf(*f, Name);
        EXPECT_NE(row, 0) << Name;
        TouchRow(*f, row);
        return FXPresetsForms()[size_t(Strip->nWS)];
    }
    uint32_t Bits(uint8_t Module, uint8_t Band, uint8_t Parameter) const {
        const tController* c = Input->FindController(Module, Band, Parameter);
        return c ? static_cast<uint32_t>(SingleBits(c->OutputValue)) : 0xFFFFFFFFu;
    }
    static tConfirmForm* Confirmation() { return ConfirmFormsGlobals().ConfirmForm; }
    // The keypads of ended edits go at their timer's next ticks.
    static void KeypadsGo() {
        for (int tick = 0; tick < 8 && !KeyPadGlobals().KeyPads.empty(); ++tick) {
            const std::vector<TKeyPadForm*> pads = KeyPadGlobals().KeyPads;
            for (TKeyPadForm* pad : pads)
                if (std::find(KeyPadGlobals().KeyPads.begin(), KeyPadGlobals().KeyPads.end(), pad) !=
                    KeyPadGlobals().KeyPads.end())
                    pad->RepeatTimer->Fire();
            Done();
        }
    }

    TChannelForm* Strip = nullptr;
    tChannel* Input = nullptr;
    // What goes to the networked consoles is recorded, unless a test has real ones.
    bool RecordNetwork = true;
    std::optional<testsupport::tLinkCallsDouble> Net;
    std::vector<std::string> Passed;
};

// Opened for a strip's insert without an effect: titled by the channel and the insert, the
// effect's buttons disabled, the factory groups listed with the first group chosen.
TEST_F(FXPresetsList, OpenedForAnInsertWithoutAnEffect) {
    TFXPresetsForm* f = OpenForInsert();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->OwnerChannelForm, Strip);
    EXPECT_EQ(f->FXChannel, nullptr);
    EXPECT_EQ(f->TitleLabel1->Caption(), "          Presets:  Ch01 - " + Input->DataRec.Title.str() + " insert A");
    for (const tPXButton32* b : {f->NewButton, f->NewGroupButton, f->UpdateButton}) EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(f->EditButton->Enabled());
    EXPECT_EQ(f->GroupsList, (std::vector<std::string>{"Delays", "Specials", "Choruses", "Pitch Shifters",
                                                       "Hall Reverbs", "Room Reverbs", "Plate Reverbs",
                                                       "Non-Lin Reverbs"}));
    EXPECT_EQ(f->CurrentGroupName, "Delays");
    EXPECT_EQ(f->Grid->Cells(0, 1), "Simple delay");
    EXPECT_EQ(f->MessageMemo->Text(), "touch preset\r\nto recall.\r\ntouch again\r\nto clear\r\n");
    EXPECT_EQ(f->SendRouteController[0], Input->FindController(mtInsert, 0, 254));
    // The strip's key again closes it.
    ExpandedFormCalls().ToggleFXPresetsForm(Strip, MakeControlID(0, 0, 0, mtInsert, 0).ID32(), nullptr);
    Done();
    EXPECT_EQ(FXPresetsForms()[size_t(Strip->nWS)], nullptr);
}

// Above 96 pixels per inch the list opens rescaled, its groups grid and scroller with it.
TEST_F(FXPresetsList, AboveNinetySixDotsPerInchBothGridsAreRescaled) {
    TFXPresetsForm* plain = OpenForInsert();
    ASSERT_NE(plain, nullptr);
    // The presets grid's widths are the ones kept for the run; the groups grid has none kept.
    const int32_t group = plain->GroupsGrid->ColWidths(0);
    const int32_t header = plain->GroupsGrid->RowHeights(0);
    ExpandedFormCalls().ToggleFXPresetsForm(Strip, MakeControlID(0, 0, 0, mtInsert, 0).ID32(), nullptr);
    Done();
    ASSERT_EQ(FXPresetsForms()[size_t(Strip->nWS)], nullptr);
    TouchServices().PixelsPerInch = 144;
    TFXPresetsForm* f = OpenForInsert();
    TouchServices().PixelsPerInch = 96;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GroupsGrid->ColWidths(0), group * 3 / 2);
    EXPECT_EQ(f->GroupsGrid->RowHeights(0), header * 3 / 2);
    EXPECT_EQ(f->GroupScroller->Left(), f->GroupsGrid->Left() + f->GroupsGrid->Width());
}

// The recall onto the strip's insert, one touch after another: a new effect, the same program,
// another program, and the second touch that removes it after the question.
TEST_F(FXPresetsList, ATouchGivesTheInsertAnEffectChangesItAndRemovesIt) {
    std::vector<std::string> changes;
    const tSubscription shown = FXListeners().ChannelsChanged.Subscribe([&] { changes.push_back("rack"); });
    const tSubscription macros = FXListeners().EffectChanged.Subscribe([&] { changes.push_back("macros"); });

    // A simple delay keeps the mono input's one leg; the send mode follows (1).
    ASSERT_EQ(Touch("Delays", "Simple delay"), nullptr);   // closed after the recall
    tChannel* fx = Console()->FindChannelID(FXID(0));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->DataRec.nLogicalChannel, 1);
    EXPECT_EQ(fx->DataRec.StereoMode, 1);
    EXPECT_EQ(fx->DataRec.Title.str(), "Simple delay");
    EXPECT_EQ(fx->DataRec.Preset.Item, PresetsList().Preset(PresetNamed("Simple delay")));
    ASSERT_EQ(fx->Count(), 1);
    EXPECT_TRUE(fx->Items(0)->ChangedSinceSnapshot);
    EXPECT_EQ(Bits(mtInsert, 0, 254), 0x0E000000u);
    EXPECT_EQ(Bits(mtInsert, 0, 0), 0x0E000000u);
    EXPECT_FLOAT_EQ(Input->FindController(mtInsert, 0, 232)->OutputValue, 1.0f);
    const int32_t delay = PresetNamed("Simple delay");
    EXPECT_EQ(Passed, (std::vector<std::string>{"438/200 " + std::to_string(delay) + " 3584",
                                                "439/200 " + std::to_string(delay) + " " + std::to_string(3584 + 65536)}));
    EXPECT_EQ(changes, (std::vector<std::string>{"rack", "macros"}));
    // The strip shows the effect's panel.
    ASSERT_EQ(Strip->FXForms.size(), 1u);

    // A preset made from the effect becomes its preset; the factory preset of the same program
    // then keeps the channel: only the values come.
    CommandList().ExecuteText(438, 201, FXID(0), "Delays", false);
    Done();
    const int32_t mine = PresetsList().Count() - 1;
    ASSERT_EQ(fx->DataRec.Preset.Item, PresetsList().Preset(mine));
    changes.clear();
    ASSERT_EQ(Touch("Delays", "Simple delay"), nullptr);
    EXPECT_EQ(Console()->FindChannelID(FXID(0)), fx);
    EXPECT_EQ(fx->DataRec.Preset.Item, PresetsList().Preset(delay));
    EXPECT_TRUE(changes.empty());

    // A chorus: the channel is made again, with the same number and ID, on two legs; the send
    // mode becomes 0.
    changes.clear();
    ASSERT_EQ(Touch("Choruses", "Wide String chorus"), nullptr);
    fx = Console()->FindChannelID(FXID(0));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->DataRec.nLogicalChannel, 1);
    EXPECT_EQ(fx->DataRec.StereoMode, 2);
    EXPECT_EQ(Bits(mtInsert, 0, 254), 0x0E000000u);
    EXPECT_FLOAT_EQ(Input->FindController(mtInsert, 0, 232)->OutputValue, 0.0f);
    EXPECT_EQ(changes, (std::vector<std::string>{"rack", "macros"}));

    // The same preset again removes it: the strip's own insert uses it, so the list asks.
    TFXPresetsForm* f = Touch("Choruses", "Wide String chorus");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(Confirmation(), nullptr);
    EXPECT_EQ(Confirmation()->MessageMemo->Text(), "Are you sure you want to remove this effect?\r\n");
    EXPECT_NE(Console()->FindChannelID(FXID(0)), nullptr);
    Passed.clear();
    TouchCentre(*Confirmation(), *Confirmation()->YesButton);
    EXPECT_EQ(Console()->FindChannelID(FXID(0)), nullptr);
    EXPECT_EQ(Bits(mtInsert, 0, 254), 0u);
    EXPECT_EQ(Bits(mtInsert, 0, 0), 0u);
    EXPECT_EQ(Passed.front(), "440/0 0 3584");
    EXPECT_EQ(FXPresetsForms()[size_t(Strip->nWS)], nullptr);
}

// Removing an effect that an aux takes as its input asks who uses it; a refusal leaves
// everything, a confirmation removes the effect and its routes. The list is the rack panel's.
TEST_F(FXPresetsList, RemovingAnEffectInUseAsksFirst) {
    tChannel* fx = AddEffect(4, "Stage hall");
    ASSERT_NE(fx, nullptr);
    tChannel* aux = Console()->FindGroup(ctAuxOutputs)->Items(0);
    aux->DataRec.InputRoute = int32_t{FXID(4)} << 16;
    TEffectsForm* rack = OpenRack();
    ASSERT_EQ(rack->FXForms.size(), 1u);
    TFXChannelForm* panel = rack->FXForms[0];
    panel->FXPresetsButton->SetValue(1);
    panel->FXPresetsButtonChange(panel->FXPresetsButton);
    TFXPresetsForm* f = FXPresetsForms()[0];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FXChannel, fx);
    // Below the panel in the top rows, its right edge at the panel's.
    const TRect rackPanel = rack->RackPanel->BoundsRect();
    EXPECT_EQ(f->Left() + f->Width(), rackPanel.Left + panel->Left() + panel->Width() - 1);
    EXPECT_EQ(f->Top(), rackPanel.Top + panel->Top() + panel->Height());
    EXPECT_EQ(f->TitleLabel1->Caption(), "          Presets:  fx 01");
    EXPECT_EQ(f->CurrentGroupName, "Hall Reverbs");
    for (const tPXButton32* b : {f->NewButton, f->NewGroupButton, f->UpdateButton}) EXPECT_TRUE(b->Enabled());
    Loose(f);
    const int32_t row = RowOf(*f, "Stage hall");
    EXPECT_EQ(f->ActiveRow, row);
    const std::string question = "This effect is in use by\r\nAux" + std::to_string(aux->DataRec.nLogicalChannel) +
                                 " " + aux->DataRec.Title.str() + "\r\nUnroute it and proceed?\r\n";
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "confirmed" : "refused");
        TouchRow(*f, row);
        ASSERT_NE(Confirmation(), nullptr);
        EXPECT_EQ(Confirmation()->MessageMemo->Text(), question);
        // The list waits for the answer: another touch does nothing.
        TouchRow(*f, row);
        TouchCentre(*Confirmation(), yes ? *Confirmation()->YesButton : *Confirmation()->NoButton);
        EXPECT_EQ(Console()->FindChannelID(FXID(4)) != nullptr, !yes);
    }
    EXPECT_TRUE(rack->FXForms.empty());
}

// Without a free FX engine range nothing is made: the warning, no channel, no route.
TEST_F(FXPresetsList, WithoutAFreeEngineRangeNothingIsMade) {
    FXResources().Used.fill(true);
    TFXPresetsForm* f = OpenForInsert();
    ChooseGroup(*f, "Hall Reverbs");
    // Reverbs fit the reverb engine, so the row takes the touch.
    TouchRow(*f, RowOf(*f, "Stage hall"));
    EXPECT_EQ(Console()->FindGroup(ctFX)->Count(), 0);
    EXPECT_EQ(Bits(mtInsert, 0, 254), 0u);
    EXPECT_EQ(ShownWarnings(), (std::vector<std::string>{"Unable to recall FX: Too many FX channels already in use\r\n"}));
    EXPECT_EQ(f->ActiveRow, 0);
}

// A new channel takes the lowest free number and the lowest ID no channel and, while the
// snapshot editor edits a range, no snapshot holds; the editor takes the new channel.
TEST_F(FXPresetsList, ANewChannelTakesTheLowestFreeNumberAndID) {
    AddEffect(0, "Simple delay");
    AddEffect(2, "Simple delay");
    Console()->FindChannelID(FXID(0))->DataRec.nLogicalChannel = 1;
    Console()->FindChannelID(FXID(2))->DataRec.nLogicalChannel = 3;
    testsupport::tSnapshotCallsDouble editor;
    std::vector<std::string> told;
    editor.OnSnapshotEditorOpen = [] { return true; };
    editor.OnSnapshotEditorRangeEdit = [] { return true; };
    editor.OnStoreEditUndoSnapshots = [&] { told.push_back("undo"); };
    editor.OnAddChannelToSnapshots = [&](tChannel& C) { told.push_back("add " + std::to_string(C.DataRec.ID)); };
    // A snapshot holds FX channel 1.
    auto snapshot = std::make_unique<tConsoleSnapshot>(&SnapshotList());
    snapshot->Add(std::make_unique<tChannelSnapshot>(&SnapshotList(), snapshot.get(), true, 0));
    snapshot->Items(0)->ChannelID = FXID(1);
    SnapshotList().Add(std::move(snapshot));
    ASSERT_EQ(Touch("Delays", "TenTap delay"), nullptr);
    tChannel* made = Console()->FindChannelID(FXID(3));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->DataRec.nLogicalChannel, 2);
    tGroup& group = *Console()->FindGroup(ctFX);
    EXPECT_EQ(group.Items(1), made);   // between numbers 1 and 3
    EXPECT_EQ(told, (std::vector<std::string>{"undo", "add " + std::to_string(FXID(3))}));
}

// A stereo group's insert, its form not copying to folded legs, connects its send and return
// with the unfolded-buss flag.
TEST_F(FXPresetsList, AStereoGroupsInsertConnectsWithTheUnfoldedFlag) {
    tChannel* group = Console()->FindGroup(ctGroupOutputs)->Items(0);
    group->DataRec.StereoMode = 2;
    Strip->Channel = group;
    Strip->CopyToFolded = false;
    TFXPresetsForm* f = OpenForInsert();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->ForceMono);
    ChooseGroup(*f, "Delays");
    TouchRow(*f, RowOf(*f, "Simple delay"));
    tChannel* fx = Console()->FindChannelID(FXID(0));
    ASSERT_NE(fx, nullptr);
    // The effect takes two legs from a stereo send; the send mode says so (2).
    EXPECT_EQ(fx->DataRec.StereoMode, 2);
    EXPECT_FLOAT_EQ(group->FindController(mtInsert, 0, 232)->OutputValue, 2.0f);
    for (tController* c : {group->FindController(mtInsert, 0, 254), group->FindController(mtInsert, 0, 0)}) {
        EXPECT_EQ(static_cast<uint32_t>(SingleBits(c->OutputValue)), 0x0E000000u);
    }
    Strip->Channel = Input;
}

// A stereo multi of inputs 1 and 2 with input 2 on top: its list is the member's, titled by it;
// a touch gives the member's insert the effect, the list opened again finds it there, and
// touched again it asks as for the strip's own channel.
TEST_F(FXPresetsList, AMultiChannelsListIsItsMemberOnTop) {
    CommandList().Execute(MultiCommandSection, mcCreateMultiChannel, FirstMultiID, 2, false);
    for (int32_t i = 0; i < 2; ++i)
        Console()
            ->FindChannelID(static_cast<uint16_t>(kInput + i))
            ->FindController(mtFader, 0, 231)
            ->SetFromSurfaceNow(false, std::bit_cast<float>(i * 65536 + FirstMultiID));
    CommandList().Execute(MultiCommandSection, mcSetMultiChannelMode, FirstMultiID, 2, false);
    CommandList().Execute(MultiCommandSection, mcSelectMultiOnTop, FirstMultiID, 1, false);
    Done();
    tChannel* multi = Console()->FindChannelID(FirstMultiID);
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->DataRec.OnTopIndex, 1);
    tChannel* member = Console()->FindChannelID(kInput + 1);
    ASSERT_EQ(member->DataRec.MultiChannelID, FirstMultiID);
    Strip->Channel = multi;
    TFXPresetsForm* f = OpenForInsert();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TitleLabel1->Caption(), "          Presets:  Ch02 - " + member->DataRec.Title.str() + " insert A");
    EXPECT_EQ(f->SendRouteController[0], member->FindController(mtInsert, 0, 254));
    EXPECT_EQ(f->FXChannel, nullptr);
    Touch("Delays", "Simple delay");
    tChannel* fx = Console()->FindChannelID(FXID(0));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(SingleBits(member->FindController(mtInsert, 0, 254)->OutputValue)), 0x0E000000u);
    EXPECT_EQ(Bits(mtInsert, 0, 254), 0u) << "input 1, the member below, keeps its insert";

    if (TFXPresetsForm* open = FXPresetsForms()[size_t(Strip->nWS)]) open->Close();
    Done();
    f = OpenForInsert();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FXChannel, fx);
    Touch("Delays", "Simple delay");
    ASSERT_NE(Confirmation(), nullptr);
    EXPECT_EQ(Confirmation()->MessageMemo->Text(), "Are you sure you want to remove this effect?\r\n");
    TouchCentre(*Confirmation(), *Confirmation()->YesButton);
    EXPECT_EQ(Console()->FindChannelID(FXID(0)), nullptr);
    EXPECT_EQ(static_cast<uint32_t>(SingleBits(member->FindController(mtInsert, 0, 254)->OutputValue)), 0u);

    // The output's list: the member's output route finds its effect when the list opens again.
    const auto openForOutput = [&] {
        if (TFXPresetsForm* open = FXPresetsForms()[size_t(Strip->nWS)]) open->Close();
        Done();
        ExpandedFormCalls().ToggleFXPresetsForm(Strip, MakeControlID(0, 0, 0, mtOutputRouting, 0).ID32(), nullptr);
        return Loose(FXPresetsForms()[size_t(Strip->nWS)]);
    };
    f = openForOutput();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TitleLabel1->Caption(), "          Presets:  Ch02 - " + member->DataRec.Title.str() + " output");
    ChooseGroup(*f, "Delays");
    TouchRow(*f, RowOf(*f, "Simple delay"));
    fx = Console()->FindChannelID(FXID(0));
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(FindSendRoute(*member, MakeControlID(0, 0, 0, mtOutputRouting, 0), ctFX), 0);
    f = openForOutput();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FXChannel, fx);
    Strip->Channel = Input;
}

// In the snapshot auto-update mode the current snapshot takes the new effect's channel, with its
// title and preset; without it the snapshot stays as it was.
TEST_F(FXPresetsList, TheCurrentSnapshotTakesANewEffectInAutoUpdate) {
    for (const bool autoUpdate : {false, true}) {
        SCOPED_TRACE(autoUpdate ? "auto-update" : "no auto-update");
        SnapshotList().Clear();
        SnapshotList().Add(std::make_unique<tConsoleSnapshot>(&SnapshotList()));
        SnapshotList().CurrentSnapshotIndex = 0;
        SnapshotGlobals().SnapshotAutoUpdate = autoUpdate;
        ASSERT_EQ(Touch("Delays", "Simple delay"), nullptr);
        const tChannel* fx = Console()->FindChannelID(FXID(0));
        ASSERT_NE(fx, nullptr);
        const tConsoleSnapshot& current = *SnapshotList().Snapshot(0);
        const int i = current.FindChannelIndex(FXID(0));
        EXPECT_EQ(i >= 0, autoUpdate);
        if (i >= 0) {
            EXPECT_EQ(current.Items(i)->ChannelTitle.str(), "Simple delay");
            EXPECT_EQ(current.Items(i)->ChannelPreset, fx->DataRec.Preset.Item);
        }
        // Touched again and confirmed, the effect goes before the next case.
        SnapshotGlobals().SnapshotAutoUpdate = false;
        Touch("Delays", "Simple delay");
        ASSERT_NE(Confirmation(), nullptr);
        TouchCentre(*Confirmation(), *Confirmation()->YesButton);
        ASSERT_EQ(Console()->FindChannelID(FXID(0)), nullptr);
    }
}

// Presets that do not fit the engine are grey and deaf to touches; the list is drawn again at
// the first tick after the engine's availability changes.
TEST_F(FXPresetsList, PresetsThatDoNotFitAreGreyAndIgnoreTouches) {
    TFXPresetsForm* f = OpenForInsert();
    ChooseGroup(*f, "Delays");
    const int32_t row = RowOf(*f, "Simple delay");
    ASSERT_NE(row, 0);
    EXPECT_TRUE(f->GetFXResourceAvailable(20255));
    // The session's start changed the accounts: the first tick fills. A tick without a change
    // fills nothing: a mark put in a cell stays.
    f->RefreshTimer->Fire();
    f->Grid->SetCells(0, row, "");
    f->RefreshTimer->Fire();
    EXPECT_EQ(f->Grid->Cells(0, row), "");
    for (auto& bank : FXAccounts().EngineAvailable) bank.reset();
    f->RefreshTimer->Fire();
    EXPECT_EQ(f->Grid->Cells(0, row), "Simple delay");
    EXPECT_FALSE(f->GetFXResourceAvailable(20255));
    EXPECT_TRUE(f->GetFXResourceAvailable(20151));   // reverbs run on their own engine
    TouchRow(*f, row);
    EXPECT_EQ(Console()->FindGroup(ctFX)->Count(), 0);
    EXPECT_NE(FXPresetsForms()[size_t(Strip->nWS)], nullptr);
}

// The edit action toggles a user preset's lock and leaves a factory preset's; the delete
// action's "select all" leaves locked presets out.
TEST_F(FXPresetsList, LockedPresetsStayOutOfEditsAndDeletions) {
    AddEffect(0, "Simple delay");
    for (const char* name : {"mine 1", "mine 2"}) {
        CommandList().ExecuteText(438, 201, FXID(0), "Delays", false);
        PresetsList().Preset(PresetsList().Count() - 1)->Name = name;
    }
    TFXPresetsForm* f = OpenForInsert();
    ChooseGroup(*f, "Delays");
    TouchCentre(*f, *f->EditButton);
    EXPECT_EQ(f->Action, fxpEdit);
    EXPECT_EQ(f->MessageMemo->Text(), "touch group\r\nor preset\r\nto edit\r\n");
    const struct {
        const char* Name;
        uint8_t After;
    } locks[] = {{"Simple delay", plProtected}, {"mine 1", plLocked}};
    for (const auto& l : locks) {
        TouchRow(*f, RowOf(*f, l.Name), TFXPresetsForm::ColLock);
        EXPECT_EQ(PresetsList().Preset(PresetNamed(l.Name))->LockFlag, l.After) << l.Name;
    }
    TouchCentre(*f, *f->DeleteButton);
    EXPECT_EQ(f->Action, fxpDelete);
    TouchCentre(*f, *f->SelectAllButton);
    ASSERT_NE(f->SelectList, nullptr);
    ASSERT_EQ(f->SelectList->Count(), 1);
    EXPECT_EQ(f->SelectList->Items(0), reinterpret_cast<const tListItem*>(reinterpret_cast<const std::byte*>(PresetsList().Preset(PresetNamed("mine 2")))));
}

// "new group" names the group "group " + the group count + 1, or the next number not in use.
TEST_F(FXPresetsList, ANewGroupTakesTheNextFreeName) {
    AddEffect(0, "Simple delay");
    TFXPresetsForm* f = OpenForInsert();
    f->SetChannel(Console()->FindChannelID(FXID(0)));
    const struct {
        const char* Existing;   // a group made first; null none
        const char* Made;
    } cases[] = {{nullptr, "group 9"}, {"Group 11", "group 12"}};
    for (const auto& c : cases) {
        if (c.Existing) CommandList().ExecuteText(438, 201, FXID(0), c.Existing, false);
        f->FillGrid();
        if (f->Action != fxpRecall) f->SetAction(fxpRecall);
        KeypadsGo();
        TouchCentre(*f, *f->NewGroupButton);
        EXPECT_EQ(f->CurrentGroupName, c.Made);
        EXPECT_EQ(f->Action, fxpNewGroup);
        EXPECT_EQ(f->GroupsList.back(), c.Made);
        EXPECT_EQ(f->MessageMemo->Text(), "enter new\r\ngroup name\r\n");
    }
}

// A new group's name opens for editing at once; typed over and ended with Enter it renames the
// group, Escape keeps the name it was given. In the edit action a touch opens a group's name.
TEST_F(FXPresetsList, ANewGroupsNameIsEditedInTheGroupsGrid) {
    AddEffect(0, "Simple delay");
    TFXPresetsForm* f = Loose(OpenForInsert());
    f->SetChannel(Console()->FindChannelID(FXID(0)));
    const struct {
        uint16_t Key;
        const char* Group;
    } cases[] = {{VK_RETURN, "Echoes"}, {VK_ESCAPE, "group 10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Group);
        KeypadsGo();
        TouchCentre(*f, *f->NewGroupButton);
        ASSERT_EQ(f->Action, fxpNewGroup);
        const int32_t row = static_cast<int32_t>(f->GroupsList.size());
        EXPECT_EQ(f->GroupsGrid->Row(), row);
        EXPECT_TRUE(f->GroupsGrid->Options() & goEditing);
        TEdit* editor = f->GroupsGrid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->Visible());
        EXPECT_EQ(editor->Text(), f->GroupsList.back());
        SimulateKey(*editor, VK_END);
        for (int i = 0; i < 8; ++i) SimulateKey(*editor, VK_BACK);
        for (const char ch : std::string("Echoes")) SimulateKey(*editor, 0, ch);
        Done();
        EXPECT_EQ(f->GroupsGrid->Cells(0, row), "Echoes");
        SimulateKey(*f->GroupsGrid, c.Key);
        Done();
        EXPECT_EQ(f->Action, fxpRecall);
        EXPECT_FALSE(f->GroupsGrid->Options() & goEditing);
        EXPECT_EQ(f->GroupsList.back(), c.Group);
        EXPECT_EQ(f->GroupsGrid->Cells(0, row), c.Group);
    }
    // In the edit action a touch on a group of one's own opens its name.
    KeypadsGo();
    TouchCentre(*f, *f->EditButton);
    ASSERT_EQ(f->Action, fxpEdit);
    const auto echoes = std::find(f->GroupsList.begin(), f->GroupsList.end(), "Echoes");
    ASSERT_NE(echoes, f->GroupsList.end());
    const int32_t row = static_cast<int32_t>(echoes - f->GroupsList.begin()) + 1;
    const TRect r = f->GroupsGrid->CellRect(0, row);
    const TPoint at = f->GroupsGrid->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    const TPoint on = f->ScreenToClient(at);
    SimulateTouch(*f, TTouchAction::Down, on.X, on.Y);
    SimulateTouch(*f, TTouchAction::Up, on.X, on.Y);
    Done();
    EXPECT_EQ(f->CurrentGroupName, "Echoes");
    TEdit* editor = f->GroupsGrid->InplaceEditor();
    ASSERT_TRUE(editor && editor->Visible());
    EXPECT_EQ(editor->Text(), "Echoes");
    SimulateKey(*editor, VK_END);
    for (int i = 0; i < 8; ++i) SimulateKey(*editor, VK_BACK);
    for (const char ch : std::string("Echoes 2")) SimulateKey(*editor, 0, ch);
    Done();
    EXPECT_EQ(f->GroupsGrid->Cells(0, row), "Echoes 2");
    SimulateKey(*f->GroupsGrid, VK_RETURN);
    Done();
    EXPECT_EQ(f->Action, fxpRecall);
    EXPECT_NE(std::find(f->GroupsList.begin(), f->GroupsList.end(), "Echoes 2"), f->GroupsList.end());
    EXPECT_EQ(std::find(f->GroupsList.begin(), f->GroupsList.end(), "Echoes"), f->GroupsList.end());
}

// In the edit action a touch on a group chooses it; a factory group's name is not opened for
// editing. Enter or Escape on the groups grid ends the action; in the recall action they do
// nothing.
TEST_F(FXPresetsList, TheGroupsGridChoosesGroupsAndItsKeysEndTheEditAction) {
    TFXPresetsForm* f = OpenForInsert();
    TouchCentre(*f, *f->EditButton);
    ASSERT_EQ(f->Action, fxpEdit);
    const TRect r = f->GroupsGrid->CellRect(0, 2);
    f->GroupsGridTouched((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(f->CurrentGroupName, "Specials");
    EXPECT_EQ(f->Grid->Cells(0, 1), "Audio Enhancer");
    EXPECT_FALSE(f->GroupsGrid->Options() & goEditing);
    for (const uint16_t key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        if (f->Action != fxpEdit) TouchCentre(*f, *f->EditButton);
        SimulateKey(*f->GroupsGrid, key);
        Done();
        EXPECT_EQ(f->Action, fxpRecall);
        EXPECT_EQ(f->EditButton->Value(), 0);
        SimulateKey(*f->GroupsGrid, key);
        Done();
        EXPECT_EQ(f->Action, fxpRecall);
    }
}

// The networked console hears the recall and the removal as the wire carries them: "Recall
// Preset" and "Recall FX Preset" (FX channel 0E00, one leg) for the new effect, the same on two
// legs for another program, "Delete FX" when it goes.
class FXPresetsOnTheNetwork : public FXPresetsList {
protected:
    void SetUp() override {
        RecordNetwork = false;
        FXPresetsList::SetUp();
    }
    // The console-network command message, as hex.
    static std::string Command(const char* SectionAndSub, int32_t Index, int32_t Value) {
        char fields[128];
        std::snprintf(fields, sizeof fields, "00 00 01 %s %02x %02x %02x %02x %02x %02x %02x %02x", SectionAndSub,
                      Index & 0xFF, (Index >> 8) & 0xFF, (Index >> 16) & 0xFF, (Index >> 24) & 0xFF, Value & 0xFF,
                      (Value >> 8) & 0xFF, (Value >> 16) & 0xFF, (Value >> 24) & 0xFF);
        return ToHex(testsupport::NetWire(fields));
    }
};

TEST_F(FXPresetsOnTheNetwork, TheOtherConsoleHearsTheRecallAndTheRemoval) {
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    net.On(net.A, [] { NetEnableTallies(0, true); });
    net.On(net.B, [] { NetEnableTallies(0, true); });
    ASSERT_EQ(net.Next(net.ReceivedA).substr(0, 23), "16 00 00 00 00 00 00 04");
    ASSERT_EQ(net.Next(net.ReceivedB).substr(0, 23), "16 00 00 00 00 00 00 04");
    const int32_t delay = PresetNamed("Simple delay");
    // Section 438 sub 200, section 439 sub 200, section 440 sub 0: sub-ID, 0, section.
    const std::string recall = Command("c8 00 00 b6 01", delay, 0x0E00);
    const std::string recallFX = Command("c8 00 00 b7 01", delay, 0x0E00 + 65536);
    const std::string deleteFX = Command("00 00 00 b8 01", 0, 0x0E00);
    const auto heard = [&](const std::string& Message) {
        return testsupport::tNetConsoles::Wait([&] {
            return std::find(net.ReceivedB.begin(), net.ReceivedB.end(), Message) != net.ReceivedB.end();
        });
    };
    net.On(net.A, [&] { Touch("Delays", "Simple delay"); });
    EXPECT_TRUE(heard(recall));
    EXPECT_TRUE(heard(recallFX));
    const auto at = [&](const std::string& Message) {
        return std::find(net.ReceivedB.begin(), net.ReceivedB.end(), Message) - net.ReceivedB.begin();
    };
    EXPECT_LT(at(recall), at(recallFX));
    EXPECT_EQ(std::count(net.ReceivedB.begin(), net.ReceivedB.end(), deleteFX), 0);
    ASSERT_NE(Console()->FindChannelID(FXID(0)), nullptr);
    // Another program: the other console hears the new preset on two legs, and no "Delete FX".
    net.ReceivedB.clear();
    const int32_t chorus = PresetNamed("Wide String chorus");
    net.On(net.A, [&] { Touch("Choruses", "Wide String chorus"); });
    EXPECT_TRUE(heard(Command("c8 00 00 b6 01", chorus, 0x0E00)));
    EXPECT_TRUE(heard(Command("c8 00 00 b7 01", chorus, 0x0E00 + (2 << 16))));
    EXPECT_EQ(std::count(net.ReceivedB.begin(), net.ReceivedB.end(), deleteFX), 0);
    // Touched again and confirmed, the effect goes: the other console hears "Delete FX".
    net.ReceivedB.clear();
    net.On(net.A, [&] {
        Touch("Choruses", "Wide String chorus");
        ASSERT_NE(Confirmation(), nullptr);
        TouchCentre(*Confirmation(), *Confirmation()->YesButton);
    });
    EXPECT_TRUE(heard(deleteFX));
    EXPECT_EQ(Console()->FindChannelID(FXID(0)), nullptr);
}

// The recall's messages to the engine, on an engine link to a peer on 127.0.0.1: each message is
// checked for its marker and checksum and shown by its fields, "module.parameter sS aA cC:" then
// its data word; a route (two words, a signal) shows as "on" or "off", and an effect program's
// own values (module 18 but its type) by their address alone: the values are the preset's.
class FXPresetsOnTheEngine : public FXPresetsList {
protected:
    void SetUp() override {
        FXPresetsList::SetUp();
        OldServices = tUpward<tEngineServices>::Register(&Services);
        Engine = testsupport::ConnectEnginePeer(Peer);
        ASSERT_TRUE(Engine.Active());
        Heard();
    }
    void TearDown() override {
        FreeEngineMessenger();
        tUpward<tEngineServices>::Register(OldServices);
        FXPresetsList::TearDown();
    }
    // Every message the engine got since the last call.
    std::vector<std::string> Heard() {
        std::vector<uint8_t> bytes;
        uint8_t buf[8192];
        for (int quiet = 0; quiet < 10;) {
            const int32_t n = Engine.WaitReadable(20) ? Engine.Receive(buf, sizeof buf, 0) : 0;
            if (n > 0) bytes.insert(bytes.end(), buf, buf + n);
            quiet = n > 0 ? 0 : quiet + 1;
        }
        const auto word = [&](size_t At) {
            return uint32_t(bytes[At]) | uint32_t(bytes[At + 1]) << 8 | uint32_t(bytes[At + 2]) << 16 |
                   uint32_t(bytes[At + 3]) << 24;
        };
        std::vector<std::string> out;
        for (size_t at = 0; at + 4 <= bytes.size();) {
            const uint32_t w0 = word(at);
            const size_t n = w0 & 0xFF;
            EXPECT_EQ(w0 >> 16, 0xFFA5u);
            if (n < 4 || at + (n + 1) * 4 > bytes.size()) {
                ADD_FAILURE() << "a broken message at byte " << at;
                break;
            }
            uint32_t sum = 0;
            for (size_t i = 0; i < n; ++i) sum += word(at + i * 4);
            EXPECT_EQ(word(at + n * 4), sum);
            const uint32_t w1 = word(at + 4), w2 = word(at + 8);
            char text[64];
            std::snprintf(text, sizeof text, "%u.%u s%u a%u c%u:", w1 >> 24, (w1 >> 16) & 0xFF, (w2 >> 12) & 0xF,
                          w2 & 0xFFF, w2 >> 16);
            std::string m = text;
            const bool route = n == 5, programValue = (w1 >> 24) == 18 && ((w1 >> 16) & 0xFF) != 0;
            if (route) {
                m += word(at + 12) != 0 || word(at + 16) != 0 ? " on" : " off";
            } else if (programValue) {
                m.pop_back();
            } else {
                std::snprintf(text, sizeof text, " %08x", word(at + 12));
                m += text;
            }
            out.push_back(m);
            at += (n + 1) * 4;
        }
        return out;
    }
    tTcpListener Peer;
    tTcpSocket Engine;
    tEngineMessageServices Services;
    tEngineServices* OldServices = nullptr;
};

// Input 1's insert A feeds the effect on FX engine channel 0 (the first SHARC channel, selector 5;
// the effect's input is engine module 5 there) and its return path (module 10, address 1) takes
// the effect back. A new effect: the sends connect, the effect is silenced, given its type and its
// program, and sounds again; the same program only disconnects and connects the sends; another
// program silences the old effect, clears its type and takes the new one on both legs; a removal
// does the same without a new one, and takes the input of another channel fed by the effect off
// (input 2's input route, engine module 1 channel 1); without a free range nothing reaches the
// engine.
TEST_F(FXPresetsOnTheEngine, EachRecallCaseSendsTheEngineItsMessages) {
    using tList = std::vector<std::string>;
    const tList connect{"5.0 s5 a0 c0: on", "10.0 s0 a1 c0: on", "10.0 s0 a1 c0: on"};
    const tList disconnect{"5.0 s5 a0 c0: off", "10.0 s0 a1 c0: off", "10.0 s0 a1 c0: off"};
    const auto join = [](std::initializer_list<tList> Parts) {
        tList all;
        for (const tList& p : Parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const tList silenceMono{"0.25 s0 a0 c0: 00000000", "5.60 s5 a0 c0: 00000000", "5.1 s5 a0 c0: 00000000"};
    const tList soundMono{"0.25 s0 a0 c0: 00000001", "5.60 s5 a0 c0: 3f800000", "5.1 s5 a0 c0: 3f800000"};
    const tList silenceStereo{"0.25 s0 a0 c0: 00000000", "5.60 s5 a0 c0: 00000000", "5.1 s5 a0 c0: 00000000",
                              "5.60 s5 a0 c1: 00000000", "5.1 s5 a0 c1: 00000000"};
    const tList soundStereo{"0.25 s0 a0 c0: 00000001", "5.60 s5 a0 c0: 3f800000", "5.1 s5 a0 c0: 3f800000",
                            "5.60 s5 a0 c1: 3f800000", "5.1 s5 a0 c1: 3f800000"};
    // The type cleared, and the engine mode back to 1 once no program is loaded.
    const tList cleared{"18.0 s5 a0 c0: 00000000", "0.25 s0 a0 c0: 00000001"};
    // The simple delay: type 7 (mono); its input route, delay, feedback, filter and mix (10 and
    // 11), and after the program the type-7 extra on parameter 5.
    const tList delay = join({silenceMono,
                              {"18.0 s5 a0 c0: 00000007", "5.0 s5 a0 c0: on", "18.2 s5 a0 c0", "18.3 s5 a0 c0",
                               "18.6 s5 a0 c0", "18.10 s5 a0 c0", "18.11 s5 a0 c0"},
                              soundMono,
                              {"18.5 s5 a0 c0"}});
    // The chorus on two legs: type 12; the right input has no source from a mono send.
    const tList chorus = join({{"5.0 s5 a0 c0: on", "18.1 s5 a0 c0", "18.1 s5 a0 c1", "10.0 s0 a1 c0: on",
                                "10.0 s0 a1 c0: on"},
                               silenceStereo,
                               {"18.0 s5 a0 c0: 0000000c", "5.0 s5 a0 c0: on", "5.0 s5 a0 c1: off", "18.4 s5 a0 c0",
                                "18.5 s5 a0 c0", "18.6 s5 a0 c0", "18.7 s5 a0 c0", "18.8 s5 a0 c0", "18.9 s5 a0 c0",
                                "18.10 s5 a0 c0", "18.11 s5 a0 c0", "18.12 s5 a0 c0", "18.13 s5 a0 c0",
                                "18.14 s5 a0 c0", "18.16 s5 a0 c0", "18.17 s5 a0 c0", "18.18 s5 a0 c0",
                                "18.1 s5 a0 c0", "18.1 s5 a0 c1"},
                               soundStereo});
    const struct {
        const char* Name;
        std::function<void()> Touches;
        tList Engine;
    } cases[] = {
        {"a new effect", [&] { Touch("Delays", "Simple delay"); }, join({connect, delay})},
        {"the same program",
         [&] {
             CommandList().ExecuteText(438, 201, FXID(0), "Delays", false);
             Done();
             Touch("Delays", "Simple delay");
         },
         join({disconnect, connect})},
        {"another program", [&] { Touch("Choruses", "Wide String chorus"); },
         join({disconnect, silenceMono, cleared, chorus})},
        {"removed",
         [&] {
             Touch("Choruses", "Wide String chorus");
             ASSERT_NE(Confirmation(), nullptr);
             TouchCentre(*Confirmation(), *Confirmation()->YesButton);
         },
         join({{"5.0 s5 a0 c0: off", "18.1 s5 a0 c0", "18.1 s5 a0 c1", "10.0 s0 a1 c0: off", "10.0 s0 a1 c0: off"},
               silenceStereo,
               cleared})},
        {"new again", [&] { Touch("Delays", "Simple delay"); }, join({connect, delay})},
        {"removed, another input takes it as its input",
         [&] {
             tChannel* other = Console()->FindChannelID(0x0101);
             tController* input = other->FindController(1, 0, 0);
             ASSERT_NE(input, nullptr);
             input->SetFromSurfaceNow(false, BitsSingle(int32_t{FXID(0)} << 16));
             Done();
             ASSERT_EQ(Heard(), tList{"1.0 s0 a0 c1: on"});
             Touch("Delays", "Simple delay");
             ASSERT_NE(Confirmation(), nullptr);
             TouchCentre(*Confirmation(), *Confirmation()->YesButton);
             EXPECT_EQ(other->DataRec.InputRoute, 0);
         },
         join({disconnect, {"1.0 s0 a0 c1: off"}, silenceMono, cleared})},
        {"no free range",
         [&] {
             FXResources().Used.fill(true);
             Touch("Delays", "Simple delay");
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Touches();
        EXPECT_EQ(Heard(), c.Engine);
    }
}

// A mono aux on strip 5: a real touch on its strip's FX key opens the list for its output, a
// touch on a preset gives the output a new effect, and the engine hears the aux's output
// routed to the effect's input before the effect is given its program.
TEST_F(FXPresetsOnTheEngine, AnAuxStripsFXKeyGivesItsOutputANewEffect) {
    tChannel* aux = nullptr;
    for (tChannel* a : *Console()->FindGroup(ctAuxOutputs))
        if (a->DataRec.StereoMode == 1 && !aux) aux = a;
    ASSERT_NE(aux, nullptr);
    CommandList().Execute(FaderBanksCommandSection, fbAssignFader, tFaderBanks::SlotAddress(1, 0, 1),
                          (1 << 5) | aux->DataRec.ID << 16, false);
    Done();
    auto* strip = dynamic_cast<TAuxChannelForm*>(StripFormOn(1, 5));
    ASSERT_NE(strip, nullptr);
    strip->AllowButtonTouch = true;
    TouchCentre(*strip, *strip->AuxOutputFrame->FXOutputButton);
    TFXPresetsForm* f = FXPresetsForms()[1];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->OwnerChannelForm, strip);
    EXPECT_EQ(f->TitleLabel1->Caption().substr(f->TitleLabel1->Caption().size() - 7), " output");
    Heard();
    ChooseGroup(*f, "Delays");
    TouchRow(*f, RowOf(*f, "Simple delay"));
    ASSERT_NE(Console()->FindChannelID(FXID(0)), nullptr);
    const tControlID output = MakeControlID(0, 0, 0, mtOutputRouting, 0);
    EXPECT_EQ(FindSendRoute(*aux, output, ctFX), int32_t{FXID(0)} << 16);
    // The output's route to the effect's input (no return on an output), then the simple delay
    // as on an insert: silenced, type 7, its input and values, sounding again.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"5.0 s5 a0 c0: on", "0.25 s0 a0 c0: 00000000", "5.60 s5 a0 c0: 00000000",
                                                 "5.1 s5 a0 c0: 00000000", "18.0 s5 a0 c0: 00000007", "5.0 s5 a0 c0: on",
                                                 "18.2 s5 a0 c0", "18.3 s5 a0 c0", "18.6 s5 a0 c0", "18.10 s5 a0 c0",
                                                 "18.11 s5 a0 c0", "0.25 s0 a0 c0: 00000001", "5.60 s5 a0 c0: 3f800000",
                                                 "5.1 s5 a0 c0: 3f800000", "18.5 s5 a0 c0"}));
}

// A stereo group's insert: unfolded (its form not copying to folded legs) the recall's routes
// carry the unfolded-buss flag, so the send is not passed to the second leg and only the group's
// own send reaches the engine, while the return is passed on to the leg (c5, the leg's engine
// channel, beside the group's c4). Folded, the leg's send follows instead and its return is left
// alone. Unfolded first: the removal's routes that stay at 0 must not keep the flag for the
// folded recall that follows.
TEST_F(FXPresetsOnTheEngine, AnUnfoldedStereoGroupPassesItsSendToNoLeg) {
    using tList = std::vector<std::string>;
    tChannel* group = nullptr;
    for (tChannel* g : *Console()->FindGroup(ctGroupOutputs))
        if (g->DataRec.StereoMode == 2 && !group) group = g;
    ASSERT_NE(group, nullptr);
    // The second leg, the buss channel the group names.
    tChannel* leg = Console()->FindChannelID(group->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    const auto bits = [](tChannel& C, uint8_t Parameter) {
        return static_cast<uint32_t>(SingleBits(C.FindController(mtInsert, 0, Parameter)->OutputValue));
    };
    // The messages before the effect is silenced for its new program: the routes.
    const auto routes = [](const tList& All) {
        return tList(All.begin(), std::find(All.begin(), All.end(), "0.25 s0 a0 c0: 00000000"));
    };
    tChannel* const input = Strip->Channel;
    for (const bool folded : {false, true}) {
        SCOPED_TRACE(folded ? "folded" : "unfolded");
        Strip->Channel = group;
        Strip->CopyToFolded = folded;
        TFXPresetsForm* f = OpenForInsert();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ForceMono, !folded);
        Touch("Choruses", "Wide String chorus");
        ASSERT_NE(Console()->FindChannelID(FXID(0)), nullptr);
        EXPECT_EQ(bits(*group, 254), 0x0E000000u);
        EXPECT_EQ(bits(*group, 0), 0x0E000000u);
        EXPECT_EQ(bits(*leg, 254), folded ? 0x0E000100u : 0u);
        EXPECT_EQ(bits(*leg, 0), folded ? 0u : 0x0E000100u);
        const tList heard = routes(Heard());
        if (folded) {
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard.front(), "5.0 s5 a0 c0: on");
            EXPECT_EQ(std::count(heard.begin(), heard.end(), "10.0 s1 a1 c5: on"), 0);
        } else {
            EXPECT_EQ(heard, (tList{"5.0 s5 a0 c0: on", "10.0 s1 a1 c4: on", "10.0 s1 a1 c5: on", "10.0 s1 a1 c5: on",
                                    "10.0 s1 a1 c4: on"}));
        }
        // Touched again and confirmed: the effect and every route to it go.
        Touch("Choruses", "Wide String chorus");
        if (Confirmation()) TouchCentre(*Confirmation(), *Confirmation()->YesButton);
        EXPECT_EQ(Console()->FindChannelID(FXID(0)), nullptr);
        for (tChannel* c : {group, leg})
            for (uint8_t p : {uint8_t{254}, uint8_t{0}}) EXPECT_EQ(bits(*c, p), 0u) << c->DataRec.ID << " " << int(p);
        Heard();
        if (TFXPresetsForm* open = FXPresetsForms()[size_t(Strip->nWS)]) open->Close();
        Done();
    }
    Strip->Channel = input;
}

TEST_F(FXPresetsList, TheListMatchesItsPicture) {
    TFXPresetsForm* f = OpenForInsert();
    ASSERT_NE(f, nullptr);
    for (auto& bank : FXAccounts().EngineAvailable) bank.reset();
    ChooseGroup(*f, "Delays");
    f->Invalidate();
    const TBitmap32 picture = f->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::EffectsPicturesFolder() + "FXPresetsForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
}

} // namespace

} // namespace zx::test_FXPresetsFormTest
