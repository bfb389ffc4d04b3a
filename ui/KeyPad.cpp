/*
 * Puts a keyboard or number pad on the screen that types into an edit box. ShowKeyPadForEdit
 * chooses the kind and the place, then reuses the top-level form's pad or creates one. The
 * constructor makes the fixed keys, and FormCreate adds the characters and puts the pad on the
 * shared KeyPads list, which the destructor takes it off. Each typing key carries its code in Tag:
 * a touch sends it through ProcessKeyPress, a release posts Tab, Enter and Escape. One timer both
 * repeats a held key and frees a pad whose edit has gone, so entering and leaving an edit must
 * reset it.
 */
#include "ui/KeyPad.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/Upward.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Input.h"
#include "platform/UnitState.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// TColor holds red in the low byte and blue in the high one, so 0x000080 is a dark red and
// 0xFF0000 is blue.
constexpr TColor clKeyMaroon = 0x000080;
constexpr TColor clKeyGreen = 0x008000;
constexpr TColor clKeyPurple = 0x800080;
constexpr TColor clKeyBlue = 0xFF0000;
constexpr TColor clKeyFace = 0x505050;
constexpr TColor clKeyPadColour = 0x323232;

constexpr int32_t KeySize = 48;
// A key plus a gap of 4. The form sizes follow from the key positions: the last numeric column
// ends at 3 * 52 + 11 + 48 = 215 and the last row at 216, which leaves a margin of about 12 within
// 228.
constexpr int32_t KeyPitch = 52;
constexpr int32_t AlphaWidth = 800;
constexpr int32_t AlphaHeight = 280;
constexpr int32_t NumericSize = 228;
constexpr int32_t NumericUnitsWidth = 296;
constexpr int32_t LeftStrip = 96;

// The character rows of the keyboard, unshifted and shifted (Windows-1252; 0: no key).
struct tKeyRow {
    std::array<char, 12> Unshifted, Shifted;
    // Indent of the row in half pitches of 26 pixels.
    int32_t HalfKeys;
};
constexpr std::array<tKeyRow, 4> KeyRows{{
    {{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '='},
     {'!', '"', '\xA3', '$', '%', '^', '&', '*', '(', ')', '_', '+'},
     0},
    {{'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']'},
     {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}'},
     1},
    {{'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '#'},
     {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '@', '~'},
     2},
    {{'\\', 'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/', 0},
     {'|', 'Z', 'X', 'C', 'V', 'B', 'N', 'M', '<', '>', '?', 0},
     1},
}};

bool IsCharacterCode(uint8_t Code) { return (Code >= 32 && Code <= 126) || Code >= 128; }

// Keys that act once per touch.
bool Repeats(uint8_t Code) {
    // False for the keys listed, true for the rest. The range test needs the codes from kcCut to
    // kcSelect to stay next to each other.
    return !(Code == kcTab || Code == kcEnter || Code == kcShift || Code == kcCaps ||
             (Code >= kcCut && Code <= kcSelect) || Code == kcEscape);
}

bool Down(const tPXButton32* Button) { return Button && Button->Value() != 0; }

TKeyPadForm* KeyPadOwnedBy(const TComponent* Owner) {
    for (TKeyPadForm* k : KeyPadGlobals().KeyPads)
        if (k->Owner() == Owner) return k;
    return nullptr;
}

// The keypads as the label editors and the grids' in-place editors call them.
class tKeyPadCalls : public tTouchCalls {
public:
    void CloseKeyPads(TCustomForm* Form) override { KeyPadCloseFormEdits(Form); }
    void ShowTextKeypad(tPXEdit32* Editor, const TRect& Bounds, int32_t Flags) override {
        ShowKeyPadForEdit(Editor, Bounds, (Flags & 1) != 0);
    }
    void HideTextKeypad(tPXEdit32* Editor) override { HideKeyPadForEdit(Editor); }
};

} // namespace

tKeyPadGlobals& KeyPadGlobals() {
    // Built on the first call, so it is there whichever static initialiser or form asks first.
    static tKeyPadGlobals g;
    return g;
}

void ResetKeyPadGlobals() {
    // Keypads still open belong to their owners; only the unit's own data starts again.
    KeyPadGlobals().KeyPadMode = 1;
}

