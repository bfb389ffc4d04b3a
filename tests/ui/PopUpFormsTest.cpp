/*
 * Shows warnings, confirmations and progress forms through their free functions and drives them as
 * a user would, with simulated touches, keys and hand-fired timer ticks. The tests then read
 * captions, geometry and the global records of which form is shown. Closing a form and destroying
 * it are separate steps: a closed form can still be read until Flush runs, and tests that check
 * destruction hold a weak token or count components afterwards. Forms shown without an answer
 * pointer return at once, while a confirmation with one blocks until it is answered.
 */
#include <gtest/gtest.h>

#include "tests/ui/TouchTestSupport.h"
#include "foundation/WarningPopUps.h"
#include "ui/ProgressForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PopUpFormsTest {

using namespace zx;
using namespace zx::testing;

namespace {

class PopUps : public TouchFixture {
protected:
    static std::string Lines(int32_t N) {
        std::string s;
        for (int32_t i = 0; i < N; ++i) s += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
        return s;
    }
    // Looks only at components owned by Main, so a pop-up owned by a surface form is not counted.
    int32_t WarningForms() const {
        int32_t n = 0;
        for (int32_t i = 0; i < Main->ComponentCount(); ++i)
            if (dynamic_cast<TWarningForm*>(Main->Components(i))) ++n;
        return n;
    }
};

// ==== Warning and information pop-ups ====

TEST_F(PopUps, TheFirstLineOfAMessageIsTheTitle) {
    // Either kind of line break ends the title. Without a break the whole message goes to the
    // memo, and the title falls back to "Warning" or "Information" by the kind of pop-up.
    struct Case {
        const char* Message;
        bool Warning;
        const char* Title;
        const char* Text;
    } cases[] = {
        {"Disk\r\nThe disk is full", true, "Disk", "The disk is full"},
        {"Disk\nThe disk is full", true, "Disk", "The disk is full"},
        {"The disk is full", true, "Warning", "The disk is full"},
        {"Saved", false, "Information", "Saved"},
    };
    for (const Case& c : cases) {
        TWarningForm* w = c.Warning ? ShowWarning(c.Message, 0) : ShowInformation(c.Message, 0);
        EXPECT_EQ(w->TitleLabel1->Caption(), c.Title);
        EXPECT_EQ(w->TitleLabel2->Caption(), c.Title);
        // Comparing with a one-element list also proves that the title line is not repeated in the
        // memo.
        EXPECT_EQ(w->MessageMemo->Lines(), std::vector<std::string>{c.Text});
        EXPECT_EQ(w->InfoWarningLabel->Caption(), c.Warning ? "!" : "i");
        EXPECT_EQ(w->InfoWarningLabel->Font().Color(), c.Warning ? clMaroon : clBlue);
        EXPECT_EQ(w->Owner(), Main);
        EXPECT_TRUE(w->VisibleFlag());
        EXPECT_EQ(w->FormStyle(), fsStayOnTop);
        w->Free();
    }
}

TEST_F(PopUps, APopUpFitsItsMessageAndIsCentredOnItsScreen) {
    TWarningForm* two = ShowWarning("Title\r\n" + Lines(2), 0);
    TWarningForm* four = ShowWarning("Title\r\n" + Lines(4), 0);
    // Taking the difference cancels the title and the borders: two more lines make 28 pixels, so
    // 14 a line.
    EXPECT_EQ(four->Height() - two->Height(), 28);
    EXPECT_EQ(two->Left(), (1536 - two->Width()) / 2);
    EXPECT_EQ(two->Top(), (1000 - two->Height()) / 2);
    // A short message narrows the form; a long line widens it.
    EXPECT_LT(two->Width(), 262);
    TWarningForm* wide = ShowWarning("Title\r\n" + std::string(70, 'W'), 0);
    EXPECT_GE(wide->MessageMemo->Width(), TextWidthOf(wide->Font(), std::string(70, 'W')) + 20);
    EXPECT_FALSE(wide->MessageMemo->WordWrap());
    // 200 letters would need more than the 1536 pixels of the main screen, so the width stops
    // there and wrapping has to come on, where the 70-letter line above kept it off.
    TWarningForm* wider = ShowWarning("Title\r\n" + std::string(200, 'W'), 0);
    EXPECT_EQ(wider->Width(), 1536);
    EXPECT_TRUE(wider->MessageMemo->WordWrap());
    // 200 lines at 14 pixels need 2800, so the height stops at 2048 and the rest is reached by the
    // scroll bar.
    TWarningForm* tall = ShowWarning("Title\r\n" + Lines(200), 0);
    EXPECT_EQ(tall->Height(), 2048);
    EXPECT_EQ(tall->MessageMemo->ScrollBars(), ssVertical);
    for (TWarningForm* w : {two, four, wide, wider, tall}) w->Free();

    // Surface screens own their pop-ups; an unknown or missing screen gives the main form.
    TForm* surface = CreateForm<TForm>(nullptr);
    surface->SetBounds(1536, 0, 1024, 768);
    // The screen number passed to ShowInformation is the index into this array, so the form has to
    // be stored here before the call.
    TouchServices().SurfaceScreenForms[2] = surface;
    TWarningForm* onSurface = ShowInformation("Bank switched", 2);
    EXPECT_EQ(onSurface->Owner(), surface);
    // The surface starts at 1536, so its own left has to be added to the centring offset.
    EXPECT_EQ(onSurface->Left(), 1536 + (1024 - onSurface->Width()) / 2);
    TWarningForm* onMain = ShowInformation("Bank switched", 3);
    EXPECT_EQ(onMain->Owner(), Main);
    TWarningForm* unknown = ShowInformation("Bank switched", 9);
    EXPECT_EQ(unknown->Owner(), Main);
    surface->Free();
}

// A numbered warning announces its number once when it goes: closed (the fade's end, its close
// button), or freed with the surface screen that owns it.
TEST_F(PopUps, ANumberedWarningAnnouncesItsClosingOnce) {
    std::vector<int32_t> closed;
    // The handler holds a reference to the list, which is therefore declared before the
    // subscription.
    tSubscription heard = WarningPopUps().Closed.Subscribe([&](int32_t n) { closed.push_back(n); });
    const int32_t first = ShowNumberedWarning("One", 0);
    const int32_t second = ShowNumberedWarning("Two", 0);
    // Numbers are nonzero and differ between pop-ups, so a listener can tell which one went.
    EXPECT_NE(first, 0);
    EXPECT_NE(second, first);
    ASSERT_EQ(WarningForms(), 2);
    // A new component is appended to its owner's list, so the last one is the second warning; its
    // number is checked below.
    auto* w = dynamic_cast<TWarningForm*>(Main->Components(Main->ComponentCount() - 1));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PopUpNumber, second);
    w->Close();
    // The second Close must not announce the number again. The list is read after Flush, so a late
    // duplicate would show too.
    w->Close();
    Flush();
    EXPECT_EQ(closed, (std::vector<int32_t>{second}));

