/*
 * Gives touch-operated windows their title bar, close button, resize grips, colours and touch
 * handling. FormCreate runs once in a fixed order: placement, parent, style sheet, then layout,
 * where later steps use heights and colours that earlier ones stored. Pointer messages become
 * umTouchScreen messages; the first touch picks a control, which then gets the slides and the
 * release, while TouchForm moves or resizes the window. That path shares TouchPoint, TouchMoving,
 * TouchSizing and the pressed control, and the mouse handlers of title and grips feed the same
 * TouchForm. Style values come from stylesheet.ini, or from built-in defaults.
 */
#include "ui/TouchForms.h"

#include "foundation/ViewsChanged.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LogFile.h"
#include "foundation/SessionServices.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/widgets/Grids.h"
#include "platform/IniFiles.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& Text, const char* Prefix) { return Text.rfind(Prefix, 0) == 0; }

// An empty Part is found in any text except an empty one, where the search result equals the end.
bool ContainsNoCase(const std::string& Text, const std::string& Part) {
    auto it = std::search(Text.begin(), Text.end(), Part.begin(), Part.end(), [](char a, char b) {
        return std::toupper(uint8_t(a)) == std::toupper(uint8_t(b));
    });
    return it != Text.end();
}

// Just these two colours count as dark; a dark grey keeps its designed colour.
bool IsDarkFont(TColor c) { return c == clBlack || c == clWindowText; }

