// The timecode frame: the count split into four fields, typed and turned edits, the
// touch-turn encoder's assignment and display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "tests/ui/TouchCallsTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/KeyPad.h"
#include "ui/TimecodeFram.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TimecodeFrameTest {

using namespace zx;
using namespace zx::testing;

namespace {

// A touch form that holds the frame away from its own corner, at (20, 60), so a tap aimed at a
// field has to add the frame's offset. The tests that need taps, mouse moves, keys or keypads use
// it.
class TimecodeForm : public TTouchForm {
public:
    explicit TimecodeForm(TComponent* AOwner) : TTouchForm(AOwner) {
        SetName("TimecodeForm");
        SetBounds(300, 200, 320, 200);
        SetTitle("Locate");
        Frame = Make<TTimecodeFrame>(this);
        Frame->SetParent(this);
        Frame->SetBounds(20, 60, 170, 40);
    }
    TTimecodeFrame* Frame;
};

// Joins the captions into one string to compare. The separator before the last field is the
// caption of DecimalPointLabel, so the result also tells the modes apart: "01:00:00:12" in frames,
// "01:00:00.50" in hundredths.
std::string Shown(const TTimecodeFrame& F) {
    return F.HoursLabel->Caption() + ":" + F.MinutesLabel->Caption() + ":" + F.SecondsLabel->Caption() +
           F.DecimalPointLabel->Caption() + F.FramesLabel->Caption();
}

// The frame on its own, for what needs no touches.
class TimecodeFields : public ::testing::Test {
protected:
    // No form takes part here, so the frame gets a null owner and Loaded() is called by hand.
    // OnChange is hooked up last, so Changes counts nothing from the setup.
    void SetUp() override {
        Application().Initialize();
        Frame = MakeOwned<TTimecodeFrame>(nullptr);
        F = Frame.get();
        Frame->Loaded();
        F->OnChange = [this](TObject*) { ++Changes; };
    }
    // The qualified name is needed: inside the class, the plain name Shown finds this member and
    // hides the free function.
    std::string Shown() const { return test_TimecodeFrameTest::Shown(*F); }
    // Frame owns the object; F is a plain pointer to the same object and must not outlive it.
    TOwned<TTimecodeFrame> Frame;
    TTimecodeFrame* F = nullptr;
    int Changes = 0;
};

// The same frame on a visible form, for tests that go through real input. It offers the same F,
// Changes and Shown() as TimecodeFields.
class TimecodeFrame : public TouchFixture {
protected:
    // The base fixture is set up first because the form is created with Main as its owner.
    void SetUp() override {
        TouchFixture::SetUp();
        Form = CreateForm<TimecodeForm>(Main);
        Form->Show();
        F = Form->Frame;
        F->OnChange = [this](TObject*) { ++Changes; };
    }
    // The reverse of SetUp: the form is freed while the base fixture is still up.
    void TearDown() override {
        Form->Free();
        TouchFixture::TearDown();
    }
    std::string Shown() const { return test_TimecodeFrameTest::Shown(*F); }
    // A real touch on a field of the frame.
    void TapField(const TControl& Field) {
        // Centre() is relative to the field's parent, the frame, so the frame's position is added
        // to get form coordinates.
        Tap(*Form, F->Left() + Centre(Field).X, F->Top() + Centre(Field).Y);
    }
    TimecodeForm* Form = nullptr;
    TTimecodeFrame* F = nullptr;
    int Changes = 0;
};

// A value counts quarter frames. At 25 frames a second that makes 100 a second, 6000 a minute and
// 360000 an hour, so 01:02:03:04 is 360000 + 12000 + 300 + 16 = 372316.
TEST_F(TimecodeFields, TheValueIsShownAsFourFieldsAndHeldWithinADay) {
    struct Case {
        int32_t Fps;
        // Signed and wider than the kept value, so that negative and oversized counts can be
        // passed in.
        int64_t Set;
        uint32_t Kept;
        const char* Shown;
    };
    const Case cases[] = {
        {25, 360000, 360000, "01:00:00:00"},
        {25, 0, 0, "00:00:00:00"},
        {25, 99, 99, "00:00:00:24"},          // 24 frames and 3 quarter frames
        {25, 100, 100, "00:00:01:00"},
        {25, 372316, 372316, "01:02:03:04"},
        {25, 8639999, 8639999, "23:59:59:24"},
        {25, 8640000, 8639999, "23:59:59:24"},   // a day and more: the day's last quarter frame
        {25, 99999999, 8639999, "23:59:59:24"},
        {25, -5, 0, "00:00:00:00"},
        {30, 432000, 432000, "01:00:00:00"},
        {30, 10368000, 10367999, "23:59:59:29"},
    };
    for (const Case& c : cases) {
        Session().FramesPerSecond = c.Fps;
        // The two settings belong together: 345600 is 86400 seconds times 4 quarter frames. At 25
        // the day has 8640000 counts, the highest kept value being one less.
        Session().QuarterFramesPerDay = c.Fps * 345600;
        F->SetValue(c.Set);
        EXPECT_EQ(F->Value(), c.Kept) << c.Set;
        EXPECT_EQ(Shown(), c.Shown) << c.Set;
    }
    // Setting the value from code never fires OnChange, not even when the value is clamped.
    EXPECT_EQ(Changes, 0);
}

TEST_F(TimecodeFields, DecimalShowsHundredthsAndKeepsTheCount) {
    auto header = MakeOwned<tPXLabel32>(nullptr);
    // The header is a label outside the frame, which the frame reaches through this pointer and
    // renames when the mode changes.
    F->FramesHeaderLabel = header.get();
    F->SetValue(360050);   // one hour and 12.5 frames
    EXPECT_EQ(Shown(), "01:00:00:12");
    F->SetDecimal(true);
    EXPECT_EQ(Shown(), "01:00:00.50");
    EXPECT_EQ(F->FramesLabel->CurveMax(), 99);
    EXPECT_EQ(header->Caption(), "1/100th");
    // Changing the mode alters only the display: the half frame that "12" could not show is still
    // in the count.
    EXPECT_EQ(F->Value(), 360050u);
    // The last field runs to 99.
    F->FramesLabel->SetCaption("99");
    F->FramesLabel->Change();
    EXPECT_EQ(Shown(), "01:00:00.99");
    // At 25 frames a second a hundredth equals one quarter frame, so 99 is stored exactly. Back in
    // frames, 99 div 4 shows as 24.
    EXPECT_EQ(F->Value(), 360000u + 99);   // 25 x 99 x 4 div 100
    F->SetDecimal(false);
    EXPECT_EQ(Shown(), "01:00:00:24");
    EXPECT_EQ(F->FramesLabel->CurveMax(), 24);
    EXPECT_EQ(header->Caption(), "frames");
    Session().FramesPerSecond = 30;
    // The mode is already off, yet the call must still take the new frame rate into the field's
    // limit.
    F->SetDecimal(false);
    EXPECT_EQ(F->FramesLabel->CurveMax(), 29);
}

// Refused text is dropped whole and never clamped: "75" minutes does not become 59, the old part
// returns. A leading space is accepted, and a single digit is shown padded to two.
TEST_F(TimecodeFields, AnEditedFieldStoresANumberInItsRangeOnly) {
    struct Case {
        int Field;            // 0 hours .. 3 frames
        const char* Text;
        const char* Shown;    // the whole timecode afterwards
        uint32_t Value;
    };
    // From 01:02:03:04 = 372316 quarter frames each time.
    const Case cases[] = {
        {1, "75", "01:02:03:04", 372316},
        {1, "7", "01:07:03:04", 402316},
        {1, "02", "01:02:03:04", 372316},   // the same part: no change
        {1, "59", "01:59:03:04", 714316},
        {0, "23", "23:02:03:04", 8292316},
        {0, "24", "01:02:03:04", 372316},
        {0, "0", "00:02:03:04", 12316},
        {2, "x", "01:02:03:04", 372316},
        {2, "-1", "01:02:03:04", 372316},
        {2, "", "01:02:03:04", 372316},
        {2, " 9", "01:02:09:04", 372916},
        {3, "24", "01:02:03:24", 372396},
        {3, "25", "01:02:03:04", 372316},
    };
    for (const Case& c : cases) {
        // Each case starts afresh. The counter is cleared after the value is set, so it holds only
        // what the edit reports.
        F->SetValue(372316);
        Changes = 0;
        tPXLabel32* field[] = {F->HoursLabel, F->MinutesLabel, F->SecondsLabel, F->FramesLabel};
        field[c.Field]->SetCaption(c.Text);
        // The caption must be in place first, as Change() is the step that makes the frame read
        // it.
        field[c.Field]->Change();
        EXPECT_EQ(Shown(), c.Shown) << c.Field << " " << c.Text;
        EXPECT_EQ(F->Value(), c.Value) << c.Field << " " << c.Text;
        EXPECT_EQ(Changes, c.Value != 372316 ? 1 : 0) << c.Field << " " << c.Text;
        // Fields start every three characters in the string, so field 2 is at offset 6. The
        // label's own number must match the part shown, after a refusal too.
        EXPECT_EQ(field[c.Field]->Value(), std::stoi(std::string(c.Shown).substr(size_t(c.Field) * 3, 2)));
    }
}

TEST_F(TimecodeFrame, TypingOnTheKeypadEditsAField) {
    RegisterKeyPads();
    // An ASSERT that fails in here leaves only the lambda, and the test carries on after the call.
    auto type = [&](const std::string& Digits) {
        TapField(*F->MinutesLabel);
        ASSERT_NE(F->MinutesLabel->Editor, nullptr);
        TKeyPadForm* pad = KeyPadForEdit(F->MinutesLabel->Editor);
        ASSERT_NE(pad, nullptr);
        // Two deletes empty the field, which shows two digits before each call.
        for (int i = 0; i < 2; ++i) TapControl(*pad, *pad->DelLeftButton);
        for (char c : Digits)
            for (tPXButton32* k : pad->CharacterKeys)
                if (k->Visible() && uint8_t(k->Tag) == uint8_t(c)) TapControl(*pad, *k);
        TapControl(*pad, *pad->NumReturnButton);
        Flush();
    };
    F->SetValue(372316);
    // Being editable already, the field opens its editor on the first tap, without the encoder
    // step.
    F->MinutesLabel->SetEditable(true);
    type("75");
    EXPECT_EQ(Shown(), "01:02:03:04");
    EXPECT_EQ(Changes, 0);
    type("7");
    EXPECT_EQ(Shown(), "01:07:03:04");
    EXPECT_EQ(F->Value(), 402316u);
    EXPECT_EQ(Changes, 1);
}

// The cases build on each other: each starts from the timecode the one before left. Minutes 2 to 3
// adds 6000, and hours 1 to 23 adds 22 x 360000.
TEST_F(TimecodeFields, TheEncoderTurnsAFieldWithinItsRange) {
    ::testsupport::tTouchCallsDouble turner;
    F->SetValue(372316);
    // The encoder sets a field's value; the field shows and stores it.
    struct Case {
        tPXLabel32* Field;
        int32_t Turned;
        const char* Shown;
        uint32_t Value;
    };
    const Case cases[] = {
        {F->MinutesLabel, 3, "01:03:03:04", 378316},
        {F->MinutesLabel, 60, "01:03:03:04", 378316},
        {F->MinutesLabel, 0, "01:00:03:04", 360316},
        {F->HoursLabel, 23, "23:00:03:04", 8280316},
        {F->FramesLabel, 24, "23:00:03:24", 8280396},
        {F->FramesLabel, 25, "23:00:03:24", 8280396},
        {F->SecondsLabel, -1, "23:00:03:24", 8280396},
    };
    int expectedChanges = 0;
    uint32_t last = F->Value();
    for (const Case& c : cases) {
        c.Field->SetValue(c.Turned);
        // A refused turn leaves the total as it was, so it must not count as a change. Four of the
        // seven turns do.
        if (c.Value != last) ++expectedChanges;
        last = c.Value;
        EXPECT_EQ(Shown(), c.Shown) << c.Turned;
        EXPECT_EQ(F->Value(), c.Value) << c.Turned;
        EXPECT_EQ(Changes, expectedChanges) << c.Turned;
    }
    // A refused turn puts the field's value back to its part.
    EXPECT_EQ(F->FramesLabel->Value(), 24);
    EXPECT_EQ(F->SecondsLabel->Value(), 3);
}

// The first tap gives the field the encoder and leaves it read-only; a second tap on the same
// field makes it editable.
TEST_F(TimecodeFrame, TouchingAFieldHandsItTheEncoderAndThenEditsIt) {
    ::testsupport::tTouchCallsDouble turner;
    F->TouchTurnTitle = "Locate";
    F->TouchTurnName = "Cue 12";
    TapField(*F->MinutesLabel);
    EXPECT_EQ(turner.AssignCount, 1);
    EXPECT_EQ(turner.TurnerControl, F->MinutesLabel);
    EXPECT_EQ(turner.TurnerArea, F->MinutesIndicator);
    EXPECT_EQ(turner.LCD, (std::vector<std::string>{"Locate", "Cue 12", "", "MINUTES"}));
    EXPECT_FALSE(F->MinutesLabel->Editable());
    EXPECT_EQ(F->MinutesLabel->Editor, nullptr);
    // The field the encoder drives becomes editable, and its editor opens.
    TapField(*F->MinutesLabel);
    EXPECT_EQ(turner.AssignCount, 1);
    EXPECT_TRUE(F->MinutesLabel->Editable());
    EXPECT_NE(F->MinutesLabel->Editor, nullptr);
    F->FinishEditing();
    EXPECT_EQ(F->MinutesLabel->Editor, nullptr);

    // The touch area around a field assigns it too; each field names itself on the display.
    const std::pair<tIndicator32*, const char*> areas[] = {
        {F->HoursIndicator, "HOURS"}, {F->SecondsIndicator, "SECONDS"}, {F->FramesIndicator, "FRAMES"}};
    // One pixel inside the area's corner is clear of the label in it. The frames area comes last
    // on purpose: the display check after the loop needs the encoder on that field.
    for (auto [area, name] : areas) {
        Tap(*Form, F->Left() + area->Left() + 1, F->Top() + area->Top() + 1);
        EXPECT_EQ(turner.TurnerArea, area);
        EXPECT_EQ(turner.LCD[3], name);
    }
    // Switching to hundredths renames the frames field on the display.
    F->SetDecimal(true);
    EXPECT_EQ(turner.LCD[3], "1/100th SEC");
    // The encoder on another control: the frame leaves its display alone.
    turner.TurnerControl = nullptr;
    // Emptied so that any line the frame still wrote would show up.
    turner.LCD.clear();
    F->SetDecimal(false);
    EXPECT_TRUE(turner.LCD.empty());
}

TEST_F(TimecodeFrame, TheMouseOverAFieldTakesTheEncoderFromAnotherField) {
    ::testsupport::tTouchCallsDouble turner;
    auto moveOver = [&](const TControl& C) {
        SimulateMouse(*Form, TMouseAction::Move, mbLeft, F->Left() + Centre(C).X, F->Top() + Centre(C).Y);
    };
    // Driving nothing, the encoder is not taken by a passing mouse.
    moveOver(*F->HoursLabel);
    EXPECT_EQ(turner.AssignCount, 0);
    // Set directly rather than by a tap, so AssignCount stays at 0 and the next assignment is the
    // first one counted.
    turner.TurnerControl = F->MinutesLabel;
    moveOver(*F->HoursLabel);
    EXPECT_EQ(turner.TurnerControl, F->HoursLabel);
    EXPECT_EQ(turner.AssignCount, 1);
    // The field under the mouse already has the encoder, so it is not assigned again.
    moveOver(*F->HoursLabel);
    EXPECT_EQ(turner.AssignCount, 1);
}

TEST_F(TimecodeFrame, FinishEditingKeepsWhatWasTyped) {
    ::testsupport::tTouchCallsDouble keypads;
    F->SetValue(372316);
    F->SecondsLabel->SetEditable(true);
    F->SecondsLabel->Edit();
    ASSERT_NE(F->SecondsLabel->Editor, nullptr);
    // With all the text selected, the first digit replaces "03" instead of joining it, and the
    // second makes "42".
    F->SecondsLabel->Editor->SelectAll();
    SimulateKey(*F->SecondsLabel->Editor, '4', '4');
    SimulateKey(*F->SecondsLabel->Editor, '2', '2');
    // No return key is sent: closing the editor this way must itself store the text, and report it
    // once.
    F->FinishEditing();
    Flush();
    EXPECT_EQ(F->SecondsLabel->Editor, nullptr);
    EXPECT_EQ(Shown(), "01:02:42:04");
    EXPECT_EQ(Changes, 1);
}

} // namespace

}  // namespace zx::test_TimecodeFrameTest
