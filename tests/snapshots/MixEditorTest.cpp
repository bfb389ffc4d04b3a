// The automation editor's stored view state, its time and pixel mapping, row layout, surface
// caption and the notifications it takes while open.
#include "snapshots/AutoChannels.h"
#include "snapshots/MixEditor.h"
#include "snapshots/automation/TransportModules.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "tests/snapshots/AutomationTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MixEditorTest {

namespace {

namespace autotest {
using namespace ::zx::autotest;

using MixEditorTest = AutomationFixture;

// The record is 36 (hex 24) little-endian bytes: d4 00 is NamesWidth 212, 40 00 is Zoom 64, 23 00
// is RowHeight 35, and 4c 03 at offset 8 is Reserved8, 844. The layout is fixed by byte offset, so
// a field added or resized in the middle would shift those behind it.
const std::string InitialView =
    "d4 00 40 00 23 00 01 01 4c 03 00 00 06 04 02 02 02 00 06 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST_F(MixEditorTest, TheViewRecordIsStoredRawBehindItsObjectID) {
    // Nothing is loaded before this store, so the bytes show the view as the fixture leaves it. In
    // front come the object ID f0 00 and the length 24 00, both as 16-bit words.
    tPXStream S;
    StoreMixEditorSection(S);
    EXPECT_EQ(ToHex(S.Bytes()), "f0 00 24 00 " + InitialView);

