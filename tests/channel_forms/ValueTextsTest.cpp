// Readout texts: frequencies, delays in every delay unit of a group, typed delays read back
// (and a malformed one refused), and the readouts and channel label of a strip on a loaded
// session's channels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ValueTexts.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/Controller.h"
#include "foundation/Upward.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"

namespace zx::test_ValueTextsTest {

using namespace zx::mainunittest;

namespace {

// Runs the queued input first, then repeats the controller-change pass until one returns false,
// since one pass can leave further changes behind. Call it after setting a controller and before
// reading anything that depends on it.
void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

// Each test gets a freshly written and loaded session and works on its solo group. SetUp stops at
// a missing console or group, so the tests use Solo without checking it again.
class ValueTexts : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Solo = Console()->FindGroup(ctSolo);
        ASSERT_NE(Solo, nullptr);
        // The expected texts rest on this rate and the frame rate below: 0.01 s is 480 samples at
        // 48000, and 0.2 s is 5.0 frames at 25.
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
        Session().FramesPerSecond = 25;
    }
    // Found in the console and not freed here. Tests write its DelayUnits and RepeatsPerBar
    // directly to choose how delays are shown.
    tGroup* Solo = nullptr;
};

TEST(FrequencyTexts, BelowAThousandInHertzAboveInKilohertz) {
    struct tCase {
        float Value;
        const char *Text, *Units;
    };
    // Three significant digits are kept, so the decimals change at each power of ten: 99.9 has
    // one, 100 has none, and 1000 starts again as 1.00 in kHz.
    const tCase cases[] = {
        {20, "20.0", "Hz"},    {99.9f, "99.9", "Hz"},  {100, "100", "Hz"},     {999, "999", "Hz"},
        {1000, "1.00", "kHz"}, {9990, "9.99", "kHz"}, {12500, "12.5", "kHz"}, {20000, "20.0", "kHz"},
    };
    for (const tCase& c : cases) {
        const tValueText t = FormatFrequencyText(c.Value);
        EXPECT_EQ(t.Text, c.Text) << c.Value;
        EXPECT_EQ(t.Units, c.Units) << c.Value;
    }
}

TEST_F(ValueTexts, DelaysReadInTheGroupsUnitsAndRoundTripInEveryUnit) {
    struct tCase {
        uint8_t DelayUnits, RepeatsPerBar;
        float Seconds;
        const char *Text, *Units;
        float Tolerance;   // half the last digit shown, in seconds
    };
    // Worked values: 0.0126 s times 1126 ft/s is 14.19, shown as 14.2; 3 s times 343.2 m/s is
    // 1029.6, shown as 1030. Beats are 60 / seconds * repeats / 4, so 0.5 s is 120 with four
    // repeats and 90 with three. Leading blanks are part of the expected text.
    const tCase cases[] = {
        {0, 4, 0.0126f, "12.6", "mS", 0.00005f},
        {0, 4, 0.0005f, "500", "uS", 0.0000005f},
        {0, 4, 1.5f, "1.50", "S", 0.005f},
        {1, 4, 0.0126f, "14.2", "ft", 0.05f / 1126},
        {1, 4, 0.5f, " 563", "ft", 0.5f / 1126},
        {2, 4, 0.0126f, "4.32", "M", 0.005f / 343.2f},
        {2, 4, 0.5f, "171.6", "M", 0.05f / 343.2f},
        {2, 4, 3.0f, "1030", "M", 0.5f / 343.2f},
        {3, 4, 0.5f, " 120", "bpm", 0.001f},
        // Three repeats a bar: shown and read with the same group's count.
        {3, 3, 0.5f, "  90", "bpm", 0.001f},
        {4, 4, 0.2f, " 5.0", "fps", 0.05f / 25},
        {5, 4, 0.01f, "   480", "sam", 0.5f / 48000},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.DelayUnits) + " " + c.Text);
        Solo->DelayUnits = c.DelayUnits;
        Solo->RepeatsPerBar = c.RepeatsPerBar;
        const tValueText t = FormatDelayText(ctSolo, c.Seconds);
        EXPECT_EQ(t.Text, c.Text);
        EXPECT_EQ(t.Units, c.Units);
        // The shown text is parsed as it stands, padding included. The limits 0 and 10 lie outside
        // all the cases, so a difference comes from rounding in the text and not from limiting.
        EXPECT_NEAR(ParseDelayText(t.Text, t.Units, 10, 0, ctSolo), c.Seconds, c.Tolerance);
    }
    // Halves go to the even neighbour: 2.5 and 3.5 beats.
    Solo->DelayUnits = 3;
    Solo->RepeatsPerBar = 4;
    // 60 / 24 is 2.5 and shows 2, where rounding halves up would show 3; 3.5 shows 4 under either
    // rule.
    EXPECT_EQ(FormatDelayText(ctSolo, 24).Text, "   2");
    EXPECT_EQ(FormatDelayText(ctSolo, 60 / 3.5f).Text, "   4");
    // No delay is 0 beats, not a division by zero.
    EXPECT_EQ(FormatDelayText(ctSolo, 0).Text, "   0");
    // Units the table does not know leave text and unit alone; no group means the time text.
    Solo->DelayUnits = 6;
    EXPECT_EQ(FormatDelayText(ctSolo, 1).Units, "");
    EXPECT_EQ(FormatDelayText(0, 0.0126f).Text, "12.6");
}

