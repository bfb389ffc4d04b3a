/*
 * Implements the base of the drawn controls: value, glyph sheet, caption, border, response curve
 * and touch counting, plus the inline editor's life cycle and the clone helpers. A new value
 * selects a glyph, fires OnValueChange and repaints. Paint composes background and glyph in a back
 * buffer, then puts caption and border straight on the parent's canvas. Curve tables map indices
 * 0..255 to real values and are shared between controls with equal ranges, while glyph sheets are
 * shared by control name through the globals.
 */
#include "ui/Indicators32.h"
#include "ui/Image32.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/widgets/Forms.h"
#include "platform/TextCodec.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Rounding as the system rounds: halves go to the even neighbour.
int32_t Indicators32RoundHalfEven(double x) { return int32_t(std::nearbyint(x)); }

// The alternatives of a caption separated by "|".
std::vector<std::string> SplitAt(const std::string& Text, char Separator) {
    // Empty pieces are kept, so "A||B" gives three parts and an empty text gives one. The result
    // therefore has at least one element, which DrawCaption's index clamp relies on.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = Text.find(Separator, start);
        parts.push_back(Text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The range tables of the live controls, by curve type and ends. Entries only point at tables
// their controls own, so this holds no state of its own; a dead entry is made again.
struct tRangeKey {
    tCurveType Type;
    // The ends are kept as float bit patterns, which gives an exact total order even for NaN; 0.0
    // and -0.0 count as different keys.
    uint32_t Min, Max;
    auto operator<=>(const tRangeKey&) const = default;
};
std::map<tRangeKey, std::weak_ptr<tResponseLUT>>& RangeTables() {
    static std::map<tRangeKey, std::weak_ptr<tResponseLUT>> tables;
    return tables;
}

std::shared_ptr<tResponseLUT> RangeTable(tCurveType Type, float Min, float Max) {
    auto& tables = RangeTables();
    // Dropping expired entries first means that an entry found below still has a live table to
    // lock.
    std::erase_if(tables, [](const auto& e) { return e.second.expired(); });
    const tRangeKey key{Type, std::bit_cast<uint32_t>(Min), std::bit_cast<uint32_t>(Max)};
    if (auto found = tables.find(key); found != tables.end()) return found->second.lock();
    // The curve runs from Min at index 0 to Max at index 255.
    const tResponsePoint points[2] = {{0, Min}, {255, Max}};
    tResponseSeed seed;
    seed.CurveType = Type;
    seed.nPoints = 2;
    seed.ResponsePoints = points;
    auto table = std::make_shared<tResponseLUT>();
    CalculateResponseLUT(seed, *table);
    // The map keeps only a weak reference; the returned pointer is what keeps the table alive.
    tables[key] = table;
    return table;
}

} // namespace

// ==== Globals ====

bool tIndicators32Globals::TNameLess::operator()(const std::string& a, const std::string& b) const {
    // Ignores case, so names differing only in case are one key. The uint8_t casts keep negative
    // chars out of toupper, which is undefined for them.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(uint8_t(x)) < std::toupper(uint8_t(y));
    });
}

tIndicators32Globals& Indicators32Globals() {
    static tIndicators32Globals g;
    return g;
}

// Forgets the shared glyph sheets by replacing the whole state; controls that already hold a sheet
// keep it through their own pointer.
void ResetIndicators32Globals() { Indicators32Globals() = tIndicators32Globals{}; }

// ==== tIndicator32 ====

tIndicator32::tIndicator32(TComponent* AOwner) : TControl(AOwner) {
    fGlyphs = std::make_shared<TBitmap32>();
    SetBounds(0, 0, 8, 8);
    Font().SetName("Arial");
    // The touch area starts equal to the bounds. Resize uses that equality to tell an untouched
    // area from one set separately.
    TouchRect = BoundsRect();
    OldBoundsRect = BoundsRect();
    rBorder = BoundsRect();
}

tIndicator32::~tIndicator32() = default;

