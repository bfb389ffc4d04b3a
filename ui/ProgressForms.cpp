/*
 * Shows a small stay-on-top window with a message and a horizontal bar while a long job runs.
 * ShowProgressForm replaces the form held in the caller's variable with a new one, whose
 * constructor builds the controls and sets the range. FormCreate then fits the window to the
 * message and stretches the bar's picture to match before showing it. From there the job drives
 * the form through UpdatePosition and UpdateMessage, and reaching the maximum closes it.
 */
#include "ui/ProgressForms.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zx {

namespace {

// The application object stands in as owner when there is no main form yet, so a form made through
// here has an owner either way.
TComponent* MainOwner() {
    if (TCustomForm* main = Application().MainForm()) return main;
    return &Application();
}

// The designed meter glyph: frame 0 the unlit bar, frame 1 the lit bar.
TGlyphStrip MeterGlyph() {
    constexpr int32_t frame = 64, height = 14;
    auto g = std::make_shared<TBitmap32>(frame * 2, height);
    g->FillRect(Bounds(0, 0, frame, height), Color32(0x30, 0x30, 0x30));
    for (int32_t y = 0; y < height; ++y) {
        // A lit bar shaded from top to bottom.
        uint8_t shade = uint8_t(255 - y * 6);
        // The shade falls by 6 a row, from 255 at the top to 177 in row 13, so the blue byte 0xE9
        // (233) ends at 161. With 14 rows it stays well above zero; a much taller glyph would wrap
        // the byte.
        g->FillRect(Bounds(frame, y, frame, 1), Color32(uint8_t(0x41 * shade / 255), uint8_t(0x79 * shade / 255),
                                                        uint8_t(0xE9 * shade / 255)));
    }
    g->DrawMode = dmOpaque;
    return g;
}

} // namespace

// The strip holds both frames side by side, which is why SetNumGlyphs(2) must go with it. Borders,
// graduation marks and the background colour are turned off, leaving the glyph as the visible part
// of the meter.
tHMeter32* MakeProgressMeter(TComponent* Owner, TWinControl* Parent, TGlyphStrip Glyphs) {
    auto* m = Make<tHMeter32>(Owner);
    m->SetName("ProgressMeter");
    m->SetParent(Parent);
    m->SetGlyphShared(false);
    m->SetBorderSize(0);
    m->SetGradSize(0);
    m->SetGradPositions("");
    // One character of value 0, which puts the bottom of the scale at 0. It is built by count
    // because a string literal would end at the zero byte and give an empty string.
    m->SetColourPositions(std::string(1, char(0)));
    m->SetColor(clNone);
    m->SetGlyphs(std::move(Glyphs));
    m->SetNumGlyphs(2);
    return m;
}

TProgressForm::TProgressForm(TComponent* AOwner, const std::string& Message, float Range)
    : TTouchForm(AOwner ? AOwner : MainOwner()) {
    SetName("ProgressForm");
    SetFormStyle(fsStayOnTop);
    SetBounds(Left(), Top(), 402, 112);
    Font().SetSize(10);
    SetTitle("Please Wait");
    CloseButton->SetVisible(false);

    MessageLabel = Make<TLabel>(this);
    MessageLabel->SetName("MessageLabel");
    MessageLabel->SetParent(this);
    MessageLabel->SetAutoSize(false);
    MessageLabel->SetBounds(10, 40, 380, 18);
    MessageLabel->SetAlignment(taCenter);
    MessageLabel->SetTransparent(true);
    MessageLabel->Anchors = akLeft | akTop | akRight;
    MessageLabel->SetCaption("Loading Session ");

    ProgressBevel = Make<tPXBevel32>(this);
    ProgressBevel->SetName("ProgressBevel");
    ProgressBevel->SetParent(this);
    ProgressBevel->SetBounds(11, 67, 378, 16);
    ProgressBevel->SetBorderColour1(0x202020);
    ProgressBevel->SetBorderColour2(0x808080);

    ProgressMeter = MakeProgressMeter(this, this, MeterGlyph());
    ProgressMeter->SetBounds(12, 66, 376, 18);
    ProgressMeter->SetGlyphTop(2);
    ProgressMeter->SetCurveMax(1000);

    // What the constructor is given.
    MessageLabel->SetCaption(Message.substr(0, 255));
    // Replaces the 1000 set above, so positions given to UpdatePosition are in the caller's own
    // units, up to Range.
    ProgressMeter->SetCurveMax(Range);
    // Centres the form on a 1536-pixel wide layout: at the designed width of 402 the left is 567.
    SetBounds((1536 - Width()) / 2, 630, Width(), Height());
}

