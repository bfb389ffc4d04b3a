#pragma once
// The modules through which a channel feeds the mix busses: the aux send (one per aux
// output, with the aux node's nodal processor, node solo, pan link and KLANG parameters),
// the group send (the routes and levels to every group output) and the matrix send (one per
// matrix output). Their engine messages are mix-node messages: the header's address is the
// destination buss signal, its Channel the source signal, the Parameter what is set.
#include <cstdint>

#include "foundation/Controller.h"
#include "foundation/Module.h"

namespace zx {

class tChannel;

// Parameters of the mix-node messages.
inline constexpr uint8_t NodeGainParameter = 36;     // linear gain, float bits
inline constexpr uint8_t NodeOffParameter = 37;      // 1 off, 0 on
inline constexpr uint8_t NodeSourceParameter = 38;   // source point
inline constexpr uint8_t NodeInsertParameter = 40;   // nodal insert channel, -1 none

// The source-point offset of a channel whose insert sits after the fader.
inline constexpr uint16_t PostFadeInsertOffset = 0x600;

// ---- Aux send (module type 2; the Band byte is the aux number) ----

class tAuxSendModule : public tModule {
public:
    tAuxSendModule(tChannel* Parent, const tControlID& aID);

    // The narrow fields first: they start in the tail of the module base (a show holds an
    // aux send per aux on every input).
    uint8_t AuxStereoMode = 1;
    uint16_t NodalProcessorID = 0;
    // The engine buss of the aux; -1 while the aux output or its engine channel is missing.
    int32_t AuxBussID = -1;
    bool NodalSoloActivatedChannelSolo = false;
    bool HardMuted = false;

    // Controller references, null when the definition lacks the parameter.
    tController* OnControl = nullptr;               // 2 "send on"
    tController* MuteControl = nullptr;             // 6 "send mute"
    tController* NodeSoloControl = nullptr;         // 10 "send nodal solo"
    tController* GainControl = nullptr;             // 1 "send level"
    tController* PanControl = nullptr;              // 3 "send pan"
    tController* PanLinkControl = nullptr;          // 5 "send pan link": 0 off, 1 linked, 2 reverse
    tController* PrePostControl = nullptr;          // 4 "send pre-post"
    tController* NodalInsertControl = nullptr;      // 8 "nodal proc on": 0 none, 1 bypassed, 2 inserted
    tController* SafeControl = nullptr;             // 242 "aux node safe"
    tController* KlangModeControl = nullptr;        // 11
    tController* KlangGainControl = nullptr;        // 12
    tController* KlangUnmuteControl = nullptr;      // 13
    tController* KlangMuteControl = nullptr;        // 18
    tController* KlangAzimuthControl = nullptr;     // 14
    tController* KlangElevationControl = nullptr;   // 15
    tController* KlangWidthControl = nullptr;       // 16
    tController* KlangSoloControl = nullptr;        // 17

    std::string ClassName() const override { return "tAuxSendModule"; }

    // ---- Overrides ----
    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ControllerTouch(tController& Controller, bool Touched) override;
    void ProcessOutput(tController& Controller) override;
    bool GetNodalSoloActivatedChannelSolo() const override { return NodalSoloActivatedChannelSolo; }
    void SetNodalSoloActivatedChannelSolo(bool On) override { NodalSoloActivatedChannelSolo = On; }
    void ProcessHardMute(bool IsHardMuted) override;
    void SetNodalProcessorSafe(bool IsSafe) override;
    uint16_t GetNodalProcessorID() const override { return NodalProcessorID; }
    void SendNodalProcessor(bool ClearingBeforeReallocation) override;
    void ProcessPrePost() override;
    // Sets the bypass of every EQ and dynamics module of the nodal processor.
    void BypassNodalProcessor(bool Bypassed) override;

    // ---- Operations used by the nodal processor pool, the solo modules and the forms ----
    void SetNodalProcessor(uint16_t ProcessorID);
    using tModule::SetSoloCoefficients;
    void SetSoloCoefficients(int32_t nSolo);
    void ClearSoloCoefficients(int32_t nSolo);
    void RefreshSoloCoefficients();
    // The send level as linear gains into the left and right aux signals.
    void GetSendLevels(float& LeftGain, float& RightGain) const;
    // The source point of the send.
    int32_t GetNodeMode() const;
    // The first engine channel of the nodal processor; -1 when none is inserted.
    int32_t GetNodalChannel() const;

    // ---- Steps ----
    void ProcessAuxOn(tController& Controller);
    void ProcessLevels(tController& Controller);
    void ProcessPanLink();
    void SoloNode(bool Soloed);
    void ProcessKlangMode();

private:
    void BindControllers();
    bool NodeSoloOn() const;
    // The solo busses (0, 1) the node solo feeds.
    bool FeedsSoloBuss(int32_t nSolo) const;
    // The source signals a send pans: 1 on channels other than inputs, else the width.
    int32_t SourceWidth() const;
    // The unpanned send gain.
    float SendGain() const;
    // The level or pan change of Controller to the engine.
    void SendLevels(const tController& Controller);
    void ProcessKlangParameter(tController& Controller);
    // The KLANG copies between the aux send and KLANG apply to this change.
    bool CopiesKlang(const tController& Controller, bool AuxToKlang) const;
};
// An aux send takes a slot of the console store of its size, one per aux on every input.
static_assert(sizeof(tAuxSendModule) <= 280, "a larger aux send costs a show megabytes");

// ---- Group send (module type 3) ----

class tGroupSendModule : public tModule {
public:
    tGroupSendModule(tChannel* Parent, const tControlID& aID);

    tController* JoinLeaveControl = nullptr;          // 222 "join-leave group"
    tController* BussRouteReadoutControl = nullptr;   // 10 "groups", a readout
    bool Resending = false;

    std::string ClassName() const override { return "tGroupSendModule"; }

    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
    void CheckJoinLeave() override;

    // Switches the channel's mix-minus off when it takes its signal from a group the channel
    // no longer routes to.
    void CheckMixMinus(uint8_t BussID);
    // Every group of the join-group selection is routed (Joining) or not.
    void JoinLeaveGroups(bool Joining);

private:
    void ProcessGroupRoute(tController& Controller, tChannel& Target);
    void ProcessSendLevel(tController& Controller, const tChannel& Target);
};

// ---- Matrix send (module type 6; the Band byte is the matrix output's number) ----

class tMatrixSendModule : public tModule {
public:
    tMatrixSendModule(tChannel* Parent, const tControlID& aID);

    tController* GainControl = nullptr;          // 36 "send level"
    tController* OnControl = nullptr;            // 37 "send on"
    tController* DelayControl = nullptr;         // 8 "send delay", seconds
    tController* DelaySwitchControl = nullptr;   // 7 "send delay on"
    bool Resending = false;

    std::string ClassName() const override { return "tMatrixSendModule"; }

    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;

private:
    // The talkback input feeds matrix input 31 unless the console has 32 matrix inputs.
    bool TalkbackToMatrixInput() const;
    void SendDelay();
};

} // namespace zx
