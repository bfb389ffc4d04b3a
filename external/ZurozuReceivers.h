#pragma once
// The console's model of the Zurozu wireless receivers: one receiver per Zurozu ID (1 to 10),
// with its primary (A) and, for IDs 1 to 5, redundant (B) bridge connection, and under it one
// device per RF channel the console follows. Messages to the receivers are OSC built here
// and sent through the bridge to the connection of each side; what the receivers answer
// arrives as console commands (ZurozuCommands.h) that call the operations below.
//
// The registry may be absent: every operation then does nothing, and the integration is
// never active.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

// The calls into the microphones panel, which lives with the windows.
class tZurozuPanelCalls {
public:
    virtual ~tZurozuPanelCalls() = default;
    virtual bool ZurozuPanelOpen() {
        NoteUnregisteredCall("Zurozu.ZurozuPanelOpen");
        return false;
    }
    virtual void UpdateZurozuEnabled() { NoteUnregisteredCall("Zurozu.UpdateZurozuEnabled"); }
    virtual void UpdateChannelName(int32_t /*rfChannel*/, const std::string& /*Name*/) {
        NoteUnregisteredCall("Zurozu.UpdateChannelName");
    }
};
inline tZurozuPanelCalls& ZurozuPanelCalls() { return tUpward<tZurozuPanelCalls>::Get(); }

enum tZurozuControlState : int32_t { zurozuStateOff = 0, zurozuStateOn = 1, zurozuStateChanging = 2 };

// The property IDs a device announces with each change.
inline constexpr int32_t zpName = 1, zpRXChannel = 2, zpPower = 3, zpMute = 4, zpRec = 5, zpBatteryStr = 6,
                         zpBatteryState = 7, zpNexLinkLevel = 8, zpNexLinkState = 9, zpQMeter = 10;
inline constexpr size_t ZurozuTextLength = 30;
inline constexpr int32_t ZurozuMaxChannels = 32;

class tZurozuDevice;
class tZurozuReceiver;
struct tZurozuReceivers;

// What a device's status indicator (a meter bridge frame) is told.
class tZurozuIndicator {
public:
    virtual ~tZurozuIndicator() = default;
    virtual void Update(tZurozuDevice& Device, int32_t PropertyID) = 0;
    virtual void UpdateEnabled(bool Enabled) = 0;
};

using tPropertyChangedProc = std::function<void(tZurozuDevice* Sender, int32_t aPropertyID)>;

// One RF (RX) channel of a receiver.
class tZurozuDevice {
public:
    tZurozuDevice(tZurozuReceiver* aParent, uint16_t aRXChannel);
    ~tZurozuDevice();
    tZurozuDevice(const tZurozuDevice&) = delete;
    tZurozuDevice& operator=(const tZurozuDevice&) = delete;

    const std::string& Name() const { return fName; }
    uint16_t RxChannel() const { return fRXChannel; }
    int32_t Power() const { return fPower; }
    int32_t Mute() const { return fMute; }
    int32_t Rec() const { return fRec; }
    const std::string& Battery() const { return fBatteryStr; }
    int32_t BatteryState() const { return fBatteryState; }
    int32_t NexLinkLevel() const { return fNexLinkLevel; }
    int32_t NexLinkState() const { return fNexLinkState; }
    int32_t QMeter() const { return fQMeter; }
    tZurozuReceiver* Parent() const { return fParent; }
    // The assigned sockets: nothing fills them.
    size_t SocketCount() const { return fSocketChannels.size(); }
    bool Empty() const { return fSocketChannels.empty(); }
    uint8_t SocketGroup() const { return fSocketGroup; }
    uint16_t SocketChNum() const { return fSocketChNum; }
    const std::vector<tZurozuIndicator*>& Indicators() const { return fZurozuStatusFrames; }
    tPropertyChangedProc PropertyChangedEvent;

    // Each stores a changed value only and then announces it; texts are cut to 30 characters.
    void SetName(const std::string& Value);
    void SetRXChannel(uint16_t Value);
    void SetPower(int32_t Value);
    void SetMute(int32_t Value);
    void SetRec(int32_t Value);
    void SetBatteryStr(const std::string& Value);
    void SetBatteryState(int32_t Value);
    void SetNexLinkLevel(int32_t Value);
    void SetNexLinkState(int32_t Value);
    void SetQMeter(int32_t Value);
    void PropertyChanged(int32_t aPropertyID);

    // A frame is held once; registering pushes all ten properties to it.
    void RegisterIndicator(tZurozuIndicator* aFrame);
    void UnregisterIndicator(tZurozuIndicator* aFrame);
    // Off, "?" and zeros, shown on every frame without a change callback.
    void ResetProperties();
    void UpdateEnabled(bool Enabled);

private:
    void Changed(int32_t& Field, int32_t Value, int32_t ID);
    void UpdateAll();
    std::string fName;
    uint16_t fRXChannel = 0;
    int32_t fPower = zurozuStateOff, fMute = zurozuStateOff, fRec = zurozuStateOff;
    std::string fBatteryStr = "?";
    uint8_t fSocketGroup = 0;
    uint16_t fSocketChNum = 0;
    int32_t fNexLinkLevel = 0, fNexLinkState = 0, fBatteryState = 0, fQMeter = 0;
    tZurozuReceiver* fParent = nullptr;
    std::vector<tZurozuIndicator*> fZurozuStatusFrames;
    std::vector<void*> fSocketChannels;
};

