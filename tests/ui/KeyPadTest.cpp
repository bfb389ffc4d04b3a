// The on-screen keypads: their layouts, typing into a label's editor through touches on the
// keys, repeat, selection and clipboard, placement beside the edited field, reuse and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/KeyPad.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KeyPadTest {

namespace {

namespace testing {
using namespace ::zx::testing;

// Fixture for tests that open a keypad by starting an edit and then work it through simulated
// touches. Edit() on a label brings up a pad, which the tests find in KeyPadGlobals().KeyPads.
// Touches go to the pad's form at the centre of a key, so the form's own routing has to find that
// key. Return, Cancel and Next take effect through posted messages, so a test calls Flush() before
// it checks what they did. The repeat timer is fired by hand, which keeps the tests free of real
// waiting.
class KeyPads : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        RegisterKeyPads();
        TouchServices().ScreenLayoutFlag = 1;   // placement by the form alone, not the monitor
    }

    // Main owns the label even when Parent is a panel inside it; Left and Top count from Parent.
    tPXLabel32* AddLabel(TWinControl* Parent, int32_t Left, int32_t Top, bool Numeric, const std::string& Caption = "") {
        auto* l = Make<tPXLabel32>(Main);
        l->SetParent(Parent);
        l->SetBounds(Left, Top, 80, 24);
        l->SetEditable(true);
        l->SetNumeric(Numeric);
        l->SetCaption(Caption);
        return l;
    }
    // Gives null both for no pad and for several, so a non-null result also proves that no second
    // keypad is open.
    static TKeyPadForm* OnlyPad() {
        auto& pads = KeyPadGlobals().KeyPads;
        return pads.size() == 1 ? pads[0] : nullptr;
    }
    // The character key that types C (unshifted or shifted).
    static tPXButton32* Key(TKeyPadForm& Pad, char C) {
        // The low byte of Tag is the unshifted code and the next byte the shifted one. '1' + 256 *
        // '!' is 0x2131, so this key is found for '1' (0x31) and for '!' (0x21). The casts to
        // uint8_t let codes above 127 match where char is signed.
        for (tPXButton32* k : Pad.CharacterKeys)
            if (uint8_t(k->Tag & 0xFF) == uint8_t(C) || uint8_t(k->Tag >> 8) == uint8_t(C)) return k;
        // The failure is recorded without stopping the test; returning a real button spares the
        // callers a null check.
        ADD_FAILURE() << "no key for " << C;
        return Pad.CanButton;
    }
    // Leaves the finger down, so a test that uses it ends the touch with Lift() on the same key.
    static void Press(TKeyPadForm& Pad, const tPXButton32* Key) {
        TPoint p = Centre(*Key);
        SimulateTouch(Pad, TTouchAction::Down, p.X, p.Y);
    }
    static void Lift(TKeyPadForm& Pad, const tPXButton32* Key) {
        TPoint p = Centre(*Key);
        SimulateTouch(Pad, TTouchAction::Up, p.X, p.Y);
    }
    static void TapKey(TKeyPadForm& Pad, const tPXButton32* Key) { TapControl(Pad, *Key); }
    // Only picks the keys and never taps Shift: "A" and "a" tap the same key, and the pad's Shift
    // and Caps state decides which character arrives.
    static void Type(TKeyPadForm& Pad, const std::string& Text) {
        for (char c : Text) TapKey(Pad, Key(Pad, c));
    }
    // Lets a countdown of the repeat timer run out (a keypad without editor frees itself).
    static void RunTimer(TKeyPadForm& Pad, int Ticks) {
        // Calls the timer's handler directly, even while the timer is disabled, so a test can also
        // show that a late tick does nothing.
        for (int i = 0; i < Ticks; ++i) Pad.RepeatTimer->Fire();
    }
};

// ---- Layouts ----

struct KeyCase {
    char Types;          // unshifted code
    // Tag is the unshifted code plus 256 times the shifted one. Left and Top are pixels within the
    // pad.
    int32_t Tag, Left, Top;
    const char* Caption;
    // The character in Caption that marks the line break, expected in the key's CRchar. The '-'
    // key uses '&' because '_' is one of the characters it has to show.
    char LineBreak;
};