// Drops control characters such as tabs and line ends along with blanks. The cast keeps bytes
// above 127 from counting as negative and being cut off.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && uint8_t(s[a]) <= ' ') ++a;
    while (b > a && uint8_t(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

// A white cross, anti-aliased, on a transparent square.
TGlyphStrip CrossGlyph(int32_t Size) {
    auto g = std::make_shared<TBitmap32>(Size, Size);
    g->Clear(clTransparent32);
    // The arms run from a quarter to three quarters of the square: 6 to 18 for a size of 24.
    float lo = Size * 0.25f, hi = Size * 0.75f;
    g->LineAA(lo, lo, hi, hi, clWhite32, 2.0f);
    g->LineAA(hi, lo, lo, hi, clWhite32, 2.0f);
    g->DrawMode = dmBlend;
    return g;
}

// Three diagonal grip lines in the lower corner (left or right) of a square.
TGlyphStrip GripGlyph(int32_t Size, bool LeftCorner) {
    auto g = std::make_shared<TBitmap32>(Size, Size);
    g->Clear(clTransparent32);
    const TColor32 c = Color32(0xA0, 0xA0, 0xA0);
    for (int32_t i = 1; i <= 3; ++i) {
        // For a size of 19 the lines cut the corner at 4.75, 9.5 and 14.25 pixels, each longer
        // than the last.
        float d = float(Size) * float(i) / 4.0f;
        float s = float(Size) - 1.0f;
        if (LeftCorner) g->LineAA(0.5f, s - d, d, s - 0.5f, c, 1.0f);
        else g->LineAA(s - d, s - 0.5f, s - 0.5f, s - d, c, 1.0f);
    }
    g->DrawMode = dmBlend;
    return g;
}

// The keys of the style sheet in the order they are read, with their built-in defaults;
// two take their default from elsewhere (nullptr).
enum tStyleKey : size_t {
    // These values index kStyleKeys and the arrays in ReadStyleSheet. skBackgroundColour must stay
    // ahead of skRotaryBackgroundColour, whose default is taken from it while the first pass is
    // running.
    skButtonColour, skButtonActiveColour, skTitleColour, skTitleFontColour, skTitleButtonColour,
    skFormBorderColour, skFormColour, skBackgroundColour, skGridColour, skButtonFontColour,
    skSeparatorColour, skCloseButtonColour, skTitleFontSize, skButtonFontSize, skTitleHeight,
    skGridRowHeight, skRotaryStyle, skRotaryBackgroundColour, skPanelColour, skPanelFontColour,
    skGridFontSize, skGridMinCellWidth, skCount
};

struct tStyleKeyRow {
    const char* Key;
    const char* Default;
};

// The rows must follow the order of tStyleKey. The array type fixes their number but not their
// order, so a swapped row would silently give one setting another's key and default.
constexpr std::array<tStyleKeyRow, skCount> kStyleKeys{{
    {"ButtonColour", "clBlack"},
    {"ButtonActiveColour", "$00E97941"},
    {"TitleColour", "$001E1E1E"},
    {"TitleFontColour", "clWhite"},
    {"TitleButtonColour", "$00414141"},
    {"FormBorderColour", "$00646464"},
    {"FormColour", "$00282828"},
    {"BackgroundColour", "$00282828"},
    {"GridColour", "$0076503E"},
    {"ButtonFontColour", "clWhite"},
    {"SeparatorColour", nullptr},          // the form's designed colour
    {"CloseButtonColour", "$00414141"},
    {"TitleFontSize", "8"},
    {"ButtonFontSize", "8"},
    {"TitleHeight", "22"},
    {"GridRowHeight", "22"},
    {"RotaryStyle", "1"},
    {"RotaryBackgroundColour", nullptr},   // the "Default" section's BackgroundColour
    {"PanelColour", "$00343434"},
    {"PanelFontColour", "clWhite"},
    {"GridFontSize", "0"},
    {"GridMinCellWidth", "50"},
}};

struct tColourName {
    const char* Name;
    int32_t Value;
};

// The values hold blue in the high byte and red in the low one, so clRed is 0x0000FF and clBlue
// 0xFF0000. The style sheet's "$" numbers are read in the same order.
constexpr std::array<tColourName, 16> kColourNames{{
    {"clWhite", 0xFFFFFF}, {"clBlack", 0x000000}, {"clRed", 0x0000FF},    {"clGreen", 0x008000},
    {"clBlue", 0xFF0000},  {"clMaroon", 0x000080}, {"clOlive", 0x008080}, {"clNavy", 0x800000},
    {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},   {"clSilver", 0xC0C0C0},
    {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
}};

std::string StyleSheetFileName() {
    // A folder set in the globals comes before the program's own.
    std::string folder = Globals().ProgramFolder.empty() ? ProgramFolder() : Globals().ProgramFolder;
    return IncludeTrailingPathDelimiter(folder) + "stylesheet.ini";
}

// One value: the text from the file (or the default when the file is not read), converted.
// A text that is no number falls back to the default and is logged.
int32_t ReadStyleValue(const TIniFile* Ini, const std::string& Section, const char* Key, const std::string& Default) {
    std::string text = Ini ? Ini->ReadString(Section, Key, Default) : Default;
    int32_t value = 0;
    if (StyleSheetValue(text, value)) return value;
    // StyleSheetValue leaves its result alone when it fails, so a default that is no number either
    // ends as 0.
    int32_t fallback = 0;
    StyleSheetValue(Default, fallback);
    WriteLogLine(FormatText("stylesheet.ini: [%s] %s=%s is not a number, %d used", Section.c_str(), Key, text.c_str(),
                            fallback),
                 {}, "TTouchForm", "ReadStyleSheet");
    return fallback;
}

} // namespace

// ==== Unit globals ====

tTouchFormsGlobals& TouchFormsGlobals() {
    // Made on first use, so a static initialiser in another unit can already call this.
    static tTouchFormsGlobals g;
    return g;
}

// Assigns over the one object, so references taken from TouchFormsGlobals() stay valid and see the
// reset values.
void ResetTouchFormsGlobals() { TouchFormsGlobals() = tTouchFormsGlobals{}; }

// Tries the colour names first, matching case exactly, then a number. Value is written only on
// success, which lets callers preset it.
bool StyleSheetValue(const std::string& Text, int32_t& Value) {
    for (const tColourName& c : kColourNames)
        if (Text == c.Name) {
            Value = c.Value;
            return true;
        }
    // A decimal or "$"/"0x"-hexadecimal integer with an optional sign, as the class
    // library's integer conversion takes it.
    size_t i = 0;
    bool negative = false;
    while (i < Text.size() && Text[i] == ' ') ++i;
    // The sign comes before the base mark: "-$10" gives -16, while "$-10" is refused.
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) negative = Text[i++] == '-';
    int base = 10;
    if (i < Text.size() && Text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Refuses an empty text, and a sign or base mark with no digit behind it.
    if (i >= Text.size()) return false;
    uint64_t v = 0;
    for (; i < Text.size(); ++i) {
        int d;
        char ch = Text[i];
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        v = v * uint64_t(base) + uint64_t(d);
        // Stopping above 32 bits after each digit keeps the next multiplication well inside 64
        // bits, however long the text is. A trailing blank is refused as no digit.
        if (v > 0xFFFFFFFFull) return false;
    }
    // Decimal numbers must fit a signed 32-bit integer, but hexadecimal ones may use all 32 bits:
    // "$FFFFFFFF" gives -1, whereas "4294967295" is refused.
    if (base == 10 && v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
    uint32_t bits = uint32_t(v);
    // Negated as unsigned, because the lowest value, -2147483648, has no positive counterpart in
    // int32_t.
    Value = int32_t(negative ? 0u - bits : bits);
    return true;
}

// ==== TTouchForm ====

TTouchForm::TTouchForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("TouchForm");
    SetBorderStyle(bsNone);
    BorderIcons = 0;
    SetColor(0x9D8E8A);
    Constraints.MinWidth = 136;
    Constraints.MinHeight = 55;
    Font().SetName("Arial");
    Scaled = false;
    Position = poDesigned;
    SetBounds(Left(), Top(), 302, 202);
    SetBorderWidth(1);
    // Read after the size and border width are set, since the parts below are placed from these
    // two numbers.
    const int32_t cw = ClientWidth(), ch = ClientHeight();

    // Made before TitleLabel1 and set one pixel lower and to the right, so its black text lies
    // behind the other as a shadow. Both must carry the same caption, which SetTitle sees to.
    TitleLabel2 = Make<tPXLabel32>(this);
    TitleLabel2->SetName("TitleLabel2");
    TitleLabel2->SetParent(this);
    TitleLabel2->SetBounds(2, 2, cw - 2, 30);
    TitleLabel2->SetBorderSize(0);
    TitleLabel2->SetColor(0x1E1E1E);
    TitleLabel2->Font().SetName("Arial");
    TitleLabel2->Font().SetSize(10);
    TitleLabel2->Font().SetStyle(fsBold);
    TitleLabel2->Font().SetColor(clBlack);
    TitleLabel2->SetAlignment(taCenter);
    TitleLabel2->SetCaption("Title");
    TitleLabel2->Anchors = akLeft | akTop | akRight;

    TitleLabel1 = Make<tPXLabel32>(this);
    TitleLabel1->SetName("TitleLabel1");
    TitleLabel1->SetParent(this);
    TitleLabel1->SetBounds(1, 1, cw - 2, 30);
    TitleLabel1->SetBorderSize(0);
    TitleLabel1->SetColor(clNone);
    TitleLabel1->Font().SetName("Arial");
    TitleLabel1->Font().SetSize(10);
    TitleLabel1->Font().SetStyle(fsBold);
    TitleLabel1->Font().SetColor(0xD3D3D3);
    TitleLabel1->SetAlignment(taCenter);
    TitleLabel1->SetCaption("Title");
    TitleLabel1->Anchors = akLeft | akTop | akRight;
    // Touch and mouse have separate handlers, but both end in TouchForm, so dragging the title
    // behaves the same for either.
    TitleLabel1->OnTouch = [this](TObject* S) { TitleLabel1Touch(S); };
    TitleLabel1->OnRelease = [this](TObject* S) { TitleLabel1Release(S); };
    TitleLabel1->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        TitleLabel1MouseDown(S, B, Sh, X, Y);
    };
    TitleLabel1->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
        TitleLabel1MouseMove(S, Sh, X, Y);
    };

    Separator_Bevel = Make<tPXBevel32>(this);
    Separator_Bevel->SetName("Separator_Bevel");
    Separator_Bevel->SetParent(this);
    Separator_Bevel->SetBounds(1, 32, cw - 2, 2);
    Separator_Bevel->SetBorderSize(0);
    Separator_Bevel->SetColor(0x414141);
    Separator_Bevel->Anchors = akLeft | akTop | akRight;

    // Buttons lie above the title labels.
    CloseButton = Make<tPXButton32>(this);
    CloseButton->SetName("CloseButton");
    CloseButton->SetParent(this);
    CloseButton->SetBounds(cw - 67 - 2, 1, 67, 40);
    CloseButton->SetColor(0x414141);
    // This cross and its position hold only until FormCreate puts the small button's glyph in
    // their place.
    CloseButton->SetGlyphs(CrossGlyph(24));
    CloseButton->SetGlyphLeft((67 - 24) / 2);
    CloseButton->SetGlyphTop((40 - 24) / 2);
    CloseButton->SetLatching(false);
    // A form that writes "CLOSE" on it in place of the cross keeps the word off the border.
    CloseButton->SetAlignment(taCenter);
    CloseButton->Anchors = akTop | akRight;
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    // Builds one grip for either bottom corner. Both share the same handlers, so the mouse
    // handlers tell them apart by Sender.
    auto makeGrip = [this, cw, ch](const char* Name, bool Left) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(Left ? 2 : cw - 19 - 2, ch - 19 - 2, 19, 19);
        b->SetGlyphs(GripGlyph(19, Left));
        b->SetCursor(Left ? crSizeNESW : crSizeNWSE);
        b->Anchors = akBottom | (Left ? akLeft : akRight);
        // Hidden until SetResizable shows the grips.
        b->SetVisible(false);
        b->OnTouch = [this](TObject* S) { ResizeButtonTouch(S); };
        b->OnRelease = [this](TObject* S) { ResizeButtonRelease(S); };
        b->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
            ResizeButtonMouseDown(S, B, Sh, X, Y);
        };
        b->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
            ResizeButtonMouseMove(S, Sh, X, Y);
        };
        return b;
    };
    ResizeButton = makeGrip("ResizeButton", false);
    ResizeLeftButton = makeGrip("ResizeLeftButton", true);

    // Stays hidden here; FormCreate borrows its glyph and its height for CloseButton.
    CloseButtonSmall = Make<tPXButton32>(this);
    CloseButtonSmall->SetName("CloseButtonSmall");
    CloseButtonSmall->SetParent(this);
    CloseButtonSmall->SetBounds(0, 0, 22, 22);
    CloseButtonSmall->SetColor(0x414141);
    CloseButtonSmall->SetGlyphs(CrossGlyph(18));
    CloseButtonSmall->SetVisible(false);
    CloseButtonSmall->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    OnClose = [this](TObject* S, TCloseAction& A) { FormClose(S, A); };
    OnCreate = [this](TObject* S) { FormCreate(S); };
    OnDestroy = [this](TObject* S) { FormDestroy(S); };
    OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        FormMouseDown(S, B, Sh, X, Y);
    };
    OnPaint = [this](TObject* S) { FormPaint(S); };
    OnResize = [this](TObject* S) { FormResize(S); };

    SetMessageHandler(umTouchScreen, [this](TMessage& M) { umTouchScreenMessage(M); });
    // One handler serves all three pointer messages, because wmPointer reads the state from the
    // pointer's flags and not from the message number.
    auto pointer = [this](TMessage& M) { wmPointer(M); };
    SetMessageHandler(WM_POINTERDOWN, pointer);
    SetMessageHandler(WM_POINTERUP, pointer);
    SetMessageHandler(WM_POINTERUPDATE, pointer);
    // Touching never activates the window.
    SetMessageHandler(WM_POINTERACTIVATE, [](TMessage& M) { M.Result = PA_NOACTIVATE; });
}

