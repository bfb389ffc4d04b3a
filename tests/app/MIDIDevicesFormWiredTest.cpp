// The MIDI devices form wired as the program is, with the local I/O board played by the test on
// a pseudo-terminal: the board's slots as rows, names and options edited by touches and typed
// on the keypad landing in the stored table, the console lock, and "Clear PC" letting a held
// back program change out on the board link again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/LiveSecurity.h"
#include "links/LocalIOInterface.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/forms/MIDIDevicesForm.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx::test_MIDIDevicesFormWiredTest {

namespace {

class MIDIDevicesFormWired : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm();
        auto m = std::make_unique<tSurfaceSerialMessenger>(0, 2, 115200);
        M = m.get();
        ASSERT_NE(M->GetComPort(), nullptr);
        LocalIOBoard().Messenger = std::move(m);
    }
    void TearDown() override {
        if (MIDIDevicesForm()) MIDIDevicesForm()->Free();
        LocalIOClose(LocalIOBoard());
        ControllerSettings().ConsoleLockState = 0;
        MainFormFixture::TearDown();
    }
    // Opens the form and moves it onto the test screen.
    TMIDIDevicesForm& Open() {
        CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, 1, false);
        TMIDIDevicesForm* f = MIDIDevicesForm();
        EXPECT_NE(f, nullptr);
        Placed = f->BoundsRect();
        f->SetBounds(0, 0, f->Width(), f->Height());
        return *f;
    }
    static void Tap(TControl& F, int32_t X, int32_t Y) {
        SimulateTouch(F, TTouchAction::Down, X, Y, 1);
        SimulateTouch(F, TTouchAction::Up, X, Y, 1);
    }
    static void TapCell(TMIDIDevicesForm& F, int32_t Col, int32_t Row) {
        F.Grid->SetTopRow(std::max(1, std::min(Row, F.Grid->RowCount() - F.Grid->VisibleRowCount())));
        const TRect r = F.Grid->CellRect(Col, Row);
        Tap(F, F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
            F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2);
    }
    static void TapControl(TForm& F, const TControl& C) { Tap(F, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2); }
    // Types into the grid's editor as the keypad does, then ends with Key.
    static void Type(TMIDIDevicesForm& F, const std::string& Text, uint16_t Key = VK_RETURN) {
        TEdit* editor = F.Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < 16; ++i) SimulateKey(*editor, VK_BACK);
        for (char ch : Text) SimulateKey(*editor, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
        SimulateKey(*F.Grid->InplaceEditor(), Key, static_cast<char>(Key));
    }
    static std::vector<std::string> Row(TMIDIDevicesForm& F, int32_t R) {
        std::vector<std::string> cells;
        for (int32_t c = 0; c < 5; ++c) cells.push_back(F.Grid->Cells(c, R));
        return cells;
    }
    // Slot 1..48 as the session section stores it.
    static std::string StoredSlot(int32_t Slot) {
        tPXStream s;
        StoreMIDIDeviceTable(s);
        const std::vector<uint8_t> b = s.Bytes();
        return ToHex(std::vector<uint8_t>(b.begin() + 2 + (Slot - 1) * 19, b.begin() + 2 + Slot * 19));
    }

    testsupport::tSurfacePeer Unit{2};
    tSurfaceSerialMessenger* M = nullptr;
    TRect Placed;
};

using Cells = std::vector<std::string>;

