// The date and time panel and its commands: the clock is set from the panel, and from outside
// it (macros, OSC, the remote interface, mirrored consoles) only when the console setting
// allows it; a refused clock change is shown. The clock is a recording double throughout.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/CommandManager.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "tests/ui/TouchCallsTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/DateTime.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DateTimeTest {

namespace {

namespace testing {
using namespace ::zx::testing;

using tMirrored = std::tuple<uint16_t, uint16_t, int32_t, bool, int32_t>;

// Swaps the clock setter, the message display and the mirror broadcast for recorders, so that a
// test runs the real commands and then compares what reached each of them.
class DateTimePanel : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        RegisterDateTimeCommands();
        // Returns the procedure in force before, which TearDown puts back. The recorder stores the
        // time first and then answers with ClockError, so a refused attempt is counted too.
        OldClock = SetSetLocalTimeProc([this](const TLocalTime& t) {
            ClockSets.push_back(t);
            return ClockError;
        });
        OldMessages = SetMessageProc([this](const std::string& m) { Messages.push_back(m); });
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t s, uint16_t id, int32_t i, bool asked, int32_t v) {
            Mirrored.emplace_back(s, id, i, asked, v);
        };
    }
    void TearDown() override {
        // A test may end with its panel open. It is freed while the recorders are still in place,
        // so that whatever closing it sets off cannot reach the restored procedures.
        if (TDateTimeForm* f = DateTimeGlobals().DateTimeForm) f->Free();
        SetSetLocalTimeProc(OldClock);
        SetMessageProc(OldMessages);
        TouchFixture::TearDown();
    }
    // Opens the panel through its command, then replaces the time it opened with by a fixed one;
    // GetValues brings the fields into line with EditedTime. The false argument keeps the opening
    // out of Mirrored, so tests can compare that list whole.
    TDateTimeForm& OpenPanel(const TSystemTime& Time) {
        DateTimePanelCommand(cmdDateTimePanel, 0, false, 1);
        TDateTimeForm* f = DateTimeGlobals().DateTimeForm;
        EXPECT_NE(f, nullptr);
        f->EditedTime = Time;
        f->GetValues();
        return *f;
    }
    // Joins the captions in field order, day, month, year, hours, minutes, with one space between:
    // 31 December 2023, 23:59 gives "31 12 23 23 59".
    static std::string Shown(const TDateTimeForm& F) {
        std::string s;
        for (int i = 0; i < TDateTimeForm::FieldCount; ++i) s += (i ? " " : "") + F.FieldLabel(i)->Caption();
        return s;
    }
    // Change makes the form take up the caption as a finished entry. The form may answer by
    // writing the former value back, so the caption afterwards need not be Text.
    static void Type(tPXLabel32& Field, const std::string& Text) {
        Field.SetCaption(Text);
        Field.Change();
    }

    std::vector<TLocalTime> ClockSets;
    // What the clock procedure answers: 0 for success, otherwise an errno value, which the panel's
    // message quotes.
    int ClockError = 0;
    std::vector<std::string> Messages;
    // In each tuple the asked flag stands between the two values, whereas Execute takes it last.
    // Bool and integer convert silently, so a swapped pair would still compile.
    std::vector<tMirrored> Mirrored;
    ::testsupport::tLinkCallsDouble Links;
    TSetLocalTimeProc OldClock;
    TMessageProcedure OldMessages;
};

// 29 February 2024, 13:45:30 as the command carries it.
constexpr int32_t LeapDay = 2024 * 65536 + 2 * 256 + 29;
// Hour from bit 16 up, minute in the next byte, second in the lowest: 0x0D2D1E. The date is packed
// likewise, with the year on top: 0x07E8021D.
constexpr int32_t AfterLunch = 13 * 65536 + 45 * 256 + 30;