// The order matters: scaling comes first, then the text is measured and the form widened, and only
// then is the meter fitted, because ResizeProgressMeter takes its widths from the label.
void TProgressForm::FormCreate(TObject* Sender) {
    DontRescale = true;
    if (ScreenPixelsPerInch() > 96) ScaleBy(ScreenPixelsPerInch(), 96);
    TTouchForm::FormCreate(Sender);

    int32_t text = TextWidthOf(Font(), MessageLabel->Caption());
    // The label is anchored on both sides, so it grows with the form. A text of 500 on a label of
    // 380 widens a form of 402 to 522; the form stops at 1536.
    if (text > MessageLabel->Width()) SetWidth(std::min(Width() + text - MessageLabel->Width(), 1536));

    const TBitmap32& glyph = *ProgressMeter->Glyphs();
    // This copy must be taken before ResizeProgressMeter gives the meter a new strip. The glyph
    // reference above is likewise used only up to that call.
    ProgressMeterBitmap = std::make_unique<TBitmap32>(glyph);
    ProgressBevel->SetHeight(glyph.Height() + 2);
    ProgressMeter->SetHeight(glyph.Height() + 4);
    ResizeProgressMeter();
    ProgressMeter->SetLeft((Width() - ProgressMeter->Width()) / 2);
    ProgressBevel->SetLeft(ProgressMeter->Left() - 1);
    SetLeft((1536 - Width()) / 2);
    Show();
    Update();
}

// All widths follow the label: at 380 the bevel is 378, the meter 376 and the strip 752, two
// frames of 376. Each stretch starts from the kept copy, so repeated resizes do not blur an
// already stretched picture.
void TProgressForm::ResizeProgressMeter() {
    const int32_t labelWidth = MessageLabel->Width();
    ProgressBevel->SetWidth(labelWidth - 2);
    auto glyph = std::make_shared<TBitmap32>(std::max(0, labelWidth * 2 - 8), ProgressMeterBitmap->Height());
    ProgressMeterBitmap->DrawTo(*glyph, glyph->BoundsRect());
    ProgressMeter->SetGlyphs(glyph);
    ProgressMeter->SetWidth(labelWidth - 4);
    ProgressMeter->ResizeGlyphs();
}

void TProgressForm::UpdatePosition(float Position) {
    ProgressMeter->SetCurveValue(Position);
    // Compares the value the meter reads back, not Position itself. Close is the last step, so no
    // member is touched after it.
    if (ProgressMeter->CurveValue() == ProgressMeter->CurveMax()) Close();
}

// Rounds to the nearest whole number, with halves going to the even one in the default rounding
// mode: 2.5 gives 2.
int32_t TProgressForm::GetPosition() const { return int32_t(std::nearbyint(ProgressMeter->CurveValue())); }

void TProgressForm::UpdateMessage(const std::string& Text) { MessageLabel->SetCaption(Text.substr(0, 255)); }

// The form is given the address of Var, so that variable must outlive the open form.
void ShowProgressForm(TProgressForm*& Var, const std::string& Message, float Range) {
    if (Var) Var->Close();
    Var = CreateForm<TProgressForm>(MainOwner(), Message, Range);
    Var->SetVarPointer(&Var);
}

} // namespace zx
