// The insert-rack engine channels: the fixed mapping by channel number and rack type, and
// stereo pairs giving theirs back.
#include <gtest/gtest.h>

#include "effects/CargoRackAllocator.h"
#include "tests/effects/EffectsTestSupport.h"

using namespace zx;
using namespace zx::effectstest;

namespace {

class CargoRackAllocatorTest : public EffectsFixture {
protected:
    // Rack channel n; a new channel obtains and assigns its engine channel as it is made.
    tChannel& Rack(uint8_t n, uint8_t SubType = 0) {
        Channels.push_back(MakeChannel(static_cast<uint16_t>(ctCargoRack * 256 + n)));
        tChannel& ch = *Channels.back();
        if (SubType != 0) {
            ch.DataRec.ModuleSubType = SubType;
            ch.SetAudioChannel();
        }
        return ch;
    }
    tCargoRackAllocator& A() { return CargoRackAllocator(); }
};

TEST_F(CargoRackAllocatorTest, EngineChannelByNumberAndType) {
    const struct {
        uint8_t Number;
        int32_t Type;
        int32_t Engine;
    } rows[] = {
        {0, 0, 0},   {15, 0, 15}, {0, 1, 16},  {15, 1, 31},  {16, 0, 64},  {31, 0, 79},
        {16, 1, 80}, {31, 1, 95}, {32, 0, -1}, {40, 1, -1},
        // Types beyond the rack types would collide with other channels' numbers.
        {3, 2, -1},  {3, 3, -1},  {3, -1, -1}, {20, 127, -1},
    };
    for (const auto& r : rows) {
        tChannel& ch = Rack(r.Number);
        EXPECT_EQ(A().ObtainEngineChannels(&ch, false, r.Type), r.Engine) << int(r.Number) << "/" << r.Type;
        EXPECT_EQ(A().ObtainEngineChannels(&ch, true, r.Type), r.Engine) << int(r.Number) << "/" << r.Type;
        Channels.clear();
    }
    EXPECT_EQ(A().ObtainEngineChannels(nullptr, false, 0), -1);
}

TEST_F(CargoRackAllocatorTest, ChannelsTakeTheirEngineChannelsWhenMade) {
    tChannel& a = Rack(3);
    tChannel& b = Rack(17, 1);
    EXPECT_EQ(a.nAudioChannel, 3);
    EXPECT_EQ(b.nAudioChannel, 81);
    EXPECT_TRUE(A().EngineChannelUsage.test(3));
    EXPECT_TRUE(A().EngineChannelUsage.test(81));
    EXPECT_FALSE(A().EngineChannelUsage.test(17));
    EXPECT_EQ(A().UsingChannels[81], &b);
    EXPECT_EQ(A().FindUsingChannel(static_cast<uint16_t>(ctCargoRack * 256 + 17)), 81);
    EXPECT_EQ(A().FindUsingChannel(static_cast<uint16_t>(ctCargoRack * 256 + 5)), -1);
    EXPECT_EQ(Rack(32).nAudioChannel, -1);
    // Obtaining again gives the same channel, assigned or not.
    EXPECT_EQ(A().ObtainEngineChannels(&a, false, 0), 3);
    EXPECT_EQ(CargoRackTypeNameOf(1), "Tovu 6");
    EXPECT_EQ(CargoRackTypes()[0].Description.str(), "Classic 6-band compressor");
    EXPECT_EQ(CargoRackTypeNameOf(2), "");
}

TEST_F(CargoRackAllocatorTest, StereoPairsGiveBack) {
    tChannel& even = Rack(4, 0x80);
    tChannel& odd = Rack(5, 0x80);
    ASSERT_EQ(even.nAudioChannel, 4);
    ASSERT_EQ(odd.nAudioChannel, 5);
    // The odd half frees only its own.
    A().UnAssignEngineChannels(odd);
    EXPECT_EQ(odd.nAudioChannel, -1);
    EXPECT_FALSE(A().EngineChannelUsage.test(5));
    EXPECT_TRUE(A().EngineChannelUsage.test(4));
    A().AssignEngineChannel(odd, 5);
    // The even half frees both and leaves the odd one without.
    A().UnAssignEngineChannels(even);
    EXPECT_EQ(even.nAudioChannel, -1);
    EXPECT_EQ(odd.nAudioChannel, -1);
    EXPECT_FALSE(A().EngineChannelUsage.test(4));
    EXPECT_FALSE(A().EngineChannelUsage.test(5));
    EXPECT_EQ(A().UsingChannels[5], nullptr);
    // Nothing to free: nothing changes.
    const auto before = A().EngineChannelUsage;
    A().UnAssignEngineChannels(even);
    EXPECT_EQ(A().EngineChannelUsage, before);
    // The odd channel obtains and assigns again.
    odd.SetAudioChannel();
    EXPECT_EQ(odd.nAudioChannel, 5);
}

TEST_F(CargoRackAllocatorTest, AnotherChannelsEngineChannelIsNotFreed) {
    tChannel& a = Rack(6);
    tChannel& b = Rack(7);
    b.nAudioChannel = 6;
    A().UnAssignEngineChannels(b);
    EXPECT_EQ(b.nAudioChannel, -1);
    EXPECT_TRUE(A().EngineChannelUsage.test(6));
    EXPECT_EQ(A().UsingChannels[6], &a);
    A().AssignEngineChannel(b, 128);
    A().AssignEngineChannel(b, -1);
    EXPECT_EQ(b.nAudioChannel, -1);
}

} // namespace
