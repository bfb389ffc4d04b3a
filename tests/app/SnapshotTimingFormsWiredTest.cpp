// The snapshot recall times and transport forms on a loaded show, wired as the program is:
// opened by their commands, driven by touches on their cells and buttons, times typed on the
// keypad into the timecode editor's fields and into the grid's cells. What they store is read
// back from the snapshots' timing records and carried through a save and a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LiveSecurity.h"
#include "platform/widgets/Input.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotTiming.h"
#include "snapshots/SnapshotTransport.h"
#include "snapshots/forms/SnapshotTimingForm.h"
#include "snapshots/forms/SnapshotTransportForm.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/TouchTurner.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/KeyPad.h"
#include "ui/TimecodeFram.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx::test_SnapshotTimingFormsWiredTest {

namespace {

using Cells = std::vector<std::string>;

class SnapshotTimingFormsWired : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("timing.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        l.Clear();
        for (const char* name : {"Intro", "Verse", "Outro"}) {
            auto s = tConsoleSnapshot::Create(&l, nullptr, 100 * (l.Count() + 1), false, false, false, false);
            s->Name = name;
            l.Add(std::move(s));
        }
        l.CurrentSnapshotIndex = l.SurfaceSnapshotIndex = 0;
        Links.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    void TearDown() override {
        if (SnapshotTimingForm()) SnapshotTimingForm()->Free();
        if (SnapshotTransportForm()) SnapshotTransportForm()->Free();
        for (TWarningForm* w : Shown()) w->Free();
        ControllerSettings().ConsoleLockState = 0;
        LiveSecurityState().Sections = 0;
        TransportState().Timecode = 0;
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    template <class TF>
    static TF& Opened(uint16_t Section, TF* (*Get)()) {
        CommandList().Execute(Section, 0, 0, 1, true);
        TF* f = Get();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    TSnapshotTimingForm& OpenTiming() { return Opened(SnapshotTimingCommandSection, &SnapshotTimingForm); }
    TSnapshotTransportForm& OpenTransport() { return Opened(SnapshotTransportCommandSection, &SnapshotTransportForm); }

    static void Tap(TControl& F, int32_t X, int32_t Y) {
        SimulateTouch(F, TTouchAction::Down, X, Y, 1);
        SimulateTouch(F, TTouchAction::Up, X, Y, 1);
    }
    // The test screen is smaller than the forms: a form moves left and up until the point is on it.
    static void TapOn(TForm& F, int32_t X, int32_t Y) {
        F.SetBounds(std::min(0, 300 - X), std::min(0, 300 - Y), F.Width(), F.Height());
        Tap(F, X, Y);
    }
    static void TapCell(TListForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        TapOn(F, F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
              F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2);
    }
    // A control of the form, or of a panel on it.
    static void TapControl(TForm& F, const TControl& C) {
        int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        for (const TControl* p = C.Parent(); p && p != &F; p = p->Parent()) {
            x += p->Left();
            y += p->Top();
        }
        TapOn(F, x, y);
    }
    // Digits typed into a field of the timecode editor on its keypad.
    static void TypeField(TForm& F, TTimecodeFrame& Frame, tPXLabel32& Field, const std::string& Digits) {
        for (int i = 0; i < 2 && !Field.Editor; ++i)
            TapOn(F, Frame.Left() + Field.Left() + Field.Width() / 2, Frame.Top() + Field.Top() + Field.Height() / 2);
        ASSERT_NE(Field.Editor, nullptr);
        TKeyPadForm* pad = KeyPadForEdit(Field.Editor);
        ASSERT_NE(pad, nullptr);
        for (int i = 0; i < 2; ++i) Tap(*pad, pad->DelLeftButton->Left() + 2, pad->DelLeftButton->Top() + 2);
        for (char c : Digits)
            for (tPXButton32* k : pad->CharacterKeys)
                if (k->Visible() && static_cast<uint8_t>(k->Tag) == static_cast<uint8_t>(c))
                    Tap(*pad, k->Left() + k->Width() / 2, k->Top() + k->Height() / 2);
        Tap(*pad, pad->NumReturnButton->Left() + 2, pad->NumReturnButton->Top() + 2);
        MainThreadQueue().Drain();
    }
    // Text typed into the open cell editor, ended with Key.
    static void TypeCell(TListForm& F, const std::string& Text, uint16_t Key = VK_RETURN) {
        TEdit* editor = F.Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(F.Grid->EditorShown());
        for (int i = 0; i < 14; ++i) SimulateKey(*editor, VK_BACK);
        for (char ch : Text) SimulateKey(*editor, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
        SimulateKey(*F.Grid->InplaceEditor(), Key, static_cast<char>(Key));
    }
    static Cells Row(TListForm& F, int32_t R) {
        Cells out;
        for (int32_t c = 0; c < F.Grid->ColCount(); ++c) out.push_back(F.Grid->Cells(c, R));
        return out;
    }
    // Bytes 10..29 of a snapshot's timing record: recall at, duration, play from, play to,
    // locate to.
    static std::string Times(int32_t Index) {
        const auto b = SnapshotList().Items(Index)->TimingBlock();
        return ToHex(std::vector<uint8_t>(b.begin() + 10, b.begin() + 30));
    }
    static std::vector<TWarningForm*> Shown() {
        std::vector<TWarningForm*> out;
        TComponent* owner = Application().MainForm();
        for (int32_t i = 0; owner && i < owner->ComponentCount(); ++i)
            if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i)); w && w->VisibleFlag()) out.push_back(w);
        return out;
    }
    void SaveAndLoad() {
        const std::string file = Folder + "/again.ses";
        Form->SaveSession(file);
        Form->LoadSession(file);
        ASSERT_EQ(SnapshotList().Count(), 3);
    }
    void Lock() {
        ControllerSettings().ConsoleLockState = LockLiveSecurity;
        LiveSecurityState().Sections = 1u << 5;
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(SnapshotTimingFormsWired, RecallAndDurationTimesEditedByTouchAndKeypadLandInTheRecords) {
    TSnapshotTimingForm& f = OpenTiming();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshot Recall Times");
    EXPECT_EQ(Row(f, 0), (Cells{" num", "  snapshot name  ", "      duration", "      active", "      recall at",
                                "      active"}));
    EXPECT_EQ(Row(f, 2), (Cells{"2.00", "Verse", "00:00:00:00", "", "00:00:00:00", ""}));

    // A touch on the second snapshot's recall time: it is next to fire; the editor shows it.
    TapCell(f, TSnapshotTimingForm::RecallAtColumn, 2);
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 1);
    EXPECT_EQ(f.TimecodeFrame->TouchTurnName, "RECALL AT");
    // Two minutes typed into the minutes field: 2 x 60 x 25 x 4 = 12000 = 0x2ee0, and active.
    TypeField(f, *f.TimecodeFrame, *f.TimecodeFrame->MinutesLabel, "2");
    EXPECT_EQ(Times(1), "e0 2e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(SnapshotList().Items(1)->MiscScope, msRecallAt);
    EXPECT_EQ(Row(f, 2)[4], "00:02:00:00");
    EXPECT_EQ(Sent.back(), "1813/181 1 12000");

    // The first snapshot's duration typed into its cell: a touch puts the cursor there, one
    // more opens the cell. Typed, the time is stored but not made active.
    TapCell(f, TSnapshotTimingForm::DurationColumn, 1);
    TapCell(f, TSnapshotTimingForm::DurationColumn, 1);
    SessionFlags().SessionModified = false;
    TypeCell(f, "00:00:02:12");
    // 2 s 12 frames = (2 x 25 + 12) x 4 = 248 = 0xf8.
    EXPECT_EQ(Times(0), "00 00 00 00 f8 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(SnapshotList().Items(0)->MiscScope, 0);
    EXPECT_TRUE(SessionFlags().SessionModified);
    // Its tick makes it active and puts the cursor on it; the editor shows it.
    TapCell(f, TSnapshotTimingForm::DurationActiveColumn, 1);
    EXPECT_EQ(SnapshotList().Items(0)->MiscScope, msTimed);
    EXPECT_EQ(f.Grid->Col(), TSnapshotTimingForm::DurationColumn);
    EXPECT_EQ(f.TimecodeFrame->Value(), 248u);
    // Decimal: the duration in hundredths, in the grid and the editor.
    TapControl(f, *f.DurationDecimalButton);
    EXPECT_TRUE(SnapshotSettings().TimecodeDisplayDecimal);
    EXPECT_EQ(f.DurationFramesButton->Value(), 0);
    EXPECT_EQ(Row(f, 1)[2], "00:00:02.48");
    EXPECT_TRUE(f.TimecodeFrame->Decimal());
    EXPECT_EQ(f.FramesHeaderLabel->Caption(), "1/100th");
    // Capture on insert.
    TapControl(f, *f.RecordRecallTimesButton);
    EXPECT_TRUE(SnapshotList().RecordRecallTimes);

    SaveAndLoad();
    EXPECT_EQ(Times(0), "00 00 00 00 f8 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Times(1), "e0 2e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(SnapshotList().Items(0)->MiscScope, msTimed);
    EXPECT_EQ(SnapshotList().Items(1)->MiscScope, msRecallAt);
    EXPECT_TRUE(SnapshotList().RecordRecallTimes);
}

TEST_F(SnapshotTimingFormsWired, UnderTheConsoleLockNothingIsStoredAndTheShownValuesComeBack) {
    SnapshotList().Items(1)->RecallAt = 400;
    TSnapshotTimingForm& f = OpenTiming();
    TapCell(f, TSnapshotTimingForm::RecallAtColumn, 2);
    Lock();
    TypeField(f, *f.TimecodeFrame, *f.TimecodeFrame->MinutesLabel, "5");
    EXPECT_EQ(SnapshotList().Items(1)->RecallAt, 400);
    EXPECT_EQ(f.TimecodeFrame->Value(), 400u);
    TapCell(f, TSnapshotTimingForm::RecallAtActiveColumn, 2);
    EXPECT_EQ(SnapshotList().Items(1)->MiscScope, 0);
    TapControl(f, *f.DurationDecimalButton);
    EXPECT_FALSE(SnapshotSettings().TimecodeDisplayDecimal);
    EXPECT_EQ(f.DurationDecimalButton->Value(), 0);
    TapControl(f, *f.RecordRecallTimesButton);
    EXPECT_EQ(f.RecordRecallTimesButton->Value(), 0);
    EXPECT_FALSE(SnapshotList().RecordRecallTimes);
    EXPECT_TRUE(Sent.empty() || Sent.back().rfind("1800/187", 0) == 0);
}

// "Update recall time" stores the transport's position as the next snapshot's recall time,
// leaving its flag, and switches capture on insert off; executed while the form is closed
// (by a macro) it does nothing.
TEST_F(SnapshotTimingFormsWired, UpdateRecallTimeTakesTheTransportPositionForTheNextSnapshot) {
    TransportState().Timecode = 0x1234;
    SnapshotList().SurfaceSnapshotIndex = 2;
    CommandList().Execute(SnapshotTimingCommandSection, stUpdateRecallTime, 0, 0, true);
    EXPECT_EQ(SnapshotList().Items(2)->RecallAt, 0);
    EXPECT_TRUE(Sent.empty());

    SnapshotList().RecordRecallTimes = true;
    TSnapshotTimingForm& f = OpenTiming();
    TapControl(f, *f.UpdateRecallTimesButton);
    EXPECT_EQ(Times(2), "34 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(SnapshotList().Items(2)->MiscScope, 0);
    EXPECT_FALSE(SnapshotList().RecordRecallTimes);
    EXPECT_EQ(f.RecordRecallTimesButton->Value(), 0);
    EXPECT_EQ(f.UpdateRecallTimesButton->Value(), 0);   // springs back
    EXPECT_EQ(f.Grid->Row(), 3);
    EXPECT_EQ(f.Grid->Col(), TSnapshotTimingForm::RecallAtColumn);
    // From a macro while it is open.
    TransportState().Timecode = 8;
    SnapshotList().SurfaceSnapshotIndex = 0;
    CommandList().Execute(SnapshotTimingCommandSection, stUpdateRecallTime, 0, 0, true);
    EXPECT_EQ(SnapshotList().Items(0)->RecallAt, 8);
}

TEST_F(SnapshotTimingFormsWired, ARecallOffsetShiftsTheSelectedTimesOrIsRefusedAsAWhole) {
    tSnapshotList& l = SnapshotList();
    l.Items(0)->RecallAt = 400;   // 00:00:04:00
    l.Items(1)->RecallAt = 40;
    l.Items(2)->RecallAt = 800;
    l.Items(2)->MiscScope = msRecallAt;
    TSnapshotTimingForm& f = OpenTiming();
    TapControl(f, *f.AdjustRecallButton);
    ASSERT_TRUE(f.InOffsetMode());
    EXPECT_TRUE(f.SelectPanel->Visible());
    EXPECT_TRUE(f.AddButton->Visible());
    EXPECT_EQ(f.AddButton->Value(), 1);
    EXPECT_FALSE(f.UpdateRecallTimesButton->Enabled());
    // Snapshots 1 and 2 selected; an offset of one second subtracted.
    TapCell(f, TSnapshotTimingForm::NameColumn, 1);
    TapCell(f, TSnapshotTimingForm::NameColumn, 2);
    EXPECT_EQ(l.SurfaceSnapshotIndex, 0);   // touches select, they do not move the next snapshot
    TypeField(f, *f.TimecodeFrame, *f.TimecodeFrame->SecondsLabel, "1");
    EXPECT_EQ(f.TimecodeFrame->Value(), 100u);
    TapControl(f, *f.SubtractButton);
    EXPECT_EQ(f.AddButton->Value(), 0);
    // 40 - 100 would fire before midnight: refused as a whole, the mode stays.
    TapControl(f, *f.SelectConfirmButton);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0]->MessageMemo->Text().find("firing at 00:00:00:00"), std::string::npos);
    EXPECT_EQ(l.Items(0)->RecallAt, 400);
    EXPECT_EQ(l.Items(1)->RecallAt, 40);
    EXPECT_TRUE(f.InOffsetMode());
    Shown()[0]->Free();
    // Snapshot 2 out of the selection, snapshot 3 in: 400 and 800 go back one second.
    TapCell(f, TSnapshotTimingForm::NameColumn, 2);
    TapCell(f, TSnapshotTimingForm::NameColumn, 3);
    Sent.clear();
    TapControl(f, *f.SelectConfirmButton);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Times(0), "2c 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Times(1), "28 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Times(2), "bc 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // The flags are left as they were.
    EXPECT_EQ(l.Items(0)->MiscScope, 0);
    EXPECT_EQ(l.Items(2)->MiscScope, msRecallAt);
    EXPECT_EQ(Sent, (std::vector<std::string>{"1813/182 0 300", "1813/182 2 700"}));
    EXPECT_FALSE(f.InOffsetMode());
    EXPECT_FALSE(f.AddButton->Visible());
    EXPECT_TRUE(f.UpdateRecallTimesButton->Enabled());

    // Past the end of the day: refused with the wrapping message.
    l.Items(0)->RecallAt = TimecodeDayUnits() - 4;   // 23:59:59:24
    TapControl(f, *f.AdjustRecallButton);
    TapCell(f, TSnapshotTimingForm::NameColumn, 1);
    TypeField(f, *f.TimecodeFrame, *f.TimecodeFrame->FramesLabel, "1");
    TapControl(f, *f.SelectConfirmButton);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0]->MessageMemo->Text().find("wrapping back around"), std::string::npos);
    EXPECT_EQ(l.Items(0)->RecallAt, TimecodeDayUnits() - 4);
    Shown()[0]->Free();
    // Cancelled, the mode ends.
    TapControl(f, *f.SelectCancelButton);
    EXPECT_FALSE(f.InOffsetMode());
}

TEST_F(SnapshotTimingFormsWired, WithASetlistCurrentTheRowsAndPositionsAreTheSetlists) {
    tSetlistRec* r = SnapshotSetList().CreateItem(-1);
    r->snapshotIndexList->AppendEntry(2, SnapshotList().Items(2));
    r->snapshotIndexList->AppendEntry(0, SnapshotList().Items(0));
    SnapshotSetList().CurrentSetlistIndex = 0;
    TSnapshotTimingForm& f = OpenTiming();
    EXPECT_EQ(f.List.Count(), 2);
    EXPECT_EQ(Row(f, 1)[1], "Outro");
    EXPECT_EQ(Row(f, 2)[1], "Intro");
    TapCell(f, TSnapshotTimingForm::RecallAtActiveColumn, 1);
    EXPECT_EQ(SnapshotList().Items(2)->MiscScope, msRecallAt);
    TypeField(f, *f.TimecodeFrame, *f.TimecodeFrame->HoursLabel, "1");
    EXPECT_EQ(SnapshotList().Items(2)->RecallAt, 360000);
    EXPECT_EQ(Sent.back(), "1813/181 0 360000");
}

TEST_F(SnapshotTimingFormsWired, TransportFlagsExcludeEachOtherAndTimesLandInTheRecords) {
    TSnapshotTransportForm& f = OpenTransport();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshot Transport Control");
    EXPECT_EQ(Row(f, 0), (Cells{" num", "  snapshot name", "PLAY", "      play from", "active", "          play to",
                                "active", "       locate to", "active", " STOP"}));
    const tConsoleSnapshot& s = *SnapshotList().Items(1);
    // The tick beside play from switches it on and puts the cursor on its time.
    TapCell(f, TSnapshotTransportForm::PlayFromActiveColumn, 2);
    EXPECT_EQ(s.MiscScope, msPlayFrom);
    EXPECT_EQ(f.Grid->Col(), TSnapshotTransportForm::PlayFromColumn);
    EXPECT_EQ(f.TimecodeFrame->TouchTurnName, "PLAY FROM");
    EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 1);
    // STOP clears play from (and play); PLAY then clears stop.
    TapCell(f, TSnapshotTransportForm::StopColumn, 2);
    EXPECT_EQ(s.MiscScope, msTransportStop);
    TapCell(f, TSnapshotTransportForm::PlayColumn, 2);
    EXPECT_EQ(s.MiscScope, msTransportPlay);
    // A play-to time typed in the editor: play to on, play off.
    TapCell(f, TSnapshotTransportForm::PlayToColumn, 2);
    EXPECT_EQ(f.TimecodeFrame->TouchTurnName, "PLAY TO");
    TypeField(f, *f.TimecodeFrame, *f.TimecodeFrame->SecondsLabel, "10");   // 1000 = 0x3e8
    EXPECT_EQ(s.MiscScope, msPlayTo);
    // With stop set, a locate-to time leaves it set.
    TapCell(f, TSnapshotTransportForm::StopColumn, 3);
    TapCell(f, TSnapshotTransportForm::LocateToColumn, 3);
    TypeField(f, *f.TimecodeFrame, *f.TimecodeFrame->FramesLabel, "3");   // 12 = 0x0c
    EXPECT_EQ(SnapshotList().Items(2)->MiscScope, msTransportStop | msLocateTo);
    EXPECT_EQ(Sent.back(), "1817/167 2 12");
    EXPECT_EQ(Times(1), "00 00 00 00 00 00 00 00 00 00 00 00 e8 03 00 00 00 00 00 00");
    EXPECT_EQ(Times(2), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0c 00 00 00");
    EXPECT_EQ(Row(f, 2)[TSnapshotTransportForm::PlayToColumn], "00:00:10:00");

    // Under the lock nothing changes.
    Lock();
    TapCell(f, TSnapshotTransportForm::PlayColumn, 1);
    EXPECT_EQ(SnapshotList().Items(0)->MiscScope, 0);
    ControllerSettings().ConsoleLockState = 0;

    SaveAndLoad();
    EXPECT_EQ(Times(1), "00 00 00 00 00 00 00 00 00 00 00 00 e8 03 00 00 00 00 00 00");
    EXPECT_EQ(Times(2), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0c 00 00 00");
    EXPECT_EQ(SnapshotList().Items(1)->MiscScope, msPlayTo);
    EXPECT_EQ(SnapshotList().Items(2)->MiscScope, msTransportStop | msLocateTo);
}

// A field of the timecode editor touched takes the touch-turn encoder, whose display shows the
// field; the form closed gives the encoder back and clears the display, by its close button or
// by its command.
TEST_F(SnapshotTimingFormsWired, ClosingAFormGivesTheEncoderItsTimecodeFieldTookBack) {
    AddSurface(std::make_unique<tSurface>(1, true));
    tSurfaceLCD* display = TouchTurner().TurnLCD();
    ASSERT_NE(display, nullptr);
    for (const bool button : {true, false}) {
        for (uint16_t section : {SnapshotTimingCommandSection, SnapshotTransportCommandSection}) {
            SCOPED_TRACE(std::to_string(section) + (button ? " close button" : " command"));
            TListForm& f = section == SnapshotTimingCommandSection ? static_cast<TListForm&>(OpenTiming())
                                                                   : static_cast<TListForm&>(OpenTransport());
            TTimecodeFrame& frame = section == SnapshotTimingCommandSection ? *OpenTiming().TimecodeFrame
                                                                            : *OpenTransport().TimecodeFrame;
            TapOn(f, frame.Left() + frame.MinutesLabel->Left() + frame.MinutesLabel->Width() / 2,
                  frame.Top() + frame.MinutesLabel->Top() + frame.MinutesLabel->Height() / 2);
            ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), frame.MinutesLabel);
            ASSERT_EQ(display->Context, lcdContextTouchTurn);
            if (button) TapControl(f, *f.CloseButton);
            else CommandList().Execute(section, 0, 0, 0, true);
            MainThreadQueue().Drain();
            EXPECT_EQ(section == SnapshotTimingCommandSection ? static_cast<TListForm*>(SnapshotTimingForm())
                                                              : static_cast<TListForm*>(SnapshotTransportForm()),
                      nullptr);
            EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
            EXPECT_EQ(TouchTurner().TouchedButton(), nullptr);
            EXPECT_NE(display->Context, lcdContextTouchTurn);
            EXPECT_EQ(display->GetText(7), "");
        }
    }
}

TEST_F(SnapshotTimingFormsWired, TheFormsOpenAndCloseByTheirCommandsAndCloseButtons) {
    for (uint16_t section : {SnapshotTimingCommandSection, SnapshotTransportCommandSection}) {
        SCOPED_TRACE(section);
        const auto open = [section]() -> TListForm* {
            if (section == SnapshotTimingCommandSection) return SnapshotTimingForm();
            return SnapshotTransportForm();
        };
        Sent.clear();
        std::vector<std::string> mirrored;
        Links.OnNetBroadcastMirrorCommand = [&](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            mirrored.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                               std::to_string(V));
        };
        CommandList().Execute(section, 0, 0, -1, true);
        ASSERT_NE(open(), nullptr);
        ASSERT_NE(open()->CloseButton, nullptr);
        TapControl(*open(), *open()->CloseButton);
        MainThreadQueue().Drain();
        EXPECT_EQ(open(), nullptr);
        CommandList().Execute(section, 0, 0, 7, true);   // not a panel value
        EXPECT_EQ(open(), nullptr);
        const std::string s = std::to_string(section);
        EXPECT_EQ(mirrored, (std::vector<std::string>{s + "/0 0 -1", s + "/0 0 0"}));
        Links.OnNetBroadcastMirrorCommand = nullptr;
    }
}

} // namespace

} // namespace zx::test_SnapshotTimingFormsWiredTest