    TForm* surface = CreateForm<TForm>(nullptr);
    surface->SetBounds(1536, 0, 1024, 768);
    TouchServices().SurfaceScreenForms[1] = surface;
    const int32_t onSurface = ShowNumberedWarning("Three", 1);
    // The warning is never closed here; it goes because its owner destroys it, and that path has
    // to announce the number as well.
    surface->Free();
    // The form is gone, so the slot is cleared before anything can look it up again.
    TouchServices().SurfaceScreenForms[1] = nullptr;
    Flush();
    EXPECT_EQ(closed, (std::vector<int32_t>{second, onSurface}));
}

TEST_F(PopUps, APopUpWaitsThenFadesAndCloses) {
    TWarningForm* w = ShowWarning("One line", 0);
    // The form sets this variable to null when it closes, which is how the end of the test sees
    // the closing without touching a freed form.
    w->SetVarPointer(&w);
    EXPECT_EQ(w->WaitCount, (1 + 2) * 20);   // a line and the display time, in 50 ms ticks
    EXPECT_EQ(w->FadeTimer->Interval(), 50u);
    w->SetFocus();   // the fade runs only while the application is active
    Application().ProcessMessages();
    ASSERT_TRUE(Application().Active());
    // Set afresh, so that ticks which may have run while messages were processed do not upset the
    // count below.
    w->WaitCount = 60;
    // 59 ticks leave one to wait. The sixtieth starts the fade but does not yet lower the alpha,
    // which is still 255 after it.
    for (int i = 0; i < 59; ++i) w->FadeTimer->Fire();
    EXPECT_FALSE(w->Fading);
    w->FadeTimer->Fire();
    EXPECT_TRUE(w->Fading);
    EXPECT_EQ(w->AlphaBlendValue(), 255);
    std::vector<int> alphas;
    // The expected values fit a step that starts at 5 and grows by one each tick: 255, 250, 244,
    // 237. Eighteen steps, 5 to 22, add up to 243 and leave 12; the next step of 23 would pass
    // zero, so that tick closes the form.
    for (int i = 0; i < 18; ++i) {
        w->FadeTimer->Fire();
        alphas.push_back(w->AlphaBlendValue());
    }
    EXPECT_EQ(alphas[0], 250);
    EXPECT_EQ(alphas[1], 244);
    EXPECT_EQ(alphas[2], 237);
    EXPECT_EQ(alphas[17], 12);
    ASSERT_NE(w, nullptr);
    w->FadeTimer->Fire();   // the nineteenth tick closes it
    EXPECT_EQ(w, nullptr);
}