// ---- The form ----

TKeyPadForm::TKeyPadForm(TComponent* AOwner, bool ARestrict, uint8_t ADataType, TCustomEdit* AEdit, int32_t ATop,
                         int32_t ALeft)
    : TTouchForm(AOwner) {
    SetName("KeyPadForm");
    KeepDesignedStyle = true;
    Restrict = ARestrict;
    DataType = ADataType;
    RequestedPos = {ALeft, ATop};
    fEditor = AEdit;
    // The token tells whether the edit still exists; the bare pointer can't, so the two are set
    // together.
    if (AEdit) fEditorAlive = AEdit->AliveToken();
    SetColor(clKeyPadColour);
    SetFormStyle(fsStayOnTop);
    SetBounds(ALeft, ATop, AlphaWidth, AlphaHeight);
    SetVisible(false);

    // Positions here are those of the full keyboard. BuildNumericLayout moves the few keys it
    // needs and hides the others.
    CanButton = AddKey("CanButton", kcEscape, "Can", 12, 12, KeySize, KeySize, clKeyMaroon);
    NextButton = AddKey("NextButton", kcTab, "Next", 12, 64, 74, KeySize, clKeyGreen);
    CapsButton = AddKey("CapsButton", kcCaps, "Caps", 12, 116, 100, KeySize, clKeyFace);
    ShiftLButton = AddKey("ShiftLButton", kcShift, "Shift", 12, 168, 74, KeySize, clKeyFace);
    CutButton = AddKey("CutButton", kcCut, "Cut", 12, 220, 74, KeySize, clKeyPurple);
    CopyButton = AddKey("CopyButton", kcCopy, "Copy", 90, 220, 74, KeySize, clKeyPurple);
    PasteButton = AddKey("PasteButton", kcPaste, "Paste", 168, 220, 74, KeySize, clKeyPurple);
    SpaceButton = AddKey("SpaceButton", ' ', "", 246, 220, 360, KeySize, clKeyFace);
    LeftButton = AddKey("LeftButton", kcLeft, "<", 610, 220, KeySize, KeySize, clKeyFace);
    RightButton = AddKey("RightButton", kcRight, ">", 662, 220, KeySize, KeySize, clKeyFace);
    SelectButton = AddKey("SelectButton", kcSelect, "Select", 714, 220, 74, KeySize, clKeyPurple);
    ShiftRButton = AddKey("ShiftRButton", kcShift, "Shift", 662, 168, 126, KeySize, clKeyFace);
    ReturnButton = AddKey("ReturnButton", kcEnter, " OK_", 714, 64, 74, 100, clKeyGreen);
    DelLeftButton = AddKey("DelLeftButton", kcBackspace, "Del_", 688, 12, KeySize, KeySize, clKeyMaroon);
    DelRightButton = AddKey("DelRightButton", kcDelete, "Del_", 740, 12, KeySize, KeySize, clKeyMaroon);
    NumReturnButton = AddKey("NumReturnButton", kcEnter, " OK_", 167, 116, KeySize, 100, clKeyGreen);
    NumReturnButton->SetVisible(false);
    for (tPXButton32* b : {CapsButton, ShiftLButton, ShiftRButton, SelectButton}) {
        b->SetLatching(true);
        // Two glyphs make the top value 1, so each touch of these keys switches between 0 and 1,
        // which Down reads.
        b->SetNumGlyphs(2);
    }

    // The unit column of the numeric pad.
    int32_t top = 12;
    // Each call moves top down by 27, a key of 25 and a gap of 2. The five units start at 12, 39,
    // 66, 93 and 120 and leave top at 147, from which the per-bar controls below are placed.
    auto unit = [this, &top](const char* Name, const char* Caption) {
        tPXButton32* b = AddKey(Name, 0, Caption, 234, top, 55, 25, clKeyFace);
        b->SetLatching(true);
        b->SetNumGlyphs(2);
        b->SetVisible(false);
        b->OnTouch = nullptr;   // they report to the edit's caller only
        b->OnRelease = nullptr;
        top += 27;
        return b;
    };
    SecondsButton = unit("SecondsButton", "seconds");
    FeetButton = unit("FeetButton", "feet");
    MetresButton = unit("MetresButton", "metres");
    FramesButton = unit("FramesButton", "frames");
    BPMButton = unit("BPMButton", "bpm");
    auto label = [this](const char* Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width) {
        auto* l = Make<tPXLabel32>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(Left, Top, Width, 20);
        l->SetColor(clKeyPadColour);
        l->Font().SetColor(clWhite);
        l->SetAlignment(taCenter);
        l->SetCaption(Caption);
        l->SetVisible(false);
        return l;
    };
    BPBReadout = label("BPBReadout", "4", 234, top + 4, 55);
    BPBLabel = label("BPBLabel", "per bar", 234, top + 26, 55);
    DecBPBButton = AddKey("DecBPBButton", 0, "-", 234, top + 48, 26, 25, clKeyFace);
    IncBPBButton = AddKey("IncBPBButton", 0, "+", 263, top + 48, 26, 25, clKeyFace);
    for (tPXButton32* b : {DecBPBButton, IncBPBButton}) {
        b->SetVisible(false);
        b->OnTouch = nullptr;
        b->OnRelease = nullptr;
    }

    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetName("RepeatTimer");
    RepeatTimer->SetEnabled(false);
    // In milliseconds. DelayCount counts these ticks, so changing the interval also changes the
    // wait before a key repeats and before an unused pad goes.
    RepeatTimer->SetInterval(55);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerEvent(S); };
}

