#pragma once
// What the rest of the system asks of a channel: numbers, classes, routes and signals found
// inside it, its names, colours and status text, multi-channel membership, nodal solos and
// snapshot safety. Calls into the screens, surfaces and neighbouring services go through
// hooks; an unregistered hook does nothing and says so in the log once.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Globals_ControlIDs.h"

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

// ---- Settings and hooks ----

// Console states read or set here that belong to other subsystems.
struct tChannelQuerySettings {
    // The snapshot list's alternative-input-safe setting and its second recall-time flag.
    bool AlternativeInputSafe = false;
    bool SecondRecallTimeFlag = false;
    // Set by every rename; whoever shows names clears it.
    bool NamesChanged = false;
};
tChannelQuerySettings& ChannelQuerySettings();

// Calls into the screens, surfaces and neighbouring services made by the channel and
// console queries.
struct tChannelQueryHooks {
    // Surfaces: every unfolded-channel view of the channel goes back to the current bank.
    std::function<void(tChannel& Channel)> FoldChannelViews;
    // Screens: strips whose LCD rows show the renamed aux output's send take Name.
    std::function<void(tChannel& Aux, const std::string& Name)> AuxSendNameChanged;
    // The nodal processor pool takes the channel's new name.
    std::function<void(tChannel& Channel)> NodalPoolChannelRenamed;
    // Setup forms showing the channel re-read their alias views.
    std::function<void(tChannel* Channel)> RefreshSetupAliasForms;
    // Open list forms re-read their values.
    std::function<void()> SnapshotsFormGetValues;
    std::function<void()> InputChannelListGetValues;
    // The external module moves its channel entry to its channel-number controller's value.
    std::function<void(tModule& ExternalModule)> ProcessExternalChannelNumber;
    std::function<void()> SendResendAllOSC;

    // The engine's sample rate in Hz (unregistered: the console record's).
    std::function<float()> EngineSampleRate;
    // The display name of a sync source (unregistered: empty).
    std::function<std::string(uint16_t Source)> SyncSourceName;
    // External object control: the selection of channel Number (from 0) of kind 5 or 6.
    std::function<void(uint8_t Kind, int32_t Number)> SendLISASelection;
    // The aux-nodes form shows the channel and moves its page when needed.
    std::function<void(tChannel& Channel)> AuxNodesFormSetChannel;
    // The channel-bound pop-up of the snapshot screens takes the channel and refreshes.
    std::function<void(tChannel* Channel)> SnapshotChannelPopupSetChannel;
    std::function<void(int32_t nWS)> RefreshSurfaceEncoders;
    std::function<void(tChannel* Channel)> EncoderEditorSetChannel;
    std::function<void(uint16_t ChannelID)> ChannelMacroEditorSetChannelID;
    // The two channels the aux-send displays follow.
    std::function<void(tChannel* Channel)> SetAuxSendDisplaySource;
    std::function<void(tChannel* Channel)> SetAuxSendDisplayAux;
};
tChannelQueryHooks& ChannelQueryHooks();
// Settings to their start-up values and every hook unregistered (used by tests).
void ResetChannelQueryServices();

// The nearest integer, halves to even; NaN gives 0.
int32_t RoundValue(float Value);

} // namespace zx
