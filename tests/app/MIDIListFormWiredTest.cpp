// The snapshot MIDI list form on a loaded show, wired as the program is, with the local I/O
// board played by the test on a pseudo-terminal: MIDI the board receives is captured into the
// active snapshot's list and sent back byte for byte when the snapshot is recalled; fields typed
// on the keypad, the flag columns, Insert, Remove and the move buttons driven by touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/Setlists.h"
#include "ui/MIDIActivity.h"
#include "platform/MainThread.h"
#include "ui/TouchTurnerCalls.h"
#include "tests/app/MIDIFormsWiredSupport.h"

namespace zx::test_MIDIListFormWiredTest {

namespace {

using namespace ::zx::midiwired;

class MIDIListFormWired : public MIDIBoardFixture {
protected:
    TMIDIListForm& Open() {
        CommandList().Execute(SnapshotMIDICommandSection, smMIDIListForm, 0, 1, false);
        TMIDIListForm* f = MIDIListForm();
        EXPECT_NE(f, nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        return *f;
    }
};

TEST_F(MIDIListFormWired, MIDIFromTheBoardIsCapturedIntoTheListAndSentBackOnRecall) {
    TMIDIListForm& f = Open();
    ASSERT_EQ(f.Entries.Count(), 3);
    EXPECT_EQ(f.ActiveRow, 2);   // the current snapshot
    EXPECT_EQ(Row(f, 2), (Cells{"2.00", "Verse", "", "", "", "", "", "", "", ""}));
    // Capture refuses to switch on while the lock is on.
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 5;
    TapControl(f, *f.CaptureButton);
    EXPECT_EQ(f.CaptureButton->Value(), 0);
    ControllerSettings().ConsoleLockState = 0;
    TapControl(f, *f.CaptureButton);
    ASSERT_EQ(f.CaptureButton->Value(), 1);

    // Program 5 at port 1, controller 7 at port 2, then program 9 at port 1 replaces program 5.
    ASSERT_TRUE(BoardSends("04 22 c0 05 eb  05 25 b0 07 40 21  04 22 c0 09 ef"));
    EXPECT_TRUE(ServiceUntil([] { return Stored(1) == "04 42 b0 07 40 03 41 c0 09"; }));
    EXPECT_EQ(Stored(1), "04 42 b0 07 40 03 41 c0 09");
    EXPECT_EQ(f.Entries.Count(), 4);
    EXPECT_EQ(Row(f, 2), (Cells{"2.00", "Verse", "Y", "", "B1", "B", "1", "CC", "7", "64"}));
    EXPECT_EQ(Row(f, 3), (Cells{"", "", "", "", "A1", "A", "1", "PC", "10", ""}));
    // Capture off: what arrives is not stored.
    TapControl(f, *f.CaptureButton);
    ASSERT_TRUE(BoardSends("04 22 c0 01 e7"));
    LocalIOService(LocalIOBoard());
    EXPECT_EQ(Stored(1), "04 42 b0 07 40 03 41 c0 09");

    // Recalled, the snapshot sends its list back to the board, byte for byte.
    SnapshotList().RecallSnapshot(1);
    const std::string wire = "05 25 b0 07 40 21 04 22 c0 09 ef";
    EXPECT_EQ(Unit.ReadLike(wire), wire);
}

TEST_F(MIDIListFormWired, FieldsTypedOnTheKeypadAndTheFlagColumnsLandInTheSnapshot) {
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(0, 0), std::string("\x41\x90\x3c\x40", 4), false);
    MIDIDevice(35)->Name = "Lights";
    TMIDIListForm& f = Open();
    ASSERT_EQ(Row(f, 1), (Cells{"1.00", "Intro", "Y", "", "A1", "A", "1", "N-On", "60", "64"}));

