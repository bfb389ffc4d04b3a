#pragma once
// The two solo busses (module type 23 on the two solo channels): the list of active solos,
// exclusive and additive soloing, solo clear, AFL/PFL, solo in place, dual AFL/PFL, the
// auto-solo list, the solo delay and width, the listen socket, the ovra solo of a buss, and
// the audio sources the solo bus feeds into the monitor matrix. The channel solos themselves
// are switched by the fader, control-group, aux-send and insert-rack modules, which report
// every change through ActivateSolo.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/Controller.h"
#include "foundation/Listeners.h"
#include "foundation/Module.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "modules/CRModule.h"

namespace zx {

class tChannel;

// The widest a solo bus may be made (solo mode 7 and 8 are applied as 6).
inline constexpr int32_t MaxSoloWidth = 6;
// Outputs of the monitor matrix the solo busses feed outside broadcast mode: 8 per solo
// buss from 0, and the headphones (2 signals) from 14.
inline constexpr int32_t SoloMatrixOutputsPerBuss = 8;
inline constexpr int32_t HeadphoneMatrixOutput = 14;
// The control room channel (the headphones' source when the solo feeds them).
inline constexpr uint16_t ControlRoomChannelID = 0x0800;

class tSoloModule : public tModule {
public:
    tSoloModule(tChannel* Channel, const tControlID& aID);
    ~tSoloModule() override;

    // Controller references by parameter; null when the definition lacks one.
    tController* SoloTrimControl = nullptr;          // 60 "solo trim", dB
    tController* SoloClearControl = nullptr;         // 3 "solo clear": on while a solo is active
    tController* SoloAFLControl = nullptr;           // 4 "solo afl": 0 PFL, 1 AFL
    tController* SoloInPlaceControl = nullptr;       // 6 "solo in-place"
    tController* SoloSingleControl = nullptr;        // 5 "solo single": exclusive solos
    tController* SoloModeControl = nullptr;          // 2 "solo mode": the bus width
    tController* AutoSoloEnabledControl = nullptr;   // 9 "auto-solo enabled"
    tController* NoSoloSourceControl = nullptr;      // 0 "no solo source": channel ID in the high word
    tController* ToHeadphonesControl = nullptr;      // 15 "solo to headphones"
    tController* ToSpeakersOffControl = nullptr;     // 16 "solo to speakers off"
    tController* DelayControl = nullptr;             // 8 "solo delay", seconds
    tController* DelaySwitchControl = nullptr;       // 7 "solo delay on"
    tController* DualSoloLCDControl = nullptr;       // 17 "dual solo on LCD"
    tController* ListenSocketControl = nullptr;      // 18 "listen socket": channel ID in the high word
    tController* OvraSoloRouteControl = nullptr;     // 19 "ovra solo buss": channel ID in the high word
    tController* OvraSoloOnControl = nullptr;        // 20 "ovra solo active"

    // The last aux, group or matrix-output solo a user pressed (not owned).
    tController* LastOutputSoloControl = nullptr;
    // The no-solo source ([0], from "no solo source") and the solo source ([1], from the
    // solo channel); either may be absent.
    std::array<std::unique_ptr<tAudioSource>, 2> AudioSources;
    // The source connected to the monitor matrix now: one of the two above, the listen
    // source or none (not owned).
    tAudioSource* CurrentSource = nullptr;
    // A mono source built from the listen socket.
    std::unique_ptr<tAudioSource> ListenSource;
    // The socket channel listened to (not owned); null when none.
    tChannel* ListenSocket = nullptr;
    // The solo controllers that are on, in the order they were switched on (not owned).
    tPXList<tController, tController*> ActiveSolos{32, "ActiveSolos"};
    // Input channels soloed while solo in place is active.
    int32_t InputsSoloedCount = 0;
    // The widest the solo bus may be.
    int32_t MaxSignals = 0;
    int32_t nInputsReserved = 0;

    std::string ClassName() const override { return "tSoloModule"; }

    // 0 for solo 1, 1 for solo 2.
    int32_t SoloIndex() const { return ID.Channel; }

    // ---- Overrides ----
    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    tEngineHeader ResultSignalID() const override;
    void ProcessOutput(tController& Controller) override;

