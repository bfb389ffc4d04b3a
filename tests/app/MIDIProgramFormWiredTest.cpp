// The snapshot MIDI program changes and control-by-MIDI forms on a loaded show, wired as the
// program is, with the local I/O board on a pseudo-terminal: programs typed on the keypad,
// stepped, cleared and copied with the right button, rippled down and disabled land in the
// snapshots' MIDI lists and survive a save and a load; control pairs are given from the free
// pair list and cleared over a selected range; a pair received from the board fires its
// snapshot, and a recall sends the pair back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDIcontrol.h"
#include "snapshots/MIDImessages.h"
#include "tests/app/MIDIFormsWiredSupport.h"
#include "ui/ButtonList.h"
#include "platform/MainThread.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_MIDIProgramFormWiredTest {

namespace {

using namespace ::zx::midiwired;

class MIDIProgramFormWired : public MIDIBoardFixture {
protected:
    TMIDIProgramForm& Open() {
        CommandList().Execute(MIDIProgramCommandSection, mpForm, 0, 1, false);
        TMIDIProgramForm* f = MIDIProgramForm();
        EXPECT_NE(f, nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        return *f;
    }
    TMIDIcontrolForm& OpenControl() {
        CommandList().Execute(MIDIcontrolCommandSection, mcForm, 0, 1, false);
        TMIDIcontrolForm* f = MIDIcontrolForm();
        EXPECT_NE(f, nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        return *f;
    }
    static void Put(int32_t Snapshot, const std::string& HexText) {
        const std::vector<uint8_t> b = Hex(HexText);
        const tConsoleSnapshot* s = SnapshotList().Snapshot(Snapshot);
        CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(Snapshot, s->MIDIlist ? s->MIDIlist->Count() : 0),
                                  std::string(b.begin(), b.end()), false);
    }
    std::vector<std::string> StoredAll() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < SnapshotList().Count(); ++i) out.push_back(Stored(i));
        return out;
    }
};

using Lists = std::vector<std::string>;

TEST_F(MIDIProgramFormWired, ProgramsTypedOnTheKeypadRippleDownAndSurviveASaveAndALoad) {
    Put(0, "41 c0 04");
    Put(1, "41 90 3c 40");
    Put(1, "41 c0 04");
    Put(2, "41 c0 07");
    TMIDIProgramForm& f = Open();
    ASSERT_EQ(f.Grid->ColCount(), 3 + 32);   // a two-port board
    EXPECT_EQ(f.Grid->Cells(3, 0), "A1");
    EXPECT_EQ(f.Grid->Cells(34, 0), "B16");
    // A1 counts programs from 1: program 4 shows as 5.
    EXPECT_EQ(Row(f, 1, 5), (Cells{"1.00", "Intro", "Y", "5", ""}));

    // Without Ripple Down only the typed snapshot changes.
    EditCell(f, 3, 1);
    Type(f, "9");
    EXPECT_EQ(StoredAll(), (Lists{"03 41 c0 08", "04 41 90 3c 40 03 41 c0 04", "03 41 c0 07"}));
    // With it, the snapshots after it that held the old program follow: row 2 held 4, as row 1
    // did before; row 3's 7 stops the chain.
    Put(0, "41 c1 00");
    TapCell(f, 1, 1);   // the first touch after typing ends the keypad edit
    TapControl(f, *f.PCRippleButton);
    EXPECT_EQ(SnapshotList().RippleDownOptions & 2, 2);
    EditCell(f, 3, 1);
    Type(f, "5");   // 9 -> 5: row 2 held 4, not 8, so it keeps it
    EXPECT_EQ(StoredAll(), (Lists{"03 41 c0 04 03 41 c1 00", "04 41 90 3c 40 03 41 c0 04", "03 41 c0 07"}));
    EditCell(f, 3, 1);
    Type(f, "300");   // clamped to the last program, 128
    EXPECT_EQ(StoredAll(), (Lists{"03 41 c0 7f 03 41 c1 00", "04 41 90 3c 40 03 41 c0 7f", "03 41 c0 07"}));
    // Text that is no number removes the program from the chain.
    EditCell(f, 3, 1);
    Type(f, "-");
    EXPECT_EQ(StoredAll(), (Lists{"03 41 c1 00", "04 41 90 3c 40", "03 41 c0 07"}));
    EXPECT_EQ(Row(f, 2, 5), (Cells{"2.00", "Verse", "Y", "", ""}));

    // Saved and loaded, the lists are there as typed.
    const std::vector<std::string> before = StoredAll();
    CommandList().Execute(MIDIProgramCommandSection, mpForm, 0, 0, false);
    EXPECT_EQ(MIDIProgramForm(), nullptr);
    const std::string path = Folder + "/programs.ses";
    Form->SaveSession(path);
    SnapshotList().Snapshot(0)->MIDIlist.reset();
    Form->LoadSession(path);
    EXPECT_EQ(StoredAll(), before);
}