    TapCell(f, 7, 1);
    EXPECT_FALSE(f.Grid->EditorShown());   // the cursor only
    EXPECT_EQ(f.Grid->Col(), 7);
    TapCell(f, 7, 1);
    ASSERT_TRUE(f.Grid->EditorShown());
    Type(f, "prog");
    EXPECT_EQ(Stored(0), "03 41 c0 3c");
    EditCell(f, 4, 1);
    Type(f, "lights", VK_TAB);   // Tab ends the cell too
    EXPECT_EQ(Stored(0), "03 43 c2 3c");
    EditCell(f, 8, 1);
    Type(f, "0");                // C3 counts programs from 1: refused
    EXPECT_EQ(Row(f, 1)[8], "61");
    EditCell(f, 8, 1);
    Type(f, "128");
    EXPECT_EQ(Stored(0), "03 43 c2 7f");
    // Escape drops what was typed.
    EditCell(f, 6, 1);
    Type(f, "9", VK_ESCAPE);
    EXPECT_EQ(Row(f, 1), (Cells{"1.00", "Intro", "Y", "", "Lights", "C", "3", "PC", "128", ""}));

    // The flag columns: the message disabled, the snapshot's MIDI recall scope off.
    TapCell(f, 3, 1);
    EXPECT_EQ(Stored(0), "03 c3 c2 7f");
    EXPECT_EQ(Row(f, 1)[3], "X");
    TapCell(f, 2, 1);
    EXPECT_FALSE(SnapshotList().Snapshot(0)->MiscScope & msSendMIDI);
    EXPECT_EQ(Row(f, 1)[2], "");
    // A snapshot without MIDI has no flags to switch.
    TapCell(f, 2, 3);
    EXPECT_FALSE(SnapshotList().Snapshot(2)->MiscScope & msSendMIDI);
}

TEST_F(MIDIListFormWired, InsertRemoveAndMoveWorkOnTheActiveRow) {
    TMIDIListForm& f = Open();
    // Insert on a snapshot without MIDI gives it the default message.
    TapCell(f, 4, 3);
    TapControl(f, *f.InsertButton);
    EXPECT_EQ(Stored(2), "04 41 80 00 00");
    EditCell(f, 8, 3);
    Type(f, "5");
    // Insert puts the default message before the active row's message.
    TapCell(f, 4, 3);
    TapControl(f, *f.InsertButton);
    EXPECT_EQ(Stored(2), "04 41 80 00 00 04 41 80 05 00");
    EXPECT_EQ(f.Entries.Count(), 4);
    // The first message cannot go up; down it goes, and the cursor with it.
    TapCell(f, 4, 3);
    EXPECT_FALSE(f.MoveUpButton->Enabled());
    EXPECT_TRUE(f.MoveDownButton->Enabled());
    TapControl(f, *f.MoveDownButton);
    EXPECT_EQ(Stored(2), "04 41 80 05 00 04 41 80 00 00");
    EXPECT_EQ(f.ActiveRow, 4);
    EXPECT_FALSE(f.MoveDownButton->Enabled());
    // Send goes out on the board link.
    TapControl(f, *f.FireButton);
    EXPECT_EQ(Unit.ReadLike("05 22 80 00 00 a7"), "05 22 80 00 00 a7");
    // Remove twice: the snapshot is left with one empty row and no tick.
    TapControl(f, *f.DeleteButton);
    EXPECT_EQ(f.ActiveRow, 3);   // the cursor stays on the snapshot
    TapControl(f, *f.DeleteButton);
    EXPECT_EQ(Stored(2), "");
    EXPECT_EQ(f.Entries.Count(), 3);
    EXPECT_EQ(Row(f, 3), (Cells{"3.00", "Outro", "", "", "", "", "", "", "", ""}));
}

TEST_F(MIDIListFormWired, HoldingValuePlusStepsTheCursorFieldSlowlyThenFast) {
    TMIDIListForm& f = Open();
    TapCell(f, 6, 1);   // channel of a snapshot without MIDI
    const TControl& inc = *f.IncButton;
    f.SetBounds(std::min(0, 300 - inc.Left()), 0, f.Width(), f.Height());
    const int32_t x = inc.Left() + inc.Width() / 2, y = inc.Top() + inc.Height() / 2;
    SimulateTouch(f, TTouchAction::Down, x, y, 1);
    EXPECT_EQ(Stored(0), "04 41 80 00 00");   // the first step gives it the default message
    // Ticks of 50 ms: the next steps after 300 and 600 ms.
    for (int i = 0; i < 6; ++i) f.RepeatTimer->Fire();
    EXPECT_EQ(Stored(0), "04 41 81 00 00");
    for (int i = 0; i < 5; ++i) f.RepeatTimer->Fire();
    EXPECT_EQ(Stored(0), "04 41 81 00 00");
    f.RepeatTimer->Fire();
    EXPECT_EQ(Stored(0), "04 41 82 00 00");
    SimulateTouch(f, TTouchAction::Up, x, y, 1);
    f.RepeatTimer->Fire();
    EXPECT_FALSE(f.RepeatTimer->Enabled());
    EXPECT_EQ(Row(f, 1)[6], "3");
    EXPECT_EQ(f.Grid->Col(), 6);
}

TEST_F(MIDIListFormWired, TheNextSnapshotIsScrolledToTheMiddleOrJustIntoView) {
    tSnapshotList& l = SnapshotList();
    while (l.Count() < 40) {
        auto s = tConsoleSnapshot::Create(&l, nullptr, 100 * (l.Count() + 1), false, false, false, false);
        l.Add(std::move(s));
    }
    // Snapshot 31 (index 30) has three messages.
    for (int i = 0; i < 3; ++i)
        CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(30, 0), std::string("\x41\xc0\x01", 3), false);
    TMIDIListForm& f = Open();
    const int32_t visible = f.Grid->VisibleRowCount();
    ASSERT_EQ(f.Entries.Count(), 42);
    ASSERT_LT(visible, 40);
    f.SetTopRow(1);
    SnapshotForms().AutoScroll(31, 0);
    EXPECT_EQ(f.TopRow(), 31 - (visible - 3) / 2);
    // Into view: a snapshot below the view ends at its bottom row; one in view stays.
    f.SetTopRow(1);
    SnapshotForms().ManualScroll(31, 0);
    EXPECT_EQ(f.TopRow(), 33 - visible + 1);
    const int32_t top = f.TopRow();
    SnapshotForms().ManualScroll(30, 0);
    EXPECT_EQ(f.TopRow(), top);
    SnapshotForms().ManualScroll(2, 0);
    EXPECT_EQ(f.TopRow(), 2);
}

TEST_F(MIDIListFormWired, TheFormOpensAndClosesByCommandAndTakesTheDevicesFormWithIt) {
    TMIDIListForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshot MIDI List");
    TapControl(f, *f.DevicesButton);
    ASSERT_NE(MIDIDevicesForm(), nullptr);
    EXPECT_EQ(f.DevicesButton->Value(), 1);
    CommandList().Execute(SnapshotMIDICommandSection, smMIDIListForm, 0, 2, false);
    EXPECT_EQ(MIDIListForm(), nullptr);
    EXPECT_EQ(MIDIDevicesForm(), nullptr);
    CommandList().Execute(SnapshotMIDICommandSection, smMIDIListForm, 0, -1, false);
    EXPECT_NE(MIDIListForm(), nullptr);
    CommandList().Execute(SnapshotMIDICommandSection, smMIDIListForm, 0, -1, false);
    EXPECT_EQ(MIDIListForm(), nullptr);
}


TEST_F(MIDIListFormWired, TheHexEditorStoresOnlyATextThatIsOneMessage) {
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(0, 0), std::string("\x41\x90\x3c\x40", 4), false);
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(0, 1), std::string("\x42\xc0\x05", 3), false);
    TMIDIListForm& f = Open();
    const auto typeHex = [&](const std::string& Text) {
        for (char ch : Text)
            SimulateKey(*f.HexEditLabel, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
    };
    TapCell(f, 4, 1);
    TapControl(f, *f.HexEditButton);
    ASSERT_EQ(f.Action, mlaHexEdit);
    EXPECT_TRUE(f.HexEditPanel->Visible());
    EXPECT_EQ(f.HexEditLabel->Text(), "90 3c 40");
    EXPECT_FALSE(f.HexEditOKButton->Enabled());
    // Overwriting: F07 over "90 " leaves "F073c 40", a system exclusive without its end.
    typeHex("f07");
    EXPECT_EQ(f.HexEditLabel->Text(), "F073c 40");
    EXPECT_FALSE(f.HexEditOKButton->Enabled());
    SimulateKey(*f.HexEditLabel, VK_RETURN, '\r');
    EXPECT_EQ(f.Action, mlaHexEdit);   // stays open, nothing stored
    EXPECT_EQ(Stored(0), "04 41 90 3c 40 03 42 c0 05");
    // Letters come out upper-cased; other characters are refused.
    SimulateKey(*f.HexEditLabel, VK_ESCAPE, 27);
    EXPECT_EQ(f.Action, 0);
    TapControl(f, *f.HexEditButton);
    typeHex("b0 07 7fxyz");
    EXPECT_EQ(f.HexEditLabel->Text(), "B0 07 7F");
    EXPECT_TRUE(f.HexEditOKButton->Enabled());
    // Down stores the changed text and takes the editor to the next row.
    SimulateKey(*f.HexEditLabel, VK_DOWN);
    EXPECT_EQ(Stored(0), "04 41 b0 07 7f 03 42 c0 05");
    EXPECT_EQ(f.HexEditRow, 2);
    EXPECT_EQ(f.HexEditLabel->Text(), "c0 05");
    // Shift+Tab and Tab move it as Up and Down do.
    SimulateKey(*f.HexEditLabel, VK_TAB, '\t', ssShift);
    EXPECT_EQ(f.HexEditRow, 1);
    EXPECT_EQ(f.HexEditLabel->Text(), "b0 07 7f");
    SimulateKey(*f.HexEditLabel, VK_TAB, '\t');
    EXPECT_EQ(f.HexEditRow, 2);
    // A text that is no message keeps the editor on its row.
    typeHex("9");
    SimulateKey(*f.HexEditLabel, VK_UP);
    EXPECT_EQ(f.HexEditRow, 2);
    SimulateKey(*f.HexEditLabel, VK_ESCAPE, 27);
    EXPECT_EQ(Stored(0), "04 41 b0 07 7f 03 42 c0 05");

    // A snapshot without MIDI: the text typed in insert mode becomes its first message, port A.
    TapCell(f, 4, 4);
    TapControl(f, *f.HexEditButton);
    EXPECT_EQ(f.HexEditLabel->Text(), "");
    SimulateKey(*f.HexEditLabel, VK_INSERT);
    EXPECT_TRUE(f.HexEditInsert);
    EXPECT_EQ(f.HexEditInsertButton->Value(), 1);
    typeHex("c1 09");
    TapControl(f, *f.HexEditOKButton);
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(Stored(2), "03 41 c1 09");
}