// Visibility also drives the enabled state: showing a control enables it, so a control that should
// be visible but disabled must be disabled after this call.
void tIndicator32::SetVisible(bool Value) {
    fVisible = Value;
    SetEnabled(Value);
    Invalidate();
}

void tIndicator32::SetBackground(TGlyphStrip Value) {
    fBackground = std::move(Value);
    fBackgroundModified = true;
    Invalidate();
}

void tIndicator32::SetBorderColour1(TColor Value) {
    fBorderColour1 = Value;
    Invalidate();
}

void tIndicator32::SetBorderColour2(TColor Value) {
    fBorderColour2 = Value;
    Invalidate();
}

void tIndicator32::SetActiveColour(TColor Value) {
    fActiveColour = Value;
    Invalidate();
}

void tIndicator32::SetDisabledColour(TColor Value) {
    fDisabledColour = Value;
    Invalidate();
}

void tIndicator32::SetAlignment(TAlignment Value) {
    fAlignment = Value;
    Invalidate();
}

void tIndicator32::SetTextLeft(int32_t Value) {
    fTextOffset.X = Value;
    Invalidate();
}

void tIndicator32::SetTextTop(int32_t Value) {
    fTextOffset.Y = Value;
    Invalidate();
}

// The size of a back buffer cell depends on the sheet and the glyph count, so changing either one
// recomputes it.
void tIndicator32::SetGlyphs(TGlyphStrip Glyphs) {
    fGlyphs = std::move(Glyphs);
    ResizeGlyphs();
    Invalidate();
}

void tIndicator32::SetNumGlyphs(uint16_t Value) {
    fNumGlyphs = Value;
    ResizeGlyphs();
    Invalidate();
}

void tIndicator32::SetGlyphIndex(uint16_t Value) {
    // Clamps to the last glyph: with 4 glyphs, 9 becomes 3. A count of zero gives index 0.
    int32_t last = std::max<int32_t>(0, int32_t(fNumGlyphs) - 1);
    fGlyphIndex = uint16_t(std::min<int32_t>(Value, last));
    Invalidate();
}

void tIndicator32::SetGlyphLeft(int32_t Value) {
    fGlyphPosition.X = Value;
    Invalidate();
}

void tIndicator32::SetGlyphTop(int32_t Value) {
    fGlyphPosition.Y = Value;
    Invalidate();
}

void tIndicator32::SetBorderSize(uint8_t Value) {
    fBorderSize = Value;
    Resize();
    Invalidate();
}

void tIndicator32::SetCommands(const std::vector<std::string>& Value) {
    if (!fCommands) fCommands = std::make_unique<std::vector<std::string>>();
    *fCommands = Value;
}

void tIndicator32::SetCurveMin(float Value) {
    if (Value == fCurveMin) return;
    fCurveMin = Value;
    UpdateResponseCurve();
}

void tIndicator32::SetCurveMax(float Value) {
    if (Value == fCurveMax) return;
    fCurveMax = Value;
    UpdateResponseCurve();
}

void tIndicator32::SetCurveType(tCurveType Value) {
    // The type is dropped, not remembered, unless the maximum already exceeds the minimum, so set
    // both ends before the type.
    if (Value == fCurveType || !(fCurveMax > fCurveMin)) return;
    fCurveType = Value;
    UpdateResponseCurve();
}

void tIndicator32::SetCurveValue(float Value) {
    // With a table the value becomes its index in 0..255; without one it is stored as an integer,
    // with 2.5 rounding to 2 and 3.5 to 4.
    if (fResponseLUT) {
        SetValue(GetCurveValueIndex(Value));
        return;
    }
    // Values too large for an integer (and values of a curve minimum 65535) travel as the
    // float's bit pattern.
    if (fCurveMin == 65535.0f || std::isnan(Value) || std::fabs(Value) > 2147483647.0f) {
        int32_t bits;
        std::memcpy(&bits, &Value, sizeof bits);
        SetValue(bits);
        return;
    }
    SetValue(Indicators32RoundHalfEven(Value));
}