TEST_F(MIDIProgramFormWired, StepsRightButtonAndDisableWorkOnTheCursorCell) {
    Put(0, "41 c0 0b");   // A1 program 11, shown as 12
    TMIDIProgramForm& f = Open();
    // The right button on an empty cell copies the program above; on a program it removes it.
    RightClickCell(f, 3, 2);
    EXPECT_EQ(Stored(1), "03 41 c0 0b");
    RightClickCell(f, 3, 3);
    EXPECT_EQ(Stored(2), "03 41 c0 0b");
    RightClickCell(f, 3, 3);
    EXPECT_EQ(Stored(2), "");
    RightClickCell(f, 4, 1);   // nothing above row 1, nothing in the cell: nothing happens
    EXPECT_EQ(Stored(0), "03 41 c0 0b");

    // Value + and - on the cursor cell.
    TapCell(f, 4, 2);
    ASSERT_EQ(f.ActiveRow, 2);
    ASSERT_EQ(f.Grid->Col(), 4);
    TapControl(f, *f.PCIncButton);
    EXPECT_EQ(Stored(1), "03 41 c0 0b 03 41 c1 00");   // an empty cell takes program 0
    EXPECT_EQ(f.Grid->Cells(4, 2), "1");
    TapControl(f, *f.PCDecButton);
    EXPECT_EQ(Stored(1), "03 41 c0 0b");                // below 0: removed
    TapControl(f, *f.PCDecButton);
    EXPECT_EQ(Stored(1), "03 41 c0 0b 03 41 c1 7f");   // an empty cell takes program 127
    EXPECT_EQ(f.ValueLabel->Caption(), "128");

    // The readout, once touched, is what the touch-turn encoder turns: above its rest a step up.
    TapControl(f, *f.ValueIndicator);
    ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.ValueLabel);
    f.ValueLabel->SetValue(129);
    EXPECT_EQ(Stored(1), "03 41 c0 0b");   // past 127: removed
    f.ValueLabel->SetValue(100);
    EXPECT_EQ(Stored(1), "03 41 c0 0b 03 41 c1 7f");
    EXPECT_EQ(f.ValueLabel->Value(), 128);
    // Touched again, the readout takes a program typed on the keypad for the cursor cell.
    TapControl(f, *f.ValueLabel);
    ASSERT_NE(f.ValueLabel->Editor, nullptr);
    for (int i = 0; i < 4; ++i) SimulateKey(*f.ValueLabel->Editor, VK_BACK);
    for (char ch : std::string("12")) SimulateKey(*f.ValueLabel->Editor, static_cast<uint16_t>(ch), ch);
    SimulateKey(*f.ValueLabel->Editor, VK_RETURN, '\r');
    EXPECT_EQ(Stored(1), "03 41 c0 0b 03 41 c1 0b");   // 12 counted from 1

    // Disable: on a program it sets the message's flag; on an empty cell it falls back off.
    TapCell(f, 1, 2);   // the first touch after typing ends the keypad edit
    TapControl(f, *f.DisableButton);
    EXPECT_EQ(Stored(1), "03 41 c0 0b 03 c1 c1 0b");
    TapCell(f, 5, 2);
    EXPECT_EQ(f.DisableButton->Value(), 0);
    TapControl(f, *f.DisableButton);
    EXPECT_EQ(f.DisableButton->Value(), 0);
    TapCell(f, 4, 2);
    EXPECT_EQ(f.DisableButton->Value(), 1);

    // Under the console lock steps and typing are refused; the right button is not guarded.
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 5;
    RightClickCell(f, 3, 2);
    EXPECT_EQ(Stored(1), "03 c1 c1 0b");
    TapCell(f, 4, 2);
    TapControl(f, *f.PCIncButton);
    EXPECT_EQ(Stored(1), "03 c1 c1 0b");
}

// The encoder the readout took is given back when the form closes, by its button or its
// command.
TEST_F(MIDIProgramFormWired, ClosingTheFormGivesTheTouchTurnEncoderBack) {
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "close button" : "form command");
        TMIDIProgramForm& f = Open();
        TapCell(f, 4, 2);
        TapControl(f, *f.ValueIndicator);
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.ValueLabel);
        if (button) TapControl(f, *f.CloseButton);
        else CommandList().Execute(MIDIProgramCommandSection, mpForm, 0, 0, false);
        MainThreadQueue().Drain();
        EXPECT_EQ(MIDIProgramForm(), nullptr);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    }
}

