#pragma once
// What the audio I/O commands ask of the Optocore link, the KPX boxes and the console network. Implemented by the link; while
// nothing is registered each call does nothing and logs once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tIODevice;

class tIOOptocoreCalls {
public:
    virtual ~tIOOptocoreCalls() = default;
    // The rack's Optocore device counts as changed until the next remap.
    virtual void MarkRackOptocoreChanged(int32_t nRack) {
        (void)nRack;
        NoteUnregisteredCall("IOOptocore.MarkRackOptocoreChanged");
    }
    // Passes an audio I/O command on to the other engines on the Optocore loops.
    virtual void BroadcastAudioIOCommand(uint16_t SubID, int32_t Index, int32_t Value) {
        (void)SubID;
        (void)Index;
        (void)Value;
        NoteUnregisteredCall("IOOptocore.BroadcastAudioIOCommand");
    }
    // Remaps the loops: for every engine (the others told before and after) or the own
    // inputs only. False when the loop limits are exceeded and nothing was remapped.
    virtual bool RemapOptocore(bool InputsOnly) {
        (void)InputsOnly;
        NoteUnregisteredCall("IOOptocore.RemapOptocore");
        return false;
    }
    // The lock word of loop 0 or 1: bit n = engine n's Optocore outputs are locked.
    virtual uint16_t OptocoreLockWord(uint8_t Loop) {
        (void)Loop;
        NoteUnregisteredCall("IOOptocore.OptocoreLockWord");
        return 0;
    }
    virtual void SetOptocoreLockWord(uint8_t Loop, uint16_t Word) {
        (void)Loop;
        (void)Word;
        NoteUnregisteredCall("IOOptocore.SetOptocoreLockWord");
    }
    // Both lock words to the networked consoles.
    virtual void SendOptocoreLockState() { NoteUnregisteredCall("IOOptocore.SendOptocoreLockState"); }
    // The own engine's partner (ID with bit 0 inverted) is present on the loop.
    virtual bool OptocorePartnerPresent(uint8_t Loop) {
        (void)Loop;
        NoteUnregisteredCall("IOOptocore.OptocorePartnerPresent");
        return false;
    }
    // The console network mirrors commands (networked, in a mode other than 3).
    virtual bool NetworkCommandsGo() {
        NoteUnregisteredCall("IOOptocore.NetworkCommandsGo");
        return false;
    }
    // The KPX box on KPX port 0 or 1 is attached to the rack now on that port, and given its
    // defaults when asked.
    virtual void AttachKPXBox(uint8_t PortNumber, bool SendDefaults) {
        (void)PortNumber;
        (void)SendDefaults;
        NoteUnregisteredCall("IOOptocore.AttachKPXBox");
    }
    // The socket's type in the slot record of the KPX box on KPX port 0 or 1.
    virtual void SetKPXSocketType(uint8_t PortNumber, uint16_t Socket, uint8_t Type) {
        (void)PortNumber;
        (void)Socket;
        (void)Type;
        NoteUnregisteredCall("IOOptocore.SetKPXSocketType");
    }
    // A box rack now holds a Vorna card: the box gets the rack's channel names and is asked
    // for its names and card values.
    virtual void KPXBoxTakesVorna(int32_t nRack) {
        (void)nRack;
        NoteUnregisteredCall("IOOptocore.KPXBoxTakesVorna");
    }
    // The rack of the device on the loop is filled from what the device reports.
    virtual void UpdateRackFromOptocoreDevice(uint8_t Loop, uint8_t Index) {
        (void)Loop;
        (void)Index;
        NoteUnregisteredCall("IOOptocore.UpdateRackFromOptocoreDevice");
    }
    // Asks another console engine on the loop for the cards of its racks.
    virtual void RequestRackCardList(uint8_t Loop, uint8_t Engine) {
        (void)Loop;
        (void)Engine;
        NoteUnregisteredCall("IOOptocore.RequestRackCardList");
    }
    // Asks the first other engine on the loop for the identities of a rack (255: all).
    virtual void SendOptocoreRackRequest(uint8_t Loop, int32_t nRack) {
        (void)Loop;
        (void)nRack;
        NoteUnregisteredCall("IOOptocore.SendOptocoreRackRequest");
    }
    // Marks gaps between the rack's Optocore input cards and says so.
    virtual void CheckOptocoreCardOrder(int32_t nRack) {
        (void)nRack;
        NoteUnregisteredCall("IOOptocore.CheckOptocoreCardOrder");
    }
    // Whether the loops carry every rack's channels; otherwise the reason.
    virtual bool CheckOptocoreLimits(std::string& Message) {
        Message.clear();
        NoteUnregisteredCall("IOOptocore.CheckOptocoreLimits");
        return true;
    }
    // The KPX box on KPX port 0 or 1 is told the rack it serves.
    virtual void NotifyKPXBox(uint8_t PortNumber, int32_t nRack) {
        (void)PortNumber;
        (void)nRack;
        NoteUnregisteredCall("IOOptocore.NotifyKPXBox");
    }
    // The device the engine reports on the port; null when none.
    virtual const tIODevice* DiscoveredIODeviceOnPort(uint8_t PortType, uint8_t PortNumber) {
        (void)PortType;
        (void)PortNumber;
        NoteUnregisteredCall("IOOptocore.DiscoveredIODeviceOnPort");
        return nullptr;
    }
    // The rack on the port follows the on-line state of the discovered device there again.
    virtual void UpdateDiscoveredDeviceOnline(uint8_t PortType, uint8_t PortNumber) {
        (void)PortType;
        (void)PortNumber;
        NoteUnregisteredCall("IOOptocore.UpdateDiscoveredDeviceOnline");
    }
};

inline tIOOptocoreCalls& IOOptocoreCalls() { return tUpward<tIOOptocoreCalls>::Get(); }

} // namespace zx
