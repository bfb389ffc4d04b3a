#pragma once
// The console options: the option commands of section 600, the place each option is kept, the
// console-wide values the console settings file keeps across sessions, and the options panel's
// calls into its window.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/Upward.h"
#include "platform/HostAddress.h"

namespace zx {

class tCommandList;

inline constexpr uint16_t OptionsSection = 600;

// The console-wide values that no other unit keeps. The others live with their owners:
// Globals() (times, start-up, auto-save, master fader, fader-off colour), the console network
// (mirroring mode), the Waves link (its option and loopback switch), the spill settings, the surface command state
// (mouse-wheel touch turn, fader touch gate, Option/All behaviour) and the fader banks (omitted layers).
struct tOptionValues {
    // The system command that is closing the program; 0 when none.
    uint16_t PreviousShutdown = 0;
    // Optocore loops: 0 off, 1 loop 1, 2 loop 2, 3 both (used at the next start).
    uint8_t LumoraEnabled = 1;
    bool DefaultPositions = false;
    bool Network = false;
    // This console's network and Optocore IDs; 255 = not set (the file keeps its value).
    int32_t NetworkID = 255;
    int32_t OptocoreID = 255;
    std::string NetworkAdapterName;
    bool SingleEngineOnly = false;
    uint8_t OperatingLevel = 18;   // dBu: 15, 18, 20, 22 or 24
    bool StatusIndicators = true;
    bool MeterBridgeStatusIndicator = false;
    bool StatusAlerts = true;
    // Shows the engineers' test buttons (the chat test); nothing sets it but a test.
    bool DiagnosticsOption = false;
    bool OversAlerts = true;
    bool BanksVertical = false;
    uint8_t WavesProtocol = 0;     // 0 Legacy, 1 Trawden
    std::string WavesNetworkName;
    uint8_t InternalCardType = 0;  // 0 none, 1 Waves, 2 Fourier
    int32_t TransportFormDivider = 368;
    bool HUIActiveSensing = false;
    bool BriefMuteDimsSpeakers = false;
    // As the fader modules start: the fader-off position and where backstop PFL comes on.
    uint8_t Backstop = 6;          // 5..15
    uint8_t BackstopTrigger = 3;   // 1 .. Backstop - 1
    bool AuxToFadersIncludesSolo = false;
    bool AuxToFadersClearOnClose = false;
    bool JoinGroupsCancelOnClose = false;
    bool MeyerSoundSpaceMapEnabled = false;
    bool IgnoreGPIoff = false;
    int32_t MatrixInputsScreen = 0;
    int32_t ChannelMacroEditorScreen = 0;
    bool DisplayCueModes = false;
    bool FourierEnabled = false;
    bool FourierSessionSnapshotsEnabled = false;
    std::string FourierIPAddress;
    std::string FourierNetworkAdapter;
    uint8_t SwitchSoloChoiceOnSolo = 0;   // 0 none, 1 solo 1, 2 solo 2
    int32_t FanOverride = 0;              // 0 Auto, 1 Full
    // Option/All does cue auto-update (on) or channels and gangs (off); kept in no file.
    bool OptionAllCueUpdate = false;
    // Not kept in the file: the Waves option was switched in this run.
    bool WavesOptionChanged = false;
    // The options panel's last shown page (outlives the panel).
    int32_t LastOptionsPage = 0;
};
tOptionValues& OptionValues();
void ResetOptionValues();

// Program-wide notice of an option change (sub-ID, index): the windows that show an option
// redraw on it.
tListenerList<uint16_t, int32_t>& OptionChanged();

// The options panel's window, opened and refreshed by the option handlers.
class tOptionsPanelCalls {
public:
    virtual ~tOptionsPanelCalls() = default;
    virtual bool PanelOpen() { NoteUnregisteredCall("OptionsPanel.PanelOpen"); return false; }
    virtual void OpenPanel() { NoteUnregisteredCall("OptionsPanel.OpenPanel"); }
    virtual void ClosePanel() { NoteUnregisteredCall("OptionsPanel.ClosePanel"); }
    // The panel is above every other touch form.
    virtual bool PanelOnTop() { NoteUnregisteredCall("OptionsPanel.PanelOnTop"); return false; }
    virtual void BringPanelToFront() { NoteUnregisteredCall("OptionsPanel.BringPanelToFront"); }
    // The panel re-reads every option (GetValues).
    virtual void RefreshPanel() { NoteUnregisteredCall("OptionsPanel.RefreshPanel"); }
    // The cue modes form (600/81) and the system status form (600/50).
    virtual void ShowCueModesForm(bool /*Show*/) { NoteUnregisteredCall("OptionsPanel.ShowCueModesForm"); }
    virtual void ShowSystemStatusForm(bool /*Show*/) { NoteUnregisteredCall("OptionsPanel.ShowSystemStatusForm"); }
};
inline tOptionsPanelCalls& OptionsPanelCalls() { return tUpward<tOptionsPanelCalls>::Get(); }

// The channel panels an option closes, and the players list the panel's player row asks about.
class tOptionFormCalls {
public:
    virtual ~tOptionFormCalls() = default;
    // The aux processing forms of every screen: the nodal processing ones (Kind 1) or the KLANG
    // ones (Kind 2).
    virtual void CloseAuxExpansionForms(uint8_t /*Kind*/) { NoteUnregisteredCall("OptionForms.CloseAuxExpansionForms"); }
    // The players of the players list; -1 without a players list.
    virtual int32_t PlayerCount() {
        NoteUnregisteredCall("OptionForms.PlayerCount");
        return -1;
    }
};
inline tOptionFormCalls& OptionFormCalls() { return tUpward<tOptionFormCalls>::Get(); }

// The system's network adapters (the platform's list unless a test puts in its own); returns
// the source it replaces.
std::vector<tNetworkAdapter> NetworkAdapterList();
using tNetworkAdapterSource = std::function<std::vector<tNetworkAdapter>()>;
tNetworkAdapterSource SetNetworkAdapterSource(tNetworkAdapterSource Source);

// Fader detent masks of FaderDetents by sub-ID 70..73.
inline constexpr std::array<uint32_t, 4> FaderDetentMasks{0x20001u, 0x8470u, 0x10000u, 0x200u};

// Meter standards: name, attack and release (ms).
struct tMeterStandardRow {
    const char* Name;
    uint16_t Attack, Release;
};
inline constexpr std::array<tMeterStandardRow, 9> MeterStandards{{{"ZX default", 10, 600},
                                                                  {"Digital", 2, 3400},
                                                                  {"DIN", 7, 3400},
                                                                  {"Nordic", 14, 3000},
                                                                  {"EBU", 7, 4667},
                                                                  {"UK", 14, 4750},
                                                                  {"VU", 165, 165},
                                                                  {"ABC", 7, 4667},
                                                                  {"CBC", 7, 4667}}};

// Creates the entries of section 600 in the command list, in the table's order.
void RegisterOptionCommands();

// The general handler and the dedicated ones (command handler signature). A negative value
// toggles a two-state option.
void ExecuteOptionCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void OptionsPanelCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void BrightnessCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void FaderDetentCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void MeterBallisticsCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void MeterStandardCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void OperatingLevelCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void MeterBridgeCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void OverviewMetersCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void SetChannelDisplayOption(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void DisableSurfaceControlCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void DisableMasterFaderCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void GangScopeCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void AutoUpdateExcludeCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void SectionAutoUpdateExcludeCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value,
                                     bool ToNetwork);
void PlayerUpdateExcludeCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);

// The engine's meter over-hold: the stored one (Normal), else half a second while a session
// is loaded or saved.
void SendMeterOversHold(bool Normal);

// The snapshots panel's keys and buttons that the console's disabled surface controls take
// away (DisableOptions bits 0, 1, 7 and 8) follow the bits.
void ApplySnapshotDisableOptions();

// The surface LCD pictures follow the console's "dim" and "invert" LCD options (sub-IDs 5, 8;
// and a loaded session's console record).
void ApplyLCDImageOptions();

// Applies the backstop (sub-IDs 45, 110): the fader response breakpoints follow the active
// backstop position (the position when MiscOptions bit 15 is set, else 0).
void ApplyBackstop();
// The fader modules take the backstop position and trigger the options keep.
void SetFaderModuleBackstop();

} // namespace zx
