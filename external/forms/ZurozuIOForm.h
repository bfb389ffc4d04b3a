#pragma once
// The Zurozu microphones panel: pairs the input socket selected in the Audio I/O panel with an
// RF channel of a receiver, rippling the pairing over the sockets that follow; it also holds
// the integration's switch and the "clear all" of every pairing. A pairing lives in two
// controllers of the socket's input socket module (200: paired, 201: Zurozu ID × 65536 + RF
// channel as the bits of the value), so it travels with the console state.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tConfirmForm;
class TButtonListFrame;

inline constexpr int32_t ZurozuRFButtonCount = 32;

class TZurozuIOForm : public TTouchForm {
public:
    explicit TZurozuIOForm(TComponent* AOwner);
    ~TZurozuIOForm() override;

    tPXLabel32* HelpLabel = nullptr;
    tPXBevel32* SoundDevicesLogo = nullptr;
    tPXBevel32* SoundDevicesLogoDark = nullptr;
    tPXBevel32* SoundDevicesLogoSv8 = nullptr;
    tPXBevel32* MainInputRoutePanel = nullptr;
    tPXBevel32* MainInputRouteBevel = nullptr;
    tPXLabel32* MainInputRouteLabel = nullptr;
    tPXBevel32* RippleBevel = nullptr;
    tPXLabel32* RippleChannelsLabel = nullptr;
    tPXButton32* RippleOffButton = nullptr;
    // "2" to "32" in their order (Ripple2Button ... Ripple32Button).
    std::vector<tPXButton32*> RippleButtons;
    tPXLabel32* RippleCountLabel = nullptr;
    tPXButton32* NumKeyboardButton = nullptr;
    tPXBevel32* MainPanel = nullptr;
    tPXBevel32* MainBevel = nullptr;
    tPXButton32* RFButton = nullptr;   // the template, hidden
    tPXButton32* ZurozuIDButton = nullptr;
    tPXLabel32* ZurozuIDDescriptionLabel = nullptr;
    tPXLabel32* ZurozuIDLabel = nullptr;
    tPXButton32* RefreshNamesButton = nullptr;
    TButtonListFrame* ZurozuIDDropdown = nullptr;
    tPXBevel32* IntegrationPanel = nullptr;
    tPXBevel32* IntegrationBevel1 = nullptr;
    tPXBevel32* IntegrationBevel2 = nullptr;
    tPXLabel32* IntegrationOptionsDescription = nullptr;
    tPXButton32* ClearAllSocketsButton = nullptr;
    tPXButton32* EnableZurozuIntegrationButton = nullptr;

    tConfirmForm* ClearAllConfirmForm = nullptr;
    int32_t RippleCount = 0;
    int32_t SelectedButton = -1;
    std::array<tPXButton32*, ZurozuRFButtonCount> RFButtons{};
    tChannel* fSocketChannel = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    void SetSocketChannel(tChannel* Channel);
    // RF channels 1 to 32; others are ignored.
    void UpdateChannelName(int32_t rfChannel, const std::string& Name);
    void UpdateChannelNames();
    void UpdateZurozuEnabled();
    void SelectZurozuID(int32_t ID);
    void SelectRFButton(int32_t Index);
    void SetRippleCount(int32_t n);
    // The Zurozu ID the list shows chosen.
    int32_t SelectedZurozuID() const;

    void RFButtonChange(TObject* Sender);
    void RippleButtonChange(TObject* Sender);
    void RippleCountLabelChange(TObject* Sender);
    void RippleCountLabelRelease(TObject* Sender);
    void NumKeyboardButtonChange(TObject* Sender);
    void ZurozuIDButtonChange(TObject* Sender);
    void ZurozuIDDropdownSelectionChanged(TObject* Sender);
    void RefreshNamesButtonChange(TObject* Sender);
    void EnableZurozuIntegrationButtonChange(TObject* Sender);
    void ClearAllSocketsButtonChange(TObject* Sender);
    void ClearAllConfirm(tConfirmForm* Sender, bool Confirmed);
    void ZurozuCloseButtonChange(TObject* Sender);

private:
    void Disable(const std::string& Help);
    void Release(tPXButton32* Button);
    bool FSetting = false;
};

// The open panel, null when closed.
TZurozuIOForm* ZurozuIOForm();
// 4073/0: -1 toggles, 0 closes, 1 opens, 2 closes it when on top, else brings it to the front.
void ZurozuPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// Pairs the socket with (Zurozu ID, RF channel), or unpairs it with (0, 0); a socket without
// the pairing controllers is left alone.
void PairSocket(tChannel* Channel, int32_t ZurozuID, int32_t rf);
// Every paired input socket unpaired.
void ClearAllZurozuSockets();
// The panel command and the calls of the receivers' model and the Audio I/O panel into the panel.
void RegisterZurozuPanel();

} // namespace zx