void TTouchForm::DoShow() {
    // The window system sizes a window when it first shows it; the touch areas follow.
    FormResize(this);
    TForm::DoShow();
}

// Gives null once the control has been destroyed, even though the raw pointer still holds its old
// address. Read the pressed control through here and not from LastControlPressed.
TControl* TTouchForm::PressedControl() const { return fPressedAlive.expired() ? nullptr : LastControlPressed; }

void TTouchForm::SetPressedControl(TControl* Control) {
    // Pointer and token must change together, or PressedControl would judge one control by the
    // life of another.
    LastControlPressed = Control;
    fPressedAlive = Control ? Control->AliveToken() : std::weak_ptr<bool>{};
}

// ---- Creation and styling ----

void TTouchForm::FormCreate(TObject* /*Sender*/) {
    // 1. Placement.
    int32_t l = Left(), t = Top(), w = Width(), h = Height();
    // The designed position counts from the owner's client area, so a form on the desktop needs
    // the owner's screen origin added.
    if (FloatOnDesktop)
        if (auto* owner = dynamic_cast<TControl*>(Owner())) {
            TPoint o = owner->ClientOrigin();
            l += o.X;
            t += o.Y;
        }
    // Recorded before a saved placement is loaded, so it keeps the designed position and size.
    DefaultPosition = {l, t, w, h};
    if (TouchFormsGlobals().RestoreFormPlacements) LoadFormPlacement(Name(), l, t, w, h, IniParameter);
    // Only the position is applied here. The loaded width and height wait for step 3, where a form
    // without resizing ignores them.
    SetBounds(l, t, Width(), Height());

    // 2. Close button and title bar.
    AutoBorderSize = 1;
    EnableFocus = true;
    if (!KeepDesignedStyle) {
        CloseButton->SetWidth(67);
        CloseButton->SetColor(0x414141);
    }
    CloseButton->SetLeft(ClientWidth() - CloseButton->Width() - 2);
    CloseButton->DownNotify = false;
    // With an empty touch area FindTouched passes over the shadow label, so a touch on the title
    // reaches TitleLabel1, which has the drag handlers.
    TitleLabel2->TouchRect = {};
    TColor designedTitle2Colour = 0;
    if (!KeepDesignedStyle) {
        TitleLabel1->SetBounds(1, TitleLabel1->Top(), ClientWidth() - 2, TitleLabel1->Height());
        // Kept because the next line overwrites it and step 6 may give this colour to the
        // separator.
        designedTitle2Colour = TitleLabel2->Color();
        TitleLabel2->SetColor(0x1E1E1E);
        TitleLabel2->SetBounds(1, TitleLabel2->Top(), ClientWidth() - 2, TitleLabel2->Height());
    }

    // 3. Size.
    SetHeight(Height() + 2);
    // Comes after the two extra pixels, so a resizable form gets exactly the width and height it
    // was saved with. In the other order it would grow by 2 each time it is opened.
    if (fResizable) SetBounds(Left(), Top(), w, h);

    // 4. Inside the owner unless the form floats or stays on top.
    if (FormStyle() != fsStayOnTop && !FloatOnDesktop) {
        // The parent must be set before SetParentRect, which measures it, and that must run before
        // RestrictPosition, which uses the result.
        if (auto* owner = dynamic_cast<TWinControl*>(Owner())) SetParent(owner);
        SetBounds(Left(), Top(), Width(), Height());
        SetParentRect();
        RestrictPosition();
    } else {
        // An empty ParentRect means no limits: RestrictPosition and the dragging in TouchForm both
        // test for it.
        ParentRect = {};
    }

    // 5. Styling.
    if (!KeepDesignedStyle) {
        CloseButton->SetCaption("");
        GotTitle = false;
        for (int32_t i = 0; i < ComponentCount(); ++i) {
            auto* label = dynamic_cast<tPXLabel32*>(Components(i));
            if (!label) continue;
            // BackgroundColour still has its earlier value at this point, as the style sheet is
            // read only after this loop.
            TColor c = label->Color();
            if (IsDarkFont(label->Font().Color()) && (c == clBlack || c == clNone || c == BackgroundColour))
                label->Font().SetColor(clWhite);
            if (StartsWith(label->Name(), "Title")) {
                if (label->Visible()) GotTitle = true;
                // Has to be taken before ReadStyleSheet, which may set the title labels to the new
                // height. With several such labels the last one counts.
                OrigTitleHeight = label->Height();
            }
        }

        // GotTitle must be known by now, since the style sheet pass asks which buttons lie in the
        // title bar. The layout below in turn needs the TitleHeight it reads.
        ReadStyleSheet("TouchForm");

        int32_t shift = 0;
        if (GotTitle && !IgnoreSv8AutoStyling) {
            // Finds the highest control below the old title bar, but no lower than 255. If it
            // starts at 32 and the new title is 40 high, the shift is 10 and it lands at 42; with
            // a title of 22 nothing has to move.
            int32_t m = 255;
            for (int32_t i = 0; i < ComponentCount(); ++i)
                if (auto* c = dynamic_cast<TControl*>(Components(i)); c && c->Top() >= OrigTitleHeight)
                    m = std::min(m, c->Top());
            shift = m >= TitleHeight ? 0 : TitleHeight - m + 2;
        }

        for (int32_t i = 0; i < ComponentCount(); ++i) {
            TComponent* comp = Components(i);
            if (auto* drawn = dynamic_cast<tIndicator32*>(comp); drawn && ContainsNoCase(drawn->Name(), "Indicator")) {
                drawn->SetColor(BackgroundColour);
                drawn->SetBorderColour1(clNone);
                drawn->SetBorderColour2(clNone);
                drawn->SetBorderSize(0);
            }
            // A panel with "Separator" in its name keeps its designed colour.
            if (auto* panel = dynamic_cast<TPanel*>(comp); panel && !ContainsNoCase(panel->Name(), "Separator")) {
                panel->SetColor(PanelColour);
                panel->Font().SetColor(clWhite);
            }
            if (auto* label = dynamic_cast<TLabel*>(comp); label && IsDarkFont(label->Font().Color()))
                label->Font().SetColor(clWhite);
            if (auto* button = dynamic_cast<tPXButton32*>(comp)) {
                if (IsDarkFont(button->Font().Color())) button->Font().SetColor(clWhite);
                if (IsDarkFont(button->DisabledColour())) button->SetDisabledColour(clWhite);
                // Called for its effect too: a title button gets its place, height and colour here
                // and is then left out of the widening below.
                bool titleButton = UpdateTitleButtonComponent(i);
                const std::string& caption = button->Caption();
                // Buttons only grow: 70 pixels of text need 80, so a width of 60 becomes 80 and
                // one of 100 stays. A caption with either mark keeps the designed width.
                if (!titleButton && !DontRescale && caption.find('_') == std::string::npos &&
                    caption.find('|') == std::string::npos)
                    button->SetWidth(std::max(TextWidthOf(button->Font(), caption) + 10, button->Width()));
                button->SetBorderColour1(clNone);
                button->SetBorderColour2(clNone);
                button->SetBorderSize(0);
            }
            if (auto* memo = dynamic_cast<TMemo*>(comp)) {
                memo->SetColor(BackgroundColour);
                memo->Font().SetColor(clWhite);
            }
        }

        if (GotTitle) {
            if (shift > 0)
                for (int32_t i = 0; i < ComponentCount(); ++i) {
                    auto* c = dynamic_cast<TControl*>(Components(i));
                    // Only controls that sit directly on the form are moved; those inside a panel
                    // travel with it.
                    if (!c || !dynamic_cast<TCustomForm*>(c->Parent()) || c->Top() < OrigTitleHeight) continue;
                    bool top = c->Anchors & akTop, bottom = c->Anchors & akBottom;
                    // A control tied to both edges starts lower and loses the same amount of
                    // height, so its bottom edge stays, except that a grid keeps its full height.
                    // One tied to the bottom alone is not moved.
                    if (top && bottom) {
                        bool grid = dynamic_cast<TStringGrid*>(c) != nullptr;
                        c->SetBounds(c->Left(), c->Top() + shift, c->Width(), grid ? c->Height() : c->Height() - shift);
                    } else if (!bottom) {
                        c->SetTop(c->Top() + shift);
                    }
                }
            // The form follows the new title height (unless the designed one is kept).
            if (!fResizable && !IgnoreSv8AutoStyling) SetHeight(Height() + TitleHeight - OrigTitleHeight);
        }
        // Puts the line directly under the title bar, at the height the style sheet gave.
        Separator_Bevel->SetBounds(1, TitleHeight, ClientWidth() - 2, Separator_Bevel->Height());
    }

    // 6. Separator.
    if (!GotTitle) Separator_Bevel->SetVisible(false);
    else if (Separator_Bevel->Color() == TitleButtonColour) Separator_Bevel->SetColor(designedTitle2Colour);

    // 7. Grips in the bottom corners; the small close button.
    ResizeButton->SetBounds(ClientWidth() - ResizeButton->Width() - 2, ClientHeight() - ResizeButton->Height() - 2,
                            ResizeButton->Width(), ResizeButton->Height());
    ResizeLeftButton->SetBounds(2, ClientHeight() - ResizeLeftButton->Height() - 2, ResizeLeftButton->Width(),
                                ResizeLeftButton->Height());
    ResizeButton->SetColor(FormColour);
    ResizeLeftButton->SetColor(FormColour);
    // The small cross is 18 pixels wide and the button becomes 30 by 22, so (30 - 18) / 2 = 6 and
    // (22 - 18) / 2 = 2 centre it.
    CloseButton->SetGlyphs(CloseButtonSmall->Glyphs());
    CloseButton->SetGlyphLeft(6);
    CloseButton->SetGlyphTop(2);
    CloseButton->SetBounds(Width() - 30 - 2, CloseButton->Top(), 30, CloseButtonSmall->Height());

    // 8.
    GetValues();
}

