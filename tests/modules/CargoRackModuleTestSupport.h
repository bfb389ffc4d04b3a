#pragma once
// Insert-rack channels with engine channels: an allocator that hands out the fixed engine
// channel of each rack channel and notes what is given back.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"

namespace zx::cargoracktest {

// Engine channel 16 × type + n for rack channels 0..15, 48 more for 16..31, none above.
class tTestRackAllocator : public tCargoRackServices {
public:
    std::vector<uint16_t> Released;   // channel IDs given back, in order

    std::string RackTypeName(uint8_t RackType) override { return RackType == 0 ? "Brodek 6" : "Tovu 6"; }
    int32_t ObtainEngineChannels(tChannel& Channel, bool, uint8_t RackType) override {
        const int32_t n = Channel.ChannelNumber();
        if (n >= 32) return -1;
        return 16 * RackType + n + (n >= 16 ? 48 : 0);
    }
    void AssignEngineChannel(tChannel& Channel, int32_t EngineChannel) override {
        if (EngineChannel >= 0 && EngineChannel < 128) Channel.nAudioChannel = EngineChannel;
    }
    void UnAssignEngineChannels(tChannel& Channel) override {
        if (Channel.nAudioChannel < 0) return;
        Released.push_back(Channel.DataRec.ID);
        Channel.nAudioChannel = -1;
    }
};

} // namespace zx::cargoracktest
