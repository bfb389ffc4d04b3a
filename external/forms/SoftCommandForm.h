#pragma once
// The soft command editor: the small touch form in which the user programs one control of a
// soft channel (protocol, send and receive texts, value type and range, the name shown on the
// channel, whether the bridge's default OSC address stays on, and how many following soft
// channels get a copy). One editor per screen; its result goes into the soft command list.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/TouchForms.h"

namespace zx {

class tController;
class tPXLabel32;
class TPanel;

class TSoftCommandForm : public TTouchForm {
public:
    explicit TSoftCommandForm(TComponent* AOwner);
    ~TSoftCommandForm() override;

    tController* Controller = nullptr;
    std::function<void(TSoftCommandForm*)> NotifyUpdate;
    std::string PrevSendCommand;
    int32_t CurrentProtocolType = -1;

    tPXLabel32* DefaultOSCTitle = nullptr;
    tPXLabel32* DefaultOSCLabel = nullptr;
    tPXButton32* DefaultEnabledButton = nullptr;
    tPXLabel32* NameLabelLabel = nullptr;
    tPXLabel32* NameLabel = nullptr;
    tPXLabel32* CommandTypeLabel = nullptr;
    tPXLabel32* SendCommandLabel = nullptr;
    tPXLabel32* ReceiveCommandLabel = nullptr;
    tPXButton32* DataTypeIntButton = nullptr;
    tPXButton32* DataTypeFloatButton = nullptr;
    tPXLabel32* MinValueLabel = nullptr;
    tPXLabel32* MaxValueLabel = nullptr;
    tPXLabel32* CopyChannelsLabel = nullptr;
    tPXButton32* OKButton = nullptr;
    tPXButton32* CancelButton = nullptr;
    // The protocol list: OSC (tag 0), MIDI (1), HUI (3), Ross (2), shown by the type label.
    std::vector<tPXButton32*> TypeButtons;

    void SetController(int32_t Screen, tController* aController, std::function<void(TSoftCommandForm*)> aNotify);
    void StoreCommand();
    void CheckOKButton();
    bool OKEnabled() const;

    void OKButtonChange(TObject* Sender);
    void CancelButtonChange(TObject* Sender);
    void CommandTypeButtonChange(TObject* Sender);
    void CommandTypeLabelTouch(TObject* Sender);
    void DataTypeButtonChange(TObject* Sender);
    void EditLabelChange(TObject* Sender);
    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    void SetControllerFields();
    void ShowTypePanel(bool Show);
    void RefreshTypeButtons();
    // The data kind chosen by the buttons: 0 int, 1 float, -1 neither.
    int32_t DataKind() const;
    bool FSetting = false;
};

// The editor of the screen (made on first use, kept), null before.
TSoftCommandForm* SoftCommandEditor(int32_t Screen);
// Binds the screen's editor to the soft channel's control and shows it.
TSoftCommandForm* ShowSoftCommandEditor(int32_t Screen, tController& Controller,
                                        std::function<void(TSoftCommandForm*)> NotifyUpdate);

} // namespace zx