TEST_F(MIDIListFormWired, TheReadoutStepsTheCursorFieldForTheTouchTurnEncoder) {
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(0, 0), std::string("\x41\x90\x3c\x40", 4), false);
    TMIDIListForm& f = Open();
    TapCell(f, 8, 1);
    EXPECT_EQ(f.ValueLabel->Caption(), "60");
    // The pointer moved over the readout gives it the encoder.
    const TControl& area = *f.ValueIndicator;
    f.SetBounds(std::min(0, 300 - area.Left()), 0, f.Width(), f.Height());
    SimulateMouse(f, TMouseAction::Move, mbLeft, area.Left() + 5, area.Top() + 5);
    ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.ValueLabel);
    // The encoder turns the readout's raw value: above its rest a step up, below a step down.
    f.ValueLabel->SetValue(131);
    EXPECT_EQ(Stored(0), "04 41 90 3d 40");
    EXPECT_EQ(f.ValueLabel->Value(), 128);
    EXPECT_EQ(f.ValueLabel->Caption(), "61");
    f.ValueLabel->SetValue(120);
    f.ValueLabel->SetValue(100);
    EXPECT_EQ(Stored(0), "04 41 90 3b 40");
    // Touched again, it takes a value typed on the keypad for the cursor cell.
    TapControl(f, *f.ValueLabel);
    ASSERT_NE(f.ValueLabel->Editor, nullptr);
    for (int i = 0; i < 4; ++i) SimulateKey(*f.ValueLabel->Editor, VK_BACK);
    for (char ch : std::string("70")) SimulateKey(*f.ValueLabel->Editor, static_cast<uint16_t>(ch), ch);
    SimulateKey(*f.ValueLabel->Editor, VK_RETURN, '\r');
    EXPECT_EQ(Stored(0), "04 41 90 46 40");
    EXPECT_EQ(f.Grid->Cells(8, 1), "70");
}