TKeyPadForm::~TKeyPadForm() {
    auto& pads = KeyPadGlobals().KeyPads;
    // KeyPadExists and the searches rely on the list holding live pads only.
    pads.erase(std::remove(pads.begin(), pads.end(), this), pads.end());
}

tPXButton32* TKeyPadForm::AddKey(const char* Name, int32_t Tag, const std::string& Caption, int32_t Left,
                                 int32_t Top, int32_t Width, int32_t Height, TColor Colour) {
    auto* b = Make<tPXButton32>(this);
    b->SetName(Name);
    b->SetParent(this);
    b->Tag = Tag;
    b->SetBounds(Left, Top, Width, Height);
    b->SetColor(Colour);
    b->SetBorderSize(2);
    b->Font().SetName("Arial");
    b->Font().SetSize(10);
    b->Font().SetStyle(fsBold);
    b->Font().SetColor(clWhite);
    b->SetAlignment(taCenter);
    b->SetCaption(Caption);
    b->OnTouch = [this](TObject* S) { ButtonTouch(S); };
    b->OnRelease = [this](TObject* S) { ButtonRelease(S); };
    return b;
}

tPXButton32* TKeyPadForm::CloneKey(int32_t Tag, const std::string& Caption, int32_t Left, int32_t Top) {
    auto* b = Make<tPXButton32>(this);
    // CanButton is the pattern for the character keys, so what differs from it is set after the
    // cloning.
    CloneButton32(*CanButton, *b);
    b->Tag = Tag;
    b->Font().SetColor(clKeyBlue);
    b->SetBounds(Left, Top, KeySize, KeySize);
    b->SetCaption(Caption);
    CharacterKeys.push_back(b);
    return b;
}

void TKeyPadForm::BuildCharacterKeys() {
    for (int32_t r = 0; r < int32_t(KeyRows.size()); ++r) {
        const tKeyRow& row = KeyRows[size_t(r)];
        for (int32_t k = 1; k <= 12; ++k) {
            // The casts come first because '\xA3' is negative where char is signed and would spoil
            // the sum below.
            const uint8_t u = uint8_t(row.Unshifted[size_t(k - 1)]), s = uint8_t(row.Shifted[size_t(k - 1)]);
            if (u == 0) continue;
            std::string caption;
            char lineBreak = '_';
            // A letter key shows its capital alone; the others show the shifted character above
            // the plain one, as in "!_1", where '_' breaks the line. The key that types '_' needs
            // another break character, hence '&'.
            if (s >= 'A' && s <= 'Z') caption = std::string(1, char(s));
            else if (s == '_') {
                caption = "_&-";
                lineBreak = '&';
            } else caption = std::string(1, char(s)) + "_" + std::string(1, char(u));
            tPXButton32* b =
                CloneKey(u + 256 * s, caption, row.HalfKeys * 26 + k * KeyPitch + 11, r * KeyPitch + 12);
            b->CRchar = lineBreak;
        }
    }
}

