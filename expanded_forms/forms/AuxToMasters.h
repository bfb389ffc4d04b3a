#pragma once
// One channel's aux sends on the twelve faders of a surface, twelve auxes (a block) at a time:
// fader, mute switch and LCD button of strip n drive the send to one aux, the strip's LCD names
// the channel, the aux, the level and the aux's width, and the four bank LCDs label four
// consecutive blocks. The form is never shown: its controls are there to be bound and handed
// to the surface. Fader-module mode serves a fader module's aux-to-masters switch on surface 0;
// aux-sends mode serves an aux sends form's "sends to faders" on its screen.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tController;
class tVMeter32;
class tVSlider32;

class TAuxToMastersForm : public TChannelForm {
public:
    TAuxToMastersForm(TComponent* AOwner, bool auxToMaster, int32_t surfaceIndex);
    ~TAuxToMastersForm() override;

    static constexpr int32_t Strips = 12;
    static constexpr int32_t DesignedClientWidth = 253, DesignedClientHeight = 207;

    int32_t StartBlock = 0;
    int32_t CurrentBlock = -1;
    std::array<tVSlider32*, Strips> SendFaders{};
    std::array<tPXButton32*, Strips> SendMutes{};
    std::array<tPXLabel32*, Strips> SendLabels{};
    std::array<tPXButton32*, Strips> KlangModes{};
    std::array<tPXButton32*, Strips> SendSolos{};
    // [i][1] exists only for a stereo aux; the form owns it.
    std::array<std::array<tVMeter32*, 2>, Strips> ChannelMeter{};
    std::array<uint8_t, Strips> ChannelMeterCount{};
    int32_t AuxIndex = 0;
    bool AuxToMasterFunc = false;
    TChannelForm* MainChannelForm = nullptr;   // not owned
    tPXLabel32* InputChannelLabel = nullptr;
    // The bank LCD position (1..4) marked as the one on the faders.
    int32_t SurfaceBank = 1;

    void CreateSends() override;
    void SetChannel(tChannel* aChannel) override;
    void DisplayChannelLCD(int32_t aWS, int32_t aStrip) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    void SetSends(int32_t AnIndex);
    int32_t GetAuxParameterID(uint32_t aHeader, bool ForSwitch) const;
    void AssignControllers(bool Assigned);
    void DisplayBankLCDs(bool Assigned);
    void BankPressed(int32_t nBank);
    void UpdateAuxSendIndex(int32_t sendIndex);
    void KlangSwitched();

    void ControllerChange(TObject* Sender) override;
    void KlangModeButtonValueChange(TObject* Sender);

private:
    bool Rebinding = false;
    int32_t BlockCount() const { return (SendCount + Strips - 1) / Strips; }
    void DisconnectStrip(int32_t i);
};

// The program's fader-module-mode form; none.
TAuxToMastersForm*& AuxToMastersForm();
// A fader module's aux-to-masters switch changed: the form shows Controller's channel, or
// (none) goes and gives surface 0 its bank back.
void ShowAuxToMasters(tController* Controller);

} // namespace zx
