#pragma once
// What the insert rack's two source files share: its parameters and engine addresses.
#include <cstdint>

namespace zx::cargorack {

constexpr uint8_t ctlSourceRoute = 0;
constexpr uint8_t ctlAllBypass = 2;
constexpr uint8_t ctlBandBypass = 3;
constexpr uint8_t ctlFilterType = 4;
constexpr uint8_t ctlQ = 6;
constexpr uint8_t ctlCVMeter = 12;
constexpr uint8_t ctlAttack = 17;
constexpr uint8_t ctlRelease = 18;
constexpr uint8_t ctlSideChainRoute = 22;
constexpr uint8_t ctlExternalSideChain = 23;
constexpr uint8_t ctlBandSolo = 24;
constexpr uint8_t ctlListenDest = 25;
constexpr uint8_t ctlStereoLink = 63;
constexpr uint8_t ctlRightOutputMeter = 68;
constexpr uint8_t ctlType = 128;
constexpr uint8_t ctlListenSource = 219;
constexpr uint8_t ctlGang = 220;
constexpr uint8_t ctlFullSafe = 240;
constexpr uint8_t ctlName = 255;

// The channel record's ModuleSubType bit of a stereo-paired rack.
constexpr uint8_t StereoPairBit = 0x80;

// Bands the arrays have room for (the definitions have six).
constexpr uint8_t BandCount = 8;
// The definition data type of a meter.
constexpr uint8_t dtMeterData = 3;
// A control-voltage meter at rest.
constexpr float CVMeterRest = 219.0f;
// The engine address of the side-chain key input.
constexpr uint16_t SideChainAddress = 1;

// The solo busses' mix of the rack output: parameter 36 of engine module 29, the engine
// channel of each rack signal 256 above the rack's.
constexpr uint8_t SoloMixParameter = 36;
constexpr uint8_t SoloMixModule = 29;
constexpr uint16_t SoloMixChannelOffset = 256;

} // namespace zx::cargorack
