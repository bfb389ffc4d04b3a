// The AFM object number picker over a loaded session's channels, driven by touches: a free
// number, a number another channel uses (the question, yes and no), the right object of a
// stereo pair, 128 for a stereo pair, and the marks of the numbers in use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel_forms/forms/InputChannel.h"
#include "external/ExternalModules.h"
#include "external/forms/AFMObjectNumberForm.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ConfirmForms.h"

namespace zx::test_AFMObjectNumberFormTest {

using namespace zx::mainunittest;

namespace {

// Runs the picker against real channels of a loaded session and checks what a touch leaves behind.
// The fixture picks two mono channels and one stereo channel that have an external module and
// turns those modules to the AFM kind. A test stores the starting numbers, calls Open, then taps.
// The picker's handler logs the chosen number in Events and writes it to the channel's controller,
// so a test can compare the log, the pressed buttons and the stored numbers. Numbers go in before
// Open, and Owner must be freed before Open is called again, since it overwrites the pointer.
class AFMObjectNumberPicker : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1 << ekAFM;
        // Scans channel IDs 0x0100 to 0x013F. IDs without a channel, and channels whose first
        // module 19 is not an external module, are skipped, so Ext can be dereferenced for the
        // three kept channels.
        for (uint16_t n = 0; n < 64; ++n) {
            tChannel* ch = Console()->FindChannelID(static_cast<uint16_t>(0x0100 | n));
            if (!ch || !Ext(ch)) continue;
            // The first mono channel becomes Mono and the second Other; for later ones the inner
            // conditional just yields Other and assigns nothing.
            if (ch->DataRec.StereoMode == 1) (Mono ? (Other ? Other : Other = ch) : Mono = ch);
            if (ch->DataRec.StereoMode == 2 && !StereoCh) StereoCh = ch;
        }
        ASSERT_NE(Mono, nullptr);
        ASSERT_NE(Other, nullptr);
        ASSERT_NE(StereoCh, nullptr);
        for (tChannel* ch : {Mono, Other, StereoCh}) Ext(ch)->ExternalTypeControl->SetFromSurfaceNow(false, ekAFM);
        testsupport::SettleChanges();
    }
    void TearDown() override {
        // Freed before the base fixture takes down the main form it was created on. The picker
        // belongs to Owner, so it is not freed here.
        if (Owner) Owner->Free();
        // These options are global and outlive the fixture, so they are cleared for the tests that
        // follow.
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        MainFormFixture::TearDown();
    }
    static tExternalModule* Ext(const tChannel* Ch) { return dynamic_cast<tExternalModule*>(Ch->FindFirstModule(19)); }
    // The controller holds a float, so the value is rounded to the nearest integer; a cast alone
    // would turn 39.999 into 39.
    static int32_t Number(const tChannel* Ch) {
        return static_cast<int32_t>(std::lround(Ext(Ch)->ChannelNumberControl->OutputValue));
    }
    static void SetNumber(const tChannel* Ch, int32_t N) {
        Ext(Ch)->ChannelNumberControl->SetFromSurfaceNow(false, static_cast<float>(N));
        testsupport::SettleChanges();
    }
    // The picker for Ch, owned by a strip showing it; the chosen number goes to Ch's object
    // number controller as the expanded view passes it on.
    TAFMObjectNumberForm& Open(tChannel* Ch) {
        Owner = CreateForm<TInputChannelForm>(Form);
        Owner->SetChannel(Ch);
        Owner->Show();
        Picker = CreateForm<TAFMObjectNumberForm>(Owner);
        // The sender's HelpContext carries the number; a null sender counts as 0, meaning no
        // number. The write settles inside the handler, so the controller is up to date when the
        // touch returns.
        Picker->fOnObjectNumberSelected = [this, Ch](TObject* S) {
            const int32_t n = S ? static_cast<const TControl*>(S)->HelpContext : 0;
            Events.push_back(n);
            SetNumber(Ch, n);
        };
        // Beside its owner, on the owner's parent, as the expanded view places it.
        Picker->SetParent(Form);
        Picker->SetLeft(Owner->Left() + Owner->Width());
        Picker->ListObjectNumbersButtons(false);
        Picker->Show();
        return *Picker;
    }
    // C's position is used directly as a coordinate in F, so C must lie directly on F. With Left
    // 10 and Width 20 the tap lands at x 20.
    static void TapAt(TControl& F, const TControl& C) {
        const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        SimulateTouch(F, TTouchAction::Down, x, y);
        SimulateTouch(F, TTouchAction::Up, x, y);
        testsupport::SettleChanges();
    }
    // N counts from 1 and the list from 0, so number 5 is index 4. No page is turned here: for
    // numbers above 64 the caller taps page2Button first.
    void Touch(int32_t N) {
        const TControl& b = *Picker->ObjectNumbersList[static_cast<size_t>(N - 1)];
        TapAt(*Picker, b);
    }
    std::vector<int32_t> Pressed() const {
        std::vector<int32_t> out;
        for (const tPXButton32* b : Picker->ObjectNumbersList)
            if (b->Value() != 0) out.push_back(b->HelpContext);
        return out;
    }

