#pragma once
// What the rest of the system asks of a channel: numbers, classes, routes and signals found
// inside it, its names, colours and status text, multi-channel membership, nodal solos and
// snapshot safety. Calls into the screens, surfaces and neighbouring services go through
// their interfaces (UpwardCalls.h).
#include <cstdint>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/Listeners.h"

namespace zx {

class tChannel;
class tController;
class tModule;

// ---- Numbers and classes ----

// The type's short prefix and the logical number, then "s" for stereo, "~" for wider.
std::string GetFormattedNumber(const tChannel& Channel);
bool GetLeftRight(const tChannel& Channel);
// 255 for a controller without automation event, else the channel's left-right answer.
uint8_t SnapshotLeftRight(const tController& Controller);
// The effect program of an FX channel; 0 for any other channel.
int32_t EffectType(const tChannel& Channel);
bool UseFaderDetent(const tChannel& Channel);
bool IdentActive(const tChannel& Channel);
bool ExcludeOptionAll(const tChannel& Channel);
bool IsForMasterMute(const tChannel& Channel);
bool IsAuxToFadersEnabled(const tChannel& Channel);
bool IsAuxToFadersEnabled(const tChannel& Channel, uint8_t ChannelType);
void GetProcessingModulesActive(const tChannel& Channel, bool& StandardActive, bool& BrandedActive);
// Shows both states on the channel's forms, then on its multi's.
void UpdateProcessingModulesActive(tChannel& Channel);
void SetSection(tChannel& Channel, uint8_t Section);
void ClearSnapshotGroupRelativeOffsets(tChannel& Channel);
// The channel's external control module (module type 19).
void AddExternalControlModule(tChannel& Channel, uint8_t Kind);
void RemoveExternalControlModule(tChannel& Channel, uint8_t Kind);
void ViewExternalControlModule(tChannel& Channel, uint8_t OnView);

// ---- Routes (32-bit route words) ----

// The route of the module ModuleID (Module and Band) to port DestPort; 0 when none.
int32_t FindSendRoute(const tChannel& Channel, const tControlID& ModuleID, uint8_t DestPort);
// The first output route to an output socket of port 78 or higher; 0 when none.
int32_t FindFirstOutputRoute(const tChannel& Channel);
bool HasMultipleOutputs(const tChannel& Channel, uint8_t Port);
// The alternative input route while the input's alternative switch is on.
int32_t ActiveInputRoute(const tChannel& Channel);
bool UsingPostFadeInsert(const tChannel& Channel);

// ---- Signals (engine headers; all zero when there is none) ----

tEngineHeader ResultSignalID(const tChannel& Channel);
tEngineHeader ModuleResultSignalID(const tChannel& Channel, uint8_t ModuleType, uint8_t Band);
tEngineHeader OutputSignalID(const tChannel& Channel);

// ---- Multi-channels ----

// Joins the multi ChannelID at Index, or leaves the current one (ChannelID 0 or Index < 0).
// A missing multi changes nothing.
void JoinMultiChannel(tChannel& Channel, uint16_t ChannelID, int32_t Index);

// ---- Names, colours, status ----

// The short status text of strips and lists (at most 31 characters; empty on any fault).
std::string GetStatus(const tChannel& Channel);
void SetChannelName(tChannel& Channel, const std::string& Name, bool FromSnapshot = false, bool OptionActive = false,
                    bool RemoteChange = false);
// A channel took a new name (announced once per channel, its legs and the inputs that follow
// it each on their own): the surfaces' aux-send rows, the alias and snapshot lists of a
// Theatre console and the input channel list read it again. The running session's list.
tListenerList<tChannel&>& ChannelRenamed();
// Renames the channel and its linked plug-in channel.
void ChangePlugInName(tChannel& Channel, const std::string& Name);
// Colour 0 computes the colour from the channel's state.
void SetNameColour(tChannel& Channel, int32_t Colour);

// ---- Safety and nodal solos ----

bool ControllerSnapshotSafe(const tChannel& Channel, const tControlID& ControlID);
void SetNodalSolo(tChannel& Channel, bool IsActive);
// Cancels the nodal solos of every aux send but ExceptAuxSend (null: all, and the channel's
// own nodal solo); returns the last channel-solo flag taken from them.
uint8_t CancelNodalSolos(tChannel& Channel, tModule* ExceptAuxSend);
void CancelNodalBypass(tChannel& Channel);

// ---- Settings ----

// Console states read or set here that belong to other subsystems.
struct tChannelQuerySettings {
    // The snapshot list's alternative-input-safe setting and its second recall-time flag.
    bool AlternativeInputSafe = false;
    bool SecondRecallTimeFlag = false;
    // Set by every rename; whoever shows names clears it.
    bool NamesChanged = false;
};
tChannelQuerySettings& ChannelQuerySettings();

// Settings to their start-up values (used by tests).
void ResetChannelQueryServices();

// The nearest integer, halves to even; NaN gives 0.
int32_t RoundValue(float Value);

} // namespace zx