void tIndicator32::SetValue(int32_t aValue) {
    // An unchanged value fires no event and paints nothing, which also ends loops between a
    // control and a handler that sets it back.
    if (aValue == fValue) return;
    fValue = aValue;
    // Only the glyph index is clamped; fValue keeps what was given. With 4 glyphs, 10 shows glyph
    // 3 and -1 shows glyph 0. The handler runs after both are updated, so it sees the new state.
    int32_t index = std::min<int32_t>(aValue, int32_t(fNumGlyphs) - 1);
    SetGlyphIndex(uint16_t(std::max<int32_t>(0, index)));
    if (OnValueChange) OnValueChange(this);
    if (IsVisible()) Repaint();
}

void tIndicator32::Loaded() {
    TControl::Loaded();
    ShareGlyph();
}

void tIndicator32::ShareGlyph() {
    // Controls without a name have nothing to share under.
    if (!fGlyphs || !fGlyphShared || Name().empty()) return;
    // The first control of a name to bring a non-empty sheet supplies it, and later ones replace
    // their own with it. If there is neither a registered sheet nor one of its own, the control
    // ends with a null pointer, so users of fGlyphs must test for it.
    auto& shared = Indicators32Globals().SharedGlyphs;
    auto it = shared.find(Name());
    if (it != shared.end()) fGlyphs = it->second;
    else if (fGlyphs->Empty()) fGlyphs = nullptr;
    else shared[Name()] = fGlyphs;
}

// A sheet exactly twice the control's height holds a second row, drawn while the control is
// touched.
bool tIndicator32::HasPressedRow() const { return fGlyphs && Height() * 2 == fGlyphs->Height(); }