TEST_F(KeyPads, TheKeyboardHasTheCharacterRowsWithTheirShiftedCodes) {
    tPXLabel32* name = AddLabel(Main, 400, 300, false);
    name->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->DataType, kpAlphanumeric);
    EXPECT_EQ(pad->Width(), 800);
    EXPECT_EQ(pad->Height(), 280);
    EXPECT_EQ(pad->CharacterKeys.size(), 47u);   // 12, 12, 12 and 11 keys
    // Keys are 48 wide and 52 apart, and the rows start at 63, 89, 115 and 89. '=' is the twelfth
    // key of its row: 63 + 11 * 52 = 635. '/' is the eleventh of the last row: 89 + 10 * 52 = 609.
    const KeyCase cases[] = {
        {'1', '1' + 256 * '!', 63, 12, "!_1", '_'},
        {'3', '3' + 256 * 0xA3, 167, 12, "\xA3_3", '_'},
        {'-', '-' + 256 * '_', 583, 12, "_&-", '&'},
        {'=', '=' + 256 * '+', 635, 12, "+_=", '_'},
        {'q', 'q' + 256 * 'Q', 89, 64, "Q", '_'},
        {'a', 'a' + 256 * 'A', 115, 116, "A", '_'},
        {'#', '#' + 256 * '~', 687, 116, "~_#", '_'},
        {'\\', '\\' + 256 * '|', 89, 168, "|_\\", '_'},
        {'/', '/' + 256 * '?', 609, 168, "?_/", '_'},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        tPXButton32* k = Key(*pad, c.Types);
        EXPECT_EQ(k->Tag, c.Tag);
        EXPECT_EQ(k->Left(), c.Left);
        EXPECT_EQ(k->Top(), c.Top);
        EXPECT_EQ(k->Width(), 48);
        EXPECT_EQ(k->Caption(), c.Caption);
        EXPECT_EQ(k->CRchar, c.LineBreak);
        EXPECT_TRUE(k->Visible());
    }
    EXPECT_TRUE(pad->SpaceButton->Visible());
    EXPECT_FALSE(pad->NumReturnButton->Visible());
}

TEST_F(KeyPads, TheNumericPadsHaveDigitsAndTheirOwnKeys) {
    // The integer pad has ten digits and a Next key; the decimal pad has the point as its eleventh
    // character key and no Next.
    struct {
        bool Decimal;
        bool NextShown;
        size_t Keys;
    } cases[] = {{false, true, 10u}, {true, false, 11u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Decimal);
        tPXLabel32* level = AddLabel(Main, 400, 300, true);
        level->Decimal = c.Decimal;
        level->Edit();
        TKeyPadForm* pad = OnlyPad();
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->DataType, c.Decimal ? kpDecimal : kpInteger);
        EXPECT_EQ(pad->Width(), 228);
        EXPECT_EQ(pad->Height(), 228);
        EXPECT_EQ(pad->CharacterKeys.size(), c.Keys);
        const struct {
            char Digit;
            int32_t Left, Top;
        } digits[] = {{'1', 11, 12}, {'3', 115, 12}, {'5', 63, 64}, {'7', 11, 116}, {'9', 115, 116}, {'0', 63, 168}};
        for (const auto& d : digits) {
            tPXButton32* k = Key(*pad, d.Digit);
            // The whole Tag equals the digit, so its upper byte is 0: digits on this pad have no
            // shifted code.
            EXPECT_EQ(k->Tag, d.Digit);
            EXPECT_EQ(k->Caption(), std::string(1, d.Digit));
            EXPECT_EQ(k->Left(), d.Left) << d.Digit;
            EXPECT_EQ(k->Top(), d.Top) << d.Digit;
        }
        EXPECT_EQ(pad->CanButton->BoundsRect(), Bounds(11, 168, 48, 48));
        EXPECT_EQ(pad->DelLeftButton->BoundsRect(), Bounds(167, 12, 48, 48));
        EXPECT_EQ(pad->DelRightButton->BoundsRect(), Bounds(167, 64, 48, 48));
        // Return spans two rows: 48 + 4 + 48 = 100.
        EXPECT_EQ(pad->NumReturnButton->BoundsRect(), Bounds(167, 116, 48, 100));
        EXPECT_TRUE(pad->NumReturnButton->Visible());
        EXPECT_EQ(pad->NextButton->Visible(), c.NextShown);
        // The point key and Next share one place, which is why only one of them is shown.
        if (c.NextShown) EXPECT_EQ(pad->NextButton->BoundsRect(), Bounds(115, 168, 48, 48));
        else EXPECT_EQ(Key(*pad, '.')->BoundsRect(), Bounds(115, 168, 48, 48));
        for (const tPXButton32* hidden : {pad->CapsButton, pad->ShiftLButton, pad->SpaceButton, pad->ReturnButton,
                                          pad->CutButton, pad->SelectButton})
            EXPECT_FALSE(hidden->Visible()) << hidden->Name();
        // The touch areas reach 2 pixels out at the left and top, 3 at the right and bottom.
        EXPECT_EQ(pad->CanButton->TouchRect, (TRect{9, 166, 62, 219}));
        // Ending the edit and then freeing the pad leaves none open, so the pad checked in the
        // next pass is a newly opened one.
        level->EditorExit(level->Editor);
        pad->Free();
    }
}

