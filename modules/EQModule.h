#pragma once
// The parametric EQ of a channel: four bands, or eight on the outputs whose first four can
// work as dynamic bands, with the in, safe and EQ/dynamics order switches. Curve choices are
// held to what each band and console model allows, bands 5 to 8 pair up, and every change
// becomes the engine messages of each signal.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "foundation/Module.h"

namespace zx {

class tEQModule : public tModule {
public:
    // The controllers of one band, in this order.
    enum tBandControl : uint8_t { bcOn, bcCurve, bcFrequency, bcQ, bcGain, bcSymmetricQ, BandControlCount };
    static constexpr int32_t MaxBands = 8;
    static constexpr int32_t DynamicBands = 4;

    tEQModule(tChannel* Channel, const tControlID& aID);

    // Each null when the definition lacks it.
    tController* OnControl = nullptr;   // "eq in"
    std::array<std::array<tController*, BandControlCount>, MaxBands> BandControls{};
    std::array<tController*, DynamicBands> DynModeControls{};   // over/under
    std::array<tController*, DynamicBands> AttackControls{};
    std::array<tController*, DynamicBands> ReleaseControls{};
    std::array<tController*, DynamicBands> DynamicMeters{};     // gain reduction
    // Set while a nodal processor bypasses the module.
    bool NodalBypass = false;

    std::string ClassName() const override { return "tEQModule"; }

    // ---- Overrides ----
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ResendControllers() override;
    bool ProcessingActive() const override;
    void ProcessOutput(tController& Controller) override;
    bool DynamicEQ(uint8_t Band) const override;
    bool DynEQOrder() const override;
    void BypassNodalProcessor(bool IsBypassed) override;

    // ---- Operations ----
    void SwitchEQDynamicsOrder(bool DynEQ);
    void ProcessDynamicEQ(tController& Controller);
    bool DynamicEQActive() const;
    void ProcessSafe(bool IsSafed);

    // ---- Steps (public for the tests) ----
    // Keeps the curve at 1 or Choice; any other choice becomes Choice, or 1 when the curve
    // was Choice already.
    void CheckCurveChoice(tController& Curve, int32_t Choice);
    // As CheckCurveChoice, then the partner band of a pair takes the same curve.
    void CheckPairedCurve(tController& Curve, int32_t Choice);
    // The band's curve word: the curve, 8 for a symmetric Q on curve 1, 256 for a dynamic band.
    void SendCurve(tController& Controller);

private:
    void BindControllers();
    tController* BandControl(int32_t Band, tBandControl Kind) const;
    void ProcessCurve(tController& Curve);
    void ProcessFrequency(tController& Frequency);
    // Sets a controller the band rules couple to this change: from a recall as an output
    // value only, otherwise at once from the surface.
    void SetCoupled(tController& Target, float Value, bool FromRecall);
    // The value of Controller for every signal, as a float.
    void SendFloat(const tController& Controller, float Value);

    // Band 0..3 works as a dynamic band.
    std::array<bool, DynamicBands> FDynamicEQ{};
    // The state of the EQ/dynamics order switch.
    bool FDynEQOrder = false;
};

} // namespace zx