    tChannel *Mono = nullptr, *Other = nullptr, *StereoCh = nullptr;
    TInputChannelForm* Owner = nullptr;
    TAFMObjectNumberForm* Picker = nullptr;
    std::vector<int32_t> Events;
};

TEST_F(AFMObjectNumberPicker, TouchedNumbersByTheirUse) {
    enum tAnswer { NoQuestion, Yes, No };
    struct tCase {
        const char* Name;
        bool Stereo;
        int32_t OtherNumber;   // the other channel's object number first
        int32_t Touched;
        tAnswer Answer;
        std::vector<int32_t> Events, Pressed;
        int32_t OwnAfter, OtherAfter;
    };
    // In the refused row the pair would need 40 and 41, but Other holds 41, so there is no
    // question and no event. At 128 there is no 129 to press, so only one button goes down.
    const tCase cases[] = {
        {"free number", false, 0, 5, NoQuestion, {5}, {5}, 5, 0},
        {"used elsewhere, yes", false, 12, 12, Yes, {12}, {12}, 12, 0},
        {"used elsewhere, no", false, 12, 12, No, {}, {}, 0, 12},
        {"stereo pair", true, 0, 7, NoQuestion, {7}, {7, 8}, 7, 0},
        {"right object used elsewhere", true, 41, 40, NoQuestion, {}, {}, 0, 41},
        {"right object of the own pair", true, 0, 40, NoQuestion, {40}, {40, 41}, 40, 0},
        {"128 cannot start a pair", true, 0, 128, NoQuestion, {128}, {128}, 128, 0},
        {"128 mono", false, 0, 128, NoQuestion, {128}, {128}, 128, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tChannel* own = c.Stereo ? StereoCh : Mono;
        // Starting from 0 keeps the touch from hitting a number the channel already has, which
        // would clear it instead.
        SetNumber(own, 0);
        SetNumber(Other, c.OtherNumber);
        Events.clear();
        TAFMObjectNumberForm& f = Open(own);
        if (c.Touched > 64) TapAt(f, *f.page2Button);
        if (c.OtherNumber != 0) {
            const tPXButton32& used = *f.ObjectNumbersList[static_cast<size_t>(c.OtherNumber - 1)];
            EXPECT_EQ(used.Color(), AFMRoutedColour);
            EXPECT_NE(used.Caption().find(" ("), std::string::npos) << used.Caption();
        }
        Touch(c.Touched);
        EXPECT_EQ(f.Page(), c.Touched > 64 ? 2 : 1);
        ASSERT_EQ(f.ConfirmForm != nullptr, c.Answer != NoQuestion);
        if (tConfirmForm* q = f.ConfirmForm) {
            // The memo ends its one line with a line break.
            EXPECT_EQ(q->MessageMemo->Text(), "Object number is already routed to: " + std::to_string(c.Touched) +
                                                  " and will overwrite this routing. Continue?\r\n");
            // Nothing is pressed while the question is open; the choice waits for the answer.
            EXPECT_TRUE(Pressed().empty());
            TapAt(*q, c.Answer == Yes ? *q->YesButton : *q->NoButton);
            EXPECT_EQ(f.ConfirmForm, nullptr);
        }
        EXPECT_EQ(Events, c.Events);
        EXPECT_EQ(Pressed(), c.Pressed);
        EXPECT_EQ(Number(own), c.OwnAfter);
        EXPECT_EQ(Number(Other), c.OtherAfter);
        // The reverse lookup must agree with the controllers. In the refused row 40 was touched
        // while Other holds 41, so nobody owns 40 and null is expected.
        EXPECT_EQ(ExternalChannels().ReturnChannelOfExtChannel(static_cast<uint16_t>(c.Touched)),
                  c.OwnAfter ? own : (c.OtherAfter == c.Touched ? Other : nullptr));
        // A number taken over is no longer marked as another channel's.
        if (c.Answer == Yes) {
            EXPECT_EQ(f.ObjectNumbersList[static_cast<size_t>(c.Touched - 1)]->Caption(), std::to_string(c.Touched));
            EXPECT_NE(f.ObjectNumbersList[static_cast<size_t>(c.Touched - 1)]->Color(), AFMRoutedColour);
        }
        // 128 of a pair warns, once.
        const bool warned = c.Stereo && c.Touched == 128;
        EXPECT_EQ(!f.MaxObjectNumberExceeded.expired(), warned);
        if (warned) {
            // Holding the first warning through the second call ensures that equal pointers mean
            // the same object, not a new one at a reused address.
            const auto first = f.MaxObjectNumberExceeded.lock();
            f.SetObjectNumber(128);
            EXPECT_EQ(f.MaxObjectNumberExceeded.lock(), first);
        }
        Owner->Free();
        // Cleared so that TearDown does not free the strip a second time.
        Owner = nullptr;
        // Rows alternate between Mono and StereoCh, and a row resets only its own channel at the
        // start; a leftover 12 on Mono would count as used elsewhere in a later stereo row.
        SetNumber(Other, 0);
        SetNumber(own, 0);
    }
}

TEST_F(AFMObjectNumberPicker, TouchingTheChosenNumberAgainMeansNoNumber) {
    SetNumber(Mono, 0);
    TAFMObjectNumberForm& f = Open(Mono);
    TapAt(f, *f.page2Button);
    Touch(70);
    EXPECT_EQ(f.Page(), 2);
    EXPECT_EQ(Number(Mono), 70);
    Touch(70);
    // The second touch of 70 still raises the event, this time with 0, and that is what clears the
    // controller.
    EXPECT_EQ(Events, (std::vector<int32_t>{70, 0}));
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(Number(Mono), 0);
    // The pages: the other page's buttons lie behind.
    TapAt(f, *f.page1Button);
    EXPECT_EQ(f.Page(), 1);
    EXPECT_EQ(f.page2Button->Value(), 0);
    Touch(3);
    EXPECT_EQ(Number(Mono), 3);
    // Its own number on a mono channel keeps the template's colour.
    f.ListObjectNumbersButtons(false);
    // Index 2 is number 3, now stored on this channel; index 3 is number 4, which no channel was
    // given here.
    EXPECT_EQ(f.ObjectNumbersList[2]->Color(), f.ObjectButton->Color());
    EXPECT_EQ(f.ObjectNumbersList[3]->Color(), AFMInactiveColour);
}

} // namespace

} // namespace zx::test_AFMObjectNumberFormTest