TEST_F(DateTimePanel, BothCommandsAreRegistered) {
    const struct {
        uint16_t SubID;
        const char* Description;
        uint16_t MacroGroup;
        int32_t Max;
    } cases[] = {{0, "Set Date & Time panel", 203, 1}, {1, "Set Date & Time", 0, 0}};
    // The range of 0 to 0 for the set command does not limit the packed date: Execute hands
    // LeapDay on whole in the next test.
    for (const auto& c : cases) {
        const tCommandRec* r = CommandList().Find(121, c.SubID);
        ASSERT_NE(r, nullptr) << c.SubID;
        EXPECT_EQ(r->Description.str(), c.Description);
        EXPECT_EQ(r->MacroGroup, c.MacroGroup);
        EXPECT_EQ(r->MinValue, 0);
        EXPECT_EQ(r->MaxValue, c.Max);
    }
}

TEST_F(DateTimePanel, TheSetCommandFromOutsideThePanelSetsTheClockOnlyWhenAllowed) {
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // Both recorders start empty in each pass, so the counts below belong to one setting
        // alone.
        ClockSets.clear();
        Mirrored.clear();
        DateTimeGlobals().AllowRemoteSetDateTime = allowed;
        // A macro, OSC, the remote interface or a mirrored console: all run the registered command.
        CommandList().Execute(121, 1, LeapDay, AfterLunch, true);
        if (!allowed) {
            // A command that is not allowed is dropped silently: no clock call, nothing passed on
            // to other consoles and no message.
            EXPECT_TRUE(ClockSets.empty());
            EXPECT_TRUE(Mirrored.empty());
            EXPECT_TRUE(Messages.empty());
            continue;
        }
        ASSERT_EQ(ClockSets.size(), 1u);
        const TLocalTime& t = ClockSets[0];
        EXPECT_EQ(std::vector<int>({t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second}),
                  std::vector<int>({2024, 2, 29, 13, 45, 30}));
        ASSERT_EQ(Mirrored.size(), 1u);
        EXPECT_EQ(Mirrored[0], tMirrored(121, 1, LeapDay, true, AfterLunch));
    }
}

TEST_F(DateTimePanel, OKSetsTheClockFromThePanelAndARefusalIsShown) {
    // The third member is the day of the week, left at 0; the day of the month is the fourth.
    TDateTimeForm& form = OpenPanel({2023, 12, 0, 31, 23, 59, 0, 0});
    EXPECT_EQ(Shown(form), "31 12 23 23 59");
    // The setting is off here, so the clock call below shows that the panel's own OK does not
    // depend on it.
    EXPECT_FALSE(DateTimeGlobals().AllowRemoteSetDateTime);
    ClockError = EPERM;   // the program has no right to set the clock
    TapControl(form, *form.OKButton);
    ASSERT_EQ(ClockSets.size(), 1u);
    const TLocalTime& t = ClockSets[0];
    EXPECT_EQ(std::vector<int>({t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second}),
              std::vector<int>({2023, 12, 31, 23, 59, 0}));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], std::string("Set Date/Time error ").append(std::to_string(EPERM)));
    // The mirrored consoles are asked to set theirs, then the panel closes here and there.
    const int32_t date = 2023 * 65536 + 12 * 256 + 31, time = 23 * 65536 + 59 * 256;
    // The refusal on this console does not hold back the set command for the others. The order
    // counts: first the time, then the close.
    EXPECT_EQ(Mirrored, (std::vector<tMirrored>{{121, 1, date, true, time}, {121, 0, 0, false, 0}}));
    EXPECT_EQ(DateTimeGlobals().DateTimeForm, nullptr);
    Flush();
}

TEST_F(DateTimePanel, AnOpenPanelShowsATimeSetFromOutside) {
    TDateTimeForm& form = OpenPanel({2023, 1, 0, 2, 3, 4, 0, 0});
    DateTimeGlobals().AllowRemoteSetDateTime = true;
    CommandList().Execute(121, 1, LeapDay, AfterLunch, false);
    EXPECT_EQ(Shown(form), "29 02 24 13 45");
    EXPECT_TRUE(Mirrored.empty());
    // The panel's own OK does not reset its fields.
    SetDateTimeCommand(1, 2025 * 65536 + 3 * 256 + 1, false, 0, &form);
    // Taken over, the date would read "01 03 25". Passing the form as the last argument is what
    // keeps its fields as they are.
    EXPECT_EQ(Shown(form), "29 02 24 13 45");
}

