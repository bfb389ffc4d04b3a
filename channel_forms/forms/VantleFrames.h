#pragma once
// The small frames of the branded (Vantle) processing: the switch between the standard and the
// Vantle processing view at the bottom of a strip, the strip's pre-amp section, the strip EQ
// section bound to the Vantle EQ module, and the base of the expanded compressor-type frames.
// Like the other section frames they own no model data: the owning strip binds their controls
// by their headers and routes their buttons to its own handlers.
#include <cstdint>

#include "channel_forms/forms/DynamicsFrames.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

class TVantleViewFrame : public TTouchFrame {
public:
    explicit TVantleViewFrame(TComponent* AOwner);

    tPXBevel32* VantleViewBackgroundBevel = nullptr;
    tPXButton32* ZXProcViewButton = nullptr;
    tPXButton32* VantleProcViewButton = nullptr;
    tPXLabel32* ZXProcActiveLabel = nullptr;
    tPXLabel32* VantleProcActiveLabel = nullptr;
    tPXButton32* ToggleProcViewButton = nullptr;
};

class TVantlePreAmpFrame : public TTouchFrame {
public:
    explicit TVantlePreAmpFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* TubeLabel = nullptr;
    tPXButton32* PreAmpOnButton = nullptr;
    tPXButton32* PreAmpTypeTallyButton = nullptr;
    tPXButton32* PreAmpSafeTallyButton = nullptr;

    // Type 1 is the tube model, 0 the modeller.
    void PreAmpTypeTallyButtonValueChange(TObject* Sender);
    void PreAmpSafeTallyButtonValueChange(TObject* Sender);
};

class TVantleEQFrame : public TEQFrame {
public:
    explicit TVantleEQFrame(TComponent* AOwner);
};

// The expanded compressor-type frames of the Vantle dynamics form; each model's frame says
// where its meters, markers and rows are.
class TVantleExpCompressorFrame : public TTouchFrame {
public:
    explicit TVantleExpCompressorFrame(TComponent* AOwner);

    int32_t CompressorType = 0;
    // Controls of the concrete frame (owned by the frame).
    tIndicator32* FiltersGraph = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXLabel32* StereoLinkLabel = nullptr;

    virtual tIndicator32* GetAssociatedButton(int32_t aRotaryMessageHeader) = 0;
    virtual void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) = 0;
    virtual void GetMeters(tVMeter32*& MonoInputMeter, tVMeter32*& LeftInputMeter, tVMeter32*& RightInputMeter,
                           tVMeter32*& SurroundInputMeter) = 0;
    virtual void GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) = 0;
    virtual void GetThresholdIndicators(tVSlider32*& CompIndicator, tVSlider32*& GateIndicator) = 0;
    virtual void MoveMeterLabels(int32_t GRPos) = 0;
    virtual void MoveReadoutLabels(int32_t GRPos) = 0;

    // The concrete frames' controls use these; the owning form handles the change.
    void ControllerChange(TObject* Sender);
    void ReadoutValueChange(TObject* Sender);
};

} // namespace zx