void TKeyPadForm::BuildNumericLayout() {
    auto at = [](int32_t Column, int32_t Row) { return TPoint{Column * KeyPitch + 11, Row * KeyPitch + 12}; };
    for (int32_t d = 1; d <= 9; ++d) {
        // Three to a row with 1 at the top left: 6 gives column 5 % 3 = 2 and row 5 / 3 = 1, so it
        // lies at 115, 64.
        TPoint p = at((d - 1) % 3, (d - 1) / 3);
        CloneKey('0' + d, std::string(1, char('0' + d)), p.X, p.Y);
    }
    TPoint p = at(1, 3);
    CloneKey('0', "0", p.X, p.Y);
    // The bottom right cell holds the point on a decimal pad and Next on an integer pad, so a
    // decimal pad has no Next key.
    if (DataType == kpDecimal) {
        p = at(2, 3);
        CloneKey('.', ".", p.X, p.Y);
    }
    p = at(0, 3);
    CanButton->SetBounds(p.X, p.Y, KeySize, KeySize);
    if (DataType == kpInteger) {
        p = at(2, 3);
        NextButton->SetBounds(p.X, p.Y, KeySize, KeySize);
    } else {
        NextButton->SetVisible(false);
    }
    p = at(3, 0);
    DelLeftButton->SetBounds(p.X, p.Y, KeySize, KeySize);
    p = at(3, 1);
    DelRightButton->SetBounds(p.X, p.Y, KeySize, KeySize);
    p = at(3, 2);
    NumReturnButton->SetBounds(p.X, p.Y, KeySize, 2 * KeyPitch - 4);
    NumReturnButton->SetVisible(true);
    // Hidden, not freed: IsShifted and ProcessKeyPress still use some of these keys on a numeric
    // pad.
    for (tPXButton32* b : {CapsButton, ShiftLButton, ShiftRButton, CutButton, CopyButton, PasteButton, SpaceButton,
                           LeftButton, RightButton, SelectButton, ReturnButton})
        b->SetVisible(false);
}

void TKeyPadForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    for (TControl* c : std::initializer_list<TControl*>{TitleLabel1, TitleLabel2, Separator_Bevel, CloseButton})
        c->SetVisible(false);
    // Touching the keypad leaves the focus with the edit box.
    EnableFocus = false;
    // Set before the keys are cloned from this button, because one of them shows '|', which
    // otherwise separates captions picked by Value.
    CanButton->ValueAltersText = false;
    if (DataType == kpAlphanumeric) {
        BuildCharacterKeys();
        SetBounds(Left(), Top(), AlphaWidth, AlphaHeight);
    } else {
        BuildNumericLayout();
        SetBounds(Left(), Top(), KeyPadGlobals().KeyPadMode == 3 ? NumericUnitsWidth : NumericSize, NumericSize);
    }
    // Comes after the layout, when the cloned keys exist and have their places.
    ExpandButtonTouchAreas(this, 3);
    // A keypad of a form lives inside that form's window.
    if (auto* owner = dynamic_cast<TWinControl*>(Owner())) SetParent(owner);
    // MoveTo keeps the current width and height, so the size has to be set before it.
    MoveTo(RequestedPos.X, RequestedPos.Y);
    KeyPadGlobals().KeyPads.push_back(this);
}

void TKeyPadForm::MoveTo(int32_t ALeft, int32_t ATop) {
    // A pad opened by ShowKeyPadForEdit stays clear of the left 96 pixels. Centred in a client
    // width of 960 it would start at (960 - 800) / 2 = 80 and is moved to 96.
    if (Restrict && ALeft < LeftStrip) ALeft = LeftStrip;
    SetBounds(ALeft, ATop, Width(), Height());
}

// Other methods get the edit through here, so one that has been destroyed reads as none.
TCustomEdit* TKeyPadForm::Editor() const { return fEditorAlive.expired() ? nullptr : fEditor; }

