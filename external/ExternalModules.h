#pragma once
// The map from an outside processor's channel or object numbers to console channels
// (ExternalChannels). Entries come and go with the external channel numbers of the channels'
// external modules; several channels may share a number.
#include <cstdint>

#include "foundation/PXLists.h"

namespace zx {

class tChannel;

// Items of 11 bytes, sorted by the key (the external number), duplicates allowed: size,
// key, area (d&b mapping area or AFM mapping, 0 when none), the console channel's main
// channel type and logical number, and whether it stands for the right object of a stereo
// channel.
class tExternalChannelList : public tDataList {
public:
    static constexpr uint16_t ItemSize = 11;

    tExternalChannelList();

    // The entry of the key that points at the channel, or -1.
    int FindChannelIndex(uint16_t Key, const tChannel& Channel) const;
    bool ContainsChannel(uint8_t ChannelType, uint16_t ChannelNumber) const;
    bool CheckForExtChannelInList(uint16_t Key) const;
    // The console channel of the last entry of the key; null when the key is absent.
    tChannel* ReturnChannelOfExtChannel(uint16_t Key) const;
    // A known pair only takes the new area.
    void AddChannel(uint16_t Key, uint16_t Area, const tChannel& Channel, bool RightLeg);
    void RemoveChannel(uint16_t Key, const tChannel& Channel);
    void RemoveAllChannels() { Clear(); }

    // The fields of an entry.
    static uint16_t Area(const tDataItem& Item);
    static uint16_t ChannelType(const tDataItem& Item);
    static uint16_t ChannelNumber(const tDataItem& Item);
    static bool RightLeg(const tDataItem& Item);

    std::string ClassName() const override { return "tExternalChannelList"; }
};

// The one list, created at start-up (capacity 128, "ExtChannelList").
tExternalChannelList& ExternalChannels();
void RemoveAllExternalChannels();

} // namespace zx
