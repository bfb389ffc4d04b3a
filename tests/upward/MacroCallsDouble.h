/*
 * Catches what other code asks of the macros and hands it to functions the test sets, so no macro
 * runs unless a handler does something. Every call is a command without a result, so all go
 * through Call and no fallback values are needed. Some arguments are themselves functions or views
 * of the caller's memory; handlers have to use or copy these during the call.
 */
#pragma once
// A recording double of the macro calls (see tests/UpwardDoubles.h).
#include <functional>
#include <span>

#include "foundation/Channel.h"
#include "foundation/MacroCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// A single interface and so a single registration, which lasts as long as the object.
struct tMacroCallsDouble : tMacroCalls {
    tUpwardOverride<tMacroCalls> Registered{this};
    std::function<void(tChannel*)> OnSetEncoderChannel;
    void SetEncoderChannel(tChannel* Channel) override { Call(OnSetEncoderChannel, Channel); }
    // The argument is the caller's colour mapping. A handler can check it by calling it with
    // sample colours and comparing the results; nothing is recoloured here.
    std::function<void(const std::function<uint32_t(uint32_t)>&)> OnMapMacroColours;
    void MapMacroColours(const std::function<uint32_t(uint32_t)>& NewColour) override {
        Call(OnMapMacroColours, NewColour);
    }
    std::function<void(uint16_t)> OnSetChannelMacroChannel;
    void SetChannelMacroChannel(uint16_t ChannelID) override { Call(OnSetChannelMacroChannel, ChannelID); }
    // FromNetwork is passed on unchanged, so a test can tell a macro fired locally from one that
    // came in over the network.
    std::function<void(int32_t, bool)> OnFireMacro;
    void FireMacro(int32_t Index, bool FromNetwork) override { Call(OnFireMacro, Index, FromNetwork); }
    std::function<void(tListItem&, int32_t, int32_t)> OnFaderMacroTriggered;
    void FaderMacroTriggered(tListItem& Macro, int32_t Lower, int32_t Upper) override {
        Call(OnFaderMacroTriggered, Macro, Lower, Upper);
    }
    std::function<void(tListItem&)> OnMuteMacroTriggered;
    void MuteMacroTriggered(tListItem& Macro) override { Call(OnMuteMacroTriggered, Macro); }
    std::function<void(uint16_t)> OnDeleteMacroTriggersOfChannel;
    void DeleteMacroTriggersOfChannel(uint16_t ChannelID) override { Call(OnDeleteMacroTriggersOfChannel, ChannelID); }
    // Works like the colour mapping but on 16-bit IDs: call NewID with an old ID to see which one
    // the caller wants in its place.
    std::function<void(const std::function<uint16_t(uint16_t)>&)> OnRemapMacroTriggers;
    void RemapMacroTriggers(const std::function<uint16_t(uint16_t)>& NewID) override {
        Call(OnRemapMacroTriggers, NewID);
    }
    // Command is a view and not a copy, so save the bytes in the handler if they are checked
    // later.
    std::function<void(std::span<const uint8_t>, int32_t)> OnExecuteMacroCommand;
    void ExecuteMacroCommand(std::span<const uint8_t> Command, int32_t Source) override {
        Call(OnExecuteMacroCommand, Command, Source);
    }
    std::function<void(zx::tChannel&, zx::tListItem&, int32_t)> OnRecallChMacro;
    void RecallChMacro(zx::tChannel& Channel, zx::tListItem& Macro, int32_t Source) override {
        Call(OnRecallChMacro, Channel, Macro, Source);
    }
    // Down separates press from release, so a handler that counts presses should ignore calls
    // where it is false. The same holds for the encoder, assign and bank buttons below.
    std::function<void(int32_t, int32_t, bool)> OnMacroSwitchReceived;
    void MacroSwitchReceived(int32_t Surface, int32_t Key, bool Down) override {
        Call(OnMacroSwitchReceived, Surface, Key, Down);
    }
    // Steps is signed, so the two directions of turning can be told apart and a handler can add
    // the steps up.
    std::function<void(int32_t, int32_t, int32_t)> OnReceiveEncoderRotary;
    void ReceiveEncoderRotary(int32_t Surface, int32_t Index, int32_t Steps) override {
        Call(OnReceiveEncoderRotary, Surface, Index, Steps);
    }
    std::function<void(int32_t, int32_t, bool)> OnReceiveEncoderSwitch;
    void ReceiveEncoderSwitch(int32_t Surface, int32_t Index, bool Down) override {
        Call(OnReceiveEncoderSwitch, Surface, Index, Down);
    }
    std::function<void(int32_t)> OnReceiveInfinityRotary;
    void ReceiveInfinityRotary(int32_t Steps) override { Call(OnReceiveInfinityRotary, Steps); }
    std::function<void(bool)> OnAssignButtonPress;
    void AssignButtonPress(bool Down) override { Call(OnAssignButtonPress, Down); }
    std::function<void(int32_t, bool)> OnBankButtonPress;
    void BankButtonPress(int32_t Index, bool Down) override { Call(OnBankButtonPress, Index, Down); }
};

} // namespace testsupport