// Reads in two passes: the "Default" section over the built-in values, then the given section over
// that result. A TitleHeight of 30 in "Default" therefore holds for each section that doesn't name
// its own.
void TTouchForm::ReadStyleSheet(const std::string& Section) {
    std::unique_ptr<TIniFile> ini;
    // With the option off ini stays null, and ReadStyleValue then returns the defaults without
    // touching a file.
    if (TouchServices().StyleSheetOption) ini = std::make_unique<TIniFile>(StyleSheetFileName());

    std::array<int32_t, skCount> defaults{}, values{};
    for (size_t k = 0; k < skCount; ++k) {
        std::string def;
        // Reads the form's colour before this method changes it further down. The rotary
        // background uses a default that an earlier round of this loop has already stored.
        if (k == skSeparatorColour) def = std::to_string(int32_t(Color()));
        else if (k == skRotaryBackgroundColour) def = std::to_string(defaults[skBackgroundColour]);
        else def = kStyleKeys[k].Default;
        defaults[k] = ReadStyleValue(ini.get(), "Default", kStyleKeys[k].Key, def);
    }
    for (size_t k = 0; k < skCount; ++k)
        values[k] = ReadStyleValue(ini.get(), Section, kStyleKeys[k].Key, std::to_string(defaults[k]));

    ButtonColour = TColor(values[skButtonColour]);
    ButtonActiveColour = TColor(values[skButtonActiveColour]);
    TitleColour = TColor(values[skTitleColour]);
    TitleFontColour = TColor(values[skTitleFontColour]);
    TitleButtonColour = TColor(values[skTitleButtonColour]);
    FormBorderColour = TColor(values[skFormBorderColour]);
    // Taken from the first pass, so it keeps the general border colour even where the section sets
    // its own.
    DefaultFormBorderColour = TColor(defaults[skFormBorderColour]);
    FormColour = TColor(values[skFormColour]);
    BackgroundColour = TColor(values[skBackgroundColour]);
    GridColour = TColor(values[skGridColour]);
    ButtonFontColour = TColor(values[skButtonFontColour]);
    SeparatorColour = TColor(values[skSeparatorColour]);
    CloseButtonColour = TColor(values[skCloseButtonColour]);
    TitleFontSize = values[skTitleFontSize];
    ButtonFontSize = values[skButtonFontSize];
    TitleHeight = values[skTitleHeight];
    GridRowHeight = values[skGridRowHeight];
    RotaryStyle = values[skRotaryStyle];
    RotaryBackgroundColour = TColor(values[skRotaryBackgroundColour]);
    PanelColour = TColor(values[skPanelColour]);
    PanelFontColour = TColor(values[skPanelFontColour]);
    GridFontSize = values[skGridFontSize];
    MinGridCellWidth = values[skGridMinCellWidth];
    // Grids take the "Default" section's row height whatever the section says.
    const int32_t defaultRowHeight = defaults[skGridRowHeight];

    for (int32_t i = 0; i < ComponentCount(); ++i) {
        TComponent* comp = Components(i);
        if (auto* button = dynamic_cast<tPXButton32*>(comp)) {
            // A name that starts with "Title_" is enough and skips the call; otherwise the
            // position decides, and the call also fits the button into the title bar.
            bool title = StartsWith(button->Name(), "Title_") || UpdateTitleButtonComponent(i);
            button->SetColor(title ? TitleButtonColour : ButtonColour);
            // A button with no active colour stays without one.
            if (button->ActiveColour() != clNone) button->SetActiveColour(ButtonActiveColour);
            button->Font().SetColor(ButtonFontColour);
            if (!DontRescale) button->Font().SetSize(ButtonFontSize);
        } else if (auto* label = dynamic_cast<TLabel*>(comp)) {
            if (!DontRescale && StartsWith(label->Name(), "Button_")) label->Font().SetSize(ButtonFontSize);
        } else if (auto* grid = dynamic_cast<TStringGrid*>(comp)) {
            if (!DontRescale) {
                // A font size of 0 means a third of the row height: 22 / 3 gives 7.
                grid->Font().SetSize(GridFontSize != 0 ? GridFontSize : defaultRowHeight / 3);
                grid->SetDefaultRowHeight(defaultRowHeight);
            }
        }
    }
    SetColor(BackgroundColour);
    CloseButton->SetColor(CloseButtonColour);
    TitleLabel1->SetColor(TitleColour);
    TitleLabel1->Font().SetColor(TitleFontColour);
    TitleLabel1->Font().SetSize(TitleFontSize);
    TitleLabel2->Font().SetSize(TitleFontSize);
    // With this flag set the title labels keep their designed height, though colours and font
    // sizes still change.
    if (!IgnoreSv8AutoStyling) {
        TitleLabel1->SetHeight(TitleHeight);
        TitleLabel2->SetHeight(TitleHeight);
    }
}

