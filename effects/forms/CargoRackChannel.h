#pragma once
// The views of one insert-rack channel: the common strip of both rack types (six band columns,
// the response graph, the "All" column, side chain, listen and output) and the views of the
// six-band compressor and of the dynamic equaliser. One row of controls can be laid onto eight
// surface faders with their LCDs and switches; a touched row moves there.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "effects/forms/CargoRackBand.h"
#include "platform/Bitmap32.h"

namespace zx {

class TCargoRackF6BandFrame;
class TTimer;
class tCargoRackC6Graph;
class tCargoRackF6Graph;
class tCargoRackGraph;
class tMeterScale;
class tReleaseShapeGraph;
class tRotary32;
class tVMeter32;
class tVSlider32;

// Rows of the fader assignment: 0 threshold, 1 release shape / Q, 2 dynamics angle / frequency,
// 3 gain, 4 range, 5 attack, 6 release. Columns: 0 the "All" column, 1..6 the bands in screen
// order, 7 the output trim.
inline constexpr int32_t CargoRackRows = 7, CargoRackColumns = 8;
inline constexpr int32_t CargoRackBands = 6;

class TCargoRackChannelForm : public TChannelForm {
public:
    explicit TCargoRackChannelForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 852, DesignedClientHeight = 599;

    tPXBevel32* FormBevel = nullptr;
    tPXBevel32* Bevel1 = nullptr;
    tPXBevel32* Bevel3 = nullptr;
    tPXBevel32* Bevel5 = nullptr;
    tPXBevel32* Bevel7 = nullptr;
    tPXBevel32* Bevel8 = nullptr;
    tPXBevel32* Bevel9 = nullptr;
    tPXBevel32* NameBevel = nullptr;
    tPXBevel32* HorLineBevel = nullptr;
    tPXLabel32* ChannelNumberLabel = nullptr;
    tPXLabel32* ChannelNameLabel = nullptr;
    tRotary32* ReleaseShapeKnob = nullptr;
    tPXLabel32* ReleaseShapeReadout = nullptr;
    tPXBevel32* ReleaseShapeBevel = nullptr;
    tRotary32* KneeKnob = nullptr;
    tPXLabel32* KneeReadout = nullptr;
    tRotary32* AllGainKnob = nullptr;
    tRotary32* AllRangeKnob = nullptr;
    tRotary32* AllAttackKnob = nullptr;
    tRotary32* AllReleaseKnob = nullptr;
    tRotary32* AllThresholdKnob = nullptr;
    tPXButton32* AllInternalSCButton = nullptr;
    tPXButton32* AllExternalSCButton = nullptr;
    tPXButton32* AllSplitSCButton = nullptr;
    tPXButton32* AllWideSCButton = nullptr;
    tPXButton32* AllBypassButton = nullptr;
    tPXButton32* SCListenButton = nullptr;
    tPXButton32* BandListenButton = nullptr;
    tPXButton32* SCRouteButton = nullptr;
    tPXLabel32* SCRouteReadout = nullptr;
    tVSlider32* OutputTrimFader = nullptr;
    tPXLabel32* BandThresholdReadout = nullptr;   // the output trim's readout
    tVMeter32* LeftCargoOutMeter = nullptr;
    tVMeter32* RightCargoOutMeter = nullptr;
    tVMeter32* LargeCargoOutMeter = nullptr;
    std::array<tVMeter32*, CargoRackBands> BandCVMeterControls{};
    tPXBevel32* GraphBevel = nullptr;
    tPXBevel32* GraphGainBevel = nullptr;
    tPXBevel32* GraphFrequencyBevel = nullptr;
    tPXBevel32* AssignedRowArrow = nullptr;
    tPXBevel32* AssignedRow1aArrow = nullptr;
    TTimer* AudioLevelTimer = nullptr;
    // The shapes of the graph's control points (intensity = opacity) and their colour's opacity.
    TBitmap32 ControlPointColourMask, ControlPointScreenMask, ControlPointTouchedScreenMask;

    int32_t nBands = CargoRackBands;
    tReleaseShapeGraph* ReleaseShapeGraph = nullptr;
    bool FadersAssigned = false;
    int32_t AssignedRow = 0;
    tCargoRackGraph* GenericGraph = nullptr;        // the view's graph
    std::vector<TCargoRackBandFrame*> BandFrames;   // by band
    std::vector<tVMeter32*> BandCVMeters;           // by band
    tMeterScale* MeterScale = nullptr;
    // The raw value 0..255 each "All" knob stands for.
    int32_t AllGainPosition = 0, AllRangePosition = 0, AllAttackPosition = 0, AllReleasePosition = 0,
            AllThresholdPosition = 0;
    // Set by the host: a band's listen key went on.
    TNotifyEvent fOnBandSoloActivated;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void SetStereoMode() override;
    void SetMeterStandard(int32_t aStandard) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void umTouchScreen(TMessage& Message);

