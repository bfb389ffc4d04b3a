#pragma once
// The touch replacement of a list box: a column of text buttons beside a vertical scroller,
// each button showing one item of a list of texts with IDs. The frame grows its buttons to
// its height, scrolls the texts over them, marks the selected item (or items) and reports
// touches through one event.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"
#include "ui/TouchFram.h"

namespace zx {

class TButtonListFrame : public TTouchFrame {
public:
    static constexpr int32_t MaxButtons = 64;

    explicit TButtonListFrame(TComponent* AOwner);

    struct TListItem {
        std::string Text;   // 8-bit, up to 255 characters
        int32_t ID = 0;
    };

    // Designed components.
    tPXBevel32* Bevel = nullptr;
    tVScroller32* SelectScroller = nullptr;

    // Slots 0 to 5 are the designed buttons; further ones are made on demand (owned by the
    // frame as components, referred to here).
    std::array<tPXButton32*, MaxButtons> SelectButtons{};
    int32_t ButtonCount = 6;
    std::vector<TListItem> SelectList;
    int32_t SelectIndex = -1;
    // Items 0..255 only.
    std::bitset<256> DisabledSet;
    std::bitset<256> MultiSelectSet;
    bool MultiSelect = false;
    TNotifyEvent SelectChangeEvent;

    void AddToList(const std::string& Text, int32_t ID, bool Enabled = true);
    // Sizes the frame to a whole number of rows: the item count held within Min..Max.
    void OptimiseHeight(int32_t MinButtons, int32_t MaxButtons);
    void RefreshScroller();
    void SetList(int32_t SelectedID, TNotifyEvent ChangeEvent);
    void SetList(const std::string& SelectedText, TNotifyEvent ChangeEvent);
    void RefreshList();
    void ClearList();
    int32_t SelectedID() const;
    void RenameButton(const std::string& Text, int32_t ID);
    void RenameButton(const std::string& Text, int32_t ID, int32_t FirstVisibleIndex);

    void SelectScrollerChange(TObject* Sender);
    void SelectButtonChange(TObject* Sender);

private:
    int32_t Pitch() const;
    // One more button below the last one, when there is room for its row in Height.
    bool AddButton(int32_t Height);
    void AfterSelectionChange();
    int32_t ItemCount() const { return int32_t(SelectList.size()); }
};

} // namespace zx