// A control counts as a title button when it sits directly on the form and ends within the title
// bar. With a TitleHeight of 22, one at 1 with height 21 just qualifies, but one with height 40
// does not.
bool TTouchForm::IsTitleButtonComponent(int32_t Index) {
    auto* c = dynamic_cast<TControl*>(Components(Index));
    return GotTitle && c && c->Parent() == this && c->Top() + c->Height() <= TitleHeight;
}

bool TTouchForm::UpdateTitleButtonComponent(int32_t Index) {
    if (!IsTitleButtonComponent(Index)) return false;
    auto* c = static_cast<TControl*>(Components(Index));
    int32_t w = c->Width();
    if (!DontRescale) w = std::max(TextWidthOf(c->Font(), Trim(c->Caption())) + 20, w);
    // The new bounds end exactly at TitleHeight, so the control still qualifies when this runs
    // again, as it does during FormCreate.
    c->SetBounds(c->Left(), 1, w, TitleHeight - 1);
    c->SetColor(TitleButtonColour);
    return true;
}

void TTouchForm::SetTitle(const std::string& Title) {
    // Both labels get the same text, cut to 255 characters.
    std::string text = Title.substr(0, 255);
    TitleLabel1->SetCaption(text);
    TitleLabel2->SetCaption(text);
}

void TTouchForm::SetResizable(bool Value) {
    // FormCreate reads this flag to decide whether a saved size applies, so it has to be set
    // before that event to have this effect.
    fResizable = Value;
    ResizeButton->SetVisible(Value);
    ResizeLeftButton->SetVisible(Value);
}

void TTouchForm::CentreTitle(int32_t LeftMargin, int32_t RightMargin) {
    int32_t text = TextWidthOf(TitleLabel1->Font(), TitleLabel1->Caption());
    // Width 300, margins 20 and 60 and a text of 100 leave 120, so the text starts at 20 + 60 =
    // 80. A text that is too long makes this negative and starts left of the margin.
    int32_t free = Width() - RightMargin - LeftMargin - text;
    int32_t x = LeftMargin + (free >> 1);
    for (tPXLabel32* label : {TitleLabel1, TitleLabel2}) {
        // Left-justified because the start is now worked out here, so a later change of caption
        // needs another call.
        label->SetAlignment(taLeftJustify);
        label->SetTextLeft(x);
    }
}

// ---- Placement ----

void TTouchForm::SetParentRect() {
    if (FloatOnDesktop) {
        ParentRect = {};
        return;
    }
    TWinControl* parent = Parent();
    // Without a parent the earlier ParentRect stays as it was.
    if (!parent) return;
    ParentRect = parent->ClientRect();
    if (parent == Application().MainForm()) {
        // On the main form, a strip at the left and the lowest 100 pixels are kept free of forms.
        ParentRect.Left = TouchFormsGlobals().MainScreenLeftMargin + 1;
        ParentRect.Top = 1;
        ParentRect.Bottom -= 100;
    }
    // Inside another touch form, three pixels along each edge stay clear, the most that
    // DrawTouchFormBorder can cover.
    if (dynamic_cast<TTouchForm*>(parent)) InflateRect(ParentRect, -3, -3);
}