    // ---- What other modules ask of a solo module (tModule virtuals) ----
    void ActivateSolo(tController& Solo) override;
    bool SoloInPlaceActive() const override;
    int32_t InputsSoloed() const override;
    std::vector<tChannel*> ActiveSoloChannels() const override;
    void SetSoloAFL() override;
    void UpdateSoloNodes(uint8_t StereoMode) override;
    void SetListenSocket(tChannel* Socket) override;
    uint16_t OvraSoloBussID() const override;
    void ForgetModule(const tModule& Module) override;
    tAudioSource* CurrentMatrixSource() const override { return CurrentSource; }
    // Source becomes the current source of the monitor matrix (null: none), then its nodes.
    void SetMatrixInputs(tAudioSource* Source) override;
    void ResendInputs() override;
    bool MatrixSwitchedToSolo() const override;

    // ---- Steps ----
    // Switches on the solos of the auto-solo list that belong to this bus.
    void ActivateSoloSafe();
    void SendDelay();
    void SetMatrixNodes();
    // Broadcast mode: the control room's matrix goes to solo or back to its sources.
    void CallSwitchMatrixUsage();
    // After a solo width change: active solos cleared, the channel rebuilt at the new width.
    void SwitchMonoStereo();
    // The meters of Module get their engine addresses again.
    void ChangeMeters(tModule& Module);
    void ConnectHeadphones(bool Connect);
    void ConnectListenMatrix();
    // Every input channel sends its mute again (solo in place mutes the unsoloed inputs).
    void SetInPlaceMutes();
    void BuildSoloSource();
    void BuildNoSoloSource();
    void ActivateOvraSolo(bool IsActive);
    // Switches every active solo off, the last first ("solo clear" released).
    void ClearSolos();

private:
    void BindControllers();
    void ProcessNoSoloSource();
    void ProcessSoloMode(tController& Controller);
    void ProcessSoloClear(tController& Controller);
    void ProcessSoloInPlace(tController& Controller);
    void ProcessDelaySwitch(tController& Controller);
    void ProcessOvraSolo();
    void SoloSwitchedOn(tController& S, bool& ResendMutes);
    void SoloSwitchedOff(tController& S, bool& ResendMutes);
    // Source Index (0 no-solo, 1 solo) rebuilt from Channel for the channel's width; when the
    // old one was current, the new one takes its place in the matrix.
    void RebuildSource(size_t Index, tChannel* From);
    // Whether the channel is listed in the auto-solo list of this bus.
    bool AutoSoloListed(const tChannel* Channel) const;
    // The other solo module; null when it does not exist.
    tSoloModule* Other() const;
    tAudioSource* NoSoloSource() const { return AudioSources[0].get(); }
    tAudioSource* SoloSource() const { return AudioSources[1].get(); }
};

// The console-wide solo state of the session: solo in place (both busses share the switch),
// and in broadcast mode whether the control room's monitor matrix is switched to solo; and the
// changes of its solo busses that several views follow, which go with the session.
struct tSoloState : tSessionPart {
    bool SoloInPlaceActive = false;
    bool MatrixSwitchedToSolo = false;
    // Solo in place switched: the solo channel forms and the floating solo meters show their
    // meters again.
    tListenerList<> SoloInPlaceChanged{"Solo.SoloInPlaceChanged"};
    // The ovra solo went on or off: the info bars show the session status again.
    tListenerList<> OvraSoloChanged{"Solo.OvraSoloChanged"};
    // AFL/PFL changed on a console with dual AFL/PFL: the strips show their row switches again.
    tListenerList<> SoloAFLChanged{"Solo.SoloAFLChanged"};
};
tSoloState& SoloState();
// The running session's lists.
tListenerList<>& SoloInPlaceChanged();
tListenerList<>& OvraSoloChanged();
tListenerList<>& SoloAFLChanged();

// Solo module k (0 solo 1, 1 solo 2); null when it does not exist.
tSoloModule* SoloModuleAt(int32_t k);

// The widest solo bus of solo module k: B is the engine's buss count, FirstEngineChannel the
// solo channel's first engine channel (solo 2) and SoloEngineBuss the console's (solo 1).
int32_t SoloMaxSignals(int32_t k, int32_t B, int32_t SoloEngineBuss, int32_t FirstEngineChannel);
// The width a solo mode is applied as: 0 as 2, limited to 1..6.
int32_t SoloWidthOf(float SoloMode);

} // namespace zx
