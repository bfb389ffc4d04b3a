#pragma once
// The transform.engine plug-in window's commands (4061/1-3), the plug-in data it shares with
// the library binding, and its calls into the engine link: the teleporter session's stream
// and the mouse and touch input on its picture.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "external/TransformData.h"
#include "foundation/Upward.h"

namespace zx {

inline constexpr uint16_t FourierPluginSection = 4061;
inline constexpr uint16_t FourierPluginMacroGroup = 203;
// Window message that closes the plug-in window when the console's forms close.
inline constexpr uint32_t umCloseFourierPlugin = 1826;

// Teleporter states.
inline constexpr uint8_t tsTeleporterStreaming = 3, tsTeleporterStopped = 7, tsTeleporterIdle = 14;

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
    virtual void SelectPluginRow(int32_t /*Row*/) { NoteUnregisteredCall("FourierPluginForm.SelectPluginRow"); }
    virtual void ShowPluginInformation(const std::string& /*Text*/) {
        NoteUnregisteredCall("FourierPluginForm.ShowPluginInformation");
    }
};
inline tFourierPluginFormCalls& FourierPluginFormCalls() { return tUpward<tFourierPluginFormCalls>::Get(); }

// A routed chain as the window keeps it: its name and its plug-in instances.
struct tFourierChain {
    std::string Name;
    std::vector<TUuid> Instances;
    // The template of each instance, where known.
    std::vector<TUuid> Templates;
};
struct tFourierPluginDetail {
    std::string Name;
    bool supportsFindParam = false, bypass = false, smitted = false, recallSafe = false, sideChainActive = false,
         tempoDisconnected = false;
    int32_t pluginStatus = 3;
};

// Shared with the library binding: each part under its lock.
struct tFourierPluginData {
    std::mutex ChainLock;
    std::vector<tFourierChain> RoutedChains;
    std::mutex DetailLock;
    std::vector<std::pair<TUuid, tFourierPluginDetail>> Details;
    std::atomic<uint8_t> TeleporterState{tsTeleporterIdle};
    TUuid TeleporterSessionId;
};
tFourierPluginData& FourierPluginData();
// The details of an instance, when known.
bool FindFourierPluginDetail(const TUuid& Instance, tFourierPluginDetail& Detail);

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
