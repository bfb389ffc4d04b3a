#pragma once
// The external control panel's device list: the outside devices that talk to the console
// through the command bridge, one row per connection record of the bridge's list, which the
// panel edits in place. Devices are added by kind, edited cell by cell with the address and
// port checks, enabled and disabled, removed; command files ("*.vosc" in the program folder)
// are loaded and every bridge command can be cleared. Opened and closed by command 550/0.
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "external/ProtocolLists.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "foundation/Upward.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;
class tConfirmForm;
class tPXEdit32;
class TSnDNexusDeviceIDFrame;
class TWarningForm;

// The panel's actions.
inline constexpr uint16_t ecAddDevice = 1, ecEditDevice = 2, ecRemoveDevice = 3, ecClearCommands = 4,
                          ecLoadCommands = 5;

class TExternalControlForm : public TListForm {
public:
    explicit TExternalControlForm(TComponent* AOwner);
    ~TExternalControlForm() override;

    static constexpr int32_t StatusColumn = 0, TypeColumn = 1, NameColumn = 2, IPColumn = 3, SendColumn = 4,
                             ReceiveColumn = 5, EnabledColumn = 6, BundlesColumn = 7, DeviceIDColumn = 8;
    // The type column and the live address and ports.
    static constexpr TColor HighlightTextColour = 16625994;
    // The device kinds the add button offers, in their order.
    struct tDeviceKind {
        const char* Caption;
        uint8_t ProtocolType;
        uint16_t Flags;
    };
    static const std::vector<tDeviceKind>& DeviceKinds();

    tPXLabel32* HostNameLabel = nullptr;
    tPXLabel32* AddressLabel = nullptr;
    tPXButton32* AddButton = nullptr;
    tPXButton32* EditButton = nullptr;
    tPXButton32* RemoveButton = nullptr;
    tPXButton32* ClearAllButton = nullptr;
    tPXButton32* LoadButton = nullptr;
    // The device-type list and the command-file list, shown beside their buttons while asked.
    std::vector<tPXButton32*> DeviceTypeButtons;
    std::vector<tPXButton32*> VoscFileButtons;
    std::vector<std::string> VoscFileNames;
    tConfirmForm* RemoveConfirmForm = nullptr;
    tConfirmForm* ClearConfirmForm = nullptr;
    // The DeviceID picker of the Zurozu devices, shown beside the touched cell.
    TSnDNexusDeviceIDFrame* DeviceIDPicker = nullptr;

    // The lower half: external control on or off, the channel controller kinds (tags 1, 2, 4,
    // 5, 6), the options of the kinds, the AFM layer and X/Y or distance/azimuth.
    tPXButton32* ExternalControlButton = nullptr;
    std::vector<tPXButton32*> KindButtons;
    tPXButton32* RecallWithSessionButton = nullptr;
    tPXButton32* SuppressRetransmitButton = nullptr;
    tPXEdit32* LayerEdit = nullptr;
    // Opens the on-screen number keypad for the layer field.
    tPXButton32* LayerKeyPadButton = nullptr;
    tPXButton32* XYButton = nullptr;
    // The question before a kind changes, and the button that asked it.
    tConfirmForm* KindConfirmForm = nullptr;
    tPXButton32* AskingButton = nullptr;
    // The integration section.
    tPXButton32* MurrenIntegrationButton = nullptr;
    tPXButton32* OpenAudioIOButton = nullptr;
    // Opens the generic channel OSC list over the device list; shown while generic OSC is on.
    tPXButton32* CustomiseButton = nullptr;
    tPXLabel32* SendSnapshotMarkersLabel = nullptr;

    // The KLANG section: enabled (tag 3), recalled with the session (13), bypassed (12), the
    // copy of the KLANG levels into the aux sends (11), the two imports, the mapped channels
    // and the connection light.
    tPXButton32* KlangEnabledButton = nullptr;
    tPXButton32* KlangRecallButton = nullptr;
    tPXButton32* KlangBypassedButton = nullptr;
    tPXButton32* CopyKlangToAuxButton = nullptr;
    tPXButton32* ImportSendLevelsButton = nullptr;
    tPXButton32* ImportLevelsPansButton = nullptr;
    tPXButton32* EnableMappedChannelsButton = nullptr;
    tPXButton32* KlangConnectionIndicator = nullptr;
    // The question before KLANG clears the channel controller kinds, the one before the KLANG
    // levels are linked to the aux sends, and the one before an import (with its button).
    tConfirmForm* KlangKindConfirmForm = nullptr;
    tConfirmForm* KlangLinkConfirmForm = nullptr;
    tConfirmForm* KlangImportConfirmForm = nullptr;
    tPXButton32* ImportingButton = nullptr;
    // The external master: the pick button and the master's label; the AFM mode and layer labels.
    tPXButton32* SelectMasterButton = nullptr;
    tPXLabel32* SelectMasterLabel = nullptr;
    tPXLabel32* MasterChannelLabel = nullptr;
    tPXLabel32* XYDALabel = nullptr;
    tPXLabel32* LayerLabel = nullptr;
    // A master is being picked in the channel select form; the form was open before.
    bool AssigningLISAMaster = false;
    bool ChannelSelectWasOpen = false;