TEST_F(ValueTexts, ATypedDelayIsLimitedAndAMalformedOneIsRefused) {
    Solo->RepeatsPerBar = 4;
    struct tCase {
        const char *Text, *Units;
        float Max, Min, Seconds;
    };
    // The text is turned into seconds first and limited afterwards: 2000 M is about 5.83 s and is
    // cut to 5, and -3 S is raised to 0. Zero bpm has no finite delay and gives the minimum, 0.1.
    // An empty unit counts as seconds.
    const tCase cases[] = {
        {"5", "mS", 1, 0, 0.005f},     {"2000", "M", 5, 0, 5},       {"0", "bpm", 2, 0.1f, 0.1f},
        {" 120 ", "bpm", 2, 0, 0.5f},  {"250", "uS", 1, 0, 0.00025f}, {"-3", "S", 1, 0, 0},
        {"0.5", "", 1, 0, 0.5f},       {"25", "fps", 2, 0, 1},        {"1126", "ft", 2, 0, 1},
        {"12.6", "mS", 1, 0, 0.0126f},
    };
    for (const tCase& c : cases)
        EXPECT_FLOAT_EQ(ParseDelayText(c.Text, c.Units, c.Max, c.Min, ctSolo), c.Seconds) << c.Text << " " << c.Units;
    // A refused text throws instead of falling back to a limit. That includes nan and inf, which
    // standard number parsers accept, and a unit typed into the number's own text.
    for (const char* bad : {"", "x", "12,x", "1.2.3", "nan", "inf", "5 mS"})
        EXPECT_THROW(ParseDelayText(bad, "mS", 1, 0, ctSolo), EConvertError) << bad;
}

// A strip with a readout and its unit label, and the channel's name label.
class TReadoutStripForm : public TChannelForm {
public:
    explicit TReadoutStripForm(TComponent* AOwner) : TChannelForm(AOwner) {
        Readout = MakeLabel(10);
        Units = MakeLabel(40);
        Name = MakeLabel(70);
        Name->MessageHeader = 0x000001FF;   // the channel name (255/1/0)
        // Connects the label to the form's handlers, so Name->Change() in a test takes the same
        // path as an edit.
        Name->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
        Name->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
        ChannelLabel = Name;
    }
    // Width 40 and font size 7 are the starting point for the enlarged sizes checked later; change
    // them together.
    tPXLabel32* MakeLabel(int32_t Top) {
        auto* l = Make<tPXLabel32>(this);
        l->SetParent(this);
        l->SetBounds(10, Top, 40, 14);
        l->Font().SetSize(7);
        return l;
    }
    tPXLabel32 *Readout = nullptr, *Units = nullptr, *Name = nullptr;
};

// The controller of the module type and band whose units are Hz.
tController* FrequencyOf(const tChannel& C, uint8_t Module, uint8_t Band) {
    // The counter is wider than the parameter byte because a uint8_t would wrap after 255 and the
    // loop would not end. The first match wins; null means the module and band have no Hz
    // controller.
    for (int32_t p = 1; p <= 255; ++p)
        if (tController* k = C.FindController(Module, Band, static_cast<uint8_t>(p)); k && k->Lib && k->Lib->Units.str() == "Hz")
            return k;
    return nullptr;
}

