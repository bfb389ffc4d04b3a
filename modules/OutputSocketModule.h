#pragma once
// The output socket modules: the one module of every output socket channel (internal
// outputs, local outputs and the outputs of every rack). Its source route names what feeds
// the socket; it routes that source in the engine, keeps the source channel's list of output
// sockets, mirrors the socket's pad, stereo link and sample-rate converter with the feeding
// channel's routing module, carries the socket's copied audio and sends its own parameters to
// the engine or to the I/O device of the rack. On the automatic mic mixer's rack the outputs
// add the mixer's master settings.
#include <cstdint>

#include "foundation/Controller.h"
#include "modules/InputModules.h"

namespace zx {

class tChannel;

// A channel feeds no more output sockets than this.
inline constexpr int32_t MaxOutputSocketsPerChannel = 384;

class tOutputSocketModule : public tGenericInputModule {
public:
    tOutputSocketModule(tChannel* Parent, const tControlID& ID);
    ~tOutputSocketModule() override;

    // Each null when the definition lacks it.
    tController* SocketNameControl = nullptr;   // 255
    tController* IOBridgeControl = nullptr;     // 251
    tController* MeterControl = nullptr;        // 64
    tController* OverControl = nullptr;         // 72
    tController* PadControl = nullptr;          // 144
    tController* SRControl = nullptr;           // 147
    tController* CopiedToByControl = nullptr;   // 226
    tController* LinkControl = nullptr;         // 138
    // Always -1: the console has no I/O bridge slots to give.
    int32_t IOBridgeSlot = -1;
    // The input socket whose audio is copied to this output; 0 = none.
    uint16_t CopiedToBy = 0;
    bool MeterActive = false;
    // An inactive socket refuses every source.
    bool Active = true;

    std::string ClassName() const override { return "tOutputSocketModule"; }

    // ---- tModule ----
    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    tEngineHeader ResultSignalID() const override;
    void ProcessOutput(tController& Controller) override;
    void RefreshSocketMeter() override;

    // ---- tGenericInputModule ----
    bool ConnectInput(int32_t aRoute, bool Alt) override;
    void DisconnectInput(int32_t aRoute, bool Alt) override;
    void SendInputRoute(int32_t aRoute, bool Alt) override;

    // 0 no copy (or its source is missing), 1 the copy's input socket names this socket in
    // its copy-to route, 2 it does not.
    int32_t CopiedToStatus() const;

    // ---- Used by the I/O screens ----
    void ActivateMeter(bool IsActive);
    // The meter is active and the socket has a source.
    bool IsMeterActive() const;
    void DisconnectPort();
    void ReconnectPort();
    // The partner sockets (24 and above) of a kind-11 rack start disabled.
    void SetDefaultMQSocketDisabled();
    void SwitchActive(bool IsActive) override;

    // ---- Steps ----
    // The feeding channel's routing-module controller of the same ID takes the value.
    void TallyToSender(tController& Controller);
    // The other socket of the stereo pair takes the value.
    void CopyStereo(tController& Controller);
    // The paired sockets of a kind-11 rack take the inverted "socket disable".
    void CheckMQSocketDisables(tController& Controller);

    // The console has no I/O bridge: the slot stays -1.
    void AllocateIOBridge() {}
    void DeallocateIOBridge() {}
    void SetIOBridgeSlot(int32_t NewSlot) { (void)NewSlot; }
    void ChangeIOBridgeSlot(int32_t NewSlot) { (void)NewSlot; }

protected:
    uint16_t SocketID() const { return ID.IDhi(); }
    // The socket's rack (0 the local I/O), -1 for the internal outputs.
    int32_t RackNumber() const;
    uint8_t RackKind() const;
    // The socket's signal header (parameter 0).
    tEngineHeader SignalHeader() const;
    // The input socket whose copy this socket carries: of a rack that mirrors this one, or
    // the one named by CopiedToBy; null when none.
    tChannel* LinkedInputSocket() const;
    // The name controller's tally (local only, except on sockets of type 34).
    void StoreNameTally();
};

// The automatic mic mixer's outputs (rack kind 53): a routed output makes the mixer's input
// of the same index read its meter again.
class tAMMOutputSocketModule : public tOutputSocketModule {
public:
    using tOutputSocketModule::tOutputSocketModule;
    std::string ClassName() const override { return "tAMMOutputSocketModule"; }
    void ProcessOutput(tController& Controller) override;
};

// Outputs 0 and 1 of the automatic mic mixer: the masters of its two groups, with the floor
// level and the group switch.
class tAMMMasterSocketModule : public tAMMOutputSocketModule {
public:
    tAMMMasterSocketModule(tChannel* Parent, const tControlID& ID);

    tController* FloorControl = nullptr;         // 175
    tController* GroupActiveControl = nullptr;   // 179

    std::string ClassName() const override { return "tAMMMasterSocketModule"; }
    void ResendControllers() override;
    void ProcessOutput(tController& Controller) override;
};

} // namespace zx