TWinControl* TKeyPadForm::EditorGrid() const {
    TCustomEdit* e = Editor();
    // A grid's in-place editor is recognised by its parent being a string grid.
    return e ? dynamic_cast<TStringGrid*>(e->Parent()) : nullptr;
}

void TKeyPadForm::EditorEnter(TCustomEdit* Edit) {
    fEditor = Edit;
    fEditorAlive = Edit ? Edit->AliveToken() : std::weak_ptr<bool>{};
    // The timer may still be counting down to free the pad after the last edit ended. Stopping it
    // here lets the pad pass from one edit to the next without closing.
    RepeatTimer->SetEnabled(false);
    DelayCount = 0;
    RepeatKey = nullptr;
}

void TKeyPadForm::EditorExit(TCustomEdit* Edit) {
    // An edit that lost the pad to another one may exit late; it must not end the new edit.
    if (!Edit || Edit != Editor()) return;
    fEditor = nullptr;
    fEditorAlive.reset();
    RepeatKey = nullptr;
    // Five ticks are counted off and the sixth frees the pad, about 330 ms later, unless
    // EditorEnter comes first.
    DelayCount = 5;
    RepeatTimer->SetEnabled(true);
    CallingButton = nullptr;
}

bool TKeyPadForm::IsShifted(uint8_t Code) const {
    // Code is the unshifted character. Caps works on a to z alone, so with Caps down the '1' key
    // still types 1. Caps and Shift together don't cancel out.
    return Down(ShiftLButton) || Down(ShiftRButton) || (Down(CapsButton) && Code >= 'a' && Code <= 'z');
}

void TKeyPadForm::AllowNegative() {
    CanButton->SetCaption("-");
    CanButton->SetColor(clBlack);
    // From now on the key types a minus sign like any character key, and the pad has no cancel
    // key.
    CanButton->Tag = '-';
}

void TKeyPadForm::ProcessKeyPress(uint8_t Code) {
    TCustomEdit* e = Editor();
    if (!e) return;
    switch (Code) {
    case kcCut:
    case kcCopy:
    case kcPaste:
        if (Code == kcCut) e->CutToClipboard();
        else if (Code == kcCopy) e->CopyToClipboard();
        else e->PasteFromClipboard();
        SelectButton->SetValue(0);
        return;
    case kcLeft: {
        const int32_t start = e->SelStart(), length = e->SelLength();
        // With characters 2 to 4 selected (start 2, length 3), Left shortens the selection to 2
        // while Select is down, and otherwise puts the caret at 4. Right gives length 4 or caret
        // 6.
        if (length > 0 && Down(SelectButton)) e->SetSelLength(length - 1);
        else if (length > 0) e->SetSelStart(start + length - 1);
        else e->SetSelStart(std::max(0, start - 1));
        return;
    }
    case kcRight: {
        const int32_t start = e->SelStart(), length = e->SelLength();
        if (Down(SelectButton)) e->SetSelLength(length + 1);
        else if (length == 0) e->SetSelStart(start + 1);
        else e->SetSelStart(start + length + 1);
        return;
    }
    case kcDelete:
        // With nothing selected, the character after the caret is selected first, so that one call
        // removes either.
        if (e->SelLength() == 0) e->SetSelLength(1);
        e->ClearSelection();
        SelectButton->SetValue(0);
        return;
    default:
        // Other codes are dropped here; ButtonRelease deals with Tab, Enter and Escape.
        if (Code == kcBackspace || IsCharacterCode(Code)) SendCharMessage(*e, char(Code));
        return;
    }
}

