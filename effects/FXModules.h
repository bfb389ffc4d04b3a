#pragma once
// The effect module of an FX channel: claims FX engine channels and DSP resources for its
// program, loads the program into the engine when its "fx resource" controller changes, and
// turns controller changes into the engine parameters of its effect family.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/Controller.h"
#include "modules/GraphicEQModule.h"

namespace zx {

class tFXModule : public tGraphicEQModule {
public:
    tFXModule(tChannel* Parent, const tControlID& ID);
    ~tFXModule() override;

    uint16_t ResourceID = 0;         // the program loaded; 0 none
    bool ResourceLoaded = false;     // a program resource block is at hand
    uint8_t EngineFXtype = 0;
    uint8_t SignalsAllocated = 0;
    // Whether the DSP account took this module's share; only then is it given back.
    bool ResourcesAllocated = false;

    std::string ClassName() const override { return "tFXModule"; }
    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;

    void ReprocessOtherInputs();
    void SilenceAudio(bool Silent);
    void SendFXType(bool Clear);
    void LoadFXResource(uint16_t ProgramID);
    void SendFXResource();
    void ChangeFXResource(uint16_t ProgramID);

protected:
    // The module holds FX engine channels.
    bool HasEngineChannel() const;
    // The controller's value within its range.
    static float EngineValue(const tController& Controller);
    void Send(const tEngineHeader& Header, float Value) const;
    // Header for signal 0 with Parameter replaced.
    tEngineHeader HeaderWith(const tControlID& ID, uint8_t Parameter, int32_t Signal = 0) const;
    // This module's header, with engine parameter From sent as To (a program that keeps one
    // parameter at another place).
    tEngineHeader HeaderMoving(const tControlID& ID, int32_t Signal, uint8_t From, uint8_t To) const;

private:
    struct tClaim {
        uint16_t ProgramID = 0;
        uint8_t EngineFXtype = 0;
        uint8_t Signals = 0;
        bool Allocated = false;
    };
    tFXModule(tChannel* Parent, const tControlID& ID, tClaim Claim);
    static tClaim ClaimChannels(tChannel* Parent, const tControlID& ID);
    std::vector<uint8_t> FResourceData;
};

class tFXSimpleDelayModule : public tFXModule {
public:
    tFXSimpleDelayModule(tChannel* Parent, const tControlID& ID);
    tController* DelayControl = nullptr;
    tController* GlobalTapTempoControl = nullptr;
    tController* GlobalTempoRatioControl = nullptr;
    uint32_t TempoCount = 0;

    std::string ClassName() const override { return "tFXSimpleDelayModule"; }
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
    void ReceiveGlobalTapTempo(float Seconds);

protected:
    float DelayMaximum() const;
};

class tFXStudioDelayModule : public tFXSimpleDelayModule {
public:
    tFXStudioDelayModule(tChannel* Parent, const tControlID& ID);
    tController* FeedbackControl = nullptr;
    tController* CrossFBSwitch = nullptr;
    std::string ClassName() const override { return "tFXStudioDelayModule"; }
    void ProcessOutput(tController& Controller) override;
};

class tFXTenTapDelayModule : public tFXSimpleDelayModule {
public:
    tFXTenTapDelayModule(tChannel* Parent, const tControlID& ID);
    tController* EchoesControl = nullptr;
    tController* RampControl = nullptr;
    tController* SpreadControl = nullptr;
    std::string ClassName() const override { return "tFXTenTapDelayModule"; }
    void ResendControllers() override;
    void ProcessOutput(tController& Controller) override;
    void SendTapLevels();
};

class tFXEnhancerModule : public tFXModule {
public:
    tFXEnhancerModule(tChannel* Parent, const tControlID& ID);
    tController* HiBoostControl = nullptr;
    tController* LoListenControl = nullptr;
    tController* MidListenControl = nullptr;
    tController* HiListenControl = nullptr;
    std::string ClassName() const override { return "tFXEnhancerModule"; }
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;

private:
    void ListenUpdate();
};

class tFXChorusModule : public tFXModule {
public:
    using tFXModule::tFXModule;
    std::string ClassName() const override { return "tFXChorusModule"; }
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
};

class tFXPitchModule : public tFXModule {
public:
    using tFXModule::tFXModule;
    std::string ClassName() const override { return "tFXPitchModule"; }
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
};

class tFXReverbModule : public tFXModule {
public:
    tFXReverbModule(tChannel* Parent, const tControlID& ID);
    tController* DecayTimeControl = nullptr;
    std::string ClassName() const override { return "tFXReverbModule"; }
    void ProcessOutput(tController& Controller) override { (void)Controller; }
};

class tFXfReverbModule : public tFXModule {
public:
    using tFXModule::tFXModule;
    std::string ClassName() const override { return "tFXfReverbModule"; }
    void ProcessOutput(tController& Controller) override;
};

// The effect module of the class the ID's Band (the program number) chooses.
std::unique_ptr<tModule> CreateFXModule(tChannel& Parent, const tControlID& ID);

// The program resource blocks by program ID (8-byte key/value entries, ended by key 0). The
// program ships none; tests put blocks in and take them out again.
std::span<const uint8_t> FXProgramResource(uint16_t ProgramID);
void SetFXProgramResource(uint16_t ProgramID, std::vector<uint8_t> Block);
void ClearFXProgramResources();

} // namespace zx
