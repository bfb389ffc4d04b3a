#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tListItem;

// Macros, encoders and channel macros.
class tMacroCalls {
public:
    virtual ~tMacroCalls() = default;

    // The encoder and channel-macro editing follows the selected channel.
    virtual void SetEncoderChannel(tChannel* /*Channel*/) { NoteUnregisteredCall("Macros.SetEncoderChannel"); }
    virtual void SetChannelMacroChannel(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("Macros.SetChannelMacroChannel");
    }
    // Fires the macro of the index (executes its commands).
    virtual void FireMacro(int32_t /*Index*/, bool /*FromNetwork*/) { NoteUnregisteredCall("Macros.FireMacro"); }
    // No surface rotary keeps an encoder of its own (the default and infinity assignments).
    virtual void ClearDefaultEncoderAssignments() { NoteUnregisteredCall("Macros.ClearDefaultEncoderAssignments"); }
    // A fader or mute macro of a channel fired.
    virtual void FaderMacroTriggered(tListItem& /*Macro*/, int32_t /*Lower*/, int32_t /*Upper*/) {
        NoteUnregisteredCall("Macros.FaderMacroTriggered");
    }
    virtual void MuteMacroTriggered(tListItem& /*Macro*/) { NoteUnregisteredCall("Macros.MuteMacroTriggered"); }
    // Executes one macro command record (its bytes) and marks the change source (0 macro, 3
    // external-control protocol, 8 remote-control interface) on the controllers it changes.
    virtual void ExecuteMacroCommand(std::span<const uint8_t> /*Command*/, int32_t /*Source*/) {
        NoteUnregisteredCall("Macros.ExecuteMacroCommand");
    }
    // A channel goes: every macro trigger that names its ID goes with it.
    virtual void DeleteMacroTriggersOfChannel(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("Macros.DeleteMacroTriggersOfChannel");
    }
    // Channels were renumbered: every trigger's channel ID becomes NewID (its old ID).
    virtual void RemapMacroTriggers(const std::function<uint16_t(uint16_t)>& /*NewID*/) {
        NoteUnregisteredCall("Macros.RemapMacroTriggers");
    }
    // A restructure that clears them starts each list afresh: an empty macro list with its
    // trigger index, the default encoder list, an empty channel-macro list with its index.
    virtual void NewMacrosList() { NoteUnregisteredCall("Macros.NewMacrosList"); }
    virtual void NewEncodersList() { NoteUnregisteredCall("Macros.NewEncodersList"); }
    virtual void NewChMacrosList() { NoteUnregisteredCall("Macros.NewChMacrosList"); }
    // The LCD palette changed: every macro's colour becomes NewColour (its old colour).
    virtual void MapMacroColours(const std::function<uint32_t(uint32_t)>& /*NewColour*/) {
        NoteUnregisteredCall("Macros.MapMacroColours");
    }
    // The GPI macro mode: set means "ON only" (a GPI input's on-events alternate between its on-
    // and off-macros), clear means "ON and OFF".
    virtual bool IgnoreGPIoff() {
        NoteUnregisteredCall("Macros.IgnoreGPIoff");
        return false;
    }
    virtual void SetIgnoreGPIoff(bool /*Value*/) { NoteUnregisteredCall("Macros.SetIgnoreGPIoff"); }
    // Per index 1..Count of the console command (entry Index - 1): the list index of the last
    // macro holding the command with that index; -1 where none does.
    virtual std::vector<int32_t> MacrosOfCommand(uint16_t /*CommandGroup*/, uint16_t /*Command*/, uint16_t /*SubID*/,
                                                 int32_t Count) {
        NoteUnregisteredCall("Macros.MacrosOfCommand");
        return std::vector<int32_t>(static_cast<size_t>(std::max(Count, 0)), -1);
    }
    // The name of the macro at the list index; empty outside the list.
    virtual std::string MacroName(int32_t /*Index*/) {
        NoteUnregisteredCall("Macros.MacroName");
        return {};
    }
    // What triggers the macro of the list index ("M3-4 on", ...); empty for none.
    virtual std::string MacroAssignedString(int32_t /*Index*/) {
        NoteUnregisteredCall("Macros.MacroAssignedString");
        return {};
    }
    // Recalls a channel macro (a record of the channel macros list) on the channel; Source 1 is
    // a key of the channel's strip.
    virtual void RecallChMacro(tChannel& /*Channel*/, tListItem& /*Macro*/, int32_t /*Source*/) {
        NoteUnregisteredCall("Macros.RecallChMacro");
    }
    // A macro key (0..9) of a surface's master section went down or up while the macros own
    // the keys.
    virtual void MacroSwitchReceived(int32_t /*Surface*/, int32_t /*Key*/, bool /*Down*/) {
        NoteUnregisteredCall("Macros.MacroSwitchReceived");
    }
    // The master section's macro assign key, or its macro bank key Index (0..7), went down or up.
    virtual void AssignButtonPress(bool /*Down*/) { NoteUnregisteredCall("Macros.AssignButtonPress"); }
    // A trigger event: type (7 the snapshot prev/next keys, 8 the audio master, ...) and index.
    virtual void FireButton(uint8_t /*Type*/, uint8_t /*Index*/) { NoteUnregisteredCall("Macros.FireButton"); }
    virtual void BankButtonPress(int32_t /*Index*/, bool /*Down*/) { NoteUnregisteredCall("Macros.BankButtonPress"); }
    // A surface's encoder (0..3) turned by Steps or its key went down or up; the master
    // section's infinity rotary turned.
    virtual void ReceiveEncoderRotary(int32_t /*Surface*/, int32_t /*Index*/, int32_t /*Steps*/) {
        NoteUnregisteredCall("Macros.ReceiveEncoderRotary");
    }
    virtual void ReceiveEncoderSwitch(int32_t /*Surface*/, int32_t /*Index*/, bool /*Down*/) {
        NoteUnregisteredCall("Macros.ReceiveEncoderSwitch");
    }
    virtual void ReceiveInfinityRotary(int32_t /*Steps*/) { NoteUnregisteredCall("Macros.ReceiveInfinityRotary"); }
};
inline tMacroCalls& MacroCalls() { return tUpward<tMacroCalls>::Get(); }

} // namespace zx