// ---- Typing ----

TEST_F(KeyPads, TouchesOnTheKeysTypeIntoTheLabelAndOKKeepsTheText) {
    tPXLabel32* name = AddLabel(Main, 400, 300, false, "x");
    int changes = 0;
    name->OnChange = [&](TObject*) { ++changes; };
    name->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(name->Editor, nullptr);
    EXPECT_EQ(pad->Editor(), name->Editor);
    EXPECT_TRUE(pad->Visible());
    // With everything selected, the first typed character replaces the old "x".
    name->Editor->SelectAll();

    Type(*pad, "ab");
    // Shift acts for one character: "1" types "!", then "1" again.
    TapKey(*pad, pad->ShiftLButton);
    // The first tap uses Shift up and gives "!", the second gives "1"; the button's value must
    // then be back at 0.
    Type(*pad, "11");
    EXPECT_EQ(pad->ShiftLButton->Value(), 0);
    // Caps stays: "a" types "A" but "1" stays "1".
    TapKey(*pad, pad->CapsButton);
    Type(*pad, "a1");
    TapKey(*pad, pad->CapsButton);
    TapKey(*pad, pad->SpaceButton);
    Type(*pad, "3");
    TapKey(*pad, pad->DelLeftButton);   // backspace
    // The parts are "ab", "!1", "A1" and the space; the "3" has been taken back by the backspace.
    EXPECT_EQ(name->Editor->Text(), "ab!1A1 ");
    // Typing changes only the editor. The label keeps its caption until Return is handled.
    EXPECT_EQ(name->Caption(), "x");

    TapKey(*pad, pad->ReturnButton);
    Flush();   // the key-down is posted to the editor
    EXPECT_EQ(name->Caption(), "ab!1A1 ");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(name->Editor, nullptr);

    // The keypad has let the editor go and closes after its countdown.
    EXPECT_EQ(pad->Editor(), nullptr);
    EXPECT_TRUE(pad->RepeatTimer->Enabled());
    // Five ticks must leave the pad open and the sixth closes it. Flushing after the fifth shows
    // that no release is already under way, and the ASSERT keeps the next tick from reaching a
    // freed pad.
    RunTimer(*pad, 5);
    Flush();
    ASSERT_EQ(OnlyPad(), pad);
    RunTimer(*pad, 1);
    Flush();
    // The pad has freed itself by now, so only the global list may be examined, not the pointer.
    EXPECT_TRUE(KeyPadGlobals().KeyPads.empty());
}

TEST_F(KeyPads, CancelDiscardsAndTheLabelsLimitHoldsTheText) {
    tPXLabel32* code = AddLabel(Main, 400, 300, false, "ok");
    code->MaxLength = 3;
    code->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    code->Editor->SelectAll();
    // "w" replaces the selected "ok", "x" and "y" fill the three places, and "z" is dropped.
    Type(*pad, "wxyz");
    EXPECT_EQ(code->Editor->Text(), "wxy");
    TapKey(*pad, pad->CanButton);
    Flush();
    EXPECT_EQ(code->Caption(), "ok");
    EXPECT_EQ(code->Editor, nullptr);
    EXPECT_EQ(pad->Editor(), nullptr);
}

