#pragma once
// The input socket modules: the one module of every input socket channel (internal inputs,
// local inputs and the inputs of every rack). It sends the socket's own parameters (analog
// gain, line/mic, phantom, pad, sample-rate converter, AES42 pre-pad) to the engine, to a KPX
// card's box or to the I/O device that carries the rack, keeps the modules that take their
// input from the socket and mirrors its values into their controllers, and carries the
// socket's copy-to route (copied audio) and its listen switches.
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "foundation/PXLists.h"

namespace zx {

class tChannel;
class tConsole;

// The engine header of a socket of a rack on the USB port or a KPX card slot: Band the rack's
// port code, Channel the socket (64 further on a KPX Dante64b, whose sockets follow the 64 of
// its partner kind on the same port), everything else 0.
tEngineHeader SocketControlID(int32_t nRack, int32_t nSocket);

// The signal address of socket Index of rack nRack whose port code is p (already taken 64
// lower on the second Optocore loop), for the kinds of port the input and output sockets
// address alike: an Optocore loop (by the loop numbering, or from OptoStart, the first loop
// channel of each card of 8 sockets), the USB port and the KPX card slots. Done: h holds the
// address; NoAddress: the socket has none; OtherPort: h is unchanged, the caller decides.
enum class tRackSignalAddress : uint8_t { Done, NoAddress, OtherPort };
tRackSignalAddress RackSocketSignalAddress(tEngineHeader& h, int32_t nRack, int32_t p,
                                           std::span<const uint16_t> OptoStart, int32_t Index);

class tInputSocketModule : public tModule {
public:
    tInputSocketModule(tChannel* Parent, const tControlID& ID);
    ~tInputSocketModule() override;

    // SetSocketUse calls in use not yet undone.
    int32_t UserCount = 0;
    // Always -1: the console has no I/O bridge slots to give.
    int32_t IOBridgeSlot = -1;
    // Each null when the definition lacks it.
    tController* IOBridgeControl = nullptr;                 // 251
    tController* LineMicControl = nullptr;                  // 129
    tController* PadControl = nullptr;                      // 137
    tController* PhantomControl = nullptr;                  // 131
    tController* AES42PrePadControl = nullptr;              // 139
    tController* MeterControl = nullptr;                    // 32
    tController* OverControl = nullptr;                     // 72
    tController* InputTallyControl = nullptr;               // 253
    tController* CopyToRouteControl = nullptr;              // 254
    tController* ListenToCopyControl = nullptr;             // 235
    tController* ListenSafeControl = nullptr;               // 128
    tController* ExternalSocketIntegrationType = nullptr;   // 200
    tController* ExternalSocketIntegrationID = nullptr;     // 201
    // The modules that use the socket, in the order they registered (not owned: a user says
    // SetSocketUse(..., false) before it goes).
    tPXList<tModule, tModule*> TallyModules{4, "TallyModules"};
    // The last analog gain accepted for a rack (local inputs no lower than -19.5 dB).
    float GainSent = 0;
    // A gain was accepted while engine messages were not held.
    bool GainTallyPending = false;
    bool MeterActive = false;

    std::string ClassName() const override { return "tInputSocketModule"; }

    // ---- tModule ----
    // Only the socket's own state: the rack holds the other values.
    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    // The socket's signal, or the copied audio it listens to.
    tEngineHeader ResultSignalID() const override;
    void ProcessOutput(tController& Controller) override;
    bool SetSocketUse(tModule& ByModule, bool InUse, bool FromSnapshot) override;
    int32_t GetUserCount() const override { return UserCount; }
    std::vector<tModule*> GetTallyModules() const override;

    // ---- Used by the I/O and channel screens ----
    // Raises a gain below the socket's floor again (after a rack or card change).
    void CheckGainRange();
    void ActivateMeter(bool IsActive);
    // The meter is active and the socket has a user.
    bool IsMeterActive() const;
    // The channel of the first user (null when none); Count the number of users.
    tChannel* GetFirstUser(int32_t& Count) const;
    void DisconnectPort();
    void ReconnectPort();

    // ---- Steps ----
    void TallyToModules(tController& Controller, bool FromSnapshot);
    void TallyToModule(tModule& aModule, tController& Controller, bool FromSnapshot);
    // Every user sends the engine route it takes from the socket again.
    void RemakeInputRoutes();
    // The same controller of the socket SocketOffset away (Channel byte xor the offset) takes
    // the controller's value.
    void CopyDual(tController& Controller, int32_t SocketOffset);
    void ProcessCopyToRoute(tController& Controller);
    void ProcessAES42PrePad();
    void ClearExternalIntegration();

    // The console has no I/O bridge: the slot stays -1.
    void AllocateIOBridge() {}
    void DeallocateIOBridge() {}
    void SetIOBridgeSlot(int32_t NewSlot) { (void)NewSlot; }
    void ChangeIOBridgeSlot(int32_t NewSlot);

protected:
    uint16_t SocketID() const { return ID.IDhi(); }
    // The socket's rack, -1 for the internal inputs.
    int32_t RackNumber() const;
    // The console the module's channel belongs to (the running one for a loose channel).
    tConsole* OwnConsole() const;
    tController* GainControl() const { return FindController(0, 134); }
    // The meter reads the signal again, and every meter of its old signal follows it.
    void RekeyMeter(const tEngineHeader& OldAudioID);

private:
    // Step 3 of a change: the value to the engine, the KPX card or the I/O device.
    void SendSocketControl(tController& Controller, uint8_t SocketKind);
};

// The automatic mic mixer's input sockets (rack kind 53): a weight, a group and a share
// meter per socket; a socket outside any active group is bypassed, and a bypassed socket
// reads the signal that the rack's output socket of the same index is fed with.
class tAMMInputSocketModule : public tInputSocketModule {
public:
    tAMMInputSocketModule(tChannel* Parent, const tControlID& ID);

    tController* WeightControl = nullptr;       // 170
    tController* ABGroupControl = nullptr;      // 171
    tController* SafeControl = nullptr;         // 240
    tController* ShareMeterControl = nullptr;   // 172
    bool Bypassed = true;
    // The KPX AMM card of the rack reported itself online.
    bool Discovered = false;

    std::string ClassName() const override { return "tAMMInputSocketModule"; }

    void ResendControllers() override;
    tEngineHeader ResultSignalID() const override;
    void ProcessOutput(tController& Controller) override;
    bool SetSocketUse(tModule& ByModule, bool InUse, bool FromSnapshot) override;

    bool GetBypassed() const;
    void SwitchBypassed(bool IsBypassed);
    // The card reported itself online: the socket's group is evaluated again.
    void InputSocketOnline() override;
};

} // namespace zx
