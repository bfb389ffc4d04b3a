// The row widgets of the automation editor: the Safe button, the pan label and the name
// panel of a row.
#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "snapshots/forms/MixEditorForm.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/MixEditor.h"

namespace zx {

namespace {

constexpr TColor RowColour = 0x303030;
constexpr TColor ButtonColour = 0x505050;
constexpr TColor RecColour = clRed;
constexpr TColor PlayColour = clLime;
constexpr TColor PartlySafeColour = 0x008080;   // a dim yellow

// The channel a row stands for: a fader or panner row's module's channel.
tChannel* RowChannel(const tAutoChannelRec* Rec) { return Rec && Rec->Module ? Rec->Module->Channel() : nullptr; }

// Member rows count as fader rows: they too take their name from the channel's title and may show
// its number.
bool IsFaderRow(const tAutoChannelRec& Rec) { return Rec.AutoViewType == avFader || Rec.AutoViewType == avMember; }

} // namespace

// ==== tSafeButton ====

tSafeButton::tSafeButton(TComponent* AOwner) : tPXButton32(AOwner) {
    SetCaption("S");
    SetAlignment(taCenter);
    SetColor(ButtonColour);
    SetBorderSize(1);
    // The button colour is set before this because SetValue takes the unlit fill from Color().
    SetValue(0);
    Font().SetColor(TextColour());
}

void tSafeButton::SetSafe(uint8_t Flags, bool ScopeOnly) { SetValue(SafeButtonValue(Flags, ScopeOnly)); }

// Values that differ by 3 share a fill: 1 and 4 are dim, 2 and 5 take OnColour, 0 and 3 keep the
// button's own colour. For value 4, 4 % 3 is 1, so the dim fill is used.
TColor tSafeButton::FillColour() const {
    switch (fValue % 3) {
        case 1: return PartlySafeColour;
        case 2: return OnColour;
        default: return Color();
    }
}

// The text colour tells apart the values that share a fill: 1 is white and 4 aqua, 2 is
// OnTextColour and 5 blue, 0 is white and 3 aqua.
TColor tSafeButton::TextColour() const {
    switch (fValue) {
        case 2: return OnTextColour;
        case 3:
        case 4: return clAqua;
        case 5: return clBlue;
        default: return clWhite;
    }
}

void tSafeButton::SetValue(int32_t aValue) {
    // Colours first: the new value is painted at once.
    const int32_t keep = fValue;
    // FillColour and TextColour read fValue, so it holds the new value while they run. The old one
    // is put back before the base call, which then makes the change from old to new itself.
    fValue = aValue;
    const bool lit = fValue % 3 != 0;
    fActiveColour = FillColour();
    fBorderColour1 = lit ? clBlack : clWhite;
    fBorderColour2 = lit ? clWhite : clBlack;
    Font().SetColor(TextColour());
    fValue = keep;
    tPXButton32::SetValue(aValue);
}

void tSafeButton::Paint() {
    // Values 3 (safe outside the scope only) and 0 are unlit.
    const int32_t keep = fValue;
    // Value 3 is painted as 0 but keeps its aqua text, because SetValue has already set the font
    // colour. The real value returns after painting, so callers of Value still see 3.
    if (fValue % 3 == 0) fValue = 0;
    tPXLabel32::Paint();
    fValue = keep;
}

void tSafeButton::Touch(int32_t X, int32_t Y) {
    if (!Enabled()) return;
    // Read before the base call, so this is the count without the new touch. Further fingers reach
    // the indicator but cause no second Change. The base button's own Touch is bypassed, which
    // leaves the value to the safe summary.
    const bool first = TouchCount == 0;
    tIndicator32::Touch(X, Y);   // the touch event on the first touch
    if (!first) return;
    Repaint();
    Change();
}

void tSafeButton::Release() {
    tIndicator32::Release();
    // With several fingers on the button, only the last one lifted repaints it.
    if (TouchCount == 0) Repaint();
}

// ==== tAutoPanLabel ====

tAutoPanLabel::tAutoPanLabel(TComponent* AOwner) : tPXLabel32(AOwner) {}

// The text "Pan", 1, "L", 2, "R" has its marks at 3 and 5, which gives Main "Pan", Upper "L" and
// Lower "R". The marks may come in either order, and only the first of each kind splits the text.
tAutoPanLabel::tParts tAutoPanLabel::SplitParts(const std::string& Text) {
    tParts p;
    const size_t one = Text.find('\x01');
    const size_t two = Text.find('\x02');
    // A missing mark is npos, the largest value, so the smaller position is the mark that exists.
    // With neither, Main is the whole text.
    const size_t mainEnd = std::min(one, two);
    p.Main = Text.substr(0, mainEnd);
    if (one != std::string::npos) p.Upper = Text.substr(one + 1, two != std::string::npos && two > one ? two - one - 1 : std::string::npos);
    if (two != std::string::npos)
        p.Lower = Text.substr(two + 1, one != std::string::npos && one > two ? one - two - 1 : std::string::npos);
    return p;
}

void tAutoPanLabel::DrawCaption() {
    if (!IsVisible() || Caption().empty() || !Canvas) return;
    const tParts p = SplitParts(Caption());
    TCanvas& c = *Canvas;
    c.Brush.Style = bsClear;
    c.Font.Assign(Font());
    if (!Enabled() && fDisabledColour != clNone) c.Font.SetColor(fDisabledColour);
    const int32_t inner = Left() + fBorderSize + TextLeft();
    const int32_t h = c.TextHeight(p.Main.empty() ? std::string("X") : p.Main);
    c.TextOut(inner, Top() + (Height() - h) / 2, p.Main);
    if (p.Upper.empty() && p.Lower.empty()) return;
    const int32_t x = inner + c.TextWidth(p.Main) + 2;
    // The small parts are two sizes below the main text but at least 1: size 8 gives 6.
    c.Font.SetSize(std::max(1, Font().Size() - 2));
    // Measured after the font has shrunk, so that the lower part ends exactly at the inner edge of
    // the border.
    const int32_t sh = c.TextHeight("X");
    if (!p.Upper.empty()) c.TextOut(x, Top() + fBorderSize, p.Upper);
    if (!p.Lower.empty()) c.TextOut(x, Top() + Height() - fBorderSize - sh, p.Lower);
}

// ==== tAutoNamePanel ====

tAutoNamePanel::tAutoNamePanel(TComponent* AOwner, int32_t aPictureOffset, int32_t VerticalOffset, int32_t aRowIndex)
    : TPanel(AOwner), RowIndex(aRowIndex), PictureOffset(aPictureOffset) {
    BevelOuter = bvNone;
    SetColor(RowColour);
    tAutoChannels& rows = AutoChannels();
    AutoRec = rows.AutoChannel(aRowIndex);
    if (AutoRec) {
        ThickLine = AutoRec->ThickLine;
        Indent = AutoRec->Indent;
    }
    const int32_t h = MixEditorView().RowHeight;
    SetBounds(0, VerticalOffset, 100, h);
    // Heights up to 15 take the small pictures, 16 to 29 the medium and 30 upwards the large ones.
    PictureSize = h < 16 ? 0 : h <= 29 ? 1 : 2;
    const tRowLayout layout = RowLayout(h);

    // The lambda holds the layout by reference, so it may only be used inside this constructor.
    auto button = [this, &layout](const std::string& Caption, TColor Active) {
        auto* b = Make<tPXButton32>(this);
        b->SetParent(this);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        b->SetColor(ButtonColour);
        b->SetActiveColour(Active);
        b->SetBorderSize(1);
        b->Font().SetSize(layout.FontSize);
        b->Font().SetColor(clWhite);
        return b;
    };
    const uint8_t kind = AutoRec ? AutoRec->AutoViewType : avSnapshots;
    if (AutoRec && AutoRowHasFold(*AutoRec)) {
        FoldButton = button("+|-", clNone);
        // 1 means unfolded and 0 folded. The handler is hooked after this value is set, so
        // building the panel cannot fold the row.
        FoldButton->SetValue(AutoRowFolded(*AutoRec) ? 0 : 1);
        FoldButton->OnChange = [this](TObject* S) { FoldButtonChange(S); };
    }
    tChannel* channel = RowChannel(AutoRec);
    // The channel type is the part of the ID above its low 8 bits; busses get no number label.
    if (AutoRec && IsFaderRow(*AutoRec) && channel && (channel->DataRec.ID >> 8) != ctBusses) {
        ChannelNumberLabel = Make<tPXLabel32>(this);
        ChannelNumberLabel->SetParent(this);
        ChannelNumberLabel->SetCaption(GetFormattedNumber(*channel));
        ChannelNumberLabel->SetAlignment(taCenter);
        ChannelNumberLabel->Font().SetSize(layout.FontSize);
        ChannelNumberLabel->Font().SetColor(clSilver);
    }
    AutoLabel = kind == avPanner ? Make<tAutoPanLabel>(this) : Make<tPXLabel32>(this);
    AutoLabel->SetParent(this);
    AutoLabel->Font().SetSize(layout.FontSize);
    AutoLabel->Font().SetColor(clWhite);
    AutoLabel->SetTextLeft(2);
    AutoLabel->OnValueChange = [this](TObject* S) { AutoLabelValueChange(S); };
    ConnectLabel();

    RecButton = button("R", RecColour);
    RecButton->OnChange = [this](TObject* S) { RecButtonChange(S); };
    PlayButton = button("P", PlayColour);
    PlayButton->OnChange = [this](TObject* S) { PlayButtonChange(S); };
    SafeButton = Make<tSafeButton>(this);
    SafeButton->SetParent(this);
    SafeButton->Font().SetSize(layout.FontSize);
    SafeButton->OnTouch = [this](TObject* S) { SafeButtonTouch(S); };

    // The row starts in its mode and safe state.
    rows.IndicateMode(aRowIndex, rows.RowMode(aRowIndex));
    rows.RefreshRowSafe(aRowIndex);
    // ShowRow copies the lamps and the safe value out of the row record, so it runs after the two
    // calls that bring the row's mode and safe state up to date.
    ShowRow();
}

// A heading with a group shows the group's name, a fader or member row with a channel the
// channel's title, and other rows their own Name. The text is fetched once, so a renaming shows
// after the next call.
void tAutoNamePanel::ConnectLabel() {
    if (!AutoLabel) return;
    std::string name = AutoRec ? AutoRec->Name : std::string();
    if (AutoRec && AutoRec->AutoViewType == avHeading && AutoRec->Group) name = AutoRec->Group->Name.str();
    else if (tChannel* ch = RowChannel(AutoRec); ch && AutoRec && IsFaderRow(*AutoRec)) name = ch->DataRec.Title.str();
    AutoLabel->SetCaption(name);
}

void tAutoNamePanel::AutoLabelValueChange(TObject*) {
    // Recording rows red, playing rows green, others white.
    const int32_t mode = AutoLabel->Value();
    // The tests run from the highest mode down and rely on amWrite lying above amPlay.
    AutoLabel->Font().SetColor(mode >= amWrite ? RecColour : mode >= amPlay ? PlayColour : clWhite);
    AutoLabel->Invalidate();
}

void tAutoNamePanel::ShowRow() {
    if (!AutoRec) return;
    RecButton->SetValue(AutoRec->RecLamp);
    PlayButton->SetValue(AutoRec->PlayLamp);
    SafeButton->SetValue(AutoRec->SafeValue);
    // The label carries the row's mode as its value; its OnValueChange handler turns that into the
    // text colour.
    AutoLabel->SetValue(AutoChannels().RowMode(RowIndex));
    if (FoldButton) FoldButton->SetValue(AutoRowFolded(*AutoRec) ? 0 : 1);
    Invalidate();
}

// The press only asks for a mode switch. ShowRow then replaces the button's own value with
// RecLamp, so the button ends up showing what the row record says.
void tAutoNamePanel::RecButtonChange(TObject*) {
    AutoChannels().SwitchMode(RowIndex, btRec);
    // The lamps follow the mode once the automation has taken it.
    ShowRow();
}

void tAutoNamePanel::PlayButtonChange(TObject*) {
    AutoChannels().SwitchMode(RowIndex, btPlay);
    ShowRow();
}

void tAutoNamePanel::SafeButtonTouch(TObject*) {
    AutoChannels().SafeButtonTouch(RowIndex);
    ShowRow();
}

// Keep the call as the last statement: after it, the members of this panel must not be used.
void tAutoNamePanel::FoldButtonChange(TObject*) {
    // The rows are rebuilt; this panel is replaced.
    FoldAutoRow(RowIndex);
}

void tAutoNamePanel::Paint() {
    TPanel::Paint();
    if (ThickLine) {
        TCanvas& c = Canvas();
        c.Brush.Color = clSilver;
        c.Brush.Style = bsSolid;
        c.FillRect({0, Height() - 2, Width(), Height()});
    }
}

void tAutoNamePanel::Resize() {
    TPanel::Resize();
    // SafeButton is the last child the constructor makes, so a resize before then finds nothing
    // complete to place.
    if (!SafeButton) return;
    const tRowLayout layout = RowLayout(Height());
    const int32_t b = layout.ButtonSize;
    const int32_t top = (Height() - b) / 2;
    int32_t right = Width();
    // The buttons are laid from the right edge inwards. With a width of 200 and buttons of 20,
    // Safe starts at 180, Play at 160 and Rec at 140, and right ends at 140.
    for (tPXButton32* x : {static_cast<tPXButton32*>(SafeButton), PlayButton, RecButton}) {
        right -= b;
        x->SetBounds(right, top, b, b);
    }
    // Each indent level is 8 pixels. Indent 2 starts at 16, a fold button of 20 moves that to 36
    // and a number label of 30 to 66.
    int32_t left = Indent * 8;
    if (FoldButton) {
        FoldButton->SetBounds(left, top, b, b);
        left += b;
    }
    const int32_t lh = layout.NameHeight;
    const int32_t ltop = (Height() - lh) / 2;
    if (ChannelNumberLabel) {
        ChannelNumberLabel->SetBounds(left, ltop, layout.NumberWidth, lh);
        left += layout.NumberWidth;
    }
    // The name takes what is left, less a gap of 2: from 66 to 140 that is 72 pixels. A panel too
    // narrow for it gives 0, not a negative width.
    AutoLabel->SetBounds(left, ltop, std::max(0, right - left - 2), lh);
}

} // namespace zx
