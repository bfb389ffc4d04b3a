// The bevel, label and button of the drawn controls.
#include <algorithm>
#include <cmath>

#include "platform/widgets/Forms.h"
#include "ui/Indicators32.h"
#include "ui/TouchServices.h"

namespace zx {

// ==== tPXBevel32 ====

tPXBevel32::tPXBevel32(TComponent* AOwner) : tIndicator32(AOwner) {
    ControlType = ctlBevel;
    fBorderSize = 1;
    SetColor(clNone);
    // Only the bevel itself gives up touches; classes built on it can set TouchRect again in their
    // own constructors.
    TouchRect = {};   // touches go to the controls lying on a bevel
}

void tPXBevel32::SetComponentBackgrounds() {
    TComponent* owner = Owner();
    if (!owner) return;
    TRect bounds = BoundsRect();
    for (int32_t i = 0; i < owner->ComponentCount(); ++i) {
        auto* c = dynamic_cast<tIndicator32*>(owner->Components(i));
        // Only the top-left corner counts: a control that overlaps the bevel but starts outside it
        // keeps the background it has.
        if (c && c != this && bounds.Contains({c->Left(), c->Top()})) c->SetBackground(fGlyphs);
    }
}

void tPXBevel32::Loaded() {
    tIndicator32::Loaded();
    // Labels and buttons derive from the bevel but carry another ControlType, so this test keeps
    // their glyphs from becoming backgrounds.
    if (ControlType == ctlBevel && fGlyphs && !fGlyphs->Empty()) SetComponentBackgrounds();
}

void tPXBevel32::SetGlyphs(TGlyphStrip Glyphs) {
    tIndicator32::SetGlyphs(std::move(Glyphs));
    if (ControlType == ctlBevel) SetComponentBackgrounds();
}

void tPXBevel32::Paint() {
    if (Canvas && Color() != clNone) {
        // The fill comes before the base class paints, or it would cover what that draws. The
        // active colour needs a non-zero value, and a Color of clNone leaves the area unfilled
        // even then.
        Canvas->Brush.Color = (fValue != 0 && fActiveColour != clNone) ? fActiveColour : Color();
        Canvas->Brush.Style = bsSolid;
        Canvas->FillRect(rBorder);
    }
    tIndicator32::Paint();
}

// ==== tPXLabel32 ====

tPXLabel32::tPXLabel32(TComponent* AOwner) : tPXBevel32(AOwner) {
    ControlType = ctlLabel;
    fNumGlyphs = 1;
    SetBounds(Left(), Top(), 64, 20);
    // The bevel's constructor emptied TouchRect. A label takes touches itself, so it gets a
    // rectangle again, once its bounds are set.
    TouchRect = BoundsRect();
}

void tPXLabel32::BeforeDestruction() {
    // Done here and not in a destructor, where virtual calls would no longer reach a derived
    // class. EditorExit commits modified text and clears EditingLabel, which would otherwise point
    // to a destroyed label.
    if (Editor) EditorExit(Editor);
    tPXBevel32::BeforeDestruction();
}

void tPXLabel32::SetCaption(const std::string& aText) {
    // The same text no longer shows a file name's own characters.
    if (aText == Caption() && fCaptionFileName.empty()) return;
    tPXBevel32::SetCaption(aText);
    if (Editor) Editor->SetText(aText);
    if (IsVisible()) Repaint();
}

void tPXLabel32::SetValue(int32_t aValue) {
    // Stores and reports without comparing, so setting the same value again calls OnValueChange
    // too.
    fValue = aValue;
    if (OnValueChange) OnValueChange(this);
}

void tPXLabel32::Release() {
    // Read before the base class handles the release. The editor opens when the count goes from
    // above zero to zero, so neither a stray release nor lifting one finger of two opens it.
    bool wasTouched = TouchCount > 0;
    tPXBevel32::Release();
    if (wasTouched && Enabled() && TouchCount == 0 && !Editor && fEditable) Edit();
}

void tPXLabel32::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    tPXBevel32::MouseDown(Button, Shift, X, Y);
    if (!UseMouse || !Visible()) return;
    if (Button == mbLeft) Touch(X, Y);
    else if (Button == mbRight) SetMouseCapture(true);
}

void tPXLabel32::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    tPXBevel32::MouseUp(Button, Shift, X, Y);
    if (!UseMouse || !Visible()) return;
    if (Button == mbLeft) Release();
    else if (Button == mbRight) SetMouseCapture(false);
}