TEST_F(PopUps, TouchingAPopUpStopsOrStartsTheFade) {
    TWarningForm* w = ShowWarning("One line", 0);
    w->SetFocus();
    Application().ProcessMessages();
    // A point of the form that no control takes: below the symbol, left of the message.
    TPoint p{10, w->ClientHeight() - 6};
    // Starts the fade directly, without counting down the wait.
    w->Fade();
    w->FadeTimer->Fire();
    // The alpha must have dropped first, or the return to 255 after the tap would prove nothing.
    ASSERT_LT(w->AlphaBlendValue(), 255);
    Tap(*w, p.X, p.Y);
    EXPECT_FALSE(w->Fading);
    EXPECT_EQ(w->AlphaBlendValue(), 255);
    EXPECT_FALSE(w->FadeTimer->Enabled());
    // The wait is set back to the display time alone, 2 * 20 ticks, without the extra 20 that the
    // message's line added when the form was shown.
    EXPECT_EQ(w->WaitCount, 40);
    // With the fade stopped, the next tap starts it at once instead of waiting the 40 ticks.
    Tap(*w, p.X, p.Y);
    EXPECT_TRUE(w->Fading);
    EXPECT_TRUE(w->FadeTimer->Enabled());
    w->Free();

    // A display time of 0 keeps pop-ups until they are closed.
    Globals().MessagePopupTime = 0;
    TWarningForm* kept = ShowInformation("Stays", 0);
    EXPECT_FALSE(kept->FadeTimer->Enabled());
    kept->Free();
}

TEST_F(PopUps, LiveSecurityRefusesProtectedSectionsWithOnePopUp) {
    // The counter is wider than the section type on purpose: a uint8_t would wrap from 255 to 0
    // and the loop would never end.
    for (int32_t s = 0; s <= 255; ++s) ASSERT_TRUE(LiveSecurityAllows(uint8_t(s))) << s;
    ControllerSettings().ConsoleLockState = LockLocked;
    EXPECT_TRUE(LiveSecurityAllows(3));

    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    // Bit s of the mask protects section s, so this protects 3 and 31. Section 0 is refused
    // although its bit is clear, while 1 and 4 are allowed; 32, 40 and 255 lie above bit 31 and
    // are allowed.
    LiveSecurityState().Sections = (1u << 3) | (1u << 31);
    struct Case {
        uint8_t Section;
        bool Allowed;
    } cases[] = {{0, false}, {3, false}, {31, false}, {4, true}, {1, true}, {32, true}, {40, true}, {255, true}};
    for (const Case& c : cases) EXPECT_EQ(LiveSecurityAllows(c.Section), c.Allowed) << int(c.Section);

    auto* button = Make<tPXButton32>(Main);
    // Set to 1 so that the reset to 0 by a refusal can be seen.
    button->SetValue(1);
    EXPECT_FALSE(CheckLiveSecurity(button, 3, 0));
    TWarningForm* popUp = WarningFormsGlobals().LiveSecurityWarning;
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->TitleLabel1->Caption(), "Live Security");
    EXPECT_EQ(popUp->MessageMemo->Lines(), std::vector<std::string>{"Return to Setup state to enable this operation"});
    EXPECT_EQ(button->Value(), 0);
    button->SetValue(1);
    // A second refusal while the pop-up is open keeps the same form instead of stacking another,
    // but still resets the button.
    EXPECT_FALSE(CheckLiveSecurity(button, 3, 0));
    EXPECT_EQ(WarningFormsGlobals().LiveSecurityWarning, popUp);
    EXPECT_EQ(WarningForms(), 1);
    EXPECT_EQ(button->Value(), 0);
    EXPECT_TRUE(CheckLiveSecurity(button, 40, 0));
    // The button may be null; the refusal is then just the return value.
    EXPECT_FALSE(CheckLiveSecurity(nullptr, 0, 0));

    popUp->Close();   // forgotten when it closes
    // The record is cleared by Close itself, before Flush, so a refusal in between cannot pick up
    // a form that is going.
    EXPECT_EQ(WarningFormsGlobals().LiveSecurityWarning, nullptr);
    Flush();
    EXPECT_EQ(WarningForms(), 0);
}