TEST_F(ValueTexts, AReadoutShowsItsControllerAndGrowsOnceWhenItsTextChanges) {
    tChannel* ch = Console()->FindChannelID(0x0100);
    ASSERT_NE(ch, nullptr);
    auto* f = CreateForm<TReadoutStripForm>(Form);
    f->Show();
    f->SetChannel(ch);
    struct tCase {
        uint8_t Module, Band;
        float Value;
        const char *Text, *Units;
    };
    const tCase cases[] = {
        // The high-pass filter reads 0.8 of its frequency, the low-pass 1.25.
        {7, 0, 1000, "800", "Hz"},
        {7, 1, 10000, "12.5", "kHz"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Text);
        tController* k = FrequencyOf(*ch, c.Module, c.Band);
        ASSERT_NE(k, nullptr);
        k->SetFromSnapshot(true, c.Value);
        Settle();
        // The header packs the parameter in the low byte, the module in the next and the band
        // above. Reconnecting lets one label serve both filters in turn.
        f->ReconnectControl(*f->Readout, static_cast<uint32_t>(k->ID.Parameter | c.Module << 8 | c.Band << 16));
        f->SetReadout(*f->Readout, f->Units);
        EXPECT_EQ(f->Readout->Caption(), c.Text);
        EXPECT_EQ(f->Units->Caption(), c.Units);
    }
    // Screen 0 enlarges: once, by a point and two pixels wider, bold; not again after.
    EXPECT_EQ(f->Readout->Font().Size(), 8);
    EXPECT_TRUE(f->Readout->Font().Style() & fsBold);
    // The text has changed twice by now, to 800 and then 12.5, yet the width went from 40 to 44 a
    // single time.
    EXPECT_EQ(f->Readout->Width(), 44);
    EXPECT_EQ(f->Readout->HelpContext, 5);
    // The list holds plain pointers to labels, so a form's entries must be taken out before the
    // form is freed, or they would dangle.
    EXPECT_EQ(ChannelFormGlobals().EnlargedReadouts, std::vector<tPXLabel32*>{f->Readout});
    // The same text: not touched at all.
    f->Readout->Font().SetSize(7);
    // The size was put back to 7 by hand, so a second enlargement would show up as 8.
    f->UpdateReadout(*f->Readout, "12.5");
    EXPECT_EQ(f->Readout->Font().Size(), 7);
    // Freed with its form.
    RemoveEnlargedReadouts(f);
    EXPECT_TRUE(ChannelFormGlobals().EnlargedReadouts.empty());
    f->Free();
}

TEST_F(ValueTexts, TheNameLabelRenamesItsChannelUnlessTheLockRefuses) {
    tChannel* ch = Console()->FindChannelID(0x0100);
    ASSERT_TRUE(ch && ch->LabelControl);
    auto* f = CreateForm<TReadoutStripForm>(Form);
    f->Show();
    f->SetChannel(ch);
    f->Name->SetCaption("Kick");
    f->Name->Change();
    EXPECT_EQ(ch->DataRec.Title.str(), "Kick");
    // Registers itself as the console lock's handler through its member and refuses every security
    // check.
    struct tRefusingLock : tConsoleLockCalls {
        tUpwardOverride<tConsoleLockCalls> Registered{this};
        bool CheckLiveSecurity(tController*, int32_t, int32_t) override { return false; }
    } lock;
    ControllerSettings().ConsoleLockState = 2;
    f->Name->SetCaption("Snare");
    f->Name->Change();
    ControllerSettings().ConsoleLockState = 0;
    // A refused rename must also put the old name back on the label, or it would show Snare for a
    // channel still titled Kick.
    EXPECT_EQ(ch->DataRec.Title.str(), "Kick");
    EXPECT_EQ(f->Name->Caption(), "Kick");
    f->Free();
}

TEST_F(ValueTexts, AnUnfoldedWideBussNamesItsLeftLegOnce) {
    tGroup* auxes = Console()->FindGroup(ctAuxOutputs);
    tChannel* aux = nullptr;
    // Empty slots are skipped, and with several wide auxes the last one is used.
    for (tChannel* c : *auxes)
        if (c && c->DataRec.StereoMode > 1) aux = c;
    if (!aux) GTEST_SKIP() << "the session has no wide aux";
    auto* f = CreateForm<TReadoutStripForm>(Form);
    f->Show();
    f->SetChannel(aux);
    f->Name->SetCaption("FX");
    f->Name->SetValue(1);
    f->ChannelLabelValueChange(f->Name);
    // The second call finds the suffix already there and must not make it "FX L L".
    f->ChannelLabelValueChange(f->Name);
    EXPECT_EQ(f->Name->Caption(), "FX L");
    EXPECT_EQ(f->Name->Color(), ChannelLabelColour(1));
    f->Free();
}

} // namespace

} // namespace zx::test_ValueTextsTest
