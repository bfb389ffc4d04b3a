#pragma once
// The setup panel of input channels: beyond the channel setup panel, the channel's width (mono
// or stereo), the main and alternative input routes with the switches of their sockets, the
// stereo tools (balance, width, M/S decode, left/right swap, one side to both), the
// multi-channel key and, in Theatre sessions, the cue aliases and the channel's current player.
// The unit owns console command 405, through which every width change of an input passes.
#include <cstdint>
#include <string>

#include "channel_forms/forms/ChannelSetup.h"
#include "foundation/CurrentPlayerView.h"

namespace zx {

class tRotary32;

// Console command 405 "Mono/Stereo switch": index the channel ID, value the new stereo mode
// (1 mono, 2 stereo).
inline constexpr uint16_t MonoStereoCommand = 405;

class TInputSetupForm : public TChannelSetupForm, public tCurrentPlayerView {
public:
    explicit TInputSetupForm(TComponent* AOwner);
    ~TInputSetupForm() override;

    tPXButton32* MonoButton = nullptr;             // "mono"
    tPXButton32* StereoButton = nullptr;           // "stereo"
    tPXButton32* MultiButton = nullptr;            // "multi"
    tPXButton32* SurfaceOfflineListener = nullptr; // control room "surface offline"
    tPXButton32* MainInputButton = nullptr;        // "main"
    tPXButton32* AltInputButton1 = nullptr;        // "alt": "main/alt in"
    tPXButton32* MainRoutingButton = nullptr;      // "main input"
    tPXButton32* AltRoutingButton = nullptr;       // "alt input"
    tPXLabel32* InputRouteLabel = nullptr;         // "source route"
    tPXLabel32* AltInputRouteLabel = nullptr;      // "alt source route" (band 1)
    tPXButton32* LineMicButton1 = nullptr;
    tPXButton32* LineMicButton2 = nullptr;
    tPXButton32* InputPadButton1 = nullptr;
    tPXButton32* InputPadButton2 = nullptr;
    tPXButton32* PhantomButton1 = nullptr;
    tPXButton32* PhantomButton2 = nullptr;
    tPXButton32* SRCButton1 = nullptr;
    tPXButton32* SRCButton2 = nullptr;
    tPXButton32* ListenSafeButton = nullptr;
    tPXButton32* ListenSafeButton2 = nullptr;
    // The stereo tools.
    tPXBevel32* BalanceImage = nullptr;
    tPXBevel32* BalanceBevel = nullptr;
    tPXBevel32* WidthBevel = nullptr;
    tRotary32* Balance = nullptr;
    tPXLabel32* BalanceReadout = nullptr;
    tPXButton32* BalanceButton = nullptr;          // "bal pos"
    tRotary32* WidthRotary = nullptr;
    tPXLabel32* WidthReadout = nullptr;
    tPXButton32* WidthButton = nullptr;            // "width pos"
    tPXBevel32* WidthHidePanel = nullptr;
    tPXButton32* MSdecodeButton = nullptr;         // "m-s"
    tPXButton32* LRswopButton = nullptr;           // "L <> R"
    tPXButton32* LeftToBothButton = nullptr;       // "L > L+R"
    tPXButton32* RightToBothButton = nullptr;      // "R > L+R"
    tPXLabel32* MCaption = nullptr;
    tPXLabel32* SCaption = nullptr;
    tPXLabel32* WCaption = nullptr;
    tPXButton32* AliasesButton = nullptr;          // "aliases"
    tPXLabel32* CurrentPlayerLabel = nullptr;      // "current player"
    tPXLabel32* CurrentPlayerReadout = nullptr;

    // The panel's height with the stereo tools shown.
    int32_t StereoHeight = 0;
    // The open cue aliases list; none when closed.
    TTouchForm* AliasesForm = nullptr;
    // The channel uses Tamblor processing.
    bool VantleProcessingUsed = false;
    // The multi-channel setup panel opened from this panel; none.
    TTouchForm* MultiSetupForm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    void SwitchMulti() override;
    void UpdateProcessingActiveSwitches(bool ZXActive, bool VantleActive) override;
    void UpdateCurrentPlayer() override;

    // The width change to the pressed button's width (mono 1, stereo 2), or the refusal.
    void MonoStereoSwitch(tPXButton32* Pressed);
    // Empty when a stereo channel is possible, else the kind of processing that ran out
    // ("audio", "bus" or "Tamblor"), the last failing check's.
    std::string StereoRefusal() const;
    void SetMonoStereoAvailability();
    void ShowStereoWidth(bool Shown);

    void MonoStereoButtonChange(TObject* Sender);
    void MainInputButtonChange(TObject* Sender);
    void AltInputButtonChange(TObject* Sender);
    void AltInputButtonValueChange(TObject* Sender);
    void InputRouteLabelValueChange(TObject* Sender);
    void LineMicButtonChange(TObject* Sender);
    void LineMicButtonValueChange(TObject* Sender);
    void MSdecodeButtonValueChange(TObject* Sender);
    void StereoBalanceTouch(tRotary32* Rotary);
    void AliasesButtonChange(TObject* Sender);
    void MultiButtonChange(TObject* Sender);
    void AssignAliasesForm();
    // The open routing list follows the channel: the lit routing key (Caller, or the first lit
    // one) runs its change again and stays lit.
    void RefreshRouting(tPXButton32* Caller = nullptr);

private:
    // The controls from Top down move by Shift.
    void ShiftBelow(int32_t Top, int32_t Shift);
    bool Stereo() const;
    void RefreshSockets(int32_t Band);
    bool FShrunk = false;
};

// Command 405's handler: the channel of ChannelID goes to Mode (1 mono, 2 stereo); its forms
// and every setup panel showing it follow; with Send the peers are told.
void MonoStereoSwitchCommand(int32_t ChannelID, int32_t Mode, bool Send);
// Registers command 405 with the command list.
void RegisterInputSetupCommands();

} // namespace zx