void tIndicator32::ResizeGlyphs() {
    if (!fGlyphs || fGlyphs->Empty()) return;
    BackBufferHeight = HasPressedRow() ? Height() : fGlyphs->Height();
    // One cell of the sheet: 120 pixels with 4 glyphs gives 30. The max avoids dividing by a zero
    // count.
    BackBufferWidth = fGlyphs->Width() / std::max<int32_t>(1, fNumGlyphs);
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

void tIndicator32::CentreGlyphs(bool Horizontally, bool Vertically) {
    if (!fGlyphs || fGlyphs->Empty()) return;
    // Centres one cell, not the sheet: a 100-pixel control with a 120-pixel sheet of 4 glyphs puts
    // it at (100 - 30) / 2 = 35.
    if (Horizontally) fGlyphPosition.X = (Width() - fGlyphs->Width() / std::max<int32_t>(1, fNumGlyphs)) / 2;
    if (Vertically) fGlyphPosition.Y = (Height() - fGlyphs->Height()) / 2;
    Invalidate();
}

bool tIndicator32::CreatedBackBuffer() {
    // The result tells the caller whether it made the buffer. Paint passes it to
    // DestroyBackBuffer, so a buffer kept across paints survives.
    if (fBackBuffer) return false;
    fBackBuffer = std::make_unique<TBitmap32>();
    fBackBuffer->DrawMode = dmBlend;
    ResizeGlyphs();
    // ResizeGlyphs returns early without a sheet, so the new buffer is sized here from the stored
    // dimensions in any case.
    fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
    return true;
}

void tIndicator32::DestroyBackBuffer(bool Created) {
    if (Created) fBackBuffer.reset();
}

void tIndicator32::SetResponseCurve(const tResponseSeed& aSeed) {
    // This table comes from the manager, so the control gives up its own range table and holds
    // just a plain pointer.
    fRangeLUT.reset();
    fResponseLUT = ResponseLUTManager().GetResponseLUT(aSeed);
}

void tIndicator32::UpdateResponseCurve() {
    // Buttons and custom curves keep the table they have. Equal ends mean no table, and values
    // then pass through as plain integers.
    if (ControlType == ctlButton || fCurveType == cv_Custom) return;
    if (fCurveMax == fCurveMin) {
        fRangeLUT.reset();
        fResponseLUT = nullptr;
        return;
    }
    // Not the shared cache: a unit reset empties it under the open forms, and a control that
    // rounds its table must not change the values of the modules' controllers.
    fRangeLUT = RangeTable(fCurveType, fCurveMin, fCurveMax);
    fResponseLUT = fRangeLUT.get();
}

// Snaps the entries to multiples of ToValue: with 0.5, 1.3 becomes round(2.6) / 2 = 1.5. It works
// in place on the current table, and a change of range or type fetches a table anew, so rounding
// has to follow those calls.
void tIndicator32::RoundResponseCurve(float ToValue) {
    if (!fResponseLUT || ToValue == 0) return;
    float reciprocal = 1.0f / ToValue;
    for (float& entry : *fResponseLUT) entry = float(std::nearbyint(entry * reciprocal)) / reciprocal;
}

float tIndicator32::FindCurveValue(int32_t aValue) const {
    // Without a table, or for an index outside it, the integer itself is the value.
    if (fResponseLUT && aValue >= 0 && aValue <= 255) return (*fResponseLUT)[size_t(aValue)];
    return float(aValue);
}

int32_t tIndicator32::GetCurveValueIndex(float aValue) const {
    // Unlike SetCurveValue without a table, this limits the result to 0..255.
    if (!fResponseLUT) return std::clamp(Indicators32RoundHalfEven(aValue), 0, 255);
    return ResponseLUTIndex(*fResponseLUT, 255, aValue);
}

int32_t tIndicator32::ValueToPixels(int32_t aValue) { return aValue; }

bool tIndicator32::IsVisible() const {
    // The control's own flag is not enough: one hidden ancestor hides it, and a control being
    // destroyed counts as hidden.
    if (!fVisible || Destroying()) return false;
    for (const TControl* p = Parent(); p; p = p->Parent())
        if (!p->VisibleFlag()) return false;
    return true;
}

void tIndicator32::LoadAlpha(const std::string& aFilename) {
    if (!fGlyphs) return;
    TBitmap32 alpha;
    alpha.LoadFromFile(aFilename);
    // Without a usable mask the glyphs are drawn opaque; otherwise the mask's brightness becomes
    // their alpha and they are blended.
    if (alpha.Empty()) {
        fGlyphs->DrawMode = dmOpaque;
        return;
    }
    IntensityToAlpha(*fGlyphs, alpha);
    fGlyphs->DrawMode = dmBlend;
}

// ---- Touch ----

void tIndicator32::Touch(int32_t /*X*/, int32_t /*Y*/) {
    if (!Enabled()) return;
    // Counts simultaneous touches, so OnTouch fires for the first one only and OnRelease waits
    // until the last is lifted.
    ++TouchCount;
    if (TouchCount == 1 && OnTouch) OnTouch(this);
}

void tIndicator32::Release() {
    // The count falls even when the control was disabled while held, so it does not stay pressed;
    // only the event is withheld.
    if (TouchCount > 0) --TouchCount;
    if (TouchCount == 0 && Enabled() && OnRelease) OnRelease(this);
}

void tIndicator32::Slide(int32_t /*X*/, int32_t /*Y*/) {}

void tIndicator32::Change() {
    if (OnChange) OnChange(this);
}

// ---- Parent and bounds ----

void tIndicator32::SetParent(TWinControl* AParent) {
    // The parent must be set first, because SetCanvas reads it.
    TControl::SetParent(AParent);
    SetCanvas();
}

void tIndicator32::SetCanvas() {
    TWinControl* parent = Parent();
    if (!parent) return;
    // Every container window has a surface of its own, so the control always draws on its
    // parent's canvas (also inside frames).
    Canvas = &parent->Canvas();
    // On an image the picture becomes the background. TImage32::SetBitmap calls this again for its
    // drawn controls, so they follow a new picture.
    if (auto* image = dynamic_cast<TImage32*>(parent)) {
        fBackground = image->Bitmap();
        fBackgroundModified = true;
        Invalidate();
    }
}

void tIndicator32::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    TRect bounds = Bounds(ALeft, ATop, AWidth, AHeight);
    rBorder = bounds;
    // Each edge moves by its own change, which keeps the touch area's margins: if it reaches 12
    // pixels past the right edge, it still does after widening. The old bounds are replaced only
    // after these differences are taken.
    if (!TouchRect.IsEmpty()) {
        TouchRect.Left += bounds.Left - OldBoundsRect.Left;
        TouchRect.Top += bounds.Top - OldBoundsRect.Top;
        TouchRect.Right += bounds.Right - OldBoundsRect.Right;
        TouchRect.Bottom += bounds.Bottom - OldBoundsRect.Bottom;
    }
    OldBoundsRect = bounds;
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void tIndicator32::Resize() {
    rBorder = ClientRect();
    OffsetRect(rBorder, Left(), Top());
    // Only a touch area that still matches the old bounds follows the new ones; one set separately
    // stays as it is.
    if (TouchRect == OldBoundsRect) TouchRect = rBorder;
    OldBoundsRect = rBorder;
    TControl::Resize();
}

// ---- Painting ----

void tIndicator32::PaintControl(TCanvas& ContainerCanvas) {
    if (!IsVisible()) return;
    // Draws on the given canvas for this one paint and then returns to the control's usual one.
    TCanvas* keep = Canvas;
    Canvas = &ContainerCanvas;
    ContainerCanvas.Lock();
    Paint();
    ContainerCanvas.Unlock();
    Canvas = keep;
}

void tIndicator32::Paint() {
    if (!Canvas) return;
    rBorder = ClientRect();
    OffsetRect(rBorder, Left(), Top());
    // The order matters: the glyph blends over the background in the buffer and is copied to the
    // canvas, then the caption goes over it and the border goes on top of everything.
    bool created = CreatedBackBuffer();
    DrawBackground();
    DrawGlyph();
    DrawCaption();
    DestroyBackBuffer(created);
    if (fBorderSize == 0) return;
    TRect r = rBorder;
    if (InvertOuterBorder && fBorderSize > 1) {
        // With a border of 3, one outer ring has its colours swapped and a 2-pixel ring follows
        // inside it; the second call continues from the rectangle the first one leaves in r.
        Frame3D(*Canvas, r, fBorderColour2, fBorderColour1, 1);
        Frame3D(*Canvas, r, fBorderColour1, fBorderColour2, fBorderSize - 1);
    } else {
        Frame3D(*Canvas, r, fBorderColour1, fBorderColour2, fBorderSize);
    }
}

void tIndicator32::DrawBackground() {
    if (!fBackBuffer || fBackBuffer->Empty()) return;
    if (!fBackground || fBackground->Empty()) {
        if (Color() == clNone) {
            // A kept back buffer would otherwise blend each glyph over the last one.
            fBackBuffer->Clear(clTransparent32);
            return;
        }
        // A nonzero value shows the active colour if one is set, so a control without a picture
        // can light up.
        TColor fill = (fValue != 0 && fActiveColour != clNone) ? fActiveColour : Color();
        fBackBuffer->Clear(Color32(fill));
        return;
    }
    int32_t w = fBackground->Width();
    // Takes the part of the parent's picture under the control, repeating it horizontally: on an
    // 800-pixel picture a 40-pixel control at 850 uses columns 50 to 90. The emptiness test above
    // keeps w from being zero.
    TRect source{ExplicitLeft() % w, ExplicitTop(), (ExplicitLeft() + Width()) % w, ExplicitTop() + Height()};
    if (source.Left >= source.Right) return;
    CopyRect(*fBackBuffer, 0, 0, *fBackground, source);
}

void tIndicator32::DrawGlyph() {
    if (!fGlyphs || fGlyphs->Empty() || !fBackBuffer) return;
    int32_t rowOffset = (HasPressedRow() && TouchCount >= 1) ? Height() : 0;
    if (rowOffset != 0 || fNumGlyphs > 1) {
        int32_t last = std::max<int32_t>(0, int32_t(fNumGlyphs) - 1);
        // A disabled control shows the last glyph. The index is limited again because SetNumGlyphs
        // can lower the count without adjusting it.
        int32_t index = Enabled() ? fGlyphIndex : last;
        index = std::min(index, last);
        // For index 2 with 30 by 20 cells, the source starts at x 60, and at y 20 while pressed if
        // there is a second row.
        fGlyphs->DrawTo(*fBackBuffer, 0, 0, Bounds(index * BackBufferWidth, rowOffset, BackBufferWidth, BackBufferHeight));
    } else {
        fGlyphs->DrawTo(*fBackBuffer, 0, 0);
    }
    Canvas->Draw(Left() + fGlyphPosition.X, Top() + fGlyphPosition.Y, *fBackBuffer);
}

void tIndicator32::SetCaption(const std::string& Value) {
    // An ordinary caption ends file name mode, so SetFileNameCaption must store the name after
    // calling this.
    fCaptionFileName.clear();
    TControl::SetCaption(Value);
}

void tIndicator32::SetFileNameCaption(const std::string& FileName) {
    SetCaption(FileNameToText(FileName));
    fCaptionFileName = FileName;
    if (IsVisible()) Repaint();
}

void tIndicator32::DrawCaption() {
    if (!IsVisible() || Caption().empty() || !Canvas) return;
    const bool fileName = !fCaptionFileName.empty();
    std::string text = Caption().substr(0, 255);
    if (ValueAltersText && !fileName) {
        auto alternatives = SplitAt(text, '|');
        // The value picks the alternative, limited to those present: "Off|On" with value 5 shows
        // "On". File names are left out because "|" would split them.
        int32_t index = std::clamp<int32_t>(fValue, 0, int32_t(alternatives.size()) - 1);
        text = alternatives[size_t(index)];
    }
    TCanvas& c = *Canvas;
    // Works on the canvas's copy of the font, so the disabled colour does not change the control's
    // own.
    c.Font.Assign(Font());
    if ((fVisuallyDisabled || !Enabled()) && fDisabledColour != clNone) c.Font.SetColor(fDisabledColour);
    c.Brush.Style = bsClear;

    // A file name is one line, whatever characters it holds.
    std::vector<std::string> lines =
        CRchar == NoLineBreak || fileName ? std::vector<std::string>{text} : SplitAt(text, CRchar);
    int32_t n = int32_t(lines.size());
    int32_t border = fBorderSize;
    // Gives the left edge for a text w wide. Centred with width 100, border 2 and no offset, 40
    // pixels start at 2 + (96 - 40) / 2 = 30. Text that does not fit starts at the left border, so
    // its beginning stays readable.
    auto xOf = [&](int32_t w) {
        int32_t x;
        switch (fAlignment) {
        case taRightJustify:
            x = Width() + TextLeft() - w - border - 1;
            if (Width() - 2 * border - TextLeft() < w) x = border + TextLeft();
            break;
        case taCenter: {
            int32_t b = Width() - 2 * border;
            x = border + TextLeft() + (b - w) / 2;
            if (b - TextLeft() < w) x = border + TextLeft();
            break;
        }
        default:
            x = border + TextLeft();
            break;
        }
        return x + Left();
    };
    int32_t h = c.TextHeight(text);
    if (n == 1) {
        int32_t a = Height() - 2 * border;
        // A single line is centred in the space inside the border, one pixel lower; one that is
        // too tall starts at the top.
        int32_t y = Top() + border + TextTop() + (h < a ? (a - h) / 2 + 1 : 0);
        if (fileName) c.FileNameOut(xOf(c.FileNameWidth(fCaptionFileName)), y, fCaptionFileName);
        else c.TextOut(xOf(c.TextWidth(text)), y, text);
        return;
    }
    // Lines filling less than half the height move closer together. For height 80, border 2, no
    // offset and three 12-pixel lines, 36 < 40 makes h 10, and the first starts at (80 - 4 - 30) /
    // 4 + 2 = 13, the next at 23 and 33.
    if (h * n < Height() / 2 && Font().Size() > 5) h -= 2;
    int32_t y = (Height() - 2 * border - h * n) / (n + 1) + border + TextTop();
    for (const std::string& line : lines) {
        // A line that would cross the bottom is pulled up to end at the border.
        if (y + h >= Height()) y = Height() - border - h;
        c.TextOut(xOf(c.TextWidth(line)), Top() + y, line);
        y += h;
    }
}

// ==== tPXEdit32 ====

tPXEdit32::tPXEdit32(TComponent* AOwner) : TEdit(AOwner) {
    // Tab, Enter and Escape reach the key handler; there is no context menu.
    SetMessageHandler(WM_GETDLGCODE, [](TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; });
    SetMessageHandler(WM_CONTEXTMENU, [](TMessage&) {});
    // Posted by the label when editing ends, so the editor goes after its own event handling.
    SetMessageHandler(WM_COMMAND, [this](TMessage& M) {
        // Only the message with both parameters zero frees the editor; other commands are
        // swallowed.
        if (M.WParam == 0 && M.LParam == 0) Free();
    });
}

void tPXEdit32::BeforeDestruction() {
    // Clears the label's pointer so it does not outlive the editor, but only if the label has not
    // moved on to another one.
    if (auto* label = dynamic_cast<tPXLabel32*>(Owner()); label && label->Editor == this) label->Editor = nullptr;
    TEdit::BeforeDestruction();
}

// ==== Clones ====

void CloneIndicator32(const tIndicator32& Template, tIndicator32& Target) {
    Target.Tag = Template.Tag;
    Target.SetBounds(Template.Left(), Template.Top(), Template.Width(), Template.Height());
    // A target that shares glyphs takes the template's sheet itself; otherwise the pixels are
    // copied, so later changes to one do not reach the other.
    if (Target.GlyphShared()) {
        Target.SetGlyphs(Template.Glyphs());
    } else if (Template.Glyphs()) {
        auto own = Target.Glyphs() ? Target.Glyphs() : std::make_shared<TBitmap32>();
        own->Assign(*Template.Glyphs());
        Target.SetGlyphs(own);
    }
    Target.SetNumGlyphs(Template.NumGlyphs());
    Target.Font().Assign(Template.Font());
    Target.SetBorderSize(Template.BorderSize());
    Target.SetColor(Template.Color());
    Target.SetActiveColour(Template.ActiveColour());
    Target.SetBorderColour1(Template.BorderColour1());
    Target.SetBorderColour2(Template.BorderColour2());
    Target.SetGlyphLeft(Template.GlyphLeft());
    Target.SetGlyphTop(Template.GlyphTop());
    Target.SetTextLeft(Template.TextLeft());
    Target.SetTextTop(Template.TextTop());
    Target.SetAlignment(Template.Alignment());
    Target.ValueAltersText = Template.ValueAltersText;
    Target.OnTouch = Template.OnTouch;
    Target.OnRelease = Template.OnRelease;
    Target.OnChange = Template.OnChange;
    Target.OnValueChange = Template.OnValueChange;
    // SetVisible also sets the enabled state, so the clone's follows the template's visibility,
    // not its Enabled. Joining the parent last supplies the canvas and background; caption, value
    // and curve are not copied.
    Target.SetVisible(Template.Visible());
    Target.SetParent(Template.Parent());
}

void CloneButton32(const tPXButton32& Template, tPXButton32& Target) {
    CloneIndicator32(Template, Target);
    Target.SetLatching(Template.Latching());
    Target.CRchar = Template.CRchar;
}

void CloneBevel32(const tPXBevel32& Source, tPXBevel32& Target, int32_t dx, int32_t dy) {
    CloneIndicator32(Source, Target);
    // The clone first lands exactly on the source, so the offset is applied afterwards.
    Target.SetBounds(Source.Left() + dx, Source.Top() + dy, Source.Width(), Source.Height());
}

void DrawFrame3D(TCanvas& Canvas, const TRect& Rect, TColor TopColour, int32_t Width, TColor BottomColour) {
    // Frame3D takes its rectangle by reference, so a copy keeps the caller's unchanged.
    TRect r = Rect;
    Frame3D(Canvas, r, TopColour, BottomColour, Width);
}

// Initialising this constant registers the reset at program start; its value is not otherwise
// needed.
[[maybe_unused]] const bool Indicators32ResetRegistered = RegisterUnitReset("Indicators32", &ResetIndicators32Globals);

} // namespace zx