TEST_F(MIDIProgramFormWired, TheFormsOpenEachOtherAndFollowTheBoardsPorts) {
    TMIDIListForm* list = nullptr;
    {
        TMIDIProgramForm& f = Open();
        EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshot MIDI Program Changes");
        TapControl(f, *f.FullListButton);
        list = MIDIListForm();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(f.FullListButton->Value(), 1);
    }
    // The list's Program_Changes button shows the open form and closes it.
    EXPECT_EQ(list->ProgramChangesButton->Value(), 1);
    TapControl(*list, *list->ProgramChangesButton);
    EXPECT_EQ(MIDIProgramForm(), nullptr);
    TapControl(*list, *list->ProgramChangesButton);
    ASSERT_NE(MIDIProgramForm(), nullptr);
    CommandList().Execute(MIDIProgramCommandSection, mpForm, 0, -1, false);
    EXPECT_EQ(MIDIProgramForm(), nullptr);
    // A one-port board: 16 program columns; three ports: 48.
    LocalIOBoard().MIDIPortCount = 1;
    EXPECT_EQ(Open().Grid->ColCount(), 3 + 16);
    CommandList().Execute(MIDIProgramCommandSection, mpForm, 0, 0, false);
    LocalIOBoard().MIDIPortCount = 3;
    EXPECT_EQ(Open().Grid->ColCount(), 3 + 48);
}

TEST_F(MIDIProgramFormWired, PairsAreGivenFromTheFreeListAndClearedOverASelection) {
    tSnapshotList& l = SnapshotList();
    l.Items(0)->MIDIcontrolNumber = MIDIcontrolPair(16, 0);
    l.Items(2)->MIDIcontrolNumber = MIDIcontrolPair(16, 2);
    TMIDIcontrolForm& f = OpenControl();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshot Control by MIDI");
    EXPECT_EQ(Row(f, 1, 3), (Cells{"1.00", "Intro", "16,0"}));
    // A touch on a row makes its snapshot the next one; Change lists the pairs it may take.
    TapCell(f, 1, 2);
    EXPECT_EQ(l.SurfaceSnapshotIndex, 1);
    TapControl(f, *f.ChangeButton);
    ASSERT_EQ(f.Action, mcaChange);
    ASSERT_TRUE(f.ButtonListFrame->Visible());
    ASSERT_EQ(f.ButtonListFrame->SelectList.size(), 508u);
    EXPECT_EQ(f.ButtonListFrame->SelectList[0].Text, "16,1");
    EXPECT_EQ(f.ButtonListFrame->SelectList[1].Text, "16,3");
    tPXButton32* first = f.ButtonListFrame->SelectButtons[0];
    TapControl(f, *first);
    EXPECT_EQ(l.Items(1)->MIDIcontrolNumber, MIDIcontrolPair(16, 1));
    EXPECT_EQ(Row(f, 2, 3)[2], "16,1");
    // The list now offers the snapshot's own pair, selected; releasing it clears the pair.
    EXPECT_EQ(f.ButtonListFrame->SelectedID(), MIDIcontrolPair(16, 1));
    TapControl(f, *f.ButtonListFrame->SelectButtons[0]);
    EXPECT_EQ(l.Items(1)->MIDIcontrolNumber, 0);
    EXPECT_EQ(Row(f, 2, 3)[2], "");

    // Clear: three rows selected with the range button, confirmed.
    l.Items(1)->MIDIcontrolNumber = MIDIcontrolPair(18, 9);
    TapControl(f, *f.ClearButton);
    ASSERT_EQ(f.Action, mcaClear);
    TapCell(f, 1, 1);
    TapControl(f, *f.SelectRangeButton);
    TapCell(f, 1, 3);
    TapControl(f, *f.SelectConfirmButton);
    EXPECT_EQ(f.Action, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(l.Items(i)->MIDIcontrolNumber, 0) << i;
}

TEST_F(MIDIProgramFormWired, AReceivedPairFiresItsSnapshotAndARecallSendsItsPair) {
    tSnapshotList& l = SnapshotList();
    l.Items(2)->MIDIcontrolNumber = MIDIcontrolPair(17, 40);
    TMIDIcontrolForm& f = OpenControl();
    TapControl(f, *f.MIDIcontrolButton);
    TapControl(f, *f.MIDIoutputButton);
    ASSERT_TRUE(l.MIDIcontrol);
    ASSERT_TRUE(l.MIDIoutput);
    // Controller 17 value 40 on channel 16, at port 1: snapshot 3 is recalled, and the recall
    // sends its pair back on port 1.
    ASSERT_TRUE(BoardSends("05 22 bf 11 28 1f"));
    ServiceTick();
    EXPECT_EQ(l.CurrentSnapshotIndex, 2);
    EXPECT_EQ(Unit.ReadLike("05 22 bf 11 28 1f"), "05 22 bf 11 28 1f");
    // 19,126 fires the previous snapshot; a pair nobody holds fires nothing.
    ASSERT_TRUE(BoardSends("05 22 bf 13 7e 77"));
    ServiceTick();
    EXPECT_EQ(l.CurrentSnapshotIndex, 1);
    ASSERT_TRUE(BoardSends("05 22 bf 12 01 f9"));
    ServiceTick();
    EXPECT_EQ(l.CurrentSnapshotIndex, 1);
    // The option off: the pair is not heard.
    TapControl(f, *f.MIDIcontrolButton);
    ASSERT_TRUE(BoardSends("05 22 bf 11 28 1f"));
    ServiceTick();
    EXPECT_EQ(l.CurrentSnapshotIndex, 1);
}

} // namespace

} // namespace zx::test_MIDIProgramFormWiredTest
