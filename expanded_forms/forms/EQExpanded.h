#pragma once
// The expanded EQ of a screen: one channel's filters and four EQ bands in full, and the
// dynamic-EQ pop-ups of its bands, which share the surface's rows 1 to 3 above four strips.
#include <array>
#include <cstdint>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tRotary32;
class TDynamicEQForm;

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
    std::array<tPXLabel32*, 4> QReadout{};
    std::array<tPXButton32*, 4> EQCurveButton{};
    // Help context = band 0..3.
    std::array<tPXButton32*, 4> DynamicEQButton{};
    // The EQ and dynamics order.
    tPXButton32* EQDynamicsButton = nullptr;
    tPXLabel32* EQDynamicsReadout = nullptr;
    tPXLabel32* DynamicsEQReadout = nullptr;
    tPXButton32* EQExpSafeButton = nullptr;
    tPXButton32* EQCopyToButton = nullptr;
    tPXButton32* EQUndoButton = nullptr;

    // The open dynamic-EQ pop-ups by band (not owned; a closed one leaves its slot empty).
    std::array<TDynamicEQForm*, 4> DynamicEQForms{};
    bool AssignFilters = false;
    bool AssignEQ = false;
    bool PreInsertBandsAssigned = false;
    TChannelForm* MainChannelForm = nullptr;   // the strip that opened the form; none
    TTouchForm* EQGraphForm = nullptr;         // the graph window; none

    void FormCreate(TObject* Sender) override;
    // The pop-ups close with the form, which is hidden, not freed.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // A new copy panel in copy-to mode for the EQ scope, the open one closed first.
    void CopyToButtonChange(TObject* Sender);
    void SetChannel(tChannel* aChannel) override;
    // A panel only notes its screen and strip.
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    // The EQ form opens no EQ form of its own.
    void DisplayEQForm() override {}
    // Places band b's pop-up beside this form and picks its four surface strips.
    virtual void PositionDynamicEQForm(int32_t b);
    // Whether the channel kind has input filters.
    virtual bool FiltersVisible(const tChannel* aChannel) const;

    void CreateDynamicEQForm(int32_t b, bool Assigned);
    // Closes band b's pop-up, or all for -1.
    void CloseDynamicEQForms(int32_t b);
    // Every open pop-up lets its row go; then rows 1..3 go to at most three of them in band
    // order, starting near band b when more than two are open.
    void AssignDynamicEQForms(int32_t b);
    void DynamicEQButtonChange(TObject* Sender);
    void DynamicEQCloseButtonChange(TObject* Sender);
};

} // namespace zx