TEST_F(KeyPads, TheNumericPadTypesDigitsAndTheMinusKeyWhenAllowed) {
    tPXLabel32* level = AddLabel(Main, 400, 300, true, "0");
    level->Decimal = true;
    level->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    level->Editor->SelectAll();
    // Allowing negative numbers turns the Cancel key into a minus key, caption and code alike.
    KeyPadAllowNegative(level->Editor);
    EXPECT_EQ(pad->CanButton->Caption(), "-");
    EXPECT_EQ(pad->CanButton->Tag, '-');
    TapKey(*pad, pad->CanButton);
    Type(*pad, "12.5");
    // Numeric pads have their own Return key; ReturnButton is hidden on them.
    TapKey(*pad, pad->NumReturnButton);
    Flush();
    EXPECT_EQ(level->Caption(), "-12.5");
}

TEST_F(KeyPads, AHeldBackspaceRepeatsAfterItsDelay) {
    tPXLabel32* name = AddLabel(Main, 400, 300, false, "abcdefgh");
    name->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    // Puts the caret behind the eighth character, so that each backspace has something to delete.
    name->Editor->SetSelStart(8);
    Press(*pad, pad->DelLeftButton);
    EXPECT_EQ(name->Editor->Text(), "abcdefg");   // at once
    EXPECT_TRUE(pad->RepeatTimer->Enabled());
    EXPECT_EQ(pad->RepeatTimer->Interval(), 55u);
    // Eight ticks of 55 ms are 440 ms and delete nothing; the ninth, at 495 ms, makes the first
    // repeat.
    RunTimer(*pad, 8);   // about half a second of delay
    EXPECT_EQ(name->Editor->Text(), "abcdefg");
    RunTimer(*pad, 1);
    EXPECT_EQ(name->Editor->Text(), "abcdef");
    RunTimer(*pad, 2);   // then one at every tick
    EXPECT_EQ(name->Editor->Text(), "abcd");
    Lift(*pad, pad->DelLeftButton);
    EXPECT_FALSE(pad->RepeatTimer->Enabled());
    // Ticks that still arrive after the key is lifted must not delete anything.
    RunTimer(*pad, 3);
    EXPECT_EQ(name->Editor->Text(), "abcd");
    // Enter does not repeat.
    Press(*pad, pad->ReturnButton);
    EXPECT_FALSE(pad->RepeatTimer->Enabled());
    Lift(*pad, pad->ReturnButton);
}

TEST_F(KeyPads, SelectArrowsCutCopyPasteAndDelete) {
    // The test overwrites the clipboard, so its text is kept here and put back at the end. The
    // only ASSERT comes before the first cut, so a failed check after that does not skip the
    // restoring.
    const std::string saved = ClipboardText();
    tPXLabel32* name = AddLabel(Main, 400, 300, false, "Stage Left");
    name->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    tPXEdit32* e = name->Editor;
    e->SetSelStart(0);
    TapKey(*pad, pad->RightButton);
    TapKey(*pad, pad->LeftButton);
    TapKey(*pad, pad->LeftButton);   // not before the start
    EXPECT_EQ(e->SelStart(), 0);
    // Select and the right arrow select "Stage"; the left arrow gives one back.
    TapKey(*pad, pad->SelectButton);
    // Six steps select "Stage " with its space; the step back leaves the five letters.
    for (int i = 0; i < 6; ++i) TapKey(*pad, pad->RightButton);
    TapKey(*pad, pad->LeftButton);
    EXPECT_EQ(e->SelLength(), 5);
    TapKey(*pad, pad->CutButton);
    EXPECT_EQ(ClipboardText(), "Stage");
    EXPECT_EQ(e->Text(), " Left");
    // Cutting also switches Select off, so later arrows move the caret without selecting.
    EXPECT_EQ(pad->SelectButton->Value(), 0);
    // Paste at the end; Del deletes the character after the caret.
    e->SetSelStart(5);
    TapKey(*pad, pad->PasteButton);
    EXPECT_EQ(e->Text(), " LeftStage");
    e->SetSelStart(0);
    TapKey(*pad, pad->DelRightButton);
    EXPECT_EQ(e->Text(), "LeftStage");
    // Without Select, an arrow ends a selection.
    e->SetSelStart(0);
    e->SetSelLength(4);
    TapKey(*pad, pad->CopyButton);
    EXPECT_EQ(ClipboardText(), "Left");
    TapKey(*pad, pad->RightButton);
    EXPECT_EQ(e->SelLength(), 0);
    // The selection ended at 4, and the arrow moves one step on from there to 5.
    EXPECT_EQ(e->SelStart(), 5);
    SetClipboardText(saved);
}

