#pragma once
// The group-to-group up-mix/down-mix form: how each leg of a group buss feeds the legs of a
// destination group of any stereo mode. Per signal of the group a feed button per destination
// leg switches the node on at its default or off; with "adjust levels" a trim knob sets the
// chosen node's gain relative to its default. The form edits through the group-to-group
// commands, so a channel of the solo channel type edits a solo mix matrix (the solo up/down-mix
// form derives from this one).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/ChannelServices.h"
#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tAudioSource;
class tChannel;
class tConfirmForm;
class tFeedMatrix;
class tRotary32;
class TButtonListFrame;
class TTimer;

// The caption of a feed button of a node gain: one of the usual steps ("OFF", "0dB", "-3"...)
// in white, any other gain in dB ("%-2.1f") in black.
std::string FeedGainCaption(float Gain, bool* White = nullptr);
// The trim knob's value for a node: its gain's distance in dB from the reference, to the
// nearest half decibel (ties to the even half).
float FeedTrimValue(float Gain, float Reference);

// The feed buttons by destination mode 1..6 (index mode - 1) and leg; none for 5.0. Each has
// the tag destination mode × 256 + leg.
using tFeedButtons = std::array<std::array<tPXButton32*, 6>, 6>;
// Lays the feed buttons out on Form from (X, Y): a captioned column per destination width,
// captioned rows; each button latching, captioned "OFF", reporting to OnChange.
void MakeFeedButtons(TForm& Form, int32_t X, int32_t Y, tFeedButtons& Buttons, const std::function<void(TObject*)>& OnChange);
// A feed button showing its node of Matrix: lit when the gain is not 0, captioned from the
// usual steps; without a matrix off, white, "OFF".
void ShowFeedButton(tPXButton32& Button, const tFeedMatrix* Matrix);
inline int32_t FeedButtonMode(const tPXButton32& B) { return B.Tag >> 8; }
inline int32_t FeedButtonLeg(const tPXButton32& B) { return B.Tag & 0xFF; }

inline constexpr TColor FeedLabelWhite = 0xFFFFFF;
inline constexpr TColor FeedLabelBlack = 0x000000;
// The ring colour of a surface rotary that turns an on-screen knob.
inline constexpr uint32_t TouchTurnRingColour = 65535;
// The engine link's output queue load from which knob changes are sent once per timer tick.
inline constexpr uint8_t FeedGainThrottleLoad = 201;

// It stands in its group's form list, so that a group freed under it (deleted, or its session
// replaced) takes its matrix away from the form first.
class TGroupToGroupForm : public TTouchForm, public tChannelView {
public:
    explicit TGroupToGroupForm(TComponent* AOwner);
    ~TGroupToGroupForm() override;

    std::array<tPXButton32*, 6> SignalButtons{};   // signal positions 0..5
    tPXBevel32* SignalIndicator = nullptr;
    tPXLabel32* SignalNameLabel = nullptr;
    // By destination mode 1..6 (index mode - 1) and leg; none for 5.0. Tag mode × 256 + leg.
    tFeedButtons FeedButtons{};
    tPXLabel32* FeedsLabel = nullptr;           // "group feeds"
    tPXButton32* AdjustLevelsButton = nullptr;  // "adjust levels"
    tRotary32* AdjustGain = nullptr;            // -18..+18 dB
    tPXLabel32* AdjustGainReadout = nullptr;
    tPXLabel32* AdjustGainLabel = nullptr;      // "trim dB"
    tPXBevel32* AdjustSelectBevel = nullptr;
    tPXButton32* FeedDefaultsButton = nullptr;     // "defaults" ("default" while adjusting)
    tPXButton32* FeedsDefaultAllButton = nullptr;  // "default all"
    tPXButton32* CopyFromGroupButton = nullptr;    // "copy from"
    TButtonListFrame* ButtonListFrame = nullptr;
    tPXButton32* UpMixPresetsButton = nullptr;     // "presets"
    TTimer* GainUpdateTimer = nullptr;             // 100 ms

    int32_t nWS = 0;      // the surface the form is on (0 none: the touch-turn encoder)
    int32_t nStrip = 0;   // its strip there (1..12), whose rotary row 1 drives the trim
    uint16_t ChannelID = 0;
    tAudioSource* GroupSource = nullptr;   // not owned
    tFeedMatrix* CurrentMatrix = nullptr;  // not owned
    int32_t CurrentSignal = -1;
    tPXButton32* CurrentFeedButton = nullptr;
    float LastGainValue = 0;
    tConfirmForm* DefaultConfirmForm = nullptr;
    int32_t DeferredCommand = 0, DeferredIndex = 0, DeferredValue = 0;

    // A group buss: its matrix, titled after it.
    virtual void SetChannel(tChannel* Channel);
    void SetGroupSource(tAudioSource* Source, const std::string& Title);
    void ChangeSignal(int32_t Position);
    void ChangeMatrix();
    void UpdateFeedButton(tPXButton32* Button);
    void SetCurrentFeedButton(tPXButton32* Button);
    void SetAdjustLevelsVisible(bool Visible);
    // The trim knob bound to (or let go by) rotary row 1 of strip nStrip of surface
    // SurfaceNumber's channel section, its ring in the touch-turn colour; without a surface
    // handed to (or taken from) the touch-turn encoder.
    void AssignAdjustGain(int32_t SurfaceNumber, bool Assigned);
    void AdjustGainTouch(TObject* Sender);
    // The gain a node's trim is relative to: its default, or the fallback when that is 0.
    float ReferenceGain(int32_t Mode, int32_t Leg) const;
    // The leg index of the current matrix in the group source.
    int32_t CurrentLeg() const;

    // ---- Handlers ----
    void SignalButtonChange(TObject* Sender);
    void FeedButtonChange(TObject* Sender);
    void AdjustGainChange(TObject* Sender);
    void GainUpdateTimerEvent(TObject* Sender);
    void AdjustLevelsButtonChange(TObject* Sender);
    void FeedDefaultsButtonChange(TObject* Sender);
    void FeedsDefaultAllButtonChange(TObject* Sender);
    void DefaultAllConfirmed(bool Confirmed);
    void CopyFromGroupButtonChange(TObject* Sender);
    void CopyFromGroupSelected(TObject* Sender);
    void UpMixPresetsButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void BeforeDestruction() override;
    // The group is going: the form lets go of its matrix and closes.
    void CloseForm() override;

protected:
    bool SettingValues = false;
    // Runs a node command on the edited matrix, passed on to the networked consoles.
    virtual void FeedCommand(int32_t Index, int32_t Data, int32_t Value);

private:
    tChannel* FChannel = nullptr;   // the group whose form list holds this form
    void LeaveChannel();
    tSubscription FPresetsChanged;
    tSubscription FMatrixChanged;
};

} // namespace zx