TEST_F(MIDIDevicesFormWired, ATwoPortBoardShowsItsSlotsAndTouchesAndTypedTextLandInTheTable) {
    TMIDIDevicesForm& f = Open();
    EXPECT_EQ(Placed.Right, 1536);
    EXPECT_EQ(Placed.Top, 0);
    EXPECT_EQ(f.Devices.Count(), 32);
    EXPECT_EQ(Row(f, 0), (Cells{"port", "chan", "name", "   pc", " chng"}));
    EXPECT_EQ(Row(f, 1), (Cells{"A", "1", "A1", "1", ""}));
    EXPECT_EQ(Row(f, 17), (Cells{"B", "1", "B1", "1", ""}));
    EXPECT_EQ(Row(f, 32), (Cells{"B", "16", "B16", "1", ""}));
    EXPECT_EQ(f.InfoMemo->Lines(), (std::vector<std::string>{"If chng = Y, Program Changes are only sent when they differ.",
                                                             "Press this to ensure the next PC will be sent."}));

    // A touch on the channel edits the name; the keypad types it.
    TapCell(f, 1, 2);
    ASSERT_TRUE(f.Grid->EditorShown());
    EXPECT_EQ(f.Grid->Col(), 2);
    EXPECT_EQ(f.Grid->Row(), 2);
    Type(f, "Keys");
    EXPECT_FALSE(f.Grid->EditorShown());
    EXPECT_EQ(MIDIDevice(2)->Name.str(), "Keys");
    EXPECT_EQ(Row(f, 2), (Cells{"A", "2", "Keys", "1", ""}));

    // Touches on the option cells toggle them.
    TapCell(f, 3, 3);
    TapCell(f, 4, 3);
    EXPECT_EQ(Row(f, 3), (Cells{"A", "3", "A3", "0", "Y"}));
    TapCell(f, 4, 19);
    TapCell(f, 4, 19);
    EXPECT_EQ(Row(f, 19), (Cells{"B", "3", "B3", "1", ""}));

    // While editing, a touch on an option toggles it and the editor follows; typed words set it:
    // "j" sets the first program number, but clears the change option.
    TapCell(f, 2, 4);
    TapCell(f, 3, 4);
    EXPECT_EQ(Row(f, 4), (Cells{"A", "4", "A4", "0", ""}));
    ASSERT_TRUE(f.Grid->EditorShown());
    EXPECT_EQ(f.Grid->InplaceEditor()->Text(), "0");
    Type(f, "j");
    EXPECT_EQ(Row(f, 4), (Cells{"A", "4", "A4", "1", ""}));
    TapCell(f, 2, 5);
    TapCell(f, 4, 5);
    EXPECT_EQ(f.Grid->InplaceEditor()->Text(), "Y");
    Type(f, "j");
    EXPECT_EQ(Row(f, 5), (Cells{"A", "5", "A5", "1", ""}));
    TapCell(f, 2, 6);
    TapCell(f, 4, 6);
    Type(f, "y", VK_TAB);   // Tab ends the cell too
    TapCell(f, 3, 6);
    EXPECT_EQ(f.Grid->InplaceEditor()->Text(), "0");
    Type(f, "nein");
    EXPECT_EQ(Row(f, 6), (Cells{"A", "6", "A6", "0", "Y"}));

    // The stored records, written out by hand: name (length, 15 bytes), channel, port, options.
    EXPECT_EQ(StoredSlot(2), "04 4b 65 79 73 00 00 00 00 00 00 00 00 00 00 00 01 41 01");
    EXPECT_EQ(StoredSlot(3), "02 41 33 00 00 00 00 00 00 00 00 00 00 00 00 00 02 41 02");
    EXPECT_EQ(StoredSlot(5), "02 41 35 00 00 00 00 00 00 00 00 00 00 00 00 00 04 41 01");
    EXPECT_EQ(StoredSlot(6), "02 41 36 00 00 00 00 00 00 00 00 00 00 00 00 00 05 41 02");
    EXPECT_EQ(StoredSlot(19), "02 42 33 00 00 00 00 00 00 00 00 00 00 00 00 00 02 42 01");
}

