#pragma once
// Where a bridge channel form puts its meters and what feeds them, headless: the display
// mode of a channel, the meter position and member tables, the surround reordering, the
// controller header that feeds a meter slot, and the strip's number text.
#include <cstdint>
#include <string>

namespace zx {

class tChannel;
class tController;

// Meter slots of a form: 1 left .. 5 right, 6 surround (left), 7 surround right or fifth
// meter, 8 sub, 9..11 further members.
inline constexpr int32_t BridgeMeterSlots = 11;
inline constexpr int32_t BridgeDisplayModes = 11;
// The slot whose symbol and label belong to the sub meter.
inline constexpr int32_t LFESlot = 8;

enum class tMeterViewType : uint8_t { bankMeters, layerMeters, channelMacros };

// 0: forms up to 52 pixels high; 2: 53..199; 1: 200 and more.
int32_t BridgeHeightClass(int32_t FormHeight);

// 0 without a channel; 1 for an unfolded aux or group member; a multi-channel's member
// count; else the stereo mode (1..11). SurroundOrder is set for stereo modes 4 and 6.
int32_t BridgeDisplayMode(const tChannel* Channel, bool Unfolded, bool* SurroundOrder = nullptr);

// The left pixel of a slot (1..11) in a display mode (1..11), surround-reordered and
// corrected when SurroundOrder is set; 0 when the mode does not use the slot.
int32_t MeterSlotLeft(int32_t HeightClass, int32_t Mode, int32_t Slot, bool SurroundOrder);
// The same with the reordering (Remap) and the pixel correction (Adjust) taken apart: meters
// keep their own slot and take only the correction; labels take both.
int32_t MeterSlotLeft(int32_t HeightClass, int32_t Mode, int32_t Slot, bool Remap, bool Adjust);
// The member (1-based) that feeds a slot in a display mode; 0 none.
int32_t MeterSlotMember(int32_t Mode, int32_t Slot);
// The left of a control placed at Left on a form rescaled by Rescale (1: unchanged).
int32_t RescaledMeterLeft(float Rescale, int32_t Left, int32_t Width);

// The controller header (the drawn control's message header) of the meter in a slot: zero
// top byte for a controller of the channel itself (Parameter, Module, Band in bytes 0..2),
// else a channel ID in the upper half. 0 when the slot has no meter in that mode.
// MasterStrip is the strip on the master screen (0 elsewhere).
uint32_t BridgeMeterHeader(const tChannel& Channel, int32_t Mode, int32_t Slot, int32_t MasterStrip);
// The controller a header names, looked up from the form's channel; null when none.
tController* BridgeHeaderController(const tChannel& Channel, uint32_t Header);

// The strip's number text: "IN_12", "AUX_3" (vertical labels) or "input 12", "aux 3".
std::string BridgeChannelNumberText(const tChannel& Channel, bool Vertical);

// The over label of a bridge strip for the first hidden form with an over: "OVER L 2 B 3".
std::string BridgeOverLabelText(int32_t Layer, int32_t Bank);

} // namespace zx