// ==== Confirmation ====

// Freed by its owner without answer or closing (the application at its end), a confirmation is
// no longer the one shown; a newer one stays shown when an older one goes.
TEST_F(PopUps, AConfirmationFreedWithoutClosingIsForgotten) {
    tConfirmForm* older = ShowConfirmForm(Main, Rect(400, 300, 900, 700), "Delete the session?", nullptr, nullptr);
    older->Free();
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    older = ShowConfirmForm(Main, Rect(400, 300, 900, 700), "Delete the session?", nullptr, nullptr);
    tConfirmForm* newer = ShowConfirmForm(Main, Rect(400, 300, 900, 700), "Save the session?", nullptr, nullptr);
    // The older form must clear the record only if it is still the one recorded; here the record
    // already names the newer one.
    older->Free();
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, newer);
    newer->Free();
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
}

TEST_F(PopUps, AConfirmationAnsweredByATouchReachesItsEvent) {
    int calls = 0;
    bool confirmed = false;
    tConfirmForm* sender = nullptr;
    tConfirmForm* f = ShowConfirmForm(Main, Rect(400, 300, 900, 700), "Delete the session?", nullptr,
                                      [&](tConfirmForm* S, bool C) {
                                          ++calls;
                                          sender = S;
                                          confirmed = C;
                                      });
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, f);
    EXPECT_TRUE(f->VisibleFlag());
    EXPECT_EQ(f->TitleLabel1->Caption(), "Please Confirm");
    EXPECT_FALSE(f->CloseButton->Visible());
    // Centred in a rectangle it fits in.
    EXPECT_EQ(f->Left(), (400 + 900 - f->Width()) / 2);
    EXPECT_EQ(f->Top(), (300 + 700 - f->Height()) / 2);
    // The token expires with the form, so destruction can be checked after the pointer has become
    // unusable.
    std::weak_ptr<bool> alive = f->AliveToken();

    TPoint yes = Centre(*f->YesButton);
    SimulateTouch(*f, TTouchAction::Down, yes.X, yes.Y);
    EXPECT_EQ(calls, 0);   // answered on release
    SimulateTouch(*f, TTouchAction::Up, yes.X, yes.Y);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(sender, f);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    // Reading the form is still allowed here, because it is destroyed only in the Flush that
    // follows.
    EXPECT_FALSE(f->VisibleFlag());
    Flush();
    EXPECT_TRUE(alive.expired());
}

TEST_F(PopUps, KeysAnswerTheConfirmation) {
    struct Case {
        uint16_t Key;
        char Char;
        bool Yes;
    } cases[] = {{'N', 'n', false}, {'N', 'N', false}, {VK_ESCAPE, 27, false},
                 {VK_RETURN, 13, true}, {'Y', 'y', true},  {'Y', 'Y', true}};
    for (const Case& c : cases) {
        int calls = 0;
        // Starts as the opposite of the expected answer, so an event that never came could not
        // pass for a right one.
        bool answer = !c.Yes;
        tConfirmForm* f = ShowConfirmForm(Main, Rect(0, 0, 10, 10), "Sure?", nullptr, [&](tConfirmForm*, bool C) {
            ++calls;
            answer = C;
        });
        SimulateKey(*f, c.Key, c.Char);
        EXPECT_EQ(calls, 1) << int(c.Char);
        EXPECT_EQ(answer, c.Yes) << int(c.Char);
        Flush();
    }
}

