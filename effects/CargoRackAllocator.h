#pragma once
// Insert-rack channels (channel type 24) and the engine channels of the insert-rack engine:
// the rack types, and which engine channel each rack channel uses. The mapping is fixed by
// the rack channel's number and its rack type.
#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/ChannelServices.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"

namespace zx {

class tChannel;

inline constexpr int32_t CargoRackTypeCount = 2;
const std::array<tCargoRackTypeRec, CargoRackTypeCount>& CargoRackTypes();
// The type's name; empty for a type outside the table.
std::string CargoRackTypeNameOf(int32_t RackType);

class tCargoRackAllocator {
public:
    std::bitset<128> EngineChannelUsage;
    // The rack channel using each engine channel; not owned.
    std::array<tChannel*, 128> UsingChannels{};

    // The engine channel of the channel's number for the rack type; -1 without a channel,
    // for channel numbers from 32 on and for a type outside the rack types. Reserves nothing.
    int32_t ObtainEngineChannels(const tChannel* Channel, bool Stereo, int32_t RackType) const;
    void AssignEngineChannel(tChannel& Channel, int32_t EngineChannel);
    // Frees the channel's engine channel, and the partner's when it is the even half of a
    // stereo pair.
    void UnAssignEngineChannels(tChannel& Channel);
    // The lowest engine channel used by the channel of that ID, -1 when none.
    int32_t FindUsingChannel(uint16_t ChannelID) const;
};

// The session's allocator: the channels it refers to are the session's.
struct tCargoRackAllocatorPart : tSessionPart {
    tCargoRackAllocator Allocator;
};
tCargoRackAllocator& CargoRackAllocator();

// The insert-rack services of the console model, over the session's allocator.
class tCargoRackChannels : public tCargoRackServices {
public:
    std::string RackTypeName(uint8_t RackType) override { return CargoRackTypeNameOf(RackType); }
    std::span<const tCargoRackTypeRec> RackTypes() override { return CargoRackTypes(); }
    int32_t ObtainEngineChannels(tChannel& Channel, bool Stereo, uint8_t RackType) override {
        return CargoRackAllocator().ObtainEngineChannels(&Channel, Stereo, RackType);
    }
    void AssignEngineChannel(tChannel& Channel, int32_t EngineChannel) override {
        CargoRackAllocator().AssignEngineChannel(Channel, EngineChannel);
    }
    void UnAssignEngineChannels(tChannel& Channel) override { CargoRackAllocator().UnAssignEngineChannels(Channel); }
};

} // namespace zx
