#pragma once
// Sharing a port with other consoles and who of them controls it, and conforming the port's
// cards to what the hardware reports. Every change is an audio I/O command, so mirrored
// consoles, macros and remote control see it. The panel asks the console lock first and
// shows the confirmations these operations name.
#include <cstdint>
#include <string>

namespace zx {

// A shared port's connect state.
enum : uint8_t { rcsIsolate = 0, rcsReceiveOnly = 1, rcsFullControl = 2 };

inline constexpr const char* ReceiveOnlyConfirmText =
    "You are about to overwrite this port's audio settings on this console\r\n"
    "with the current settings from the connected device. Is this OK?";
inline constexpr const char* FullControlConfirmText =
    "You are about to update this device with settings from this console.\r\n"
    "This may affect live audio.  Is this OK?";
inline constexpr const char* GlobalReceiveOnlyConfirmText =
    "You are about to overwrite all shared port settings on this console\r\n"
    "with the current settings from the connected devices. Is this OK?";
inline constexpr const char* GlobalFullControlConfirmText =
    "You are about to update all shared devices with settings from this console.\r\n"
    "This may affect live audio.  Is this OK?";

bool RackShared(int32_t nRack);
// The common connect state of the shared racks 0..49; -1 when none is shared or they differ.
int32_t GetGlobalSharedState();

// "shared": starts (in isolate) or ends (in full control) sharing the port.
void ShareRackPort(int32_t nRack, bool Shared);
// A port's connect state as its buttons ask for it. Leaving isolate for receive only or
// full control needs a confirmation: its text is returned and nothing is changed (the
// answer calls SetRackConnectState). Otherwise the state is set at once and the text is empty.
std::string RequestRackConnectState(int32_t nRack, uint8_t State);
void SetRackConnectStateCommand(int32_t nRack, uint8_t State);
// The same for every shared port at once: isolate at once; receive only and full control
// ask first while any shared port is isolated.
std::string RequestGlobalConnectState(uint8_t State);
void SetGlobalConnectState(uint8_t State);

// "conform card": the card of the socket's slot becomes the type the hardware reports there;
// a two-slot card is addressed by its first slot. Returns the socket changed, -1 for none.
int32_t ConformCard(uint16_t SocketID);
// The card slots of a rack that reports its cards become what it reports, two-slot cards
// taking their following slot; then the port's connect state is applied again. False (and
// nothing changed) for a rack whose kind has no reported cards or that has not reported them.
bool ConformRackCards(int32_t nRack);

inline constexpr const char* DefaultRackConfirmText =
    "This will reset all socket parameters on this rack to their default settings\r\n"
    "including gains, phantom power, pads, and sample-rate converters.\r\n"
    "Do you wish to continue?";
// "default rack": every socket of the rack gets its gain, phantom power, pad and converter
// settings back at their defaults, each as a change that is sent and recorded.
void DefaultRack(int32_t nRack);

} // namespace zx
