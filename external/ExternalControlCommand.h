#pragma once
// The external control module of a channel switched on or off, and its external view, as the
// channel panels' external-control keys ask.
#include <cstdint>
#include <string>

namespace zx {

class tChannel;

inline constexpr uint8_t ExternalCommandControl = 8, ExternalCommandView = 9;

// The kind of external control the console's options choose: the first of L-ISA, d&b, AFM and
// Spacemap that is on; none without one.
uint8_t ChosenExternalKind();
// Type 8: a non-zero value adds the channel's external control module of the chosen kind, zero
// removes it; type 9 switches its external view. Other types and unknown channels do nothing.
void ExternalControlModuleCommand(uint8_t Type, uint16_t ChannelID, int32_t Value);

} // namespace zx

namespace zx {

inline constexpr uint16_t ExternalControlSection = 550;
inline constexpr uint16_t SpacemapSection = 1080;

// The commands of sections 550 and 1080 in their order, then the recorder's; once (again
// changes nothing).
void RegisterExternalControlCommands();

// 550/0: the external control panel (-1 toggles, 0 closes, 1 opens, 2 closes it when on top,
// else brings it to the front); with ToNetwork passed on to the mirrored consoles.
void ExternalControlPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 550/6: external control on or off (-1 toggles): the bridge's connections follow it.
void EnableExternalControlCommand(int32_t Value);
// 550/10: the element Index of the console's external options set (-1 toggles); a changed
// channel controller kind rebuilds the bridge sets. An index outside the set is ignored.
void ChannelExternalOptionsCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 550/8 and 550/9 on the channel with the ID Index; an ID naming no channel is ignored.
void ChannelExternalControlCommand(int32_t Index, int32_t Value, bool ToNetwork);
void ChannelExternalViewCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The kind that 550/8 gives a channel: L-ISA, else d&b, else AFM, else Spacemap, else generic OSC.
uint8_t ChannelControllerKind();
// 550/31 and 550/32.
void SetAFMLayerCommand(int32_t Value, bool ToNetwork);
void SetAFMXYDACommand(int32_t Value, bool ToNetwork);
// 1080 from the Spacemap server: Index is the input channel's number; one naming no input
// channel is ignored.
void SpacemapTextCommand(uint16_t SubID, int32_t Index, const std::string& Text);
void SpacemapTouchCommand(uint16_t SubID, int32_t Index, int32_t Value);
// 1080/20: asks the last generic OSC device to send everything again.
void SpacemapGetEverything();

} // namespace zx
