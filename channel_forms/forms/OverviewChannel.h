#pragma once
// The overview screen's narrow strips of a bank's channels: number and name, fader, mute and
// solo, the insert switches, a level meter and an over lamp per leg (or per member of a
// multi-channel) made at run time, the dynamics meters, the gate lamps and the badge of the
// processing view shown. TOverviewX2ChannelForm is the double-width strip.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tController;
class tVMeter32;
class tVSlider32;

class TOverviewChannelForm : public TChannelForm {
public:
    explicit TOverviewChannelForm(TComponent* AOwner);
    ~TOverviewChannelForm() override;

    static constexpr int32_t MaxLegs = 11;

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* NumberLabel = nullptr;
    tIndicator32* OvSmallOverIndicator = nullptr;   // templates of the run-time meters and lamps
    tVMeter32* OvSmallMeter = nullptr;
    tIndicator32* OvLargeOverIndicator = nullptr;
    tVMeter32* OvLargeMeter = nullptr;
    tPXLabel32* InsertALabel = nullptr;
    tPXButton32* OvInsertAButton = nullptr;         // 2/8/0
    tVMeter32* OvDynamicsInMeter = nullptr;         // 48/5/0
    tVMeter32* OvLeftDynamicsInMeter = nullptr;     // 48/5/0
    tVMeter32* OvRightDynamicsInMeter = nullptr;    // 52/5/0
    tVMeter32* OvDynamicsGRMeter = nullptr;         // 12/5/0
    tVMeter32* OvVantleInMeter = nullptr;           // 48/29/0
    tVMeter32* OvLeftVantleInMeter = nullptr;       // 48/29/0
    tVMeter32* OvRightVantleInMeter = nullptr;      // 52/29/0
    tVMeter32* OvVantleGRMeter = nullptr;           // 12/29/0
    tPXLabel32* DynamicsMeterLabel = nullptr;       // "In  GR"
    tPXButton32* OverViewType = nullptr;            // the view badge
    tIndicator32* OvGateRedInd = nullptr;           // 13/5/3
    tIndicator32* OvGateYellowInd = nullptr;
    tIndicator32* OvGateGreenInd = nullptr;
    tPXLabel32* InsertBLabel = nullptr;
    tPXButton32* OvInsertBButton = nullptr;         // 2/8/1
    tPXLabel32* OvChannelLabel = nullptr;           // 255/1/0
    tPXButton32* OvMuteButton = nullptr;            // 29/12/0
    tPXButton32* OvSoloButton = nullptr;            // 3/12/0
    tVSlider32* OvFader = nullptr;                  // 33/12/0
    tPXButton32* OvCompInButton = nullptr;          // 2/5/0, hidden
    tPXButton32* OvGateInButton = nullptr;          // 2/5/3, hidden
    tPXButton32* GateModeTallyButton = nullptr;     // 11/5/3, hidden
    tPXButton32* MultiModeTallyButton = nullptr;    // 58/5/0, hidden
    tPXLabel32* RouteLabel = nullptr;               // 0/1/0, hidden
    tPXButton32* AltInputTallyButton = nullptr;     // 14/1/0, hidden
    // Made at run time, one per leg or member; owned by the form.
    std::array<tVMeter32*, MaxLegs> ChannelMeters{};
    std::array<tIndicator32*, MaxLegs> ChannelOvers{};
    // The members' source-route controllers whose tallies name RouteLabel (not owned).
    std::vector<tController*> RouteTallies;

    void FormCreate(TObject* Sender) override;
    tController* GetMessageHeaderController(uint32_t aMessageHeader) const override;
    void SetChannel(tChannel* aChannel) override;
    void SwitchAssignHighlight(bool Assigned) override;
    void SetStereoMode() override;
    void SetMeterStandard(int32_t aStandard) override;

    virtual void ReconnectDynamicsMeters();
    virtual void BuildChannelMeters(tChannel* aChannel);
    virtual void ShowDynamics();
    void SwitchProcessingView(bool aViewVantle) override;
    virtual void SwitchVantleView();