    // Protocol types of the enabled devices (7: an enabled Corvex Pad) and of the bridge
    // commands with an enabled protocol entry (7: a tablet command enabled).
    std::bitset<8> ConnectionProtocolsUsed;
    std::bitset<8> CommandProtocolsUsed;

    bool AddDevice(uint8_t ProtocolType, uint16_t Flags);
    void DeleteDeviceConfirm();
    void ToggleConnection(int32_t ARow);
    void ToggleOSCBundles(int32_t ARow);
    bool ValidConnection(int32_t ARow);
    bool LoadVoscFile(const std::string& Path);
    void FillVoscFilesFrame();
    void CheckProtocolsEnabled();
    void GetConnectionProtocolsUsed();
    void GetCommandProtocolsUsed();
    bool IsCellEditable(int32_t ACol, int32_t ARow);
    // Another Zurozu device at the address.
    bool DuplicatedIPAddress(int32_t ARow, const std::string& Address);
    // The port of a Ross device kept by the list, or the receive port of another non-Zurozu
    // device at the same address.
    bool DuplicatedPort(int32_t ARow, int32_t Port);
    // The record of a grid row, null outside the list.
    tConnectionRec* RowConnection(int32_t ARow);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void DevicesGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void DevicesGridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);

    void CloseButtonChange(TObject* Sender);
    void AddButtonChange(TObject* Sender);
    void EditButtonChange(TObject* Sender);
    void RemoveButtonChange(TObject* Sender);
    void ClearAllButtonChange(TObject* Sender);
    void LoadButtonChange(TObject* Sender);
    void DeviceTypeButtonChange(TObject* Sender);
    void VoscFileButtonChange(TObject* Sender);
    void RemoveConfirm(tConfirmForm* Sender, bool Confirmed);
    void ExternalControlButtonChange(TObject* Sender);
    void KindButtonChange(TObject* Sender);
    void KindConfirm(tConfirmForm* Sender, bool Confirmed);
    // Every other kind that is on goes off, then the kind takes On; the external channel list
    // empties.
    void SwitchKind(int32_t Kind, bool On);
    void OptionButtonChange(TObject* Sender);
    void XYButtonChange(TObject* Sender);
    // The layer field's text taken: 1 to 12, else the message and layer 4.
    void LayerEditExit();
    void LayerKeyPadButtonChange(TObject* Sender);
    // The buttons of the lower half from the console's options.
    void ReadOptions();
    void MurrenIntegrationButtonChange(TObject* Sender);
    void OpenAudioIOButtonChange(TObject* Sender);
    void CustomiseButtonChange(TObject* Sender);
    void ClearConfirm(tConfirmForm* Sender, bool Confirmed);
    // The picker for the row's device, left of its DeviceID cell.
    void ShowDeviceIDPicker(int32_t ARow);
    void DeviceIDChosen(TSnDNexusDeviceIDFrame* Sender, int32_t DeviceID, int32_t aConnectionIndex);
    void KlangEnabledButtonChange(TObject* Sender);
    void KlangKindConfirm(tConfirmForm* Sender, bool Confirmed);
    void KlangBypassedButtonChange(TObject* Sender);
    void CopyKlangToAuxButtonChange(TObject* Sender);
    void KlangLinkConfirm(tConfirmForm* Sender, bool Confirmed);
    void ImportButtonChange(TObject* Sender);
    void KlangImportConfirm(tConfirmForm* Sender, bool Confirmed);
    void EnableMappedChannelsButtonChange(TObject* Sender);
    // The pending kind question answered "no", and the link and import questions closed.
    void WithdrawQuestions();
    // Every KLANG question closed without an answer (the panel or the session closes).
    void CloseKlangQuestions();
    void SelectMasterButtonChange(TObject* Sender);
    void MasterChannelLabelTouch(TObject* Sender);
    void StartMasterPick();
    void LISAMasterSelected(tChannel* Channel);

private:
    // The list the grid shows: the bridge's records, referred to and read again at each fill.
    std::unique_ptr<tPXList<tConnectionRec, tConnectionRec*>> FView;
    TWarningForm* FProtocolsMessage = nullptr;
    std::weak_ptr<bool> FProtocolsMessageAlive;
    bool FSetting = false;
    tSubscription FMarkers;
    void ReleaseButton(tPXButton32* Button);
    void StartEditing(int32_t ARow, int32_t ACol);
};

// The forms the panel opens that belong to other subsystems, through the opener app/ registers.
class tExternalPanelOpener {
public:
    virtual ~tExternalPanelOpener() = default;
    virtual bool RecorderIntegrationOpen() {
        NoteUnregisteredCall("ExternalPanel.RecorderIntegrationOpen");
        return false;
    }
    virtual void OpenRecorderIntegration() { NoteUnregisteredCall("ExternalPanel.OpenRecorderIntegration"); }
    virtual void CloseRecorderIntegration() { NoteUnregisteredCall("ExternalPanel.CloseRecorderIntegration"); }
};
inline tExternalPanelOpener& ExternalPanelOpener() { return tUpward<tExternalPanelOpener>::Get(); }

// The open panel, null when closed.
TExternalControlForm* ExternalControlForm();
// The external control commands' calls into the panel, and the channel list's for the master.
void RegisterExternalControlFormCalls();
// The open panel's KLANG questions go without an answer (the console's forms close).
void CloseExternalControlQuestions();

} // namespace zx