// One receiver, by its Zurozu ID.
class tZurozuReceiver {
public:
    // Registry: the one that holds it (not owned), whose clearing its destructor follows.
    tZurozuReceiver(uint16_t aDeviceID, bool isRedundant, const tZurozuReceivers* Registry = nullptr);
    ~tZurozuReceiver();
    tZurozuReceiver(const tZurozuReceiver&) = delete;
    tZurozuReceiver& operator=(const tZurozuReceiver&) = delete;

    bool Redundant() const { return fRedundant; }
    void SetRedundant() { fRedundant = true; }
    uint16_t DeviceID() const { return fDeviceID; }
    bool Destroying() const { return fDestroying; }
    int32_t ChannelCount() const { return fChannelCount; }
    const std::map<uint16_t, std::unique_ptr<tZurozuDevice>>& Devices() const { return fZurozuDevices; }
    const std::map<uint16_t, std::string>& ChannelNames() const { return fDeviceNames; }
    std::map<uint16_t, std::string>& ChannelNames() { return fDeviceNames; }
    const std::map<uint16_t, uint8_t>& SubscriptionQueue() const { return fSubscriptionQueue; }
    bool Connected() const { return fAConnected || fBConnected; }
    bool AConnected() const { return fAConnected; }
    bool BConnected() const { return fBConnected; }

    // The existing device, or a new one subscribed at once (queued while down).
    tZurozuDevice* AddDevice(uint16_t rxChannel);
    void RemoveDevice(uint16_t rxChannel);
    tZurozuDevice* GetZurozuDevice(uint16_t rxChannel) const;
    std::string GetChannelName(uint16_t rxChannel) const;
    // Empties the names and asks both sides for each channel's name up to the count.
    void GetChannelNames();
    void RequestChannels();
    // A count above 32 is taken as 32: a receiver has no more RF channels.
    void SetChannelCount(int32_t n);
    // Side 0 both, 1 A, 2 B.
    void Subscribe(uint16_t rxChannel, int32_t Side);
    void Unsubscribe(uint16_t rxChannel);
    void TestZurozuMessage();
    void SetConnected(bool Value, bool Redundant);
    void UpdateEnabled(bool Enabled);
    void SendToReceiver(const std::string& Message, int32_t Side);
    void QueueAllSubscriptions();

private:
    void ConnectSide(bool Redundant);
    void ResetDevices();
    const tZurozuReceivers* fRegistry = nullptr;
    bool fRedundant = false;
    uint16_t fDeviceID = 0;
    int32_t fChannelCount = 0;
    std::map<uint16_t, std::unique_ptr<tZurozuDevice>> fZurozuDevices;
    bool fDestroying = false;
    std::map<uint16_t, std::string> fDeviceNames;
    std::map<uint16_t, uint8_t> fSubscriptionQueue;
    bool fAConnected = false, fBConnected = false;
};

// The registry of receivers by Zurozu ID; freed, it clears (every device says goodbye).
struct tZurozuReceivers {
    tZurozuReceivers() = default;
    ~tZurozuReceivers();
    tZurozuReceivers(const tZurozuReceivers&) = delete;
    tZurozuReceivers& operator=(const tZurozuReceivers&) = delete;
    void Clear();

    std::map<uint16_t, std::unique_ptr<tZurozuReceiver>> Receivers;
    bool Clearing = false;
};

// The running session's registry (its receivers go with the session), null while absent.
// The program leaves it absent; Create and Free are for whoever brings the integration up.
tZurozuReceivers* ZurozuReceivers();
void CreateZurozuReceivers();
void FreeZurozuReceivers();

// Bridge DeviceIDs and Zurozu IDs: side A of ID n is 2n - 1, side B (IDs 1 to 5 only) 2n.
inline uint16_t ZurozuIDOfDeviceID(int32_t DeviceID) {
    return static_cast<uint16_t>(((static_cast<uint32_t>(DeviceID) & 0xFFFF) + 1) / 2);
}
inline int32_t DeviceIDOfZurozuID(uint16_t ZurozuID, bool SideB) {
    return SideB && ZurozuID >= 1 && ZurozuID <= 5 ? 2 * ZurozuID : 2 * ZurozuID - 1;
}

bool ZurozuIntegrationActive();
tZurozuReceiver* FindReceiver(uint16_t ZurozuID);
tZurozuReceiver* FindReceiverForDeviceID(int32_t DeviceID);
tZurozuReceiver* FindOrAddReceiver(uint16_t ZurozuID, bool SideB);
tZurozuReceiver* AddReceiverForDeviceID(int32_t DeviceID);
tZurozuDevice* FindZurozuDevice(uint16_t ZurozuID, uint16_t rxChannel);
void ClearReceivers();
void ResetReceiverConnections();
void SetZurozuIntegrationEnabled(bool Value);
// An input socket's pairing changed (types rounded, IDs as Zurozu ID × 65536 + RF channel):
// the new RF channel is followed, the old one let go once no other socket pairs with it.
void ZurozuSocketPairingChanged(int32_t NewType, int32_t NewID, int32_t PreviousType, int32_t PreviousID);

} // namespace zx
