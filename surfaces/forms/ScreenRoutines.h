#pragma once
// What the surface screens share: the view selector's row-function highlight and bridge-view
// keys, and the screen-select pop-up's place and its two screen keys.
#include <array>
#include <cstdint>
#include <vector>

namespace zx {

class TForm;
class tIndicator32;

// The view selector of a surface form: one assign key per rotary-row function (each carries the
// message header of the row function key it stands for) and a bridge-view key per bridge mode
// 0..2. Not owned.
struct tViewSelector {
    std::vector<tIndicator32*> AssignButtons;
    std::array<tIndicator32*, 3> BridgeViewButtons{};
};

// The assign key of the header on, every other off (header 0: all off); a key already right
// is not touched.
void SelectViewSelectorAssignButton(tViewSelector& ViewSelector, uint32_t MessageHeader);
// The bridge-view key of the mode on, the others off (a mode outside 0..2: all off).
void ShowViewSelectorBridgeMode(tViewSelector& ViewSelector, int32_t Mode);

// The screen-select pop-up: its top-left corner at (the main screen's left margin, 410) of its
// owner's client area, shown in front.
void ShowScreenPopupForm(TForm& Form);
// The first key on for screen 0, the second for screen 1, each off otherwise.
void SetScreenSelectButtons(tIndicator32& FirstScreen, tIndicator32& SecondScreen, int32_t Screen);

} // namespace zx
