/*
 * Shows one of several stacked sheets under a strip of equal-width tabs drawn by hand. Adding a
 * page appends it to a shared list, and a page's place in that list decides its tab position. A
 * left press on the strip is matched against the tab rectangles and goes through the index setter,
 * which switches sheet visibility, repaints and then notifies. The layout code gives the sheets
 * the area below the strip, again on each resize.
 */
#include "settings/forms/PageControls.h"

#include <algorithm>

#include "ui/TouchFram.h"

namespace zx {

namespace {
// Blank text gives an empty string. For "  Solo " the first kept index is 2 and the last is 5, so
// 5 - 2 + 1 = 4 characters are copied.
std::string TrimmedCaption(const std::string& Text) {
    const size_t from = Text.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    return Text.substr(from, Text.find_last_not_of(" \t") - from + 1);
}
} // namespace

TTabsheet::TTabsheet(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    TPanel::SetColor(clBtnFace);
}

// Value only triggers the switch: anything other than the present colour gives SheetColour, and
// the present colour does nothing. The constructor calls the base setter directly, so a sheet
// starts as clBtnFace.
void TTabsheet::SetColor(uint32_t Value) {
    if (Value == Color()) return;
    TPanel::SetColor(SheetColour);
    Invalidate();
}

TPageControl::TPageControl(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    TPanel::SetColor(clBtnFace);
}

void TPageControl::SetColor(uint32_t Value) {
    if (Value == Color()) return;
    TPanel::SetColor(TabColour);
    Invalidate();
}

TTabsheet* TPageControl::AddPage(const std::string& Name, const std::string& Caption) {
    auto* p = zx::Make<TTabsheet>(Owner());
    p->SetName(Name);
    p->SetCaption("");
    // The tab text is kept in Hint, where Paint reads it; the caption is left empty.
    p->Hint = Caption;
    p->SetParent(this);
    const TRect r = SheetRect();
    p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    // Tested before the push, so only a page added to an empty control starts visible.
    p->SetVisible(Pages.empty());
    // Touches a page's controls pass on reach the panel through the page and the page control.
    PassPointerMessagesToParent(*p);
    Pages.push_back(p);
    Invalidate();
    return p;
}

void TPageControl::RemovePage(TTabsheet* Page) {
    auto it = std::find(Pages.begin(), Pages.end(), Page);
    if (it == Pages.end()) return;
    // Must be read before the erase, because ActivePage looks up the index in Pages.
    const bool wasActive = ActivePage() == Page;
    Pages.erase(it);
    Page->SetVisible(false);
    Page->SetParent(nullptr);
    // Removing the last of three pages while it is active clamps 2 to 1, so its left neighbour is
    // shown. With no pages left the index becomes 0 and ActivePage returns null.
    FActive = std::clamp<int32_t>(FActive, 0, std::max<int32_t>(0, static_cast<int32_t>(Pages.size()) - 1));
    if (wasActive && !Pages.empty()) Pages[size_t(FActive)]->SetVisible(true);
    Invalidate();
}

bool TPageControl::HasPage(const TTabsheet* Page) const {
    return Page && std::find(Pages.begin(), Pages.end(), Page) != Pages.end();
}

TTabsheet* TPageControl::ActivePage() const {
    return FActive >= 0 && FActive < static_cast<int32_t>(Pages.size()) ? Pages[size_t(FActive)] : nullptr;
}

void TPageControl::SetActivePageIndex(int32_t Index) {
    if (Index < 0 || Index >= static_cast<int32_t>(Pages.size())) return;
    const bool changed = Index != FActive;
    FActive = Index;
    for (size_t i = 0; i < Pages.size(); ++i) Pages[i]->SetVisible(static_cast<int32_t>(i) == Index);
    Invalidate();
    // Called after the sheets have switched, so a handler sees the new page; choosing the current
    // page again does not notify.
    if (changed && OnChange) OnChange(this);
}

TRect TPageControl::TabRect(int32_t Index) const {
    // At least 1, so an empty control does not divide by zero. The width rounds down: 1000 pixels
    // over 11 pages gives tabs of 90, leaving 10 unused at the right.
    const int32_t n = std::max<int32_t>(1, static_cast<int32_t>(Pages.size()));
    const int32_t w = Width() / n;
    return {Index * w, 0, Index * w + w, TabHeight};
}

void TPageControl::SelectTabAt(const TPoint& P) {
    for (int32_t i = 0; i < static_cast<int32_t>(Pages.size()); ++i)
        if (TabRect(i).Contains(P)) SetActivePageIndex(i);
}

// The bottom never rises above TabHeight, so a control shorter than its strip gets sheets of zero
// height, not negative.
TRect TPageControl::SheetRect() const { return {0, TabHeight, Width(), std::max(TabHeight, Height())}; }

void TPageControl::Resize() {
    TPanel::Resize();
    const TRect r = SheetRect();
    for (auto* p : Pages) p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TPageControl::Paint() {
    TCanvas& c = Canvas();
    c.Brush.Style = bsSolid;
    // The background stays clBtnFace until SetColor has switched the control to TabColour.
    c.Brush.Color = Color() == clBtnFace ? TColor(clBtnFace) : TabColour;
    c.FillRect({0, 0, Width(), Height()});
    for (int32_t i = 0; i < static_cast<int32_t>(Pages.size()); ++i) {
        const TRect r = TabRect(i);
        c.Brush.Style = bsSolid;
        c.Brush.Color = TabColour;
        c.FillRect(r);
        c.Font.SetColor(clWhite);
        c.Font.SetStyle(i == FActive ? (fsBold | fsItalic) : 0);
        const std::string text = TrimmedCaption(Pages[size_t(i)]->Hint);
        c.Brush.Style = bsClear;
        c.TextOut(r.Left + (r.Width() - c.TextWidth(text)) / 2, r.Top + (r.Height() - c.TextHeight(text)) / 2, text);
        if (i == FActive) {
            // The selected tab's orange bar along its bottom edge.
            c.Brush.Style = bsSolid;
            c.Brush.Color = ActiveBarColour;
            c.FillRect({r.Left, r.Bottom - 4, r.Right, r.Bottom + ActiveBarBelow});
        }
    }
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TPanel::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) SelectTabAt({X, Y});
}

} // namespace zx