    // A rotary's value moved: its controller follows when they differ.
    void RotaryValueChange(TObject* Sender);
    virtual void Rescale();
    virtual void HighlightAssignment(bool Assigned);
    virtual void ShowAssignedRowArrow() = 0;
    virtual void CreateBandFrames() = 0;
    // The band shown on fader-row column Strip + 1.
    virtual int32_t BandOnStrip(int32_t Strip) const { return Strip; }
    virtual TControl* GetRowControl(int32_t Column, int32_t Row) const = 0;
    virtual std::string GetLCDName(int32_t Column, int32_t Row) const = 0;
    virtual uint8_t GetLCDColour(int32_t Column, int32_t Row) const = 0;
    virtual void SetRotaryValueChange() {}

    // The assigned row onto strips 4 to 11 of the screen's fader section, or off them.
    void AssignFaders(bool Assign);

    void SetAllGainKnobPosition();
    void SetAllRangeKnobPosition();
    void SetAllAttackKnobPosition();
    void SetAllReleaseKnobPosition();
    void SetAllThresholdKnobPosition();
    void SetAllSideChainButtonStates();
    void SetAllGraphSplitState();
    void SetGraphListenState();
    void SetFaderMarkColour(TColor Colour);
    void EnableExternalButtons(bool Enabled);

    void AllGainKnobChange(TObject* Sender);
    void AllRangeKnobChange(TObject* Sender);
    void AllAttackKnobChange(TObject* Sender);
    void AllReleaseKnobChange(TObject* Sender);
    void AllThresholdKnobChange(TObject* Sender);
    void AllKnobValueChange(TObject* Sender);
    void BandFrameExternalSCButtonChange(TObject* Sender);
    void BandFrameExternalSCButtonValueChange(TObject* Sender);
    void BandFrameSplitSCButtonChange(TObject* Sender);
    void BandFrameSplitSCButtonValueChange(TObject* Sender);
    void AllExternalSCButtonChange(TObject* Sender);
    void AllSplitSCButtonChange(TObject* Sender);
    void SCListenButtonChange(TObject* Sender);
    void SCListenButtonValueChange(TObject* Sender);
    void BandSoloButtonChange(TObject* Sender);
    void SCRouteReadoutValueChange(TObject* Sender);
    void RackRoutingButtonChange(TObject* Sender);
    virtual void BandFrameBandGainReadoutValueChange(TObject* Sender);
    virtual void BandFrameBandRangeReadoutValueChange(TObject* Sender);
    void BandFrameBandAttackReadoutValueChange(TObject* Sender);
    void BandFrameBandReleaseReadoutValueChange(TObject* Sender);
    void BandFrameBandThresholdReadoutValueChange(TObject* Sender);
    virtual void BandFrameSoloLabelValueChange(TObject* Sender);
    virtual void BandFrameBandBypassLabelValueChange(TObject* Sender);
    void ReleaseShapeReadoutValueChange(TObject* Sender);
    void ChannelNameLabelRelease(TObject* Sender);
    void ChannelNameLabelValueChange(TObject* Sender);
    void RackChannelLabelChange(TObject* Sender);
    void AudioLevelTimerEvent(TObject* Sender);

    // The band byte of the control's controller (its header's band byte without one); -1 none.
    int32_t BandOf(const TControl* Control) const;

protected:
    // The cell of the "All" column (0) or of the output trim (7); none elsewhere.
    TControl* CommonRowControl(int32_t Column, int32_t Row) const;
    // Every rotary of the form and its band columns but the "All" knobs takes RotaryValueChange.
    void SetRotariesValueChange();
    // The band column's events, as designed on the first frame.
    void ConnectBandFrame(TCargoRackBandFrame& Frame);
    // A band column of the designed one's top and width one column right of Left.
    void PlaceBandFrame(TCargoRackBandFrame& Frame, int32_t Left, const TCargoRackBandFrame& Designed);
    // The text of the control's controller for the LCD's value line.
    std::string ValueText(const TControl* Control) const;

private:
    void AllKnobChange(tRotary32& AllKnob, int32_t& Position, tIndicator32* (*BandControl)(TCargoRackBandFrame&));
    int32_t BandAverage(tIndicator32* (*BandControl)(TCargoRackBandFrame&)) const;
    TControl* FTouchTurnControl = nullptr;   // driven by the encoder through this form; not owned
};

// Rack type 0: four crossover bands and two bell bands.
class TCargoRackC6ChannelForm : public TCargoRackChannelForm {
public:
    explicit TCargoRackC6ChannelForm(TComponent* AOwner);