void TTouchForm::RestrictPosition() {
    if (ParentRect.IsEmpty()) return;
    int32_t l = Left(), t = Top();
    // Right and bottom are corrected first, left and top last, so a form larger than the area
    // keeps its title in reach. In an area from 0 to 200 a width of 300 first gives -100 and then
    // 0.
    if (l + Width() > ParentRect.Right) l = ParentRect.Right - Width();
    if (l < ParentRect.Left) l = ParentRect.Left;
    if (t + Height() > ParentRect.Bottom) t = ParentRect.Bottom - Height();
    if (t < ParentRect.Top) t = ParentRect.Top;
    SetBounds(l, t, Width(), Height());
}

bool TTouchForm::IsOnTop() const {
    if (!VisibleFlag()) return false;
    TWinControl* parent = Parent();
    if (!parent) return true;
    // Later controls lie above earlier ones, so this walks down to the first visible touch form.
    // Index 0 needs no test: this form is itself a visible child, so if no other is found it must
    // be that one.
    int32_t i = parent->ControlCount() - 1;
    while (i > 0) {
        TControl* c = parent->Controls(i);
        if (c->VisibleFlag() && dynamic_cast<TTouchForm*>(c)) break;
        --i;
    }
    return parent->Controls(std::max(i, 0)) == this;
}

// Uses the same name and IniParameter as the load in FormCreate; a form renamed in between would
// not find its placement again.
void TTouchForm::SavePosition() { SaveFormPlacement(Name(), Left(), Top(), Width(), Height(), IniParameter); }

// ---- Events ----

void TTouchForm::FormResize(TObject* /*Sender*/) {
    // Touch areas don't follow their controls, so they are worked out again on each change of
    // size. The close button takes touches up to 5 pixels outside its edges.
    TRect r = CloseButton->BoundsRect();
    InflateRect(r, 5, 5);
    CloseButton->TouchRect = r;

    r = ResizeButton->BoundsRect();
    InflateRect(r, 5, 5);
    // The grip's touch area reaches far beyond its 19 pixels: in a form 400 wide and 200 high it
    // starts at 300 and 150.
    r.Left = Width() * 3 / 4;
    r.Top = Height() * 3 / 4;
    ResizeButton->TouchRect = r;

    r = ResizeLeftButton->BoundsRect();
    InflateRect(r, 5, 5);
    r.Right = Width() / 4;
    r.Top = Height() * 3 / 4;
    ResizeLeftButton->TouchRect = r;

    r = TitleLabel1->BoundsRect();
    InflateRect(r, 0, 5);
    if (r.Left == 5) r.Left = 0;
    TitleLabel1->TouchRect = r;
}

void TTouchForm::FormClose(TObject* /*Sender*/, TCloseAction& Action) {
    TouchCalls().CloseKeyPads(this);
    // Runs while the form still exists; the action set next has it freed after closing.
    if (fClearVar) fClearVar();
    Action = caFree;
    ViewsChanged() = true;
}

void TTouchForm::FormDestroy(TObject* /*Sender*/) {
    SavePosition();
    TouchTurnerCalls().TouchTurnerRelease(this);
}

void TTouchForm::FormPaint(TObject* /*Sender*/) {
    // A size of 0 leaves the form without a drawn border.
    if (AutoBorderSize != 0) DrawTouchFormBorder(*this, AutoBorderSize, FormBorderColour);
}

void TTouchForm::FormMouseDown(TObject*, TMouseButton, TShiftState, int32_t, int32_t) {}

void TTouchForm::CloseButtonChange(TObject* /*Sender*/) {
    // The button is set back before Close, which can end in the form and its button being freed.
    CloseButton->SetValue(0);
    Close();
}

void TTouchForm::CommandButtonChange(TObject* Sender) {
    auto* control = dynamic_cast<tIndicator32*>(Sender);
    // A header of 0 stands for no command. Otherwise its upper and lower 16 bits are passed as two
    // numbers: 0x00120034 gives 0x12 and 0x34.
    if (!control || control->MessageHeader == 0) return;
    CommandList().Execute(uint16_t(control->MessageHeader >> 16), uint16_t(control->MessageHeader & 0xFFFF), 0,
                          control->Value(), true);
}

void TTouchForm::AlignTextAndLeftArrowInButton(tPXButton32* /*Button*/, int32_t /*TextPosition*/) {}

std::string TTouchForm::StandardButtonTextCase(const std::string& Text) {
    std::string out = Text;
    bool wordStart = true;
    for (char& ch : out) {
        // Blank and underscore both start a new word: "CLEAR all_now" becomes "Clear All_Now". A
        // digit uses up the start, so "2ND" becomes "2nd", and bytes beyond plain letters pass
        // unchanged.
        if (ch == ' ' || ch == '_') {
            wordStart = true;
            continue;
        }
        if (wordStart) {
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        } else if (ch >= 'A' && ch <= 'Z') {
            ch = char(ch - 'A' + 'a');
        }
        wordStart = false;
    }
    return out;
}

std::string TTouchForm::StripSpaces(const std::string& Text) {
    std::string out;
    for (char ch : Text) {
        // Drops a blank at the start or after another blank or an underscore: "  a  b_ c" becomes
        // "a b_c". One blank at the end survives.
        if (ch == ' ' && (out.empty() || out.back() == ' ' || out.back() == '_')) continue;
        out += ch;
    }
    return out;
}

// ---- Touch ----

void TTouchForm::wmPointer(TMessage& Message) {
    TPointerInfo info;
    if (!GetPointerInfo(PointerIdOf(Message.WParam), info)) return;
    // The down flag is tested first, because a pointer that has just come down is in contact as
    // well and would otherwise be taken for a slide.
    uint8_t state = (info.PointerFlags & POINTER_FLAG_DOWN)        ? tsTouch
                    : (info.PointerFlags & POINTER_FLAG_INCONTACT) ? tsSlide
                                                                   : tsRelease;
    TPoint p = ScreenToClient(info.PixelLocation);
    // Each coordinate is cut to 16 bits, with Y in the upper half. A point left of the form
    // survives: -5 travels as 0xFFFB and the receiver's int16_t cast turns it back into -5.
    intptr_t packed = intptr_t((uint32_t(uint16_t(p.Y)) << 16) | uint16_t(p.X));
    Perform(umTouchScreen, state, packed);
}