void tPXLabel32::Edit() {
    auto& g = Indicators32Globals();
    if (g.EditingLabel == this) return;
    if (tPXLabel32* other = g.EditingLabel) {
        // Moving the focus makes the other editor exit; make sure it has.
        if (Parent()) Parent()->SetFocus();
        if (g.EditingLabel == other && other->Editor) other->EditorExit(other->Editor);
    }
    if (!Parent()) return;
    // The label must own the edit: ShowKeyPadForEdit reads Numeric and Decimal from the edit's
    // owner to choose the pad.
    Editor = Make<tPXEdit32>(this);
    Editor->AutoSize = false;
    Editor->Font().Assign(Font());
    Editor->SetBorderStyle(bsNone);
    Editor->SetColor(Color() == clNone ? Parent()->Color() : Color());
    Editor->SetMaxLength(MaxLength);

    int32_t t = TextHeightOf(Editor->Font());
    int32_t inner = Height() - 2 * fBorderSize;
    // Centres one line of text. With height 20 and border 1, inner is 18, and a text height of 13
    // gives 5 / 2 + 1 = 3 pixels. The same 3 come off the edit's height below. Text that fills the
    // space gets 0.
    int32_t a = t < inner ? (inner - t) / 2 + 1 : 0;
    Editor->SetBounds(Left() + fBorderSize + TextLeft(), Top() + fBorderSize + TextTop() + a,
                      Width() - 2 * (fBorderSize + TextLeft()), Height() - 2 * fBorderSize - TextTop() - a);

    Editor->SetText(Caption());
    Editor->SetVisible(true);
    Editor->OnExit = [this](TObject* Sender) { EditorExit(Sender); };
    Editor->OnKeyPress = [this](TObject* Sender, char& Key) { KeyPress(Sender, Key); };
    Editor->SetParent(Parent());
    Editor->SetFocus();
    g.EditingLabel = this;
    if (fGlobalEditor) TouchCalls().ShowTextKeypad(Editor, BoundsRect(), 0);
}

void tPXLabel32::EditorExit(TObject* /*Sender*/) {
    auto& g = Indicators32Globals();
    if (g.EditingLabel == this) g.EditingLabel = nullptr;
    tPXEdit32* editor = Editor;
    // Loss of focus, a key and the label's destruction can each lead here. Once one of them has
    // finished, the next finds no editor and does nothing.
    if (!editor) return;
    if (editor->Modified()) {
        SetCaption(editor->Text());
        Change();
    }
    if (fGlobalEditor) TouchCalls().HideTextKeypad(editor);
    PostMessage(editor->Handle(), WM_COMMAND, 0, 0);
    editor->OnExit = nullptr;
    Editor = nullptr;
}

void tPXLabel32::KeyPress(TObject* Sender, char& Key) {
    if (Key != char(VK_TAB) && Key != char(VK_RETURN) && Key != char(VK_ESCAPE)) return;
    if (Key == char(VK_ESCAPE) && Editor) Editor->SetModified(false);   // the edit is discarded
    bool tab = Key == char(VK_TAB);
    // A zeroed key is not typed into the edit.
    Key = 0;
    EditorExit(Sender);
    if (!tab) return;
    TComponent* next = FindNextEditableLabel(this);
    TComponent* from = Owner();
    // With no match among the label's siblings, the search goes on after its owner, then after
    // that one's owner, for three levels at most.
    for (int32_t level = 0; !next && from && level < 3; ++level, from = from->Owner()) next = FindNextEditableLabel(from);
    if (auto* frame = dynamic_cast<TFrame*>(next)) {
        next = nullptr;
        if (frame->ComponentCount() > 0) {
            TComponent* first = frame->Components(0);
            auto* label = dynamic_cast<tPXLabel32*>(first);
            // A frame has no caption to edit, so the search moves inside it: the first component
            // if that is an editable label, else the next match after it.
            next = (label && label->ControlType == ctlLabel && label->Editable()) ? first : FindNextEditableLabel(first);
        }
    }
    if (auto* label = dynamic_cast<tPXLabel32*>(next)) label->Edit();
}

