#pragma once
// A small scrollable list of channels for the touch forms: one row per channel, sorted by
// channel ID, its short number and its live name coloured by the channel's label colour.
// Rows keep their labels once made; scrolling moves them by whole rows.
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/PXLists.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"
#include "ui/TouchFram.h"

namespace zx {

class tChannel;
class tChannelListTally;

// One listed channel; its labels are null until its row is built (not owned: ListPanel owns them).
struct tChannelListRec {
    uint16_t ID = 0;
    tChannel* Channel = nullptr;   // not owned
    tPXLabel32* NumberLabel = nullptr;
    tPXLabel32* TitleLabel = nullptr;
};

class tChannelList : public tSortedList<tChannelListRec, uint16_t> {
public:
    tChannelList() : tSortedList(64, "ChannelList", &CompareWordKeys) {}
    uint16_t KeyOf(const tChannelListRec& anItem) const override { return anItem.ID; }
};

class TChannelListFrame : public TTouchFrame {
public:
    explicit TChannelListFrame(TComponent* AOwner);
    ~TChannelListFrame() override;
    void BeforeDestruction() override;

    // Designed components.
    tVScroller32* Scroller = nullptr;
    TPanel* ListPanel = nullptr;
    tPXLabel32* NumberLabel = nullptr;   // template of a row's number label
    tPXLabel32* TitleLabel = nullptr;    // template of a row's name label; its height is the row height

    tChannelList ListedChannels;
    int32_t nVisible = 0;
    bool AutoScrollActive = true;
    // Buss channels (type 7) take a row that stays blank unless this is set.
    bool AllowNonLeftLegs = false;
    // The label values TitleLabelValueChange acts on.
    std::bitset<8> ValidTouchStates;
    int32_t ScrollIndex = 0;
    // Per row, made on demand and never shrinking (owned by ListPanel).
    std::vector<tPXLabel32*> Titles;
    std::vector<tPXLabel32*> Numbers;

    int32_t RowHeight() const;
    void Resize() override;
    void CreateLabel(int32_t Index);
    void Scroll(int32_t Amount, bool UpdateScroller);
    void AddChannel(tChannel* Channel, bool DoRedraw);
    void RemoveChannel(tChannel* Channel);
    void ScrollToChannel(tChannel* Channel);
    void Clear();
    void BuildVisibleList();
    void DiscardVisibleList();
    // Connects the label to the channel's name (and label colour), or disconnects it (null).
    void ConnectLabel(tPXLabel32* aLabel, tChannel* aChannel);
    tChannel* GetChannel(int32_t Index) const;
    int32_t GetChannelIndex(const tChannel* aChannel) const;
    int32_t GetChannelIDIndex(uint16_t anID) const;

    void ScrollerChange(TObject* Sender);
    void TitleLabelValueChange(TObject* Sender);

private:
    // Two per row's title label: on the channel's name and on its label colour controller.
    std::vector<std::unique_ptr<tChannelListTally>> FTallies;
    tChannelListTally* TallyOf(const tPXLabel32* aLabel, bool Colour) const;
};

} // namespace zx