// The encoder the readout took is given back when the form closes, by its button or its
// command.
TEST_F(MIDIListFormWired, ClosingTheFormGivesTheTouchTurnEncoderBack) {
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(0, 0), std::string("\x41\x90\x3c\x40", 4), false);
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "close button" : "form command");
        TMIDIListForm& f = Open();
        TapCell(f, 8, 1);
        const TControl& area = *f.ValueIndicator;
        f.SetBounds(std::min(0, 300 - area.Left()), 0, f.Width(), f.Height());
        SimulateMouse(f, TMouseAction::Move, mbLeft, area.Left() + 5, area.Top() + 5);
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.ValueLabel);
        if (button) TapControl(f, *f.CloseButton);
        else CommandList().Execute(SnapshotMIDICommandSection, smMIDIListForm, 0, 0, false);
        MainThreadQueue().Drain();
        EXPECT_EQ(MIDIListForm(), nullptr);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    }
}

TEST_F(MIDIListFormWired, RowsOutsideTheCurrentSetlistCannotBeChosen) {
    tSnapshotSetList& sets = SnapshotSetList();
    auto rec = std::make_unique<tSetlistRec>();
    rec->Name = "Evening";
    rec->snapshotIndexList->AppendEntry(0, SnapshotList().Items(2));
    rec->snapshotIndexList->AppendEntry(1, SnapshotList().Items(0));
    sets.Add(std::move(rec));
    sets.CurrentSetlistIndex = sets.Count() - 1;
    SnapshotList().SurfaceSnapshotIndex = 2;
    // The current snapshot (2) is not in the setlist: the cursor starts on the next one.
    TMIDIListForm& f = Open();
    EXPECT_EQ(f.ActiveRow, 3);
    TapCell(f, 5, 2);
    EXPECT_EQ(f.ActiveRow, 3);
    TapCell(f, 5, 1);
    EXPECT_EQ(f.ActiveRow, 1);
    // The next snapshot's number is green, a row outside the setlist grey.
    TFont font;
    f.SetCellFont(font, 0, 3);
    EXPECT_EQ(font.Color(), 0x208000u);
    f.SetCellFont(font, 5, 2);
    EXPECT_EQ(font.Color(), 0x808080u);
    f.SetCellFont(font, 5, 1);
    EXPECT_EQ(font.Color(), static_cast<uint32_t>(clWhite));
}