    tRotary32* CrossoverLowKnob = nullptr;
    tPXLabel32* CrossoverLowReadout = nullptr;
    tRotary32* CrossoverMidKnob = nullptr;
    tPXLabel32* CrossoverMidReadout = nullptr;
    tRotary32* CrossoverHighKnob = nullptr;
    tPXLabel32* CrossoverHighReadout = nullptr;
    tRotary32* CrossoverQKnob = nullptr;
    tPXLabel32* CrossoverQReadout = nullptr;
    tRotary32* BellQ1Knob = nullptr;
    tRotary32* BellQ2Knob = nullptr;
    tPXLabel32* BellQ1Readout = nullptr;
    tPXLabel32* BellQ2Readout = nullptr;
    tRotary32* BellFrequency1Knob = nullptr;
    tRotary32* BellFrequency2Knob = nullptr;
    tPXLabel32* BellFrequency1Readout = nullptr;
    tPXLabel32* BellFrequency2Readout = nullptr;
    tPXBevel32* CrossoverBevel = nullptr;
    tPXBevel32* LowCornerBevel = nullptr;
    tPXBevel32* MidCornerBevel = nullptr;
    tPXBevel32* HighCornerBevel = nullptr;
    tPXBevel32* AssignedRow1bArrow = nullptr;
    TCargoRackBandFrame* BandFrame4 = nullptr;
    tCargoRackC6Graph* Graph = nullptr;

    void FormCreate(TObject* Sender) override;
    void Rescale() override;
    void CreateBandFrames() override;
    void HighlightAssignment(bool Assigned) override;
    void ShowAssignedRowArrow() override;
    int32_t BandOnStrip(int32_t Strip) const override;
    TControl* GetRowControl(int32_t Column, int32_t Row) const override;
    std::string GetLCDName(int32_t Column, int32_t Row) const override;
    uint8_t GetLCDColour(int32_t Column, int32_t Row) const override;
    void SetRotaryValueChange() override;
    void EQControlChange(int32_t Band, float Gain, float Frequency);

    void CrossoverKnobChange(TObject* Sender);
    void CrossoverReadoutValueChange(TObject* Sender);
    void CrossoverQReadoutValueChange(TObject* Sender);
    void BellFrequencyReadoutValueChange(TObject* Sender);
    void BellQReadoutValueChange(TObject* Sender);
    void BandFrameBandGainReadoutValueChange(TObject* Sender) override;
    void BandFrameBandRangeReadoutValueChange(TObject* Sender) override;
    void BandFrameSoloLabelValueChange(TObject* Sender) override;
    void BandFrameBandBypassLabelValueChange(TObject* Sender) override;

private:
    TCargoRackBandFrame* FrameOfColumn(int32_t Column) const;
};

// Rack type 1: six bell bands, the outer two also shelves.
class TCargoRackF6ChannelForm : public TCargoRackChannelForm {
public:
    explicit TCargoRackF6ChannelForm(TComponent* AOwner);

    TCargoRackF6BandFrame* BandFrame = nullptr;
    tPXButton32* Bell1Button = nullptr;
    tPXButton32* LoShelfButton = nullptr;
    tPXButton32* Bell6Button = nullptr;
    tPXButton32* HiShelfButton = nullptr;
    tPXButton32* ShowSideChainsButton = nullptr;
    tPXButton32* ShowBandGainsButton = nullptr;
    tPXButton32* ShowRangeButton = nullptr;
    std::array<tPXBevel32*, 6> F6Bevels{};   // 0, 2, 3, 4, 6, 8
    tCargoRackF6Graph* Graph = nullptr;

    void FormCreate(TObject* Sender) override;
    void Rescale() override;
    void SetChannel(tChannel* aChannel) override;
    void CreateBandFrames() override;
    void ShowAssignedRowArrow() override;
    TControl* GetRowControl(int32_t Column, int32_t Row) const override;
    std::string GetLCDName(int32_t Column, int32_t Row) const override;
    uint8_t GetLCDColour(int32_t Column, int32_t Row) const override;
    void SetRotaryValueChange() override;
    void UpdateQknobRange(int32_t Band, int32_t FilterType);
    void EQControlChange(int32_t Band, float Gain, float Frequency);

    void Band1FilterTypeButtonChange(TObject* Sender);
    void Band1FilterTypeButtonValueChange(TObject* Sender);
    void Band6FilterTypeButtonChnge(TObject* Sender);
    void Band6FilterTypeButtonValueChange(TObject* Sender);
    void ShowSideChainsButtonChange(TObject* Sender);
    void ShowBandGainsButtonChange(TObject* Sender);
    void ShowRangeButtonChange(TObject* Sender);
    void BandFrameBandFrequencyReadoutValueChange(TObject* Sender);
    void BandFrameBandQReadoutValueChange(TObject* Sender);
    void BandFrameBandGainReadoutValueChange(TObject* Sender) override;
    void BandFrameBandRangeReadoutValueChange(TObject* Sender) override;
    void BandFrameSoloLabelValueChange(TObject* Sender) override;
    void BandFrameBandBypassLabelValueChange(TObject* Sender) override;

private:
    TCargoRackF6BandFrame* F6Frame(int32_t Band) const;
    void FilterTypeButtonChange(TObject* Sender, int32_t Band, tPXButton32* Bell, tPXButton32* Shelf, int32_t ShelfType);
    void FilterTypeButtonValueChange(int32_t Band, tPXButton32* Bell, tPXButton32* Shelf, int32_t ShelfType);
};

// The console's rack display options byte (bit 0 hides the band gains, 1 the side chains, 2 the
// range), shared by every rack view.
uint8_t& CargoRackDisplayOptions();

} // namespace zx
