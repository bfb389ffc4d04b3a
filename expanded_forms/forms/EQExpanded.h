#pragma once
// The expanded EQ of a screen: one channel's filters and four EQ bands in full, and the
// dynamic-EQ pop-ups of its bands, which share the surface's rows 1 to 3 above four strips.
#include <array>
#include <cstdint>
#include <memory>

#include "channel_forms/forms/Channel.h"

namespace zx {

class TBitmap32;
class tHMeter32;
class tRotary32;
class TDynamicEQForm;
class TEQGraphForm;

class TEQExpandedForm : public TChannelForm {
public:
    explicit TEQExpandedForm(TComponent* AOwner);

    static constexpr int32_t DesignedWidth = 167, DesignedHeight = 662;

    tPXBevel32* BackgroundImage = nullptr;
    tPXLabel32* EQChannelLabel = nullptr;   // the channel's name
    tPXLabel32* Label1 = nullptr;           // the form's title
    // The filter section.
    tPXButton32* HiFilterRoundButton = nullptr;
    tPXButton32* LoFilterRoundButton = nullptr;
    tRotary32* HiFilterFreq1 = nullptr;
    tRotary32* LoFilterFreq1 = nullptr;
    tPXLabel32* HiFilterReadout = nullptr;
    tPXLabel32* HiFilterReadoutLabel = nullptr;
    tPXLabel32* LoFilterReadout = nullptr;
    tPXLabel32* LoFilterReadoutLabel = nullptr;
    tPXBevel32* HiFilterExpIndicator = nullptr;
    tPXBevel32* LoFilterExpIndicator = nullptr;
    tPXButton32* EQOnRoundButton = nullptr;
    // Bands 1..4 (EQGain1..EQGain4 and so on).
    std::array<tRotary32*, 4> EQGain{};
    std::array<tRotary32*, 4> EQFreq{};
    std::array<tRotary32*, 4> EQQ{};
    std::array<tPXLabel32*, 4> GainReadout{};
    std::array<tPXLabel32*, 4> FreqReadout{};
    std::array<tPXLabel32*, 4> FreqReadoutLabel{};   // "kHz", rewritten with the readout's unit
    std::array<tPXLabel32*, 4> QReadout{};
    std::array<tPXButton32*, 4> EQCurveButton{};
    std::array<tPXLabel32*, 4> GainLabel{};          // "gain": white while the band is on
    std::array<tPXButton32*, 4> CurveReadout{};      // the curve's name
    std::array<tPXLabel32*, 4> RecipQReadout{};      // "prec"
    std::array<tPXLabel32*, 4> SymmQReadout{};       // "class"
    std::array<tPXLabel32*, 4> SymmSlashLabel{};     // "/"
    // Each band's gain-reduction scale: labels 1..7 ("18" .. "18"); label 1 follows the band's
    // GR meter value and label 4 its dynamic switch.
    std::array<std::array<tPXLabel32*, 7>, 4> BandMeterLabels{};
    std::array<tPXLabel32*, 4> BandMeterLabel{};     // "band gain"
    std::array<tHMeter32*, 4> GRLeftMeter{};
    std::array<tHMeter32*, 4> GRRightMeter{};
    // Help context = band 0..3.
    std::array<tPXButton32*, 4> DynamicEQButton{};
    // The EQ and dynamics order.
    tPXButton32* EQDynamicsButton = nullptr;
    tPXLabel32* EQDynamicsReadout = nullptr;
    tPXLabel32* DynamicsEQReadout = nullptr;
    tPXButton32* EQExpSafeButton = nullptr;
    tPXButton32* EQCopyToButton = nullptr;
    tPXButton32* EQUndoButton = nullptr;
    tPXButton32* EQFlatButton = nullptr;
    tPXButton32* EQPresetsButton = nullptr;
    tPXButton32* EQPrecisionButton = nullptr;
    tPXButton32* EQClassicButton = nullptr;
    tPXButton32* PreInsertEQButton = nullptr;
    tPXButton32* PostInsertEQButton = nullptr;
    // The place of the small response graph.
    tIndicator32* EQGraphIndicator1 = nullptr;

