#pragma once
// What the engine receive path asks of the audio I/O subsystem: the Optocore remap, the rack
// reports exchanged with other consoles and the HD-SDI card status. Unregistered, nothing
// happens and the log says so once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tAudioIOLinkCalls {
public:
    virtual ~tAudioIOLinkCalls() = default;
    // Another engine remaps the loops (Flag 0: this engine remaps for itself only).
    virtual void RemapOptocore(int32_t Flag) {
        (void)Flag;
        NoteUnregisteredCall("AudioIO.RemapOptocore");
    }
    // Chat kind 9: loop, engine ID.
    virtual void SendRackCardList(uint8_t B0, uint8_t B1) {
        (void)B0;
        (void)B1;
        NoteUnregisteredCall("AudioIO.SendRackCardList");
    }
    // Chat kind 10: loop, engine ID, then the card types of its "Opto Send" rack.
    virtual void AddReportedRack(uint8_t B0, uint8_t B1, const std::string& Data) {
        (void)B0;
        (void)B1;
        (void)Data;
        NoteUnregisteredCall("AudioIO.AddReportedRack");
    }
    // Chat kind 11: requester's engine ID, loop, device index (255 all).
    virtual void SendRackIdentities(uint8_t B0, uint8_t B1, uint8_t B2) {
        (void)B0;
        (void)B1;
        (void)B2;
        NoteUnregisteredCall("AudioIO.SendRackIdentities");
    }
    // Chat kind 12: engine ID, loop, device index, then the engine IDs of the rack's outputs.
    virtual void RenameReportedRack(uint8_t B0, uint8_t B1, uint8_t B2, const std::string& Data) {
        (void)B0;
        (void)B1;
        (void)B2;
        (void)Data;
        NoteUnregisteredCall("AudioIO.RenameReportedRack");
    }
    virtual void DecodeHDSDIStatus(int32_t Rack, int32_t Slot, uint8_t Item, uint8_t Value) {
        (void)Rack;
        (void)Slot;
        (void)Item;
        (void)Value;
        NoteUnregisteredCall("AudioIO.DecodeHDSDIStatus");
    }
};
inline tAudioIOLinkCalls& AudioIOLinkCalls() { return tUpward<tAudioIOLinkCalls>::Get(); }

} // namespace zx