TEST_F(DateTimePanel, UpAndDownButtonsWrapWithinTheirField) {
    TDateTimeForm& form = OpenPanel({2024, 1, 0, 31, 0, 0, 0, 0});
    const struct {
        tPXButton32* Button;
        const char* Shows;
    } cases[] = {
        {form.DayUpButton, "01 01 24 00 00"},     {form.MinuteDownButton, "01 01 24 00 59"},
        {form.HourDownButton, "01 01 24 23 59"},  {form.MonthDownButton, "01 12 24 23 59"},
        {form.YearUpButton, "01 12 25 23 59"},    {form.MinuteUpButton, "01 12 25 23 00"},
    };
    // The cases build on each other, so their order matters. No field carries into the next: day
    // 31 goes up to 01 with the month still 01, and minute 00 goes down to 59 with the hour still
    // 00.
    for (const auto& c : cases) {
        TapControl(form, *c.Button);
        EXPECT_EQ(Shown(form), c.Shows) << c.Button->Name();
    }
    EXPECT_EQ(form.EditedTime.wYear, 2025);
    EXPECT_EQ(form.EditedTime.wMinute, 0);
}

TEST_F(DateTimePanel, AHeldButtonStepsFasterAndFaster) {
    TDateTimeForm& form = OpenPanel({2024, 1, 0, 1, 0, 0, 0, 0});
    TPoint p = Centre(*form.MinuteUpButton);
    SimulateTouch(form, TTouchAction::Down, p.X, p.Y);
    EXPECT_EQ(form.EditedTime.wMinute, 1);   // at once
    EXPECT_TRUE(form.RepeatTimer->Enabled());
    EXPECT_EQ(form.RepeatTimer->Interval(), 50u);
    // Steps after 6, 12, 16, 20, 24, 26, 28 and 30 ticks, then at every tick.
    std::vector<int> stepsAt;
    // The timer is fired by hand, so the count does not hang on real time. Any step changes the
    // minute, which makes comparing it before and after each tick enough to find the steps.
    for (int tick = 1; tick <= 32; ++tick) {
        const uint16_t before = form.EditedTime.wMinute;
        form.RepeatTimer->Fire();
        if (form.EditedTime.wMinute != before) stepsAt.push_back(tick);
    }
    EXPECT_EQ(stepsAt, (std::vector<int>{6, 12, 16, 20, 24, 26, 28, 30, 31, 32}));
    SimulateTouch(form, TTouchAction::Up, p.X, p.Y);
    form.RepeatTimer->Fire();
    EXPECT_FALSE(form.RepeatTimer->Enabled());
    // One step at the touch and ten during the 32 ticks make 11; the tick after the release adds
    // none.
    EXPECT_EQ(form.EditedTime.wMinute, 11);
}

TEST_F(DateTimePanel, TypedValuesOutsideTheirRangeChangeNothingAndImpossibleDatesDisableOK) {
    TDateTimeForm& form = OpenPanel({2024, 2, 0, 29, 10, 30, 0, 0});
    EXPECT_TRUE(form.OKButton->Enabled());
    const struct {
        int Field;
        const char* Typed;
        const char* Shows;
        bool OK;
    } cases[] = {
        {TDateTimeForm::fdHours, "24", "29 02 24 10 30", true},
        {TDateTimeForm::fdHours, "7", "29 02 24 07 30", true},
        {TDateTimeForm::fdMinutes, "x", "29 02 24 07 30", true},
        {TDateTimeForm::fdMonth, "13", "29 02 24 07 30", true},
        {TDateTimeForm::fdYear, "23", "29 02 23 07 30", false},   // 2023: no 29 February
        {TDateTimeForm::fdYear, "24", "29 02 24 07 30", true},
        {TDateTimeForm::fdDay, "31", "31 02 24 07 30", false},
        {TDateTimeForm::fdMonth, "4", "31 04 24 07 30", false},
        {TDateTimeForm::fdMonth, "5", "31 05 24 07 30", true},
        {TDateTimeForm::fdDay, "0", "31 05 24 07 30", true},
    };
    // Each case starts from what the last one left. A value outside its field's own range is put
    // back, as hour 24 returns to 10. Day 31 is within range and stays, though February and then
    // April lack it, so OK is disabled until month 5 makes the date possible. The refused day 0
    // then leaves OK enabled.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(form.FieldLabel(c.Field)->Name()) + " " + c.Typed);
        Type(*form.FieldLabel(c.Field), c.Typed);
        EXPECT_EQ(Shown(form), c.Shows);
        EXPECT_EQ(form.OKButton->Enabled(), c.OK);
    }
    // The two typed digits "24" are stored as the full year.
    EXPECT_EQ(form.EditedTime.wYear, 2024);
    EXPECT_EQ(form.FieldLabel(TDateTimeForm::fdHours)->Value(), 7);
}