void TKeyPadForm::ButtonTouch(TObject* Sender) {
    auto* key = dynamic_cast<tPXButton32*>(Sender);
    TCustomEdit* e = Editor();
    if (!key || !e) return;
    uint8_t code = uint8_t(key->Tag & 0xFF);
    const bool shifted = IsShifted(code);
    // Keys with one meaning have a Tag below 256 and keep their code under Shift. With Caps down,
    // the 'a' key has 97 + 256 * 65, so 65, 'A', is typed.
    if (shifted && key->Tag >= 256) code = uint8_t((key->Tag >> 8) & 0xFF);
    if (shifted && code == kcTab) {
        // Backwards out of a grid's cell: the grid moves up a row.
        if (TWinControl* grid = EditorGrid()) {
            uint16_t up = VK_UP;
            grid->KeyDown(up, 0);
            return;
        }
    }
    // Typing can run handlers that destroy this form. The token is a local copy, so it can be
    // tested afterwards without touching a member.
    std::weak_ptr<bool> alive = AliveToken();
    ProcessKeyPress(code);
    if (alive.expired()) return;
    const uint8_t base = uint8_t(key->Tag & 0xFF);
    // The first key held keeps the repeat; a second finger doesn't take it over. Eight ticks are
    // skipped, so repeating starts on the ninth, after about 495 ms, and goes on every 55 ms.
    if (!RepeatKey && Repeats(base)) {
        RepeatKey = key;
        DelayCount = 8;
        RepeatTimer->SetEnabled(true);
    }
    // Asked for again, since the key may have ended the edit.
    if (TCustomEdit* again = Editor()) again->SetFocus();
}

void TKeyPadForm::ButtonRelease(TObject* Sender) {
    auto* key = dynamic_cast<tPXButton32*>(Sender);
    if (!key) return;
    if (RepeatKey) {
        RepeatTimer->SetEnabled(false);
        RepeatKey = nullptr;
    }
    const uint8_t code = uint8_t(key->Tag & 0xFF);
    TCustomEdit* e = Editor();
    if (code == kcTab) {
        if (!e) return;
        const bool shifted = IsShifted(code);
        if (shifted && EditorGrid()) return;   // the touch already moved up
        // Posted, not sent, so that the edit acts on it after this handler has returned; these
        // keys may end the edit.
        PostKeyDown(*e, VK_TAB, shifted ? ssShift : 0);
    } else if (code == kcEnter || code == kcEscape) {
        if (!e) return;
        if (TWinControl* grid = EditorGrid()) PostCharMessage(*grid, char(code));
        else PostKeyDown(*e, code);
    } else if (IsCharacterCode(code)) {
        // Shift acts for one character; Caps stays.
        ShiftLButton->SetValue(0);
        ShiftRButton->SetValue(0);
    }
}

void TKeyPadForm::RepeatTimerEvent(TObject* /*Sender*/) {
    // The countdown comes first because it serves both uses: the wait before a repeat and the wait
    // before the pad is freed.
    if (DelayCount > 0) {
        --DelayCount;
        return;
    }
    if (!Editor()) {
        RepeatTimer->SetEnabled(false);
        // This runs inside an event of a timer the form owns, so the form can't be destroyed on
        // the spot.
        FreeLater();
        return;
    }
    if (!RepeatKey || RepeatKey->TouchCount == 0) {
        RepeatTimer->SetEnabled(false);
        RepeatKey = nullptr;
        return;
    }
    uint8_t code = uint8_t(RepeatKey->Tag & 0xFF);
    // Worked out afresh on each tick, so pressing Shift during a repeat changes the character.
    if (IsShifted(code) && RepeatKey->Tag >= 256) code = uint8_t((RepeatKey->Tag >> 8) & 0xFF);
    ProcessKeyPress(code);
}

// ---- Opening and closing ----

TKeyPadForm* KeyPadForEdit(const TCustomEdit* Edit) {
    // Needed for more than tidiness: a pad whose edit has ended also returns null from Editor and
    // would match.
    if (!Edit) return nullptr;
    for (TKeyPadForm* k : KeyPadGlobals().KeyPads)
        if (k->Editor() == Edit) return k;
    return nullptr;
}