TEST_F(PopUps, AModalConfirmationStoresItsAnswerWhereTheCallerSays) {
    for (bool yes : {false, true}) {
        // Posted before the form is shown, because the call below does not return until there is
        // an answer; the queued step runs inside the modal loop and taps the button there.
        MainThreadQueue().Post([yes] {
            tConfirmForm* f = ConfirmFormsGlobals().ConfirmForm;
            ASSERT_NE(f, nullptr);
            ASSERT_TRUE(f->Modal());
            TapControl(*f, yes ? *f->YesButton : *f->NoButton);
        });
        // Zero is neither mrYes nor mrNo, so the check below proves that an answer was written.
        uint8_t answer = 0;
        ShowConfirmForm(Main, Rect(400, 300, 900, 700), "Overwrite?", &answer, nullptr);
        EXPECT_EQ(answer, yes ? mrYes : mrNo);
        Flush();
    }
    // Without an answer place and without an event it just shows.
    tConfirmForm* f = ShowConfirmForm(Main, Rect(400, 300, 900, 700), "Overwrite?", nullptr, nullptr);
    EXPECT_FALSE(f->Modal());
    TapControl(*f, *f->NoButton);
    EXPECT_FALSE(f->VisibleFlag());
    Flush();
}

TEST_F(PopUps, TheConfirmationFitsItsMessage) {
    // An event and no answer pointer make the call return at once, which lets the three forms
    // stand open together.
    tConfirmForm* two = ShowConfirmForm(Main, Rect(0, 0, 10, 10), Lines(2), nullptr, [](tConfirmForm*, bool) {});
    tConfirmForm* four = ShowConfirmForm(Main, Rect(0, 0, 10, 10), Lines(4), nullptr, [](tConfirmForm*, bool) {});
    EXPECT_EQ(four->Height() - two->Height(), 28);
    EXPECT_EQ(two->NoButton->Left() - two->YesButton->Left(), 108);
    // A long line widens the form; the buttons stay centred.
    const std::string line(60, 'M');
    tConfirmForm* wide = ShowConfirmForm(Main, Rect(0, 0, 10, 10), line, nullptr, [](tConfirmForm*, bool) {});
    // The growth of the form over its narrow size. With a text 600 pixels wide it would be 600 +
    // 20 - 196 + 6 = 430, and the buttons would move right by half of that, 215.
    int32_t c = TextWidthOf(wide->Font(), line) + 20 - 196 + 6;
    EXPECT_EQ(wide->Width(), two->Width() + c);
    EXPECT_EQ(wide->YesButton->Left(), two->YesButton->Left() + c / 2);
    // The answer buttons take touches 8 pixels around them.
    EXPECT_EQ(two->YesButton->TouchRect, Rect(two->YesButton->Left() - 8, two->YesButton->Top() - 8,
                                              two->YesButton->Left() + 78, two->YesButton->Top() + 40));
    for (tConfirmForm* f : {two, four, wide}) f->Free();
}

TEST_F(PopUps, TheConfirmationGoesBesideItsRectangle) {
    // A small rectangle near the bottom of the screen: the form goes above it.
    tConfirmForm* f = ShowConfirmForm(Main, Rect(700, 950, 760, 980), "Sure?", nullptr, [](tConfirmForm*, bool) {});
    // Below the rectangle only 20 of the screen's 1000 pixels remain, so the form's bottom edge
    // sits on the rectangle's top at 950.
    EXPECT_EQ(f->Top(), 950 - f->Height());
    EXPECT_EQ(f->Left(), (700 + 760 - f->Width()) / 2);
    f->Free();

    // Asked by a form inside the main screen, near its right edge: below the rectangle and
    // clear of the right strip of the main screen.
    auto* owner = CreateForm<TTouchForm>(Main);
    owner->SetBounds(1300, 100, 230, 200);
    // This rectangle is in the owner's client coordinates, so its corner is converted to the
    // screen before it is compared with the form's place.
    TRect r = Rect(100, 40, 130, 60);
    tConfirmForm* g = ShowConfirmForm(owner, r, "Sure?", nullptr, [](tConfirmForm*, bool) {});
    TPoint p2 = owner->ClientToScreen(r.BottomRight());
    EXPECT_EQ(g->Top(), p2.Y);
    // Centring on the rectangle would run into the strip, so the form's right edge is held at 1536
    // - 96 = 1440.
    EXPECT_EQ(g->Left(), 1536 - g->Width() - 96);
    g->Free();
    owner->Free();
}