TEST_F(DateTimePanel, TheEncoderIsHandedToATouchedFieldAndASecondTouchEditsIt) {
    ::testsupport::tTouchCallsDouble turner;
    TDateTimeForm& form = OpenPanel({2024, 6, 0, 15, 8, 0, 0, 0});
    // The area around the field (outside the field itself).
    Tap(form, form.HoursIndicator->Left() + 3, Centre(*form.HoursIndicator).Y);
    // The first touch only hands over the encoder; the field becomes editable at the second.
    EXPECT_EQ(turner.TurnerControl, form.HoursLabel);
    EXPECT_EQ(turner.TurnerArea, form.HoursIndicator);
    EXPECT_EQ(turner.LCD, (std::vector<std::string>{"DATE/TIME", "HOURS", "", ""}));
    EXPECT_FALSE(form.HoursLabel->Editable());
    Tap(form, form.HoursIndicator->Left() + 3, Centre(*form.HoursIndicator).Y);
    EXPECT_TRUE(form.HoursLabel->Editable());
    // Moving over another field takes the encoder along.
    form.FieldMouseMove(TDateTimeForm::fdMinutes);
    EXPECT_EQ(turner.TurnerControl, form.MinutesLabel);
    ASSERT_EQ(turner.LCD.size(), 4u);
    EXPECT_EQ(turner.LCD[1], "MINUTES");
    // Turning it sets the field's value: the caption and the edited time follow.
    form.MinutesLabel->SetValue(7);
    EXPECT_EQ(form.MinutesLabel->Caption(), "07");
    EXPECT_EQ(form.EditedTime.wMinute, 7);
}

TEST_F(DateTimePanel, ThePanelCommandOpensTogglesAndCloses) {
    // -1 toggles, 1 opens or leaves open, and both 0 and 2 leave the panel closed. The steps run
    // on one state, so 2 is tried on a closed panel and on an open one.
    const struct {
        int32_t Value;
        bool OpenAfter;
    } steps[] = {{-1, true}, {1, true}, {-1, false}, {0, false}, {2, false}, {1, true}, {2, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Value);
        // The IDs passed in are 0, yet the broadcast below carries 121 and 0: the command sends
        // its own.
        DateTimePanelCommand(0, 0, true, s.Value);
        Flush();
        TDateTimeForm* f = DateTimeGlobals().DateTimeForm;
        EXPECT_EQ(f != nullptr, s.OpenAfter);
        if (f) {
            EXPECT_TRUE(f->Visible());
        }
        ASSERT_FALSE(Mirrored.empty());
        // The value goes out as it was given, -1 included, and even when nothing changed here, as
        // with 0 on a closed panel.
        EXPECT_EQ(Mirrored.back(), tMirrored(121, 0, 0, false, s.Value));
    }
    // Cancel closes it here and on the mirrored consoles.
    DateTimePanelCommand(0, 0, false, 1);
    TapControl(*DateTimeGlobals().DateTimeForm, *DateTimeGlobals().DateTimeForm->CancelButton);
    EXPECT_EQ(DateTimeGlobals().DateTimeForm, nullptr);
    // The loop's last broadcast carried 2 and the reopening sent none, so this 0 can only come
    // from Cancel.
    EXPECT_EQ(Mirrored.back(), tMirrored(121, 0, 0, false, 0));
    Flush();
}

} // namespace zx::testing

}  // namespace

}  // namespace zx::test_DateTimeTest
