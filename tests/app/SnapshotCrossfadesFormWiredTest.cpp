// The crossfade times form on a loaded show, wired as the program is: cells selected by touches
// and by a touch moving over the grid, headers folded and unfolded, times typed on the keypad
// into the fade and wait editors. What lands in the module snapshots and the snapshot's timing
// record is read back from their stored bytes, and carried through a save and a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/LiveSecurity.h"
#include "foundation/Utils.h"
#include "platform/widgets/Input.h"
#include "snapshots/SnapshotCrossfades.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/RecallScopeForm.h"
#include "snapshots/forms/SnapshotCrossfadesForm.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/KeyPad.h"
#include "ui/TimecodeFram.h"
#include "ui/TouchServices.h"

namespace zx::test_SnapshotCrossfadesFormWiredTest {

namespace {

class SnapshotCrossfadesFormWired : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("fades.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        l.Clear();
        for (const char* name : {"Intro", "Verse"}) {
            auto s = tConsoleSnapshot::Create(&l, nullptr, 100 * (l.Count() + 1), false, false, false, false);
            s->Name = name;
            l.Add(std::move(s));
        }
        l.CurrentSnapshotIndex = 0;
        l.SurfaceSnapshotIndex = 1;
        Links.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    void TearDown() override {
        if (SnapshotCrossfadesForm()) SnapshotCrossfadesForm()->Free();
        ControllerSettings().ConsoleLockState = 0;
        LiveSecurityState().Sections = 0;
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    TSnapshotCrossfadesForm& Open() {
        CommandList().Execute(SnapshotCrossfadesCommandSection, scfCrossfadesPanel, 0, 1, true);
        TSnapshotCrossfadesForm* f = SnapshotCrossfadesForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // The test screen is smaller than the form: it moves left and up until the point is on it.
    static TPoint Place(TForm& F, int32_t X, int32_t Y) {
        F.SetBounds(std::min(0, 300 - X), std::min(0, 300 - Y), F.Width(), F.Height());
        return {X, Y};
    }
    static TPoint CellPoint(TSnapshotCrossfadesForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        return {F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
                F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2};
    }
    static void TapCell(TSnapshotCrossfadesForm& F, int32_t Col, int32_t Row) {
        const TPoint p = Place(F, CellPoint(F, Col, Row).X, CellPoint(F, Col, Row).Y);
        SimulateTouch(F, TTouchAction::Down, p.X, p.Y, 1);
        SimulateTouch(F, TTouchAction::Up, p.X, p.Y, 1);
    }
    // A touch on one cell moving on to another before it is lifted.
    static void DragCells(TSnapshotCrossfadesForm& F, int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
        const TPoint a = CellPoint(F, Col1, Row1), b = CellPoint(F, Col2, Row2);
        Place(F, std::max(a.X, b.X) - 100, std::max(a.Y, b.Y));
        SimulateTouch(F, TTouchAction::Down, a.X, a.Y, 1);
        SimulateTouch(F, TTouchAction::Move, (a.X + b.X) / 2, (a.Y + b.Y) / 2, 1);
        SimulateTouch(F, TTouchAction::Move, b.X, b.Y, 1);
        SimulateTouch(F, TTouchAction::Up, b.X, b.Y, 1);
    }
    static void Tap(TControl& F, int32_t X, int32_t Y) {
        SimulateTouch(F, TTouchAction::Down, X, Y, 1);
        SimulateTouch(F, TTouchAction::Up, X, Y, 1);
    }
    static void TypeField(TForm& F, TTimecodeFrame& Frame, tPXLabel32& Field, const std::string& Digits) {
        for (int i = 0; i < 2 && !Field.Editor; ++i) {
            const TPoint p = Place(F, Frame.Left() + Field.Left() + Field.Width() / 2,
                                   Frame.Top() + Field.Top() + Field.Height() / 2);
            Tap(F, p.X, p.Y);
        }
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
    // The stored crossfade time of a channel's module snapshot in the shown snapshot: bytes 49..52
    // of the module record after its length.
    static std::string StoredFade(uint16_t ChannelID, uint8_t Module, int32_t Snapshot = 1) {
        const tConsoleSnapshot& s = *SnapshotList().Items(Snapshot);
        const int c = s.FindChannelIndex(ChannelID);
        if (c < 0) return "no channel";
        const int m = s.Items(c)->FindModuleIndex(Module);
        if (m < 0) return "no module";
        tPXStream out;
        s.Items(c)->Items(m)->Store(out);
        const std::vector<uint8_t> b = out.Bytes();
        return ToHex(std::vector<uint8_t>(b.begin() + 2 + 49, b.begin() + 2 + 53));
    }
    // Bytes 4..5 (longest crossfade) and 75..76 (wait) of the snapshot's timing record.
    static std::string TimingFades(int32_t Snapshot = 1) {
        const auto b = SnapshotList().Items(Snapshot)->TimingBlock();
        return ToHex({b[4], b[5], b[75], b[76]});
    }
    static int32_t HeaderRow(TSnapshotCrossfadesForm& F, uint8_t Type) {
        for (int32_t r = 1; r <= static_cast<int32_t>(F.Rows.size()); ++r)
            if (!F.Rows[size_t(r - 1)].Channel && F.Rows[size_t(r - 1)].ChannelType == Type) return r;
        return 0;
    }
    static std::vector<uint16_t> Inputs() {
        std::vector<uint16_t> ids;
        for (const tChannel* c : *Console()->FindGroup(ctInputs)) ids.push_back(c->DataRec.ID);
        return ids;
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(SnapshotCrossfadesFormWired, AFoldedHeadersFaderCellSetsEveryInputsFader) {
    ScopeFoldSet().set();
    TSnapshotCrossfadesForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Cross-Fade Times: Snapshot 2.00 Verse");
    EXPECT_EQ(f.Grid->Cells(7, 0), "fader");
    const int32_t inputs = HeaderRow(f, ctInputs);
    ASSERT_EQ(inputs, 1);
    EXPECT_EQ(f.Grid->Cells(1, inputs), "Inputs");
    TapCell(f, 7, inputs);
    EXPECT_TRUE(f.CellSelected(7, inputs));
    // Two seconds: (2 x 25) x 4 = 200 = 0xc8.
    TypeField(f, *f.FadeTimeFrame, *f.FadeTimeFrame->SecondsLabel, "2");
    ASSERT_FALSE(Sent.empty());
    EXPECT_EQ(Sent[0], "1812/3252 1 " + std::to_string(1 * 65536 + 200));
    for (uint16_t id : Inputs()) EXPECT_EQ(StoredFade(id, mtFader), "c8 00 00 00") << id;
    EXPECT_EQ(StoredFade(Inputs()[0], mtFader, 0), "00 00 00 00");   // the other snapshot
    EXPECT_EQ(TimingFades(), "c8 00 00 00");
    EXPECT_EQ(f.Grid->Cells(7, inputs), "02:00");

    // The wait editor sets the snapshot's wait: one second = 100 = 0x64.
    TypeField(f, *f.WaitTimeFrame, *f.WaitTimeFrame->SecondsLabel, "1");
    EXPECT_EQ(Sent.back(), "1812/193 1 100");
    EXPECT_EQ(TimingFades(), "c8 00 64 00");

    // Saved and loaded, the times are there.
    const std::string file = Folder + "/again.ses";
    Form->SaveSession(file);
    Form->LoadSession(file);
    ASSERT_EQ(SnapshotList().Count(), 2);
    for (uint16_t id : Inputs()) EXPECT_EQ(StoredFade(id, mtFader), "c8 00 00 00") << id;
    EXPECT_EQ(TimingFades(), "c8 00 64 00");
}

TEST_F(SnapshotCrossfadesFormWired, UnfoldedChannelsTakeTheTimeInTheRangeTouched) {
    ScopeFoldSet().set();
    TSnapshotCrossfadesForm& f = Open();
    const int32_t height = f.Height();
    // Unfolding the inputs grows the form and shows a row per input.
    TapCell(f, 0, HeaderRow(f, ctInputs));
    EXPECT_FALSE(ScopeFoldSet().test(ctInputs));
    EXPECT_GT(f.Height(), height);
    const std::vector<uint16_t> ids = Inputs();
    ASSERT_GE(ids.size(), 3u);
    ASSERT_EQ(f.Rows[1].Channel->ChannelID, ids[0]);
    // From input 1's EQ to input 2's dynamics: four cells.
    DragCells(f, 4, 2, 5, 3);
    EXPECT_TRUE(f.CellSelected(4, 2));
    EXPECT_TRUE(f.CellSelected(5, 3));
    EXPECT_FALSE(f.CellSelected(6, 2));
    EXPECT_FALSE(f.CellSelected(4, 4));
    TypeField(f, *f.FadeTimeFrame, *f.FadeTimeFrame->FramesLabel, "5");   // 20 = 0x14
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(StoredFade(ids[i], mtEQ), "14 00 00 00") << i;
        EXPECT_EQ(StoredFade(ids[i], mtDynamics), "14 00 00 00") << i;
        EXPECT_EQ(StoredFade(ids[i], mtFader), "00 00 00 00") << i;
    }
    EXPECT_EQ(StoredFade(ids[2], mtEQ), "00 00 00 00");
    // A touch on a name selects the row's times; under the lock nothing is stored.
    TapCell(f, 1, 4);
    EXPECT_TRUE(f.CellSelected(2, 4));
    EXPECT_TRUE(f.CellSelected(9, 4));
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 5;
    TypeField(f, *f.FadeTimeFrame, *f.FadeTimeFrame->FramesLabel, "7");
    EXPECT_EQ(StoredFade(ids[2], mtEQ), "00 00 00 00");
    EXPECT_EQ(f.FadeTimeFrame->Value(), 0u);
}

// The command carries the time in 16 bits under the channel: an hour typed would run into the
// channel's bits and name another channel; it is held at the longest time instead.
TEST_F(SnapshotCrossfadesFormWired, AFadeLongerThanTheCommandCarriesIsHeldAtTheLongest) {
    ScopeFoldSet().set();
    TSnapshotCrossfadesForm& f = Open();
    TapCell(f, 4, HeaderRow(f, ctInputs));
    TypeField(f, *f.FadeTimeFrame, *f.FadeTimeFrame->HoursLabel, "1");
    ASSERT_FALSE(Sent.empty());
    EXPECT_EQ(Sent[0], "1812/1204 1 " + std::to_string(1 * 65536 + 0xFFFF));
    for (uint16_t id : Inputs()) EXPECT_EQ(StoredFade(id, mtEQ), "ff ff 00 00") << id;
    EXPECT_EQ(StoredFade(Console()->FindGroup(ctAuxOutputs)->Items(0)->DataRec.ID, mtEQ), "00 00 00 00");
}

// Channel rows are drawn a tenth brighter than header rows; a selected time cell takes the
// active colour, the same tenth brighter on a channel row.
TEST_F(SnapshotCrossfadesFormWired, ChannelRowsAndSelectedCellsAreDrawnInTheirColours) {
    ScopeFoldSet().set();
    TSnapshotCrossfadesForm& f = Open();
    TapCell(f, 0, HeaderRow(f, ctInputs));
    TapCell(f, 4, 2);
    f.SetBounds(0, 0, f.Width(), f.Height());
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    const auto rgb = [](TColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    const auto fill = [&](int32_t Col, int32_t Row) {
        const TRect r = f.Grid->CellRect(Col, Row);
        const int32_t x = f.Grid->ClientOrigin().X - f.ClientOrigin().X + r.Left + f.Grid->ColWidths(Col) - 8;
        const int32_t y = f.Grid->ClientOrigin().Y - f.ClientOrigin().Y + r.Top + 4;
        return shot.Pixel(x, y) & 0xFFFFFF;
    };
    EXPECT_EQ(fill(5, 1), rgb(f.CellColour));                      // the inputs' header
    EXPECT_EQ(fill(5, 2), rgb(ScaleColour(f.CellColour, 1.1f)));   // input 1
    EXPECT_EQ(fill(4, 2), rgb(ScaleColour(f.ActiveColour, 1.1f))); // selected
}

TEST_F(SnapshotCrossfadesFormWired, TheColumnHeaderSelectsTheColumnAndTheCloseButtonClosesThroughTheCommand) {
    ScopeFoldSet().set();
    TSnapshotCrossfadesForm& f = Open();
    TapCell(f, 4, 0);
    const int32_t rows = static_cast<int32_t>(f.Rows.size());
    for (int32_t r = 1; r <= rows; ++r) EXPECT_TRUE(f.CellSelected(4, r)) << r;
    std::vector<std::string> mirrored;
    Links.OnNetBroadcastMirrorCommand = [&](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
        mirrored.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
    };
    ASSERT_NE(f.CloseButton, nullptr);
    const TPoint p = Place(f, f.CloseButton->Left() + f.CloseButton->Width() / 2,
                           f.CloseButton->Top() + f.CloseButton->Height() / 2);
    Tap(f, p.X, p.Y);
    MainThreadQueue().Drain();
    EXPECT_EQ(SnapshotCrossfadesForm(), nullptr);
    EXPECT_EQ(mirrored, std::vector<std::string>{"1812/0 0 0"});
    Links.OnNetBroadcastMirrorCommand = nullptr;
}

} // namespace

} // namespace zx::test_SnapshotCrossfadesFormWiredTest
