#pragma once
// "Oscillator": the test oscillator's screen: frequency and level knobs with preset buttons,
// the stereo and surround idents, the surround ident level and the group busses that carry the
// bus ident (the last three only on broadcast consoles). One screen at a time.
#include <cstdint>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tRotary32;
class TButtonListFrame;

class TOscillatorForm : public TTouchForm {
public:
    explicit TOscillatorForm(TComponent* AOwner);
    ~TOscillatorForm() override;

    tRotary32* FrequencyKnob = nullptr;
    tPXLabel32* FrequencyReadout = nullptr;
    tPXLabel32* FrequencyReadoutLabel = nullptr;
    tPXButton32* Hz100Button = nullptr;
    tPXButton32* Hz440Button = nullptr;
    tPXButton32* Hz1kButton = nullptr;
    tPXButton32* Hz10kButton = nullptr;
    tRotary32* LevelKnob = nullptr;
    tPXLabel32* LevelReadout = nullptr;
    tPXButton32* dB3Button = nullptr;
    tPXButton32* dB6Button = nullptr;
    tPXButton32* dB12Button = nullptr;
    tPXButton32* dB18Button = nullptr;
    tPXButton32* StereoIDButton = nullptr;   // ident 0
    tPXButton32* GLITSButton = nullptr;      // ident 1
    tPXButton32* BLITSbutton = nullptr;      // ident 2
    tPXButton32* EBUIDButton = nullptr;      // ident 3
    tRotary32* SurroundLevelKnob = nullptr;
    tPXLabel32* SurroundLevelReadout = nullptr;
    tPXLabel32* SurroundLevelLabel = nullptr;
    tPXButton32* SurroundLevelDefaultButton = nullptr;
    tPXButton32* SelectGroupsButton = nullptr;
    TButtonListFrame* SelectGroupsFrame = nullptr;
    tPXButton32* ClearIdentsButton = nullptr;
    tPXLabel32* OneKHzOnlyLabel = nullptr;
    tPXBevel32* SurroundBevel = nullptr;
    // True while the screen copies the settings into its controls: knob changes are not sent.
    bool GettingValues = false;

    void GetValues() override;
    // The group busses of more than one leg, those carrying the bus ident selected.
    void FillGroups();
    void AssignTouchTurn(tRotary32* Rotary, tPXButton32* Button);

    void FrequencyKnobChange(TObject* Sender);
    void LevelKnobChange(TObject* Sender);
    void SurroundLevelKnobChange(TObject* Sender);
    void FrequencyButtonChange(TObject* Sender);
    void LevelButtonChange(TObject* Sender);
    void StereoIDButtonChange(TObject* Sender);
    void SurroundLevelDefaultButtonChange(TObject* Sender);
    void KnobTouch(TObject* Sender);
    void SelectGroupsButtonChange(TObject* Sender);
    void SelectGroupsChange(TObject* Sender);
    void ClearIdentsButtonChange(TObject* Sender);
    void OscillatorCloseButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    tSubscription FSettingsChanged;
};

// The open screen (null when closed).
TOscillatorForm* OscillatorForm();
// Command 1550/0: 0 closes, 1 opens (made on the main form when absent), 2 closes the screen on
// top and brings it to the front otherwise; a negative value opens it when absent, else closes
// it. ToNetwork passes the command on to the mirrored consoles.
void OscillatorPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterOscillatorPanelCommand();

} // namespace zx
