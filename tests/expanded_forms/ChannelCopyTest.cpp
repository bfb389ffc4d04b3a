// The channel copy panel opened by the aux sends form's "copy to" key of a bank strip, wired as
// the program is, on a loaded 32-input session with the surface emulator: the scope and run keys
// touched, the destination picked with a strip's LCD key on the unit, the copy's reach, its undo
// after the panel was closed and opened again, the surfaces' fader functions and the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/ChannelCopy.h"
#include "channel_forms/forms/GroupToGroupCalls.h"
#include "expanded_forms/forms/AuxSends.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Upward.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/ModuleFormCalls.h"
#include "platform/widgets/Input.h"
#include "session/Restructure.h"
#include "session/SessionStructure.h"
#include "snapshots/Presets.h"
#include "surfaces/FaderFunctions.h"
#include "tests/expanded_forms/AuxSendsFormSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "ui/FormControls.h"

namespace zx::test_ChannelCopyTest {

using namespace zx::auxsendsformtest;

namespace {

constexpr uint16_t Input10 = 0x0109, Input29 = 0x011C, Input30 = 0x011D, Input31 = 0x011E, Input32 = 0x011F;
constexpr float SourceGain = 9.0f, SourceFilter = 400.0f, SourceSend = -12.0f;

class ChannelCopy : public AuxSendsFormFixture {
protected:
    ChannelCopy() {
        SessionRecord = treetest::SmallRec({32}, {4, 2}, {4, 2});
        SessionRecord.BussingMode = 1;
    }
    void SetUp() override {
        AuxSendsFormFixture::SetUp();
        // Bank 3: input 30 on strip 1 (under the LCD key the unit presses), input 10 on strip 2.
        const int32_t bank = Place(0, 3, {{1, Input30}, {2, Input10}});
        SwitchTo(0, 3);
        Drain();
        MotorsArrived();
        Source = BankStripForm(bank, 2);
        ASSERT_NE(Source, nullptr);
        ASSERT_EQ(Console()->FindGroup(ctInputs)->Count(), 32);
        tChannel& src = Ch(Input10);
        Gain(src)->SetFromSnapshot(true, SourceGain);
        Filter(src)->SetFromSnapshot(true, SourceFilter);
        Level(src)->SetFromSnapshot(true, SourceSend);
        Settle();
        for (uint16_t id : {Input29, Input30, Input31, Input32}) Before.push_back(Values(Ch(id)));
    }
    void TearDown() override {
        if (TChannelCopyForm* f = ChannelCopyForm()) f->Close();
        Drain();
        FaderFunctionState() = tFaderFunctionState();
        ConsoleMapGlobals().BroadcastFlag = false;
        AuxSendsFormFixture::TearDown();
    }
    static tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    static tController* Gain(tChannel& C) { return C.FindController(mtEQ, 1, 7); }
    static tController* Filter(tChannel& C) { return C.FindController(7, 0, 5); }
    static tController* Level(tChannel& C) {
        const tChannel* aux = Console()->FindChannel(ctAuxOutputs, 1);
        return C.FindController(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID), 1);
    }
    struct tValues {
        float Gain, Filter, Send;
        friend bool operator==(const tValues&, const tValues&) = default;
    };
    static tValues Values(tChannel& C) { return {Gain(C)->NextValue, Filter(C)->NextValue, Level(C)->NextValue}; }
    static tValues Copied(tChannel& C, bool Sends) {
        tValues v = Values(C);
        v.Gain = SourceGain;
        v.Filter = SourceFilter;
        if (Sends) v.Send = SourceSend;
        return v;
    }
    // The source strip's aux sends form, and its "copy to" key touched.
    TChannelCopyForm& OpenPanel() {
        if (!ChannelFormGlobals().Screens[1].AuxSendsForm) Source->DisplayAuxSendsForm(1);
        auto* sends = dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[1].AuxSendsForm);
        EXPECT_NE(sends, nullptr);
        Tap(*sends, *sends->ExpCopyToButton);
        TChannelCopyForm* panel = ChannelCopyForm();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    static void TapPanel(TChannelCopyForm& P, const TControl& C) {
        SimulateTouch(P, TTouchAction::Down, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2);
        SimulateTouch(P, TTouchAction::Up, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2);
        Settle();
    }
    // Only "eq" of the scope keys down, as fingers leave it.
    static void EQOnly(TChannelCopyForm& P) {
        for (tPXButton32* b : {P.EQScopeButton, P.DynamicsScopeButton, P.AuxScopeButton, P.GroupScopeButton,
                               P.InputRouteScopeButton, P.InputGainScopeButton, P.InputScopeButton})
            if ((b->Value() != 0) != (b == P.EQScopeButton)) TapPanel(P, *b);
    }
    // "eq" copied onto input 30 and the panel closed: the copy's undo is kept.
    void CopyEQOntoInput30() {
        TChannelCopyForm& p = OpenPanel();
        TapPanel(p, *p.EQScopeButton);
        p.SelectChannel(Ch(Input30), false);
        Settle();
        ASSERT_TRUE(CopyUndoStored());
        p.Close();
        Drain();
    }
    // The unit's LCD key under strip 1 pressed and let go.
    void PressLCDKey() {
        UnitSends("04 35 00 01 3a");
        UnitSends("04 35 00 00 39");
        Settle();
        Drain();
    }
    TChannelForm* Source = nullptr;
    std::vector<tValues> Before;
};

// The aux sends form's key opens the panel in copy-to mode with the aux scope; while it is open
// the surface's faders pick the copy channel, and they go back to solo when it closes.
TEST_F(ChannelCopy, TheSendsFormsCopyKeyOpensThePanelWithTheAuxScopeAndTheFaderFunctionComesBack) {
    FaderFunctionState().FaderFunction[1] = ffGang;
    TChannelCopyForm& p = OpenPanel();
    EXPECT_TRUE(p.CopyTo);
    EXPECT_EQ(p.Channel, &Ch(Input10));
    EXPECT_EQ(p.ManyMax, 31);
    EXPECT_TRUE(p.StayOpenButton->Visible());
    EXPECT_EQ(p.FromLabel->Caption(), "to");
    EXPECT_EQ(p.AuxScopeButton->Value(), 1);
    for (tPXButton32* b : {p.EQScopeButton, p.DynamicsScopeButton, p.GroupScopeButton, p.InputScopeButton})
        EXPECT_EQ(b->Value(), 0) << b->Name();
    std::bitset<256> aux;
    aux.set(mtAuxSend).set(6);
    TapPanel(p, *p.GroupScopeButton);
    TapPanel(p, *p.GroupScopeButton);
    EXPECT_EQ(PresetsGlobals().PresetRecallScope, aux);
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffChannelCopy);
    EXPECT_TRUE(ModuleFormCalls().ShowsChannelCopy());
    p.Close();
    Drain();
    EXPECT_EQ(ChannelCopyForm(), nullptr);
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffSolo);
}