    // The open dynamic-EQ pop-ups by band (not owned; a closed one leaves its slot empty).
    std::array<TDynamicEQForm*, 4> DynamicEQForms{};
    bool AssignFilters = false;
    bool AssignEQ = false;
    bool PreInsertBandsAssigned = false;
    TChannelForm* MainChannelForm = nullptr;   // the strip that opened the form; none
    TEQGraphForm* EQGraphForm = nullptr;       // the graph window; none
    TTouchForm* FlatConfirmForm = nullptr;     // none: flat needs no confirmation
    int32_t FiltersModuleID = 7;
    int32_t EQModuleID = 4;
    // A form freed when closed (the nodal EQ) lets go of its creator's reference; the screen's
    // form stays in its slot.
    bool FreedOnClose = false;

    void FormCreate(TObject* Sender) override;
    // The pop-ups close with the form, which is hidden, not freed.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    // A panel only notes its screen and strip.
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    // The EQ form opens no EQ form of its own.
    void DisplayEQForm() override {}
    void AssignModuleControllers(int32_t Surface) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    // Places band b's pop-up beside this form and picks its four surface strips.
    virtual void PositionDynamicEQForm(int32_t b);
    // Whether the channel kind has input filters.
    virtual bool FiltersVisible(const tChannel* aChannel) const;
    virtual void SetPreInsertFilters() {}

    void CreateDynamicEQForm(int32_t b, bool Assigned);
    // Closes band b's pop-up, or all for -1.
    void CloseDynamicEQForms(int32_t b);
    // Every open pop-up lets its row go; then rows 1..3 go to at most three of them in band
    // order, starting near band b when more than two are open.
    void AssignDynamicEQForms(int32_t b);
    void DynamicEQButtonChange(TObject* Sender);
    void DynamicEQCloseButtonChange(TObject* Sender);

    // The graph window closes when open, else opens beside the form.
    void EQGraphTouch(TObject* Sender);
    void EQGraphIndicator1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    // A touch keeps the strip's EQ pop-up open.
    void umTouchScreen(TMessage& Message);
    // Every band gain to 0 dB at once, unless the console lock refuses; the key goes off.
    void EQFlatButtonChange(TObject* Sender);
    void EQFlatConfirm(TObject* Sender, bool Confirmed);
    void EQPresetsButtonChange(TObject* Sender);
    // A new copy panel in copy-to mode for the EQ scope, the open one closed first.
    void CopyToButtonChange(TObject* Sender);
    void EQUndoButtonChange(TObject* Sender);
    // "precision" and "classic" are a radio pair over the four bands' symmetrical Q.
    void EQClassicButtonChange(TObject* Sender);
    void SwitchSymmetricalQ(float Value);
    void SetPrecisionClassic();
    void RecipQReadoutValueChange(TObject* Sender);
    void PrePostInsertEQButtonChange(TObject* Sender);
    void PreInsertEQButtonValueChange(TObject* Sender);
    void SwitchPrePostBands(bool /*Pre*/) {}
    void AssignPrePostBands(bool Pre);
    void GainLabelValueChange(TObject* Sender);
    void CurveReadoutValueChange(TObject* Sender);
    void DynamicsEQReadoutValueChange(TObject* Sender);
    void EQDynamicsOrderSurfaceSwitch(bool DynamicsFirst);
    // The surface EQ gain rotary of the knob's band lights in the knob's colour while the gain
    // is not 0 dB.
    void SetGainRing(tRotary32* Rotary);
    void RefreshGainRings();
    void EQGainChange(TObject* Sender);
    // Band b's dynamic switch shows or hides its scale and meters.
    void BandMeterLabel4ValueChange(int32_t b);
    void BandMeterLabel1ValueChange(int32_t b);
    // Left meter full and right meter 255 - Value + 220 (held to 255) while the gain is not
    // below 0 dB; else left meter Value, right meter 0.
    static void TallyGRMeter(const tController* GainController, tHMeter32& LeftMeter, tHMeter32& RightMeter,
                             int32_t Value);

private:
    bool fShiftOn = false;
    // The surface channel section the form's gain rings and order lamps use; none.
    int32_t RingSurface() const;
    // The first band of the four shown (5 with the pre-insert bands on a module that has them).
    uint8_t FirstShownBand() const;
    tModule* EQModuleShown() const;
};

// A copy of the background picture widened by the screen factor: its halves moved apart and the
// gap filled from the middle.
std::shared_ptr<TBitmap32> EnlargeBackgroundImage(const TBitmap32& Source);

} // namespace zx