TEST_F(KeyPads, KeysDoNothingWithoutAnEditor) {
    tPXLabel32* name = AddLabel(Main, 400, 300, false, "same");
    name->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    tPXEdit32* editor = name->Editor;
    // Detaches only the pad. The label's edit goes on, so the editor still exists and its text can
    // be checked below.
    pad->EditorExit(editor);
    Type(*pad, "zz");
    TapKey(*pad, pad->ReturnButton);
    Flush();
    EXPECT_EQ(editor->Text(), "same");
    // A key tapped without an editor must not be left repeating.
    EXPECT_FALSE(pad->RepeatKey);
}

TEST_F(KeyPads, NextGoesOnToTheNextLabelAndShiftedNextBack) {
    tPXLabel32* first = AddLabel(Main, 100, 300, false, "one");
    tPXLabel32* second = AddLabel(Main, 300, 300, false, "two");
    first->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    TapKey(*pad, pad->NextButton);
    Flush();
    EXPECT_EQ(Indicators32Globals().EditingLabel, second);
    ASSERT_EQ(OnlyPad(), pad);   // the same keypad goes along
    EXPECT_EQ(pad->Editor(), second->Editor);
    // Shift holds for the posted Tab, so the search runs backwards.
    TapKey(*pad, pad->ShiftRButton);
    TapKey(*pad, pad->NextButton);
    Flush();
    EXPECT_EQ(Indicators32Globals().EditingLabel, first);
    EXPECT_EQ(pad->Editor(), first->Editor);
    // The Shift state that the Tab was handled with must not outlast it.
    EXPECT_FALSE(ShiftKeyDown());
}

TEST_F(KeyPads, AGridsCellEditorGetsEnterThroughTheGridAndShiftTabMovesUp) {
    auto* grid = Make<TStringGrid>(Main);
    grid->SetParent(Main);
    grid->SetBounds(100, 100, 400, 300);
    // The edit is owned by the grid and sits in it, with no label behind it, so the pad's keys
    // have to work through the grid.
    auto* cell = Make<tPXEdit32>(grid);
    cell->SetParent(grid);
    cell->SetBounds(10, 30, 100, 20);
    std::vector<uint16_t> keys;
    std::string chars;
    // Both handlers record the key and then zero it, the usual way to mark a key as handled.
    grid->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) {
        keys.push_back(Key);
        Key = 0;
    };
    grid->OnKeyPress = [&](TObject*, char& C) {
        chars += C;
        C = 0;
    };
    ShowKeyPadForEdit(cell, cell->BoundsRect(), false);
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->DataType, kpAlphanumeric);
    // Backwards out of the cell: the grid moves up at the touch, nothing is posted.
    TapKey(*pad, pad->ShiftLButton);
    TapKey(*pad, pad->NextButton);
    Flush();
    EXPECT_EQ(keys, std::vector<uint16_t>{VK_UP});
    EXPECT_TRUE(chars.empty());
    // OK reaches the grid as a character, once the posted message is handled.
    TapKey(*pad, pad->ReturnButton);
    EXPECT_TRUE(chars.empty());
    Flush();
    EXPECT_EQ(chars, "\r");
    // Return arrives through OnKeyPress alone; the count still holds just the earlier VK_UP.
    EXPECT_EQ(keys.size(), 1u);
    // Takes the cell away from the pad before the fixture tears both down.
    pad->EditorExit(cell);
}