TEST_F(MIDIListFormWired, TheConsoleLockEndsCaptureAndPortBLampsFollowTheConsoleType) {
    TMIDIListForm& f = Open();
    TapControl(f, *f.CaptureButton);
    ASSERT_EQ(f.CaptureButton->Value(), 1);
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 5;
    ASSERT_TRUE(BoardSends("04 22 c0 05 eb"));
    LocalIOService(LocalIOBoard());
    EXPECT_EQ(Stored(1), "");
    EXPECT_EQ(f.CaptureButton->Value(), 0);
    // A console of type 14 shows port B's lamps; others hide them.
    EXPECT_TRUE(f.MIDIActivityFrame1->RcvBIndicator->Visible());
    CommandList().Execute(SnapshotMIDICommandSection, smMIDIListForm, 0, 0, false);
    const uint8_t type = Session().ConsoleType;
    Session().ConsoleType = 16;
    TMIDIListForm& other = Open();
    EXPECT_FALSE(other.MIDIActivityFrame1->RcvBIndicator->Visible());
    EXPECT_FALSE(other.MIDIActivityFrame1->XmtBIndicator->Visible());
    EXPECT_TRUE(other.MIDIActivityFrame1->RcvAIndicator->Visible());
    Session().ConsoleType = type;
}

} // namespace

} // namespace zx::test_MIDIListFormWiredTest