// A run of 4 from input 10 picked onto input 30 of 32 with the LCD key: inputs 30 to 32 take the
// EQ and filters, nothing else, input 29 nothing; the panel closes.
TEST_F(ChannelCopy, ARunOfFourOntoInput30ReachesTheGroupsEndWithinTheScope) {
    TChannelCopyForm& p = OpenPanel();
    EQOnly(p);
    TapPanel(p, *p.ManyButtons[3]);
    EXPECT_EQ(p.ManyCount, 3);
    EXPECT_EQ(p.ManyCountLabel->Caption(), "4");
    PressLCDKey();
    EXPECT_EQ(ChannelCopyForm(), nullptr);
    EXPECT_EQ(Values(Ch(Input29)), Before[0]);
    for (uint16_t id : {Input30, Input31, Input32}) EXPECT_EQ(Values(Ch(id)), Copied(Ch(id), false)) << id;
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffSolo);
}

// The undo of the last copy outlives the panel: a new panel undoes it with the scope of that
// copy, although its scope keys changed.
TEST_F(ChannelCopy, UndoAfterReopeningRestoresTheCopiedChannelsWithTheCopysScope) {
    TChannelCopyForm& p = OpenPanel();
    EXPECT_FALSE(p.CopyUndoButton->Enabled());
    TapPanel(p, *p.ManyButtons[2]);
    TapPanel(p, *p.EQScopeButton);
    p.SelectChannel(Ch(Input30), false);
    Settle();
    for (uint16_t id : {Input30, Input31, Input32}) EXPECT_EQ(Values(Ch(id)), Copied(Ch(id), true)) << id;
    Drain();
    TChannelCopyForm& again = OpenPanel();
    ASSERT_TRUE(again.CopyUndoButton->Enabled());
    EQOnly(again);
    TapPanel(again, *again.CopyUndoButton);
    EXPECT_EQ(Values(Ch(Input30)), Before[1]);
    EXPECT_EQ(Values(Ch(Input31)), Before[2]);
    EXPECT_EQ(Values(Ch(Input32)), Before[3]);
    EXPECT_FALSE(again.CopyUndoButton->Enabled());
    // Nothing left to undo: a second undo changes nothing.
    Gain(Ch(Input30))->SetFromSnapshot(true, 3.0f);
    again.RecallCopyUndoPreset();
    EXPECT_EQ(Gain(Ch(Input30))->NextValue, 3.0f);
}