TEST_F(KeyPads, AKeypadOfItsOwnOpensBelowAFormAndTypesIntoAMemo) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 40, 300, 200);
    form->Show();
    auto* notes = Make<TMemo>(form);
    notes->SetParent(form);
    notes->SetBounds(10, 10, 280, 180);
    TKeyPadForm* pad = ShowKeyPadForm(form, notes);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->Owner(), &Application());
    EXPECT_EQ(pad->Editor(), notes);
    // The expected place depends on the monitor the test runs on, so it is worked out from that
    // monitor's bounds.
    const TMonitorInfo monitor = Monitor(MonitorIndexAt({50, 40}));
    // At the form's left, moved left to fit the monitor's right edge.
    EXPECT_EQ(pad->Left(), 50 + 800 > monitor.Bounds.Right ? monitor.Bounds.Right - 800 : 50);
    // The form ends at 40 + 200 = 240 and the pad is 280 high. If 520 lies beyond the monitor's
    // bottom, the pad goes above the form, at 40 - 280.
    EXPECT_EQ(pad->Top(), 240 + 280 > monitor.Bounds.Bottom ? 40 - 280 : 240);
    EXPECT_EQ(pad->Width(), 800);
    Type(*pad, "hi");
    TapKey(*pad, pad->SpaceButton);
    Type(*pad, "5");
    TapKey(*pad, pad->DelLeftButton);
    // The "5" is gone again, and the memo's text ends in a line break although Return was not
    // tapped.
    EXPECT_EQ(notes->Text(), "hi \r\n");
    // The application owns this pad, so freeing the form would not free it. It goes first, while
    // the memo it serves still exists.
    pad->Free();
    form->Free();
}

// ---- Placement, reuse and modes ----

TEST_F(KeyPads, ANumericFieldInANarrowStripGetsItsPadCentredBelowOrAbove) {
    auto* strip = Make<TPanel>(Main);
    strip->SetParent(Main);
    strip->SetBounds(500, 100, 100, 800);
    // Within Main this field runs from 100 + 20 = 120 to 144, and the one below starts at 100 +
    // 700 = 800.
    tPXLabel32* high = AddLabel(strip, 10, 20, true);
    tPXLabel32* low = AddLabel(strip, 10, 700, true);
    // Centred on the strip (500 + 50 - 114), just below the field (100 + 44 + 2).
    high->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->BoundsRect(), Bounds(436, 146, 228, 228));
    // Near the bottom of the form it opens above the field (800 - 228 - 3).
    low->Edit();
    ASSERT_EQ(OnlyPad(), pad);   // the same keypad serves the next field of the form
    EXPECT_EQ(pad->Editor(), low->Editor);
    EXPECT_EQ(pad->BoundsRect(), Bounds(436, 569, 228, 228));
    // The alphanumeric keyboard is centred on the form.
    tPXLabel32* name = AddLabel(Main, 100, 300, false);
    name->Edit();
    // A non-null result shows that the numeric pad has given way to the keyboard, so the old
    // pointer is not used again.
    TKeyPadForm* keyboard = OnlyPad();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->DataType, kpAlphanumeric);
    // The middle is 368 + 400 = 768, which rests on the width the fixture gives Main. The top is
    // just below the field: 300 + 24 + 2 = 326.
    EXPECT_EQ(keyboard->BoundsRect(), Bounds(368, 326, 800, 280));
}

TEST_F(KeyPads, NearTheMonitorsBottomThePadOpensAboveUnlessTheLayoutIsTall) {
    const TMonitorInfo monitor = Monitor(MonitorIndexAt(Main->ClientOrigin()));
    // Puts the field's top 100 pixels above the monitor's bottom, in Main's own coordinates. A pad
    // 228 high cannot fit below it there.
    const int32_t fieldTop = monitor.Bounds.Bottom - Main->ClientOrigin().Y - 100;
    // Opening above takes 231 pixels, so the field needs at least that much room over it.
    ASSERT_GT(fieldTop, 300);
    // Makes the form reach far below the field, so that judged by the form alone the pad does fit
    // underneath.
    Main->SetHeight(fieldTop + 500);
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        TouchServices().ScreenLayoutFlag = flag;
        tPXLabel32* level = AddLabel(Main, 400, fieldTop, true);
        level->Edit();
        TKeyPadForm* pad = OnlyPad();
        ASSERT_NE(pad, nullptr);
        // Below means 24 for the field plus 2; above means 228 for the pad plus 3.
        EXPECT_EQ(pad->Top(), flag == 1 ? fieldTop + 26 : fieldTop - 231);
        level->EditorExit(level->Editor);
        pad->Free();
    }
}

