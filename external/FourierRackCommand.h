#pragma once
// The console I/O rack that carries the transform.engine's audio: rack keys and their names,
// the racks the console could use for it, the engine address check, and the console command
// 4062/1 "Set Fourier audio interface" that records the rack in the session's rack list.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

inline constexpr uint16_t FourierSettingsSection = 4062;
inline constexpr uint16_t FourierAudioInterfaceSubID = 1;

// What the command asks of the settings windows: the stored integration switch, and the
// refresh of an open settings form and Audio I/O form after the rack changed.
class tFourierSettingsCalls {
public:
    virtual ~tFourierSettingsCalls() = default;
    virtual bool FourierEnabledSetting() {
        NoteUnregisteredCall("FourierSettings.FourierEnabledSetting");
        return false;
    }
    virtual void AudioRackChanged(int32_t /*Key*/) { NoteUnregisteredCall("FourierSettings.AudioRackChanged"); }
};
inline tFourierSettingsCalls& FourierSettingsCalls() { return tUpward<tFourierSettingsCalls>::Get(); }

// Kind x 256 + port byte of rack 0..48's table entry.
int32_t FourierRackKey(int32_t Rack);
// The console has an input or an output group for the rack.
bool FourierRackHasGroup(int32_t Rack);
// The number-and-name text of the first rack whose key matches (empty when it has no group,
// or no rack matches); the key of the first rack with a group whose text is Name, or -1.
std::string FourierRackNameOfKey(int32_t Key);
int32_t FourierRackKeyOfName(const std::string& Name);
// The racks with a group, as (number-and-name text, rack number).
std::vector<std::pair<std::string, int32_t>> FourierAudioRacks();

// Exactly four dot-separated whole numbers 0..255, nothing but digits and dots.
bool ValidFourierIPAddress(const std::string& Text);

// Registers 4062/1 (at program start).
void RegisterFourierSettingsCommands();

} // namespace zx
