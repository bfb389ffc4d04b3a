#pragma once
// The options panel: every console option on eleven pages of a page control; each control
// executes its option command (or calls its option handler) and shows the option's state.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "platform/widgets/StdCtrls.h"
#include "settings/forms/PageControls.h"
#include "ui/TouchForms.h"

namespace zx {

class TButtonListFrame;
class TTimer;
class tConfirmForm;
class tPXButton32;
class tRotary32;

class TOptionsForm : public TTouchForm {
public:
    explicit TOptionsForm(TComponent* AOwner);
    ~TOptionsForm() override;

    TPageControl* PageControl = nullptr;
    TTabsheet *ScreenSheet = nullptr, *FadersSheet = nullptr, *SoloSheet = nullptr, *GangsSheet = nullptr,
              *Delays = nullptr, *DisableSheet = nullptr, *BrightnessSheet = nullptr, *MetersSheet = nullptr,
              *StartupSheet = nullptr, *StatusSheet = nullptr, *TheatreSheet = nullptr;
    // The open confirmation and the button that opened it.
    tConfirmForm* ConfirmForm = nullptr;
    tIndicator32* ConfirmButton = nullptr;
    uint8_t SavedFaderOffColour = 10;
    // Holding a fader-off colour scroll button repeats its step every 250 ms after one tick.
    TTimer* RepeatTimer = nullptr;
    int32_t RepeatCount = 0;

    // A control of the panel by its name (every button, knob and label the panel makes).
    tIndicator32* Control(const std::string& Name) const;
    tPXButton32* Button(const std::string& Name) const;
    tRotary32* Knob(const std::string& Name) const;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void PageControlChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    // Off 96 pixels per inch the panel scales from 96 to the touch screens' value.
    void Rescale();
    // A touch on a knob, or the mouse over it, hands it the touch-turn encoder with its
    // associated button, and the encoder's LCD shows "OPTIONS" over the knob's hint.
    void KnobTouch(tRotary32& Knob);
    // The Theatre page: an exclusion button of the row its prefix names, the unused cue data
    // deleted on confirmation, and the fader-off colour scroll buttons with their repeat.
    void ExclusionButtonChange(tPXButton32& B, const std::string& Prefix);
    void DeleteUnusedNowButtonChange(tPXButton32& B);
    void ScrollColourButtonTouch(int32_t Step);
    void StepFaderOffColour(int32_t Step);
    void RepeatTimerTimer(TObject* Sender);

    // The Console page's handlers.
    void EnableNetworkButtonChange(TObject* Sender);
    void EnableWavesButtonChange(TObject* Sender);
    void InternalCardButtonChange(TObject* Sender);
    void EnableFourierButtonChange(TObject* Sender);
    void OptoButtonChange(TObject* Sender);
    // The network adapter list: filled from the system's adapters (outside single-screen mode
    // only the one named "external"), an empty adapter name taking the first; shown below the
    // Waves network row (Waves) or the console network row while its button is lit.
    TButtonListFrame* AdapterList = nullptr;
    void GetNetworkList();
    void AdapterButtonChange(tPXButton32& Sender, bool Waves);
    void AdapterListChange(bool Waves);

private:
    struct tShown {
        tIndicator32* Control;
        std::function<int32_t()> Value;
    };
    std::map<std::string, tIndicator32*> FControls;
    std::vector<tShown> FShown;
    tSubscription FOptionChanged;
    bool FReading = false;

    template <class T> T* Make(TWinControl* Parent, const std::string& Name, int32_t X, int32_t Y, int32_t W, int32_t H,
                               const std::string& Caption, int32_t Tag = 0);
    tPXButton32* TwoState(TWinControl* Page, const std::string& Name, int32_t X, int32_t Y, uint16_t SubID,
                          std::function<int32_t()> Value);
    tPXButton32* Custom(TWinControl* Page, const std::string& Name, int32_t X, int32_t Y, int32_t W,
                        const std::string& Caption, int32_t Tag, std::function<int32_t()> Value,
                        std::function<void(tPXButton32&)> Pressed);
    void Radio(TWinControl* Page, const std::string& Prefix, int32_t X, int32_t Y,
               const std::vector<std::pair<std::string, int32_t>>& Buttons, std::function<int32_t()> Stored,
               std::function<void(int32_t)> Choose);
    tRotary32* KnobRow(TWinControl* Page, const std::string& Name, int32_t X, int32_t Y, int32_t Lo, int32_t Hi,
                       const std::string& Unit, std::function<int32_t()> Stored, std::function<void(int32_t)> Apply);
    void Label(TWinControl* Page, const std::string& Name, int32_t X, int32_t Y, int32_t W, const std::string& Text);

    void BuildSurfacePage();
    void BuildFadersPage();
    void BuildSoloPage();
    void BuildGangsPage();
    void BuildDelaysPage();
    void BuildDisablePage();
    void BuildBrightnessPage();
    void BuildMetersPage();
    void BuildConsolePage();
    void BuildStatusPage();
    void BuildTheatrePage();
    void Confirm(tIndicator32* Opener, const std::string& Text, std::function<void()> Yes);
    void ArrangeConsolePage();
};

// The open panel; null when none.
TOptionsForm* OptionsForm();
// The panel as the options' window (opened, closed and refreshed by the option handlers).
void RegisterOptionsPanel();

} // namespace zx
