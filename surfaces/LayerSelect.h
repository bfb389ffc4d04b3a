#pragma once
// Layer selection: the command "Switch Layer" (section 925) that puts a fader panel on a layer
// or on its next layer, and the lookup of the channel range list entry that holds a channel.
#include <cstdint>
#include <vector>

namespace zx {

class tCommandList;

inline constexpr uint16_t SwitchLayerCommandSection = 925;
inline constexpr uint16_t slSwitchLayer = 0;
// Fader panels 1..3 (left, right, centre as the value names say).
inline constexpr int32_t FirstLayerPanel = 1;
inline constexpr int32_t LastLayerPanel = 3;

// 925/0: anIndex the layer 0..HighestLayer, or -1 for the next layer; aValue the fader panel.
// Another panel or layer changes no surface; the layer select form's captions follow and the
// command is mirrored either way.
void SwitchLayerCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);

// One entry of a list of channel ranges: inputs first .. first + count - 1, outputs likewise.
struct tChannelBankRange {
    uint8_t InputFirst = 0;
    uint8_t InputCount = 0;
    uint8_t OutputFirst = 0;
    uint8_t OutputCount = 0;
};

// The index of the first entry whose range holds the channel (its low byte; the output range for
// output channel types, else the input range); -1 when none does.
int32_t FindChannelBank(uint16_t ChannelID, const std::vector<tChannelBankRange>& Ranges);

// Registers 925/0 (once).
void RegisterLayerSelectCommands();

} // namespace zx