// The undo goes with the session it was stored in: after the next load there is none to recall
// onto the new session's channel of the same ID.
TEST_F(ChannelCopy, TheUndoGoesWithItsSession) {
    CopyEQOntoInput30();
    MakeForm().LoadSession(WriteSession("show.ses", SessionType, SessionRecord));
    Settle();
    ASSERT_NE(Console(), nullptr);
    EXPECT_FALSE(CopyUndoStored());
}

// A restructure builds a new console in the same session: its channel of the copied ID is not
// the one the undo was taken of, and the undo is gone.
TEST_F(ChannelCopy, TheUndoGoesWithARestructuredConsole) {
    CopyEQOntoInput30();
    tSessionStructure structure;
    structure.Open();
    ASSERT_TRUE(NewSession(structure, false));
    Settle();
    EXPECT_FALSE(CopyUndoStored());
}

// Typed counts: not a number and 0 give one channel, more than the group the whole group.
TEST_F(ChannelCopy, ATypedCountIsHeldWithinTheGroup) {
    TChannelCopyForm& p = OpenPanel();
    const struct {
        const char* Typed;
        int32_t Run;
        const char* Shown;
    } cases[] = {{"0", 0, "1"}, {"x", 0, "1"}, {"5", 4, "5"}, {"99", 31, "32"}, {"12", 11, "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        p.ManyCountLabel->SetCaption(c.Typed);
        p.ManyCountLabelChange(p.ManyCountLabel);
        EXPECT_EQ(p.ManyCount, c.Run);
        EXPECT_EQ(p.ManyCountLabel->Caption(), c.Shown);
        for (tPXButton32* b : p.ManyButtons) EXPECT_EQ(b->Value(), b->HelpContext == c.Run + 1 ? 1 : 0);
    }
}

// The scope keys by the calling channel's kind.
TEST_F(ChannelCopy, TheScopeKeysFollowTheChannelsKind) {
    const struct {
        uint8_t Kind;
        bool Route, Aux, Group, EQ;
        const char *AuxCaption, *GroupCaption;
    } cases[] = {
        {ctInputs, true, true, true, true, "aux", "group"},
        {ctAuxOutputs, false, false, true, true, "aux", "fader"},
        {ctGroupOutputs, false, true, true, true, "aux", "group"},
        {ctMatrixOutputs, false, false, true, true, "aux", "fader"},
        {ctMatrixInputs, true, true, false, false, "sends", "group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        TOwned<TChannelForm> host = MakeOwned<TChannelForm>(Form);
        host->SetParent(Form);
        host->SetChannel(Console()->FindChannel(c.Kind, 1));
        tPXButton32* key = MakeButton(host.get(), "Key", "copy", 10, 10, 40, 20, true);
        TChannelCopyForm* p = OpenChannelCopyForm(*key, false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->InputRouteScopeButton->Visible(), c.Route);
        EXPECT_EQ(p->AuxScopeButton->Visible(), c.Aux);
        EXPECT_EQ(p->GroupScopeButton->Visible(), c.Group);
        EXPECT_EQ(p->EQScopeButton->Visible(), c.EQ);
        EXPECT_FALSE(p->InsertScopeButton->Visible());
        EXPECT_EQ(p->AuxScopeButton->Caption(), c.AuxCaption);
        EXPECT_EQ(p->GroupScopeButton->Caption(), c.GroupCaption);
        EXPECT_EQ(p->SelectMessageLabel->Caption(), "select first source channel");
        p->Close();
        Drain();
        EXPECT_EQ(ChannelCopyForm(), nullptr);
    }
}

// Copy from: the panel's channel takes the picked channel's settings; the picked one keeps its own.
TEST_F(ChannelCopy, CopyFromTakesThePickedChannelsSettings) {
    TOwned<TChannelForm> host = MakeOwned<TChannelForm>(Form);
    host->SetParent(Form);
    host->SetChannel(&Ch(Input30));
    tPXButton32* key = MakeButton(host.get(), "Key", "copy", 10, 10, 40, 20, true);
    TChannelCopyForm* p = OpenChannelCopyForm(*key, false);
    ASSERT_NE(p, nullptr);
    EQOnly(*p);
    PressLCDKey();   // input 30 itself: nothing changes
    EXPECT_EQ(Values(Ch(Input30)), Before[1]);
    p = OpenChannelCopyForm(*key, false);
    EQOnly(*p);
    p->SelectChannel(Ch(Input10), false);
    Settle();
    EXPECT_EQ(Values(Ch(Input30)), Copied(Ch(Input30), false));
    EXPECT_EQ(Values(Ch(Input31)), Before[2]);
    EXPECT_EQ(Gain(Ch(Input10))->NextValue, SourceGain);
}

// Groups in a Broadcast session take the copied group's up/down mix: the group-to-group copy
// command names the destination as its data and the source as its value, as the command
// defines, so that the source's mix is the one copied.
TEST_F(ChannelCopy, AGroupCopyCopiesTheUpDownMixOntoTheDestination) {
    struct tRecorder : tGroupToGroupCalls {
        std::vector<std::vector<int32_t>> Calls;
        void GroupToGroupCommand(int32_t Index, int32_t Data, int32_t Value) override { Calls.push_back({Index, Data, Value}); }
    } recorder;
    tUpwardOverride<tGroupToGroupCalls> recording(&recorder);
    ConsoleMapGlobals().BroadcastFlag = true;
    tChannel* from = Console()->FindChannel(ctGroupOutputs, 1);
    tChannel* to = Console()->FindChannel(ctGroupOutputs, 2);
    ASSERT_TRUE(from && to && from->DataRec.StereoMode == to->DataRec.StereoMode);
    TOwned<TChannelForm> host = MakeOwned<TChannelForm>(Form);
    host->SetParent(Form);
    host->SetChannel(from);
    tPXButton32* key = MakeButton(host.get(), "Key", "copy", 10, 10, 40, 20, true);
    TChannelCopyForm* p = OpenChannelCopyForm(*key, true);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GroupScopeButton->Value(), 1);
    p->SelectChannel(*to, false);
    Settle();
    ConsoleMapGlobals().BroadcastFlag = false;
    const std::vector<std::vector<int32_t>> expected = {{8, to->DataRec.ID, 1}, {10, to->DataRec.ID, from->DataRec.ID}};
    EXPECT_EQ(recorder.Calls, expected);
}

// A run picked on a stereo aux's leg channel ends with that aux's legs.
TEST_F(ChannelCopy, ARunOntoABussLegEndsWithItsBuss) {
    tChannel* stereo = nullptr;
    for (tChannel* c : *Console()->FindGroup(ctAuxOutputs))
        if (!stereo && c->DataRec.StereoMode == 2) stereo = c;
    ASSERT_NE(stereo, nullptr);
    tChannel& leg = *Console()->FindChannelID(stereo->DataRec.BussID);
    TOwned<TChannelForm> host = MakeOwned<TChannelForm>(Form);
    host->SetParent(Form);
    host->SetChannel(Console()->FindChannel(ctAuxOutputs, 1));
    tPXButton32* key = MakeButton(host.get(), "Key", "copy", 10, 10, 40, 20, true);
    TChannelCopyForm* p = OpenChannelCopyForm(*key, true);
    ASSERT_NE(p, nullptr);
    TapPanel(*p, *p->StayOpenButton);
    TapPanel(*p, *p->ManyButtons[5]);
    ASSERT_EQ(p->ManyCount, 7);
    p->SelectChannel(leg, false);
    EXPECT_EQ(p->ManyCount, 0);
    p->Close();
    Drain();
}

// The panel as drawn in both modes.
TEST_F(ChannelCopy, ThePanelsPictures) {
    TChannelCopyForm& p = OpenPanel();
    TapPanel(p, *p.ManyButtons[3]);
    p.SetParent(nullptr);
    p.SetBounds(0, 0, p.Width(), p.Height());
    ExpectPicture(p, "channel_copy_to");
    TOwned<TChannelForm> host = MakeOwned<TChannelForm>(Form);
    host->SetParent(Form);
    host->SetChannel(Console()->FindChannel(ctAuxOutputs, 1));
    tPXButton32* key = MakeButton(host.get(), "Key", "copy", 10, 10, 40, 20, true);
    TChannelCopyForm* from = OpenChannelCopyForm(*key, false);
    ASSERT_NE(from, nullptr);
    from->SetParent(nullptr);
    from->SetBounds(0, 0, from->Width(), from->Height());
    ExpectPicture(*from, "channel_copy_from");
    from->Close();
    Drain();
}

} // namespace

} // namespace zx::test_ChannelCopyTest