TEST_F(KeyPads, TheModeChoosesWhichKeypadsOpen) {
    struct {
        uint8_t Mode;
        // Whether a pad opens for a text label and for a numeric one. NumberWidth is 0 where none
        // opens; mode 3 gives the wider pad.
        bool Text, Number;
        int32_t NumberWidth;
    } cases[] = {{0, false, false, 0}, {1, true, true, 228}, {2, false, true, 228}, {3, false, true, 296}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        KeyPadGlobals().KeyPadMode = c.Mode;
        tPXLabel32* name = AddLabel(Main, 100, 100, false);
        name->Edit();
        EXPECT_EQ(OnlyPad() != nullptr, c.Text);
        name->EditorExit(name->Editor);
        tPXLabel32* level = AddLabel(Main, 100, 200, true);
        level->Edit();
        // In mode 1 the text label's keyboard has not been freed by the test, so a result here
        // also shows that the numeric pad replaced it.
        TKeyPadForm* pad = OnlyPad();
        EXPECT_EQ(pad != nullptr, c.Number);
        if (pad) {
            EXPECT_EQ(pad->DataType, kpInteger);
            EXPECT_EQ(pad->Width(), c.NumberWidth);
        }
        // The loop below ends only because freeing a pad takes it out of the list.
        level->EditorExit(level->Editor);
        while (!KeyPadGlobals().KeyPads.empty()) KeyPadGlobals().KeyPads.front()->Free();
    }
}

TEST_F(KeyPads, ClosingAFormEndsTheEditsItsKeypadsServe) {
    auto* form = CreateForm<TTouchForm>(Main);
    form->SetBounds(200, 100, 400, 300);
    form->Show();
    auto* name = Make<tPXLabel32>(form);
    name->SetParent(form);
    name->SetBounds(20, 60, 100, 24);
    name->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->Owner(), Main);   // the keypad belongs to the top-level form
    auto* enter = Make<tPXButton32>(form);
    enter->SetParent(form);
    KeyPadSetEnterButton(enter);
    EXPECT_EQ(pad->CallingButton, enter);
    form->Close();
    // Main owns the pad, so it outlives the closed form. It must drop both its editor and its
    // calling button, which belong to that form.
    EXPECT_EQ(pad->Editor(), nullptr);
    EXPECT_EQ(pad->CallingButton, nullptr);
    // The pad is not closed at once: the same countdown as after Return is running.
    EXPECT_TRUE(pad->RepeatTimer->Enabled());
    Flush();
}

TEST_F(KeyPads, ShiftAndTheUnitColumnAreReportedToTheEditsCaller) {
    KeyPadGlobals().KeyPadMode = 3;
    tPXLabel32* delay = AddLabel(Main, 400, 300, true, "250");
    delay->Edit();
    TKeyPadForm* pad = OnlyPad();
    ASSERT_NE(pad, nullptr);
    tPXEdit32* e = delay->Editor;
    EXPECT_FALSE(KeyPadIsShifted(e));
    // Sets the button's value directly, since only the reported state matters here, not the touch.
    pad->ShiftRButton->SetValue(1);
    EXPECT_TRUE(KeyPadIsShifted(e));
    pad->ShiftRButton->SetValue(0);

    int unitChanges = 0;
    // The 4 picks the unit and the 3 becomes the caption of BPBReadout; the callback runs when a
    // unit key is tapped.
    KeyPadShowUnitButtons(e, 4, 3, [&](TObject*) { ++unitChanges; });
    // Listed by unit number, so that unit 4 is the last entry, FramesButton, and the only one
    // expected to be on.
    const tPXButton32* units[] = {pad->SecondsButton, pad->FeetButton, pad->MetresButton, pad->BPMButton,
                                  pad->FramesButton};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(units[i]->Visible());
        EXPECT_EQ(units[i]->Value(), i == 4 ? 1 : 0) << units[i]->Name();
    }
    EXPECT_EQ(pad->BPBReadout->Caption(), "3");
    // The readout gets its caption but stays hidden while this unit is chosen.
    EXPECT_FALSE(pad->BPBReadout->Visible());
    // All three characters of "250" are selected, so the next typed digit would replace the
    // number.
    EXPECT_EQ(e->SelLength(), 3);
    TapKey(*pad, pad->FeetButton);
    EXPECT_EQ(unitChanges, 1);
}

} // namespace zx::testing

}  // namespace

}  // namespace zx::test_KeyPadTest