void TTouchForm::umTouchScreenMessage(TMessage& Message) {
    // While the console is locked, touches stop here and the message result is left as it came.
    if (ControllerSettings().ConsoleLockState == LockLocked) return;
    const uint8_t state = uint8_t(Message.WParam);
    const int32_t X = int16_t(uint16_t(Message.LParam & 0xFFFF));
    const int32_t Y = int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF));

    if (state == tsTouch) {
        // A second touch is ignored while a drag runs or a control is still held, so the first one
        // keeps its control until the release.
        if (TouchMoving || TouchSizing || PressedControl()) return;
        SetPressedControl(FindTouched(X, Y));
    }
    TControl* control = PressedControl();
    Message.Result = control ? 1 : 0;
    // A touch handler may close and free this form. The token is a local copy, so it can be tested
    // afterwards without reading a member.
    std::weak_ptr<bool> alive = AliveToken();

    if (!control) {
        TouchForm(state, X, Y);
    } else if (auto* drawn = dynamic_cast<tIndicator32*>(control)) {
        TPoint p{X, Y};
        TWinControl* parent = drawn->Parent();
        // A control in a panel or frame has its position counted from there. With X at 120, a
        // panel at 100 and the control at 5 inside it, the control gets 15.
        if (dynamic_cast<TPanel*>(parent) || dynamic_cast<TFrame*>(parent)) {
            p.X -= parent->Left();
            p.Y -= parent->Top();
        }
        p.X -= drawn->Left();
        p.Y -= drawn->Top();
        if (state == tsTouch) {
            // Stored in form coordinates before the control hears of the touch, because the title
            // and grip handlers pass TouchPoint on to TouchForm as the start of the drag.
            TouchPoint = {X, Y};
            drawn->Touch(p.X, p.Y);
        } else if (state == tsSlide) {
            // Scrollers and knobs follow the finger; other controls leave it to the form.
            const uint8_t t = drawn->ControlType;
            if (t == ctlScroller || t == ctlVSlider || t == ctlHSlider || t == ctlRotary || t == ctlJoystick)
                drawn->Slide(p.X, p.Y);
            else TouchForm(tsSlide, X, Y);
        } else if (state == tsRelease) {
            // Goes to the control that took the touch, even if the finger has since left it.
            drawn->Release();
        }
    } else {
        TouchForm(state, X, Y);
    }
    // Nothing of the form may be used past this point if it is gone, not even to forget the
    // pressed control.
    if (alive.expired()) return;
    // Forgotten only after the release was delivered; until then new touches are refused.
    if (state == tsRelease) SetPressedControl(nullptr);
}

TControl* TTouchForm::FindTouched(int32_t X, int32_t Y) {
    auto isContainer = [](TControl* c) {
        return dynamic_cast<TFrame*>(c) || dynamic_cast<TPanel*>(c) || dynamic_cast<TCustomForm*>(c);
    };
    // Held in a std::function so that the lambda can call itself for nested containers.
    std::function<TControl*(TWinControl*, TPoint)> search = [&](TWinControl* in, TPoint p) -> TControl* {
        // Runs from the last control to the first, so the one on top wins where two overlap.
        for (int32_t i = in->ControlCount() - 1; i >= 0; --i) {
            TControl* c = in->Controls(i);
            bool parentVisible = !c->Parent() || c->Parent()->Visible();
            if (isContainer(c)) {
                auto* w = static_cast<TWinControl*>(c);
                // A container without controls is passed over, so a touch on it reaches what lies
                // behind.
                if (!c->Visible() || !parentVisible || !c->BoundsRect().Contains(p) || w->ControlCount() == 0) continue;
                TPoint inner{p.X - c->Left() - w->BorderWidth(), p.Y - c->Top() - w->BorderWidth()};
                if (TControl* hit = search(w, inner)) return hit;
                // A container that is hit between its controls is itself the result, which hides
                // anything beneath it.
                return c;
            }
            // Plain labels and disabled controls let the touch through to whatever lies below
            // them.
            if (!c->Visible() || !c->Enabled() || !parentVisible || dynamic_cast<TLabel*>(c)) continue;
            if (auto* drawn = dynamic_cast<tIndicator32*>(c)) {
                // Drawn controls are tested by their touch area, which can be larger than what is
                // seen; other controls by their bounds.
                if (drawn->TouchRect.Contains(p)) return c;
            } else if (c->BoundsRect().Contains(p)) {
                return c;
            }
        }
        return nullptr;
    };
    return search(this, {X, Y});
}

void TTouchForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    switch (State) {
    case tsRelease:
        TouchMoving = false;
        TouchSizing = false;
        break;
    case tsTouch:
        // With the edit field forgotten, the following slides and the release run as if no control
        // were pressed.
        if (dynamic_cast<TEdit*>(PressedControl())) SetPressedControl(nullptr);
        // The form is not raised while a label is being edited.
        if (!Indicators32Globals().EditingLabel) BringToFront();
        if (EnableFocus) SetFocus();
        TouchPoint = {X, Y};
        break;
    case tsSlide:
        if (TouchMoving) {
            // X and Y count from the form, which moves along, so TouchPoint stays as set. With
            // Left at 100, a touch at 20 and a slide to 35, the form goes to 115 and the finger is
            // at 20 again.
            int32_t l = Left() + X - TouchPoint.X;
            int32_t t = Top() + Y - TouchPoint.Y;
            if (!ParentRect.IsEmpty()) {
                // The upper limit is applied before the lower one, so a form too large for its
                // area lines up with the left and top edges.
                l = std::max(std::min(l, ParentRect.Right - Width()), ParentRect.Left);
                t = std::max(std::min(t, ParentRect.Bottom - Height()), ParentRect.Top);
            }
            SetBounds(l, t, Width(), Height());
        } else if (TouchSizing) {
            // Both grips share this branch; a touch held on the left one is what tells them apart.
            const bool leftGrip = ResizeLeftButton->TouchCount > 0;
            const bool confined = !ParentRect.IsEmpty();
            const int32_t oldWidth = Width();
            int32_t w, l = Left();
            if (!leftGrip) {
                w = Width() + X - TouchPoint.X;
                if (confined) w = std::min(w, ParentRect.Width());
                // The minimum comes last and so wins over the parent's width when the two
                // conflict.
                w = std::max(w, Constraints.MinWidth);
            } else {
                w = Width() + TouchPoint.X - X;
                if (Constraints.MaxWidth > 0) w = std::min(w, Constraints.MaxWidth);
                else if (confined) w = std::min(w, ParentRect.Width());
                w = std::max(w, Constraints.MinWidth);
                // Keeps the right edge in place: at Left 100 and width 300, a finger 10 pixels
                // further left gives width 310 and Left 90.
                l = Left() + oldWidth - w;
            }
            int32_t h = Height() + Y - TouchPoint.Y;
            if (confined) h = std::min(h, ParentRect.Height());
            h = std::max(h, Constraints.MinHeight);
            SetBounds(l, Top(), w, h);
            // The next slide counts from here. With the left grip the form's origin has moved by
            // the change in width, so a touch at 5 that slid to -5 and widened the form by 10 is
            // again at 5.
            TouchPoint = {X + (leftGrip ? Width() - oldWidth : 0), Y};
        }
        break;
    default:
        break;
    }
}

