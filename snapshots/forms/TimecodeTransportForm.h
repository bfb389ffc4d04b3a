#pragma once
// The "Timecode & Transport" panel: frame rate, timecode source, timecode and machine-control
// outputs and the machines taken off-line. Every button runs a command of section 1300; the
// panel shows the settings again after each one.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

// Item 0 of section 1300.
inline constexpr uint16_t ttPanel = 0;
// The console lock's section of the timecode settings.
inline constexpr uint8_t TimecodeSecuritySection = 8;

class TTimecodeTransportForm : public TTouchForm {
public:
    explicit TTimecodeTransportForm(TComponent* AOwner);
    ~TTimecodeTransportForm() override;

    tPXBevel32* FrameRateBevel = nullptr;
    tPXBevel32* SourceBevel = nullptr;
    tPXBevel32* OutputsBevel = nullptr;
    tPXBevel32* OffLineBevel = nullptr;

    // "24", "25", "29.97", "30" (tags 1, 2, 3, 5) and "drop frame".
    std::array<tPXButton32*, 4> FrameRateButtons{};
    tPXButton32* DropFrameButton = nullptr;
    tPXLabel32* ReceivedLabel = nullptr;       // "received"
    tPXLabel32* ReceivedRateLabel = nullptr;   // the rate the board reports
    tPXLabel32* MismatchLabel = nullptr;       // "mismatch"
    // "MASTER", "SMPTE", "MIDI", "9 pin Direct", "9 pin Eaves" (tags 1..5).
    std::array<tPXButton32*, 5> SourceButtons{};
    // "send timecode to": "SMPTE" (2), "MIDI" (3).
    tPXButton32* TimecodeSMPTEButton = nullptr;
    tPXButton32* TimecodeMIDIButton = nullptr;
    // "send machine control to": "MIDI" (3), "9 pin" (4), "Mirrored_Consoles" (0).
    tPXButton32* MachineMIDIButton = nullptr;
    tPXButton32* Machine9pinButton = nullptr;
    tPXButton32* MachineMirroredButton = nullptr;
    // Per machine "SMPTE", "MIDI", "9 pin D", "9 pin E" (tags 2..5): its "OFF-LINE" button,
    // its link to "ALL" and the link's dark twin, which is shown in its place.
    std::array<tPXButton32*, 4> OffLineButtons{};
    std::array<tPXButton32*, 4> LinkButtons{};
    std::array<tPXButton32*, 4> LinkDarkButtons{};
    tPXButton32* AllOffLineButton = nullptr;   // "ALL"

    void FormCreate(TObject* Sender) override;
    void GetValues() override;

    void FrameRateButtonChange(TObject* Sender);
    void DropFrameButtonChange(TObject* Sender);
    void SourceButtonChange(TObject* Sender);
    void TimecodeOutputButtonChange(TObject* Sender);
    void MachineControlButtonChange(TObject* Sender);
    void OffLineButtonChange(TObject* Sender);
    void LinkButtonChange(TObject* Sender);
    void AllOffLineButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    // The settings buttons act only while the console lock allows it; otherwise the panel
    // shows the stored settings again.
    bool Allowed(tPXButton32* Button);
    tSubscription FSettingsChanged;
};

// Command 1300/0: -1 toggles, 0 closes, 1 opens, 2 closes the panel when it is on top and
// otherwise brings it to the front.
void TimecodeTransportPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The open panel; null when none.
TTimecodeTransportForm* TimecodeTransportForm();
// The frame rate's name ("24" .. "30 drop"); empty outside 1..6.
std::string FrameRateName(uint8_t FrameRateIndex);
void RegisterTimecodeTransportPanelCommand();

} // namespace zx
