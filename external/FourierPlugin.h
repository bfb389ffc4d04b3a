#pragma once
// The transform.engine plug-in window's commands (4061/1-3) and its calls into the engine
// link: the teleporter session's stream and the mouse and touch input on its picture. The
// plug-in data it shows is the link's (see external/RemoteDLLFourierWrapper.h).
#include <cstdint>
#include <string>

#include "external/RemoteDLLFourierWrapper.h"
#include "external/TransformData.h"
#include "foundation/Upward.h"

namespace zx {

inline constexpr uint16_t FourierPluginSection = 4061;
inline constexpr uint16_t FourierPluginMacroGroup = 203;
// Window message that closes the plug-in window when the console's forms close.
inline constexpr uint32_t umCloseFourierPlugin = 1826;

// The window's side of the commands; nothing while no window is registered.
class tFourierPluginFormCalls {
public:
    virtual ~tFourierPluginFormCalls() = default;
    virtual bool IntegrationEnabled() {
        NoteUnregisteredCall("FourierPluginForm.IntegrationEnabled");
        return false;
    }
    virtual bool PluginWindowOpen() {
        NoteUnregisteredCall("FourierPluginForm.PluginWindowOpen");
        return false;
    }
    virtual uint16_t PluginWindowChannel() {
        NoteUnregisteredCall("FourierPluginForm.PluginWindowChannel");
        return 0;
    }
    // Makes the window when none is open, sets its channel (0: the previous one) and brings it up.
    virtual void OpenPluginWindow(uint16_t /*ChannelID*/, int32_t /*Value*/) {
        NoteUnregisteredCall("FourierPluginForm.OpenPluginWindow");
    }
    virtual void ClosePluginWindow() { NoteUnregisteredCall("FourierPluginForm.ClosePluginWindow"); }
    // After a plain close: the selected surface screen's button is pressed, as from the surface.
    virtual void PressSelectedScreenButton() { NoteUnregisteredCall("FourierPluginForm.PressSelectedScreenButton"); }
    // The open settings form lists the audio interfaces again.
    virtual void RefreshSettingsAudioList() { NoteUnregisteredCall("FourierPluginForm.RefreshSettingsAudioList"); }
    virtual void SelectPluginRow(int32_t /*Row*/) { NoteUnregisteredCall("FourierPluginForm.SelectPluginRow"); }
    virtual void ShowPluginInformation(const std::string& /*Text*/) {
        NoteUnregisteredCall("FourierPluginForm.ShowPluginInformation");
    }
    // The library's reports, on the main thread; each reaches the open window only.
    virtual void RoutedChainsChanged() { NoteUnregisteredCall("FourierPluginForm.RoutedChainsChanged"); }
    virtual void PluginDetailsChanged() { NoteUnregisteredCall("FourierPluginForm.PluginDetailsChanged"); }
    virtual void PluginInstancesChanged() { NoteUnregisteredCall("FourierPluginForm.PluginInstancesChanged"); }
    virtual void RefreshPluginInstances(bool /*Request*/) {
        NoteUnregisteredCall("FourierPluginForm.RefreshPluginInstances");
    }
    // The teleporter state changed (see FourierLink()); Status, when not 0, is shown.
    virtual void TeleporterChanged(int32_t /*Status*/) { NoteUnregisteredCall("FourierPluginForm.TeleporterChanged"); }
};
inline tFourierPluginFormCalls& FourierPluginFormCalls() { return tUpward<tFourierPluginFormCalls>::Get(); }

// Start-up: 4061/1 "View Fourier Plugin", 4061/2 "Start Teleporter Session", 4061/3 "Update
// Mapping"; once.
void RegisterFourierPluginCommands();
void ViewFourierPluginCommand(int32_t ChannelID, int32_t Value, bool ToNetwork);
void StartTeleporterSessionCommand(int32_t Row, bool ToNetwork);
// 4061/3: the identifier's 16 stored bytes (hi, then lo, little-endian); anything else is refused.
bool UpdateMappingCommand(int32_t Key, const std::string& Identifier);

// Where the next press counts its clicks from.
void FourierSetLastMousePosition(int32_t X, int32_t Y);

} // namespace zx