void TTouchForm::PassToMouse(uint8_t State, int32_t X, int32_t Y) {
    // While the form is being dragged or resized, touches are not passed on as mouse input.
    if (TouchMoving || TouchSizing) return;
    TPoint s = ClientToScreen({X, Y});
    PostTouchAsMouse(State, s.X, s.Y, MonitorIndexAt(s));
}

// ---- Title drag and resize grips ----

void TTouchForm::TitleLabel1Touch(TObject* /*Sender*/) {
    // If the label has captured the mouse, TitleLabel1MouseDown has already started the drag, and
    // a second start would set TouchPoint anew.
    if (TitleLabel1->MouseCapture()) return;
    TouchForm(tsTouch, TouchPoint.X, TouchPoint.Y);
    TouchMoving = true;
}

void TTouchForm::TitleLabel1Release(TObject* /*Sender*/) { TouchForm(tsRelease, 0, 0); }

void TTouchForm::TitleLabel1MouseDown(TObject* /*Sender*/, TMouseButton, TShiftState, int32_t X, int32_t Y) {
    // Mouse points count from the label and TouchForm expects form coordinates, so the label's
    // offset is added.
    TouchForm(tsTouch, X + TitleLabel1->Left(), Y + TitleLabel1->Top());
    TouchMoving = true;
}

void TTouchForm::TitleLabel1MouseMove(TObject* /*Sender*/, TShiftState, int32_t X, int32_t Y) {
    // Without a held button the movement is no drag, as the label captures the mouse only while
    // pressed.
    if (!TitleLabel1->MouseCapture()) return;
    TPoint cursor = GetCursorPos();
    if (cursor.Y == 65535) SetCursorPos({cursor.X, 65534});
    TouchForm(tsSlide, X + TitleLabel1->Left(), Y + TitleLabel1->Top());
}

void TTouchForm::ResizeButtonTouch(TObject* /*Sender*/) {
    // umTouchScreenMessage has just stored the point in form coordinates, so it can be used as it
    // is.
    TouchForm(tsTouch, TouchPoint.X, TouchPoint.Y);
    TouchSizing = true;
}

void TTouchForm::ResizeButtonRelease(TObject* /*Sender*/) { TouchForm(tsRelease, 0, 0); }

void TTouchForm::ResizeButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, int32_t X, int32_t Y) {
    auto* grip = dynamic_cast<TControl*>(Sender);
    if (!grip) return;
    // The offset comes from the grip that was pressed, since the two lie in different corners.
    TouchForm(tsTouch, X + grip->Left(), Y + grip->Top());
    TouchSizing = true;
}

void TTouchForm::ResizeButtonMouseMove(TObject* Sender, TShiftState, int32_t X, int32_t Y) {
    auto* grip = dynamic_cast<TControl*>(Sender);
    if (!grip || !grip->MouseCapture()) return;
    TouchForm(tsSlide, X + grip->Left(), Y + grip->Top());
}

// ==== Unit routines ====

void ExpandButtonTouchAreas(TComponent* Component, int32_t N) {
    if (!Component) return;
    for (int32_t i = 0; i < Component->ComponentCount(); ++i) {
        TComponent* c = Component->Components(i);
        // Frames and forms are searched too, because they own their buttons themselves.
        if (dynamic_cast<TFrame*>(c) || dynamic_cast<TCustomForm*>(c)) ExpandButtonTouchAreas(c, N);
        if (auto* button = dynamic_cast<tPXButton32*>(c)) {
            // With N at 5 the area grows by 4 to the left and top and by 5 to the right and
            // bottom. The growth adds up over repeated calls, and the next FormResize sets the
            // close button's and grips' areas afresh.
            button->TouchRect.Left -= N - 1;
            button->TouchRect.Top -= N - 1;
            button->TouchRect.Right += N;
            button->TouchRect.Bottom += N;
        }
    }
}

void DrawTouchFormBorder(TCustomForm& Form, int32_t Width, TColor Colour) {
    TCanvas& c = Form.Canvas();
    const int32_t R = Form.ClientWidth(), B = Form.ClientHeight();
    // A system colour is resolved to its real value first, since ScaleColour works on the colour's
    // parts.
    const TColor form = ColorToRGB(Form.Color());
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    // Draws one ring per pixel of width, three at most, from the outside in; a width of 0 or less
    // draws nothing.
    for (int32_t k = 0; k < std::min(Width, 3); ++k) {
        TColor topLeft = Colour, bottomRight = Colour;
        if (k == 1) {
            // The outer ring has one colour all round. The inner two are lighter at the top left
            // and darker at the bottom right, which makes the form look raised.
            topLeft = ScaleColour(form, 1.2f);
            bottomRight = ScaleColour(form, 0.4f);
        } else if (k == 2) {
            topLeft = ScaleColour(form, 1.1f);
            bottomRight = ScaleColour(form, 0.7f);
        }
        c.Pen.Color = topLeft;
        c.MoveTo(k, B - 1 - (k + 1));
        c.LineTo(k, k);
        c.LineTo(R - 1 - k - 1, k);
        c.Pen.Color = bottomRight;
        c.MoveTo(k, B - 1 - k);
        c.LineTo(R - 1 - k, B - 1 - k);
        c.LineTo(R - 1 - k, k - 1);
    }
}

void PostTouchAsMouse(uint8_t State, int32_t X, int32_t Y, int32_t /*Monitor*/) {
    // Mouse input here takes screen points, so the point needs no scaling to a monitor's
    // absolute range.
    auto& s = TouchServices();
    // Without a main screen form no mouse input is sent and the flags stay unchanged.
    if (!s.MainScreenForm) return;
    TPoint p{X, Y};
    switch (State) {
    case tsRelease:
        // Set before the input goes out, so code that reacts to it already finds the flag; the
        // press below keeps the same order.
        s.MouseUpSent = true;
        SendMouseInput(TMouseAction::Up, p);
        break;
    case tsTouch:
        // The cursor is moved first, so the press lands on the touched point and not where the
        // mouse was last.
        SendMouseInput(TMouseAction::Move, p);
        s.MouseDownSent = true;
        SendMouseInput(TMouseAction::Down, p);
        break;
    case tsSlide:
        SendMouseInput(TMouseAction::Move, p);
        break;
    default:
        break;
    }
}

// Exists only for its initialiser, which registers the reset at program start; its value isn't
// read here.
[[maybe_unused]] const bool TouchFormsResetRegistered = RegisterUnitReset("TouchForms", &ResetTouchFormsGlobals);

} // namespace zx