    // Write times 1000 and 2000, both switches, scrolled to 300 and row 4.
    const std::string stored = "f0 00 24 00 d4 00 10 00 0f 00 00 01 4c 03 00 00 06 04 02 02 02 00 06 00 "
                               "e8 03 00 00 d0 07 00 00 01 01 2c 01 00 00 04 00";
    tPXStream In(Hex(stored));
    LoadMixEditorSection(In);
    const tMixEditorView& v = MixEditorView();
    EXPECT_EQ(v.Zoom, 16);
    EXPECT_EQ(v.RowHeight, 15);
    EXPECT_EQ(v.LiveRecording, 0);
    EXPECT_EQ(v.WriteToStartTime, 1000);
    EXPECT_EQ(v.WriteToEndTime, 2000);
    EXPECT_EQ(v.WriteToEndOn, 1);
    EXPECT_EQ(v.ScrollX, 300);
    EXPECT_EQ(v.FirstRow, 4);
    tPXStream Out;
    StoreMixEditorSection(Out);
    EXPECT_EQ(ToHex(Out.Bytes()), stored);
}

TEST_F(MixEditorTest, AShorterRecordIsZeroFilledAndALongerOneCut) {
    // The length word says 4, so just NamesWidth (c8 00 = 200) and Zoom (20 00 = 32) are read. The
    // remaining fields become zero instead of keeping their earlier values, hence a RowHeight of 0
    // and not 35.
    tPXStream Short(Hex("f0 00 04 00 c8 00 20 00"));
    LoadMixEditorSection(Short);
    EXPECT_EQ(MixEditorView().NamesWidth, 200);
    EXPECT_EQ(MixEditorView().Zoom, 32);
    EXPECT_EQ(MixEditorView().RowHeight, 0);
    EXPECT_EQ(MixEditorView().Reserved8, 0);
    // Length 26 hex is 38: the 36 known bytes are stored and the extra aa bb is skipped, leaving
    // cc for whatever reads the stream next. Without the skip, the objects behind a longer record
    // would be read out of step.
    tPXStream Long(Hex("f0 00 26 00 " + InitialView + " aa bb cc"));
    LoadMixEditorSection(Long);
    EXPECT_EQ(MixEditorView().Reserved8, 844);
    EXPECT_EQ(Long.Remaining(), 1u);
    EXPECT_THROW(LoadMixEditorSection(*std::make_unique<tPXStream>(Hex("f1 00 24 00"))), EInOutError);
}

TEST_F(MixEditorTest, TimesAndPixelsMapThroughTheZoomAndScroll) {
    // One pixel stands for Zoom / 4 time units, here 16. PixelToTime adds the scroll first: (10 +
    // 100) * 16 = 1760, and a position left of time 0, as -200 + 100, gives 0.
    MixEditorView().Zoom = 64;
    const struct {
        int32_t Scroll, X, Time;
    } toTime[] = {{0, 0, 0}, {0, 10, 160}, {0, 1, 16}, {100, 10, 1760}, {100, -200, 0}};
    for (const auto& c : toTime) {
        MixEditorView().ScrollX = c.Scroll;
        EXPECT_EQ(PixelToTime(c.X), c.Time) << c.Scroll << " " << c.X;
    }
    const struct {
        int32_t T, X;
    } toPixel[] = {{0, 0}, {160, 10}, {161, 11}, {175, 11}, {176, 11}, {177, 12}};
    // ScrollX is still 100 from the loop above, yet time 0 maps to pixel 0: TimeToPixel does not
    // subtract the scroll. It rounds up, so 176 is exactly pixel 11 while 177 already gives 12.
    for (const auto& c : toPixel) EXPECT_EQ(TimeToPixel(c.T), c.X) << c.T;
    EXPECT_EQ(WidthToDuration(10), 160);
    EXPECT_EQ(WidthToDuration(-5), 0);
    // At zoom 1 a pixel is a quarter of a time unit, and the result is still 1, so a width of one
    // pixel does not shrink to an empty duration.
    MixEditorView().Zoom = 1;
    EXPECT_EQ(WidthToDuration(1), 1);
}

TEST(MixEditorLayout, SpansStepsAndRowsFollowTheirTables) {
    // The span is pixels * zoom / 4 in hundredths of a second: 800 * 64 / 4 = 12800, or 128
    // seconds, shown as whole minutes, "2 min". Remainders are dropped, as 11.4 hours show as "11
    // hr".
    EXPECT_EQ(SpanText(800, 4), "8 sec");
    EXPECT_EQ(SpanText(800, 64), "2 min");
    EXPECT_EQ(SpanText(1000, 16384), "11 hr");
    const struct {
        int32_t Zoom, Step;
    } steps[] = {{1, 100}, {8, 100}, {16, 500}, {32, 500}, {64, 1000}, {128, 3000}, {256, 6000}, {16384, 384000}};
    for (const auto& s : steps) EXPECT_EQ(ScrollStep(s.Zoom, 25), s.Step) << s.Zoom;
    // NameHeight is one less than the row height up to a limit of 24, and ButtonSize follows the
    // height up to 35. The heights 15 and 16 stand on either side of a change of PictureSet from
    // 100 to 200.
    const struct {
        int32_t Height, Font, Width, Pictures, Name, Button;
    } rows[] = {{10, 5, 22, 0, 9, 10}, {15, 7, 27, 100, 14, 15}, {16, 8, 30, 200, 15, 16},
                {35, 10, 35, 200, 24, 35}, {46, 12, 42, 200, 24, 35}};
    for (const auto& r : rows) {
        const tRowLayout l = RowLayout(r.Height);
        EXPECT_EQ(l.FontSize, r.Font) << r.Height;
        EXPECT_EQ(l.NumberWidth, r.Width) << r.Height;
        EXPECT_EQ(l.PictureSet, r.Pictures) << r.Height;
        EXPECT_EQ(l.NameHeight, r.Name) << r.Height;
        EXPECT_EQ(l.ButtonSize, r.Button) << r.Height;
    }
    // The width is mapped from the range 121..272 onto 150..272, so the upper end stays put: 150 +
    // (212 - 121) * 122 / 151 = 223, with the fraction cut off.
    EXPECT_EQ(RescaleNamesWidth(212, 121, 150), 223);
    EXPECT_EQ(RescaleNamesWidth(272, 121, 150), 272);
    EXPECT_EQ(RescaleNamesWidth(121, 121, 150), 150);
}

TEST(MixEditorLayout, ZoomAndScrollLimits) {
    EXPECT_FALSE(CanZoomIn(1));
    EXPECT_TRUE(CanZoomIn(2));
    EXPECT_TRUE(CanZoomOut(8192));
    EXPECT_FALSE(CanZoomOut(16384));
    EXPECT_FALSE(CanRowsZoomOut(14));
    EXPECT_TRUE(CanRowsZoomOut(15));
    // The day in pixels: quarter frames times 4 per zoom, rounded up.
    const int32_t day = Session().QuarterFramesPerDay;
    EXPECT_EQ(DayPixels(4), day);
    EXPECT_EQ(DayPixels(1), day * 4);
    EXPECT_EQ(DayPixels(16384), (int64_t(day) * 4 + 16383) / 16384);
    // Whole rows; the first shown is limited to those that do not fit.
    const struct {
        int32_t Rows, Height, Area, Max;
    } rows[] = {{10, 35, 350, 0}, {10, 35, 349, 1}, {10, 35, 0, 10}, {3, 35, 1000, 0}, {5, 0, 100, 5}};
    for (const auto& r : rows) EXPECT_EQ(MaxFirstRow(r.Rows, r.Height, r.Area), r.Max) << r.Area;
}

// The open editor hears the changes of its state and of the rows; a closed one hears nothing.
TEST_F(MixEditorTest, AnOpenEditorHearsItsStateAndItsRows) {
    int states = 0;
    std::vector<int32_t> rows;
    tSubscription a = MixEditorChanged().Subscribe([&] { ++states; });
    tSubscription b = AutoRowChanged().Subscribe([&](int32_t Row) { rows.push_back(Row); });
    AutoChannels().IndicateMode(0, amPlay);
    EnableUndoButtons();
    EXPECT_EQ(states, 0);
    EXPECT_TRUE(rows.empty());
    MixEditor().Open = true;
    // The same kinds of call that went unheard above now count. The four calls together give two
    // state notices and two row notices, first row 0 and then -1, which is no row index.
    AutoChannels().IndicateMode(0, amWrite);
    AutoChannels().Flash(true);
    EnableUndoButtons();
    RepaintTimeline();
    EXPECT_EQ(states, 2);
    EXPECT_EQ(rows, (std::vector<int32_t>{0, -1}));
    // Looping with locate 15 as a loop point shows the "Write to Start" time silver.
    TransportModule().LoopLocates = {15, 12};
    LoopChanged(true);
    EXPECT_TRUE(MixEditor().WriteToStartSilver);
    EXPECT_FALSE(MixEditor().WriteToEndSilver);
    // LoopLocates still holds 15 here, so the silver mark depends on the loop being on as well as
    // on the locate.
    LoopChanged(false);
    EXPECT_FALSE(MixEditor().WriteToStartSilver);
}

TEST(MixEditorLayout, ATimecodeCaptionPutsTheFramesOnTheSecondLine) {
    // The last colon becomes ",fr ", the comma being what separates the two lines. Text without a
    // timecode passes unchanged, and a caption is cut to 31 characters.
    EXPECT_EQ(SurfaceLCDCaption("01:02:03:04"), "01:02:03,fr 04");
    EXPECT_EQ(SurfaceLCDCaption("short"), "short");
    EXPECT_EQ(SurfaceLCDCaption(std::string(40, '9')).size(), 31u);
}

TEST_F(MixEditorTest, RecordedEventsMoveTheirRowOnlyWhileTheEditorIsOpen) {
    for (tGroup* g : *Console())
        if (g->ID == 1) g->Items(0)->DataRec.AutomationView = 2;
    // The rows are built from each channel's AutomationView, so the rebuild has to follow the
    // change above. It also gives the controller the AutoChannel index used to look up its row.
    RebuildAutoChannels();
    tController& f = InputController(0);
    tAutoChannelRec* row = AutoChannels().AutoChannel(f.AutoChannel);
    ASSERT_NE(row, nullptr);
    NotifyRecordedEvent(&f, 500, 0x01);
    EXPECT_EQ(row->LastRT, 0);
    MixEditor().Open = true;
    MixEditor().Width = 100;
    NotifyRecordedEvent(&f, 500, 0x01);
    EXPECT_EQ(row->LastRT, 500);
    // While running forward LastRT only advances: an event at 400 after one at 500 leaves the row
    // at 500.
    NotifyRecordedEvent(&f, 400, 0x01);
    EXPECT_EQ(row->LastRT, 500);
    // With the reverse flag set the row does move back to 400, and it is marked for erasing up to
    // the time at the right edge, pixel 100 of the Width set above. The flags are cleared again at
    // once because the transport state is shared.
    TransportState().Flags = tTransportState::tfReverse;
    NotifyRecordedEvent(&f, 400, 0x08);
    TransportState().Flags = 0;
    EXPECT_EQ(row->LastRT, 400);
    EXPECT_TRUE(row->Erase);
    EXPECT_EQ(row->PaintT2, PixelToTime(100));
    L().CreateEvent(0, &f, 1.0f, 0, false);
    ResetEditState();
    EXPECT_EQ(MixEditor().EventsText, "1 events");
}

} // namespace zx::autotest

}  // namespace

}  // namespace zx::test_MixEditorTest