void ShowKeyPadForEdit(TCustomEdit* Edit, const TRect& Area, bool Above) {
    if (!Edit || !Edit->Parent()) return;
    // 1, 2. Which keypad, and whether the mode allows it.
    uint8_t type = kpAlphanumeric;
    // The type comes from the label that owns the edit; an edit with another owner gets the full
    // keyboard.
    if (auto* label = dynamic_cast<tPXLabel32*>(Edit->Owner()); label && label->Numeric())
        type = label->Decimal ? kpDecimal : kpInteger;
    const uint8_t mode = KeyPadGlobals().KeyPadMode;
    if (mode == 0) return;
    // Mode 0 opens nothing and 1 allows both kinds. From 2 up only number pads open, and 3 makes
    // them wider for the unit column.
    if (mode >= 2 && type == kpAlphanumeric) return;

    // 3. The area to keep free, in the top-level form's client co-ordinates.
    TWinControl* parent = Edit->Parent();
    TRect area = Area;
    if (type != kpAlphanumeric) {
        // In a parent smaller than the pad, the area to keep free grows to the parent's whole
        // width or height, so the pad goes beside the parent and not over it.
        if (parent->ClientWidth() < NumericSize) {
            area.Left = 0;
            area.Right = parent->ClientWidth();
        }
        if (parent->ClientHeight() < NumericSize) {
            area.Top = 0;
            area.Bottom = parent->ClientHeight();
        }
    }
    TWinControl* top = TopLevelOf(Edit);
    if (!top) return;
    const TPoint origin = top->ScreenToClient(parent->ClientToScreen({0, 0}));
    area = {area.Left + origin.X, area.Top + origin.Y, area.Right + origin.X, area.Bottom + origin.Y};

    // 4. Size and left.
    const int32_t width = type == kpAlphanumeric ? AlphaWidth : (mode == 3 ? NumericUnitsWidth : NumericSize);
    const int32_t height = type == kpAlphanumeric ? AlphaHeight : NumericSize;
    const int32_t clientWidth = top->ClientWidth(), clientHeight = top->ClientHeight();
    int32_t left;
    if (type == kpAlphanumeric) {
        left = (clientWidth - AlphaWidth) / 2;
    } else {
        // Centred on the area, then kept inside the client width. An area from 310 to 374 gives
        // (684 - 228) / 2 = 228. If the form is narrower than the pad, the left edge wins.
        left = std::max(0, (area.Left + area.Right - width) / 2);
        if (left + width > clientWidth) left = std::max(0, clientWidth - width);
    }

    // 5. Below the area, or above it, or at the end with more room.
    bool above = Above || clientHeight < area.Bottom + height + 2;
    if (!above && TouchServices().ScreenLayoutFlag != 1) {
        const TMonitorInfo monitor = Monitor(MonitorIndexAt(top->ClientOrigin()));
        above = top->ClientOrigin().Y + area.Bottom + height + 2 > monitor.Bounds.Bottom;
    }
    int32_t y = area.Bottom + 2;
    if (above) {
        y = area.Top - height - 3;
        // No room above either. With client height 400 and an area from 150 to 200, the keyboard
        // would start at -133; there are 200 pixels below against 150 above, so it goes to the
        // bottom at 120 and overlaps the area.
        if (y < 0) y = area.Top > clientHeight - area.Bottom ? 0 : clientHeight - height;
    }

    // 6. The form's keypad, when it is of the right type; else a new one.
    TKeyPadForm* pad = KeyPadOwnedBy(top);
    // The layout is built once, in FormCreate, so a pad of the other type has to be replaced.
    if (pad && pad->DataType != type) {
        pad->Free();
        pad = nullptr;
    }
    if (pad) {
        pad->MoveTo(left, y);
        pad->EditorEnter(Edit);
    } else {
        // The vertical position comes before the horizontal one, as in the constructor.
        pad = CreateForm<TKeyPadForm>(top, true, type, Edit, y, left);
    }

    // 7.
    pad->SetBounds(pad->Left(), pad->Top(), width, height);
    pad->Show();
    pad->BringToFront();
    Edit->SetFocus();
}

void HideKeyPadForEdit(TCustomEdit* Edit) {
    if (TKeyPadForm* pad = KeyPadForEdit(Edit)) pad->EditorExit(Edit);
}

TKeyPadForm* ShowKeyPadForm(TCustomForm* Form, TCustomEdit* Edit) {
    if (!Form) return nullptr;
    TPoint at{Form->Left(), Form->Top()};
    if (Form->Parent()) at = Form->Parent()->ClientToScreen(at);
    const TMonitorInfo monitor = Monitor(MonitorIndexAt(at));
    int32_t top = at.Y + Form->Height();
    // This pad has no parent, so it works in screen co-ordinates: below the form, or above it when
    // it would pass the bottom of the monitor.
    if (top + AlphaHeight > monitor.Bounds.Bottom) top = at.Y - AlphaHeight;
    int32_t left = at.X;
    if (left + AlphaWidth > monitor.Bounds.Right) left = monitor.Bounds.Right - AlphaWidth;
    auto* pad = CreateForm<TKeyPadForm>(nullptr, false, kpAlphanumeric, Edit, top, left);
    pad->Show();
    pad->BringToFront();
    if (Edit) Edit->SetFocus();
    return pad;
}