    void ProgramChannelMeters(tChannel* aChannel);
    void ShowOverIndicators(tChannel* aChannel);
    void SwitchMeterView();
    void SetRouteTallies(tChannel* aChannel);
    // The strip's background for the kind (0 assigned, -1 none) at its size; none without a
    // template.
    TBitmap32* GetBackgroundBitmap(int32_t anIndex) const;
    void FreeIndicator(tIndicator32*& anIndicator);
    bool DoubleSize() const;
    // Rebinds the button without its value-change handler firing, then installs Handler.
    void ReconnectWithoutEvent(tPXButton32& Button, uint32_t aMessageHeader, std::function<void(TObject*)> Handler);

    void OvGateRedIndValueChange(TObject* Sender);
    void DynamicsInButtonValueChange(TObject* Sender);
    void RouteLabelValueChange(TObject* Sender);
    void OvFaderTouch(TObject* Sender);

protected:
    // The channel's group kind, 0 without a channel.
    uint8_t Kind() const;
    // The large-meter option of the channel's group, or the double size.
    bool Large() const;
    bool LargeMeterOption() const;
    bool ControllerOn(const tPXButton32* Button) const;
    // Places meter i and lamp i at x, w (the lamp at the same x and w).
    void PlaceLeg(int32_t i, int32_t x, int32_t w);
    // Meter i and lamp i take the glyphs of the store's templates.
    void SetLegGlyphs(int32_t i, const std::string& Meter, const std::string& Over);
    // Meter i's bar reaches over its right border (Right), its left one (Left), or both.
    void WidenLegBar(int32_t i, bool Left, bool Right);

private:
    void ReleaseRouteTallies();
};

class TOverviewX2ChannelForm : public TOverviewChannelForm {
public:
    explicit TOverviewX2ChannelForm(TComponent* AOwner);

    tVSlider32* Ov2Fader = nullptr;                 // 33/12/0
    tVMeter32* OvX2Meter = nullptr;                 // template of the run-time meters
    tVMeter32* OvX2DynamicsInMeter = nullptr;       // 48/5/0
    tVMeter32* OvX2LeftDynamicsInMeter = nullptr;   // 48/5/0
    tVMeter32* OvX2RightDynamicsInMeter = nullptr;  // 52/5/0
    tVMeter32* OvX2DynamicsGRMeter = nullptr;       // 12/5/0
    tIndicator32* OvX2GateRedInd = nullptr;         // 13/5/3
    tIndicator32* OvX2GateYellowInd = nullptr;
    tIndicator32* OvX2GateGreenInd = nullptr;
    tVMeter32* OvX2VantleInMeter = nullptr;         // 48/29/0
    tVMeter32* OvX2LeftVantleInMeter = nullptr;     // 48/29/0
    tVMeter32* OvX2RightVantleInMeter = nullptr;    // 52/29/0
    tVMeter32* OvX2VantleGRMeter = nullptr;         // 12/29/0
    // Threshold markers beside the dynamics meters.
    tVSlider32* CompOvIndicator = nullptr;          // 14/5/0
    tVSlider32* GateOvIndicator = nullptr;          // 14/5/3
    tVSlider32* CompSCOvIndicator = nullptr;        // 14/5/3
    tVSlider32* DesserOvIndicator = nullptr;        // 14/5/2
    tVSlider32* CompIndicator = nullptr;            // 14/29/0
    tVSlider32* GateIndicator = nullptr;            // 14/30/0
    tPXButton32* CompModeTallyButton = nullptr;     // 11/29/0 in the Tamblor view, hidden
    int32_t MeterStandard = 0;
    // A surround group buss's per-leg dynamics meters, made at run time; owned by the form.
    std::vector<tVMeter32*> DynamicsInMeters, DynamicsGRMeters;

    void FormCreate(TObject* Sender) override;
    void BuildChannelMeters(tChannel* aChannel) override;
    void SetChannel(tChannel* aChannel) override;
    void SetMeterStandard(int32_t aStandard) override;
    void ReconnectDynamicsMeters() override;
    void ShowDynamics() override;
    void SwitchProcessingView(bool aViewVantle) override;
    void SwitchVantleView() override;

    void BuildSurroundDynamicsMeters(int32_t aStereoMode);
    void RefreshDynamicMeterIDAssignment();
    void ShowDynamicsIndicators();

private:
    void FreeSurroundDynamicsMeters();
};

} // namespace zx