// ==== Progress ====

TEST_F(PopUps, AProgressFormClosesItselfAtTheEndOfItsMeter) {
    TProgressForm* progress = nullptr;
    ShowProgressForm(progress, "Saving Session ", 1000);
    ASSERT_NE(progress, nullptr);
    // Kept apart, because the form sets the variable itself to null when it closes.
    TProgressForm* f = progress;
    EXPECT_EQ(f->VarPointer(), &progress);
    EXPECT_TRUE(f->VisibleFlag());
    EXPECT_EQ(f->TitleLabel1->Caption(), "Please Wait");
    EXPECT_EQ(f->MessageLabel->Caption(), "Saving Session ");
    EXPECT_EQ(f->Left(), (1536 - f->Width()) / 2);
    EXPECT_EQ(f->Top(), 630);
    // The meter fills the label's width inside its bevel.
    const int32_t label = f->MessageLabel->Width();
    // The parts nest with one pixel a side: for a label 200 wide the bevel has 198 and the meter
    // 196. The glyph picture is twice the meter's width, 392.
    EXPECT_EQ(f->ProgressBevel->Width(), label - 2);
    EXPECT_EQ(f->ProgressMeter->Width(), label - 4);
    EXPECT_EQ(f->ProgressMeter->Glyphs()->Width(), label * 2 - 8);
    EXPECT_EQ(f->ProgressMeter->Height(), f->ProgressMeterBitmap->Height() + 4);
    EXPECT_EQ(f->ProgressMeter->Left(), (f->Width() - f->ProgressMeter->Width()) / 2);
    EXPECT_EQ(f->ProgressBevel->Left(), f->ProgressMeter->Left() - 1);

    f->UpdatePosition(500);
    // The position read back may differ a little from the one set, so 2 either way is accepted.
    EXPECT_NEAR(f->GetPosition(), 500, 2);
    EXPECT_NE(progress, nullptr);
    // Lit on the left of the level, unlit on the right.
    f->PaintNow();
    tHMeter32& m = *f->ProgressMeter;
    TColor lit = f->Canvas().Pixel(m.Left() + 5, m.Top() + 4);
    TColor unlit = f->Canvas().Pixel(m.Left() + m.Width() - 5, m.Top() + 4);
    EXPECT_EQ(unlit, 0x303030u);
    EXPECT_GT(GetBValue(lit), 0x80);
    f->UpdateMessage("Saving Snapshots");
    EXPECT_EQ(f->MessageLabel->Caption(), "Saving Snapshots");

    std::weak_ptr<bool> alive = f->AliveToken();
    // Reaching the maximum given to ShowProgressForm closes the form and clears the variable at
    // once; the form itself lives until Flush.
    f->UpdatePosition(1000);
    EXPECT_EQ(progress, nullptr);
    Flush();
    EXPECT_TRUE(alive.expired());
}

TEST_F(PopUps, ANewProgressFormReplacesTheOneInTheVariable) {
    TProgressForm* progress = nullptr;
    ShowProgressForm(progress, "Loading Session ", 10);
    TProgressForm* first = progress;
    std::weak_ptr<bool> firstAlive = first->AliveToken();
    // The variable still holds the first form, so this call closes that one and stores the new one
    // in its place.
    ShowProgressForm(progress, "Starting Engine", 10);
    ASSERT_NE(progress, nullptr);
    EXPECT_NE(progress, first);
    EXPECT_FALSE(first->VisibleFlag());
    // The first form is destroyed only now, when the variable already points to the second;
    // clearing it here would lose the form being shown.
    Flush();
    EXPECT_TRUE(firstAlive.expired());
    EXPECT_NE(progress, nullptr);   // freeing the first leaves the variable alone
    progress->UpdatePosition(10);
    EXPECT_EQ(progress, nullptr);
    Flush();

    // A message wider than the label widens the form.
    ShowProgressForm(progress, std::string(200, 'W'), 10);
    // The width stops at that of the main screen, which leaves the centred form at left 0.
    EXPECT_EQ(progress->Width(), 1536);
    EXPECT_EQ(progress->Left(), 0);
    // Closing by hand before the meter is full clears the variable just as reaching the end does.
    progress->Close();
    EXPECT_EQ(progress, nullptr);
}

} // namespace

}  // namespace zx::test_PopUpFormsTest