void KeyPadCloseFormEdits(TComponent* Form) {
    if (!Form) return;
    // Ending an edit may free nothing now, but copy the list: EditorExit may run handlers.
    const std::vector<TKeyPadForm*> pads = KeyPadGlobals().KeyPads;
    for (TKeyPadForm* k : pads) {
        TCustomEdit* e = k->Editor();
        if (!e || !e->Owner()) continue;
        // The edit may belong to the form directly or to a label that the form owns.
        if (e->Owner() == Form || e->Owner()->Owner() == Form) k->EditorExit(e);
    }
}

void KeyPadSetEnterButton(tPXButton32* Button) {
    if (!Button) return;
    if (TKeyPadForm* pad = KeyPadOwnedBy(TopLevelOf(Button))) pad->CallingButton = Button;
}

void KeyPadAllowNegative(TCustomEdit* Edit) {
    if (TKeyPadForm* pad = KeyPadForEdit(Edit)) pad->AllowNegative();
}

bool KeyPadIsShifted(TCustomEdit* Edit) {
    if (ShiftKeyDown()) return true;
    TKeyPadForm* pad = KeyPadForEdit(Edit);
    // Caps doesn't count here, unlike in IsShifted.
    return pad && (Down(pad->ShiftLButton) || Down(pad->ShiftRButton));
}

void KeyPadShowUnitButtons(TCustomEdit* Edit, int32_t Unit, int32_t BeatsPerBar, TNotifyEvent OnUnitChange) {
    TKeyPadForm* pad = KeyPadForEdit(Edit);
    if (!pad) return;
    // The order is that of the Unit numbers, not of the column on the pad: 3 is bpm and 4 frames.
    // A Unit outside 0 to 4 lights none.
    const std::array<tPXButton32*, 5> units{pad->SecondsButton, pad->FeetButton, pad->MetresButton, pad->BPMButton,
                                            pad->FramesButton};
    for (size_t i = 0; i < units.size(); ++i) {
        tPXButton32* b = units[i];
        b->SetValue(int32_t(i) == Unit ? 1 : 0);
        // Attached after the value is set, so setting up the buttons doesn't call the new handler.
        b->OnChange = OnUnitChange;
        b->Font().SetSize(10);
        b->SetVisible(true);
    }
    pad->BPBReadout->SetCaption(std::to_string(BeatsPerBar));
    pad->DecBPBButton->OnChange = OnUnitChange;
    pad->IncBPBButton->OnChange = OnUnitChange;
    // The whole text is selected, so the first digit typed replaces it.
    if (auto* edit = dynamic_cast<TEdit*>(Edit)) edit->SelectAll();
}

void RegisterKeyPads() {
    // Static because its address is handed on and must stay valid after this call.
    static tKeyPadCalls calls;
    tUpward<tTouchCalls>::Register(&calls);
}

[[maybe_unused]] const bool KeyPadResetRegistered = RegisterUnitReset("KeyPad", &ResetKeyPadGlobals);

bool KeyPadExists(const TKeyPadForm* Pad) {
    const std::vector<TKeyPadForm*>& pads = KeyPadGlobals().KeyPads;
    // Compares addresses and doesn't look into Pad, so it may be asked about a pad that has been
    // freed.
    return Pad && std::find(pads.begin(), pads.end(), Pad) != pads.end();
}

void CloseHeldKeyPad(TKeyPadForm*& Pad) {
    // The caller's pointer is cleared first, so a handler run by the closing finds no pad to close
    // a second time.
    TKeyPadForm* pad = std::exchange(Pad, nullptr);
    if (!KeyPadExists(pad)) return;
    pad->SetVarPointer<TKeyPadForm>(nullptr);
    pad->EditorExit(pad->Editor());
    pad->Close();
}

} // namespace zx
