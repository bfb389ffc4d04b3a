#pragma once
// The dark page control of the touch panels: owner-drawn tabs along its top, one sheet shown
// below them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/widgets/StdCtrls.h"

namespace zx {

using TColor = uint32_t;

// A page: the class library's face colour until a colour is set; any colour that differs from
// the current one stores the dark sheet grey.
class TTabsheet : public TPanel {
public:
    explicit TTabsheet(TComponent* AOwner);
    static constexpr TColor SheetColour = 0x282828;
    void SetColor(uint32_t Value) override;
};

// Its colour works as the sheets' do, with the tab grey.
class TPageControl : public TPanel {
public:
    explicit TPageControl(TComponent* AOwner);
    static constexpr TColor TabColour = 0x414141;
    static constexpr TColor ActiveBarColour = 0x0080FF;
    static constexpr int32_t TabHeight = 28;

    std::vector<TTabsheet*> Pages;   // not owned: components of the form, in tab order
    TNotifyEvent OnChange;
    // How far the active tab's bar reaches below the tabs.
    int32_t ActiveBarBelow = 0;

    TTabsheet* AddPage(const std::string& Name, const std::string& Caption);
    // The sheet leaves the tabs and the panel; when it was shown, the page now at its place is.
    void RemovePage(TTabsheet* Page);
    bool HasPage(const TTabsheet* Page) const;
    int32_t ActivePageIndex() const { return FActive; }
    TTabsheet* ActivePage() const;
    // Shows sheet Index; OnChange when the page changes.
    void SetActivePageIndex(int32_t Index);
    TRect TabRect(int32_t Index) const;
    // Shows the page whose tab is at P (the control's co-ordinates); elsewhere nothing changes.
    void SelectTabAt(const TPoint& P);
    // The sheets' area.
    TRect SheetRect() const;
    void SetColor(uint32_t Value) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Resize() override;

private:
    int32_t FActive = 0;
};

} // namespace zx
