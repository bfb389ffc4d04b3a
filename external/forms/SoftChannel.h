#pragma once
// The strip of a soft channel: three rotary and button rows, mute and solo keys and a fader,
// whose meaning the user gives through soft commands. Every control's label opens the soft
// command editor of the strip's screen for that control and shows the command's name once
// there is one. The surface gives the strip's rows to the rotaries and buttons.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class TFaderMuteFrame;
class TSoftCommandForm;
class tRotary32;

// The soft channel module and its controls' parameters.
inline constexpr uint8_t SoftChannelModule = 20;
inline constexpr uint8_t SoftParSolo = 3, SoftParRotary1 = 10, SoftParFader = 33, SoftParMute = 34, SoftParName = 255;

class TSoftChannelFrame : public TTouchFrame {
public:
    static constexpr int32_t Rows = 3;
    explicit TSoftChannelFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* SoftLabel = nullptr;   // "soft 99"
    std::array<tPXLabel32*, Rows> RotaryLabels{};
    std::array<tRotary32*, Rows> Rotaries{};
    std::array<tPXLabel32*, Rows> Readouts{};
    std::array<tPXLabel32*, Rows> ButtonLabels{};
    std::array<tPXButton32*, Rows> Buttons{};
    tPXLabel32* SoloLabel = nullptr;   // "solo button"
    tPXButton32* SoloButton = nullptr;
    tPXLabel32* MuteLabel = nullptr;   // "mute button"
    // Above each row and above the solo and mute keys.
    std::array<tPXBevel32*, Rows + 2> Dividers{};
};

class TSoftChannelForm : public TChannelForm {
public:
    static constexpr int32_t StripWidth = 85, StripHeight = 1105, FaderFrameHeight = 338;
    static constexpr int32_t ScreenWidth = 1536;

    explicit TSoftChannelForm(TComponent* AOwner);
    ~TSoftChannelForm() override;

    TSoftChannelFrame* SoftChannelFrame = nullptr;
    TFaderMuteFrame* FaderMuteFrame = nullptr;
    tPXLabel32* FaderLabel = nullptr;   // "fader", over the fader frame
    // Frames the label whose command the editor shows.
    tPXBevel32* HighlightBevel = nullptr;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignChannelMute(int32_t Surface, int32_t Strip) override;
    void DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) override;
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    // The labels of controls with a soft command show its name.
    void UpdateLabels();
    // Opens the screen's soft command editor on the label's control, or stores and closes it.
    void DisplaySoftCommands(tPXLabel32& Label);
    void SoftChannelFrameLabelTouch(TObject* Sender);
    void SoftChannelFrameReadoutValueChange(TObject* Sender);
    void UpdateNotify(TSoftCommandForm* Sender);

    // The nine labels that take a command's name, in order rotary 1-3, button 1-3, mute,
    // solo, fader, with the caption each shows without one.
    std::array<tPXLabel32*, 9> CommandLabels() const;

private:
    void PutKeyBack(TObject* Sender);
    std::array<std::string, 9> FDesignedCaptions;
    bool FKeyTouched = false;
};

// Every soft channel strip open on Channel shows the names of its commands again.
void RefreshSoftChannelLabels(const tChannel& Channel);

} // namespace zx