TEST_F(MIDIDevicesFormWired, TheConsoleLockRefusesTouchesAndTypedTextWithItsWarning) {
    TMIDIDevicesForm& f = Open();
    TapCell(f, 2, 1);
    ASSERT_TRUE(f.Grid->EditorShown());
    for (char ch : std::string("Pad")) SimulateKey(*f.Grid->InplaceEditor(), static_cast<uint16_t>(std::toupper(ch)), ch);
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    SimulateKey(*f.Grid->InplaceEditor(), VK_RETURN, char(VK_RETURN));
    EXPECT_EQ(MIDIDevice(1)->Name.str(), "A1");
    EXPECT_EQ(Row(f, 1), (Cells{"A", "1", "A1", "1", ""}));
    EXPECT_NE(WarningFormsGlobals().LiveSecurityWarning, nullptr);
    TapCell(f, 4, 1);
    TapCell(f, 2, 1);
    EXPECT_EQ(MIDIDevice(1)->Options, mdoCountFromOne);
    EXPECT_FALSE(f.Grid->EditorShown());
    ControllerSettings().ConsoleLockState = 0;
    TapCell(f, 4, 1);
    EXPECT_EQ(MIDIDevice(1)->Options, mdoCountFromOne | mdoSendOnChange);
}

TEST_F(MIDIDevicesFormWired, ClearPCLetsARepeatedProgramChangeOutOnTheBoardLinkAgain) {
    TMIDIDevicesForm& f = Open();
    TapCell(f, 4, 17);   // B1 sends only on change
    ASSERT_EQ(Row(f, 17)[4], "Y");
    // Port 2 goes out as local I/O message 37.
    const std::string wire = "04 25 c0 07 f0";
    for (int i = 0; i < 2; ++i) CommandList().Execute(3420, 192, 17, 7, false);
    EXPECT_EQ(Unit.ReadLike(wire), wire);
    EXPECT_TRUE(Unit.Quiet());
    TapControl(f, *f.FullListButton);
    EXPECT_EQ(f.FullListButton->Value(), 0);   // springs back
    CommandList().Execute(3420, 192, 17, 7, false);
    EXPECT_EQ(Unit.ReadLike(wire), wire);
    // A slot without the option sends every one.
    for (int i = 0; i < 2; ++i) CommandList().Execute(3420, 192, 1, 7, false);
    EXPECT_EQ(Unit.ReadLike("04 22 c0 07 ed 04 22 c0 07 ed"), "04 22 c0 07 ed 04 22 c0 07 ed");
}

TEST_F(MIDIDevicesFormWired, TheFormFollowsCommandsOpensClosesAndShowsNoRowsWithoutABoard) {
    TMIDIDevicesForm& f = Open();
    CommandList().ExecuteText(MIDIDevicesCommandSection, mdRename, 20, "Choir", false);
    CommandList().Execute(MIDIDevicesCommandSection, mdOptions, 20, 2, false);
    EXPECT_EQ(Row(f, 20), (Cells{"B", "4", "Choir", "0", "Y"}));
    // Value 2 closes the form on top; the close button closes it too.
    CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, 2, false);
    EXPECT_EQ(MIDIDevicesForm(), nullptr);
    CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, -1, false);
    ASSERT_NE(MIDIDevicesForm(), nullptr);
    MIDIDevicesForm()->SetBounds(0, 0, MIDIDevicesForm()->Width(), MIDIDevicesForm()->Height());
    ASSERT_NE(MIDIDevicesForm()->CloseButton, nullptr);
    TapControl(*MIDIDevicesForm(), *MIDIDevicesForm()->CloseButton);
    EXPECT_EQ(MIDIDevicesForm(), nullptr);
    // Values above 2 are refused.
    CommandList().Execute(MIDIDevicesCommandSection, mdDevicesForm, 0, 3, false);
    EXPECT_EQ(MIDIDevicesForm(), nullptr);

    LocalIOClose(LocalIOBoard());
    TMIDIDevicesForm& empty = Open();
    EXPECT_EQ(empty.Devices.Count(), 0);
    TapCell(empty, 2, 1);
    EXPECT_FALSE(empty.Grid->EditorShown());
}

} // namespace

} // namespace zx::test_MIDIDevicesFormWiredTest