TComponent* FindNextEditableLabel(TComponent* Component) {
    if (!Component || !Component->Owner()) return nullptr;
    TComponent* owner = Component->Owner();
    int32_t count = owner->ComponentCount();
    int32_t start = Component->ComponentIndex();
    if (start < 0) return nullptr;
    // The search goes round from one end to the other when the owner itself belongs to a form, as
    // a frame on a form does. Otherwise it stops at the end of the list, and KeyPress tries a
    // level higher.
    bool wrap = dynamic_cast<TCustomForm*>(owner->Owner()) != nullptr;
    int32_t step = ShiftKeyDown() ? -1 : 1;
    int32_t i = start;
    for (;;) {
        i += step;
        if (i < 0 || i >= count) {
            if (!wrap) return nullptr;
            i = i < 0 ? count - 1 : 0;
        }
        if (i == start) return nullptr;
        TComponent* c = owner->Components(i);
        if (auto* label = dynamic_cast<tPXLabel32*>(c)) {
            // Buttons are labels by class, so ControlType has to tell them apart.
            if (label->ControlType == ctlLabel && (label->Editable() || label->HelpContext != 0) && label->Visible() &&
                label->Enabled())
                return c;
        } else if (auto* frame = dynamic_cast<TFrame*>(c)) {
            if (frame->Visible() && frame->Enabled()) return c;
        }
    }
}

// ==== tPXButton32 ====

tPXButton32::tPXButton32(TComponent* AOwner) : tPXLabel32(AOwner) {
    ControlType = ctlButton;
    SetBounds(Left(), Top(), 32, 20);
    fBorderColour1 = clWhite;
    fBorderColour2 = clBlack;
    CRchar = '_';
}

void tPXButton32::SetLatching(bool Value) {
    if (Value == fLatching) return;
    fLatching = Value;
    Invalidate();
}

void tPXButton32::SetVisuallyDisabled(bool Value) {
    if (Value == fVisuallyDisabled) return;
    fVisuallyDisabled = Value;
    Invalidate();
}

// Passes over the label's version, which just stores and reports.
void tPXButton32::SetValue(int32_t aValue) { tIndicator32::SetValue(aValue); }

void tPXButton32::Touch(int32_t X, int32_t Y) {
    if (Enabled() && TouchCount == 0) {
        // The value steps round from 0 to top, on the first finger only. With CurveMax 0, four
        // glyphs give 0, 1, 2, 3, 0, while one or two glyphs give a plain toggle between 0 and 1.
        int32_t top = fCurveMax != 0 ? int32_t(std::nearbyint(fCurveMax)) : std::max<int32_t>(1, int32_t(fNumGlyphs) - 1);
        int32_t v = fValue + 1;
        if (v > top) v = 0;
        if (v < 0) v = top;
        fValue = v;
        fGlyphIndex = uint16_t(v);
    }
    bool first = TouchCount == 0;
    tPXLabel32::Touch(X, Y);
    if (first && TouchCount > 0) Repaint();
    // Comes after the value has stepped, so a handler reads the new one.
    if (DownNotify && Enabled()) Change();
}

void tPXButton32::Release() {
    tPXLabel32::Release();
    if (TouchCount == 0) Repaint();
    if (!DownNotify && Enabled()) Change();
}

void tPXButton32::Paint() {
    bool pressed = TouchCount > 0 || (fLatching && fValue != 0);
    if (!pressed || !Canvas) {
        tPXLabel32::Paint();
        return;
    }
    // The pressed look comes from changing the fields the inherited Paint reads and putting them
    // back afterwards; left changed, the offsets would grow with each paint. With border 2 the
    // caption moves 2 pixels right and down, and the border is drawn 1 thick.
    int32_t trueCount = TouchCount;
    TPoint text = fTextOffset, glyph = fGlyphPosition;
    TColor colour1 = fBorderColour1, colour2 = fBorderColour2;
    uint8_t border = fBorderSize;

    TouchCount = 1;   // a strip with a pressed row shows that row
    int32_t s = std::max<int32_t>(1, fBorderSize);
    fTextOffset.X += s;
    fTextOffset.Y += s;
    if (fGlyphPosition.X != 0) fGlyphPosition.X += s;
    if (fGlyphPosition.Y != 0) fGlyphPosition.Y += s;
    std::swap(fBorderColour1, fBorderColour2);   // sunken look
    if (fBorderSize > 1) --fBorderSize;
    tPXLabel32::Paint();

    fTextOffset = text;
    fGlyphPosition = glyph;
    fBorderColour1 = colour1;
    fBorderColour2 = colour2;
    fBorderSize = border;
    if (fBorderSize > 1 && !InvertOuterBorder) {
        // An inner shadow along the top and left edges.
        Canvas->Pen.Color = fBorderColour2;
        Canvas->Pen.Style = psSolid;
        Canvas->MoveTo(rBorder.Left + 1, rBorder.Bottom - 3);
        Canvas->LineTo(rBorder.Left + 1, rBorder.Top + 1);
        Canvas->LineTo(rBorder.Right - 2, rBorder.Top + 1);
    }
    TouchCount = trueCount;
}

} // namespace zx
