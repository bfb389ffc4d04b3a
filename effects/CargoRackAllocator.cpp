/*
 * Computes the fixed engine channel of a rack channel and records which channel holds it.
 * ObtainEngineChannels only calculates; AssignEngineChannel writes the usage bit, the user table
 * and the channel's own nAudioChannel together, and UnAssignEngineChannels clears them again.
 */
#include "effects/CargoRackAllocator.h"

#include "foundation/Channel.h"

namespace zx {

namespace {

// Names are looked up by position, so each record's value has to equal its index.
const std::array<tCargoRackTypeRec, CargoRackTypeCount> kTypes = {{
    {0, "Brodek 6", "Classic 6-band compressor"},
    {1, "Tovu 6", "6-band dynamic equaliser"},
}};

bool IsStereoEven(const tChannel& Channel) {
    return (Channel.ChannelNumber() & 1) == 0 && (Channel.DataRec.ModuleSubType & 0x80) != 0;
}

} // namespace

const std::array<tCargoRackTypeRec, CargoRackTypeCount>& CargoRackTypes() { return kTypes; }

std::string CargoRackTypeNameOf(int32_t RackType) {
    if (RackType < 0 || RackType >= CargoRackTypeCount) return {};
    return kTypes[static_cast<size_t>(RackType)].Name.str();
}

int32_t tCargoRackAllocator::ObtainEngineChannels(const tChannel* Channel, bool /*Stereo*/, int32_t RackType) const {
    // A type beyond the table would take the engine channels of other rack channels.
    if (!Channel || RackType < 0 || RackType >= CargoRackTypeCount) return -1;
    const int32_t n = Channel->ChannelNumber();
    // The types alternate in blocks of 16: channels 0 to 15 get 0 to 15 or 16 to 31, channels 16
    // to 31 get 64 to 79 or 80 to 95. Channel 20 with type 1 gets 16 + 20 + 48 = 84.
    if (n < 16) return 16 * RackType + n;
    if (n < 32) return 16 * RackType + n + 48;
    return -1;
}

// An engine channel the rack channel already holds is not released here, so the caller unassigns
// first.
void tCargoRackAllocator::AssignEngineChannel(tChannel& Channel, int32_t EngineChannel) {
    if (EngineChannel < 0 || EngineChannel > 127) return;
    EngineChannelUsage.set(static_cast<size_t>(EngineChannel));
    UsingChannels[static_cast<size_t>(EngineChannel)] = &Channel;
    Channel.nAudioChannel = EngineChannel;
}

void tCargoRackAllocator::UnAssignEngineChannels(tChannel& Channel) {
    const int32_t e = Channel.nAudioChannel;
    if (e < 0) return;
    if (e <= 127) {
        const size_t own = static_cast<size_t>(e);
        // Another channel's engine channel is not this channel's to free.
        if (UsingChannels[own] == nullptr || UsingChannels[own] == &Channel) {
            EngineChannelUsage.reset(own);
            UsingChannels[own] = nullptr;
            if (IsStereoEven(Channel)) {
                // Flipping the lowest bit gives the other half of the pair, such as 85 for 84.
                const size_t partner = own ^ 1u;
                EngineChannelUsage.reset(partner);
                if (tChannel* odd = UsingChannels[partner]) {
                    odd->nAudioChannel = -1;
                    UsingChannels[partner] = nullptr;
                }
            }
        }
    }
    Channel.nAudioChannel = -1;
}

int32_t tCargoRackAllocator::FindUsingChannel(uint16_t ChannelID) const {
    for (size_t e = 0; e < UsingChannels.size(); ++e)
        if (UsingChannels[e] && UsingChannels[e]->DataRec.ID == ChannelID) return static_cast<int32_t>(e);
    return -1;
}

tCargoRackAllocator& CargoRackAllocator() { return Session().Part<tCargoRackAllocatorPart>().Allocator; }

} // namespace zx
