#pragma once
// The control room (module type 24, the one module of the monitoring channel): which monitor
// sources feed the monitor matrix, which of the speaker sets A, B and C its outputs go to,
// with their gains, dim, mute, delays, inserts and speaker solos, the two headphone outputs,
// the five monitor toggles, the console-wide automation switches, and the "surface offline"
// and "return to audio" pair that holds the engine messages and can go back to the state
// from before going offline. The module owns the console's monitor matrix.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Controller.h"
#include "foundation/Listeners.h"
#include "foundation/Module.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/MonitorSources.h"
#include "modules/SnapshotRecallCalls.h"

namespace zx {

class tChannel;

// The internal output sockets of the left and right headphones (port 77, sockets 2 and 3).
inline constexpr std::array<uint16_t, 2> HeadphoneSocketIDs = {19714, 19715};
// The program's exit code of the "Restart" command: the engine keeps its monitor matrix.
inline constexpr int32_t RestartExitCode = 110;

class tCRModule : public tModule {
public:
    tCRModule(tChannel* Parent, const tControlID& ID);
    // Releases the held engine messages and, unless the program restarts, the monitor matrix.
    ~tCRModule() override;

    // Controller references, null when the definition lacks the parameter.
    tController* SpeakerStereoModeControl = nullptr;   // 2 "monitor_mode"
    tController* HeadphoneLevelControl = nullptr;      // 68, dB
    tController* HeadphoneMuteControl = nullptr;       // 69
    tController* SpeakerLevelControl = nullptr;        // 72, dB
    tController* SpeakerMuteControl = nullptr;         // 73: 1 mutes; 2 shows the dim
    tController* DimSwitchControl = nullptr;           // 78 "dim on"
    tController* DimLevelControl = nullptr;            // 79, dB
    tController* TalkDimControl = nullptr;             // 32 "talk dim level", dB
    tController* EngineOfflineControl = nullptr;       // 70 "surface offline"
    tController* ReturnToAudioControl = nullptr;       // 71
    tController* AllAuxControl = nullptr;              // 67
    tController* AutoOnControl = nullptr;              // 23 "automation on"
    tController* AutoRecControl = nullptr;             // 21 "all rec"
    tController* AutoPlayControl = nullptr;            // 22 "all play"
    tController* SourceSingleControl = nullptr;        // 101
    tController* MonoControl = nullptr;                // 74
    tController* SpeakerSoloMuteControl = nullptr;     // 102: 0 mutes, else solos
    tController* HeadphonesSourceControl = nullptr;    // 111, a route
    // 103..110 by parameter - 103: Left, -, Centre, -, Right, Sl, Sr, LFE.
    std::array<tController*, 8> SpeakerSoloControls{};
    // 75..77: speaker buttons A..C.
    std::array<tController*, 3> SpeakerControls{};
    // [0] 80 "speaker insert", [1..12] 81..92 "source 1".."source 12", [13] 66 "speaker delay".
    std::array<tController*, 14> SourceControls{};
    // The last monitor toggle executed (0..4), -1 none.
    int32_t CurrentToggle = -1;
    // The active speaker button 1..3, 0 none.
    int32_t CurrentSpeaker = 0;
    // The talkback channels (by channel number) whose talk switch is on: the talk dim applies.
    std::bitset<8> TalkActive;
    // A talkback channel's talk switch: the set gains or loses it and the talk dim applies again.
    void SetTalkbackActive(int32_t nTalkback, bool Active) override;
    // The source buttons that are on.
    std::bitset<16> SourcesSelected;

    std::string ClassName() const override { return "tCRModule"; }

    void ResendControllers() override;
    // The monitoring channel's result: the base result with Module 10.
    tEngineHeader ResultSignalID() const override;
    // The result with the band added to the Band word (and Parameter 203 for a band above 0):
    // band 0 the speaker outputs, 1 the pre-insert outputs, 2 the insert sends.
    tEngineHeader GetResultSignalID(uint8_t aBandID) const override;
    void ProcessOutput(tController& Controller) override;
    void SwitchMatrixUsage(bool ForSolo) override;
    bool AnySourceSelected() const override { return SourcesSelected.any(); }

    // The console's automation tally on "all rec" and "all play" (0 off, 1 lit, 3 flashing).
    void AutoTally(uint8_t Record, uint8_t Play) override;
    // A route changed: the speaker returns and the monitor sources that use it connect again.
    void RerouteInputs(int32_t aRoute) override;

    // The monitor matrix this module owns.
    tMonitorMatrix& Matrix() const { return *FMatrix; }
    // The left (0) or right (1) headphone socket channel; null when the console has none.
    tChannel* HeadphoneSocket(int32_t Index) const;

    // ---- Speakers, sources and headphones (also called by the monitoring screens) ----
    // Makes speaker button nSpeaker (1..3; 0 none) the current one.
    void SwitchSpeakers(int32_t nSpeaker);
    void SendSpeakerGains(const tSpeakers& Speakers, bool IsOn);
    void SendSpeakerDelays(const tSpeakers& Speakers);
    void ResendCurrentSpeakerOutputs();
    // Routes the set's outputs, insert sends and returns from the control room; a route
    // whose destination has no route controller is cleared in the set.
    void ConnectSpeakers(tSpeakers& Speakers);
    void DisconnectSpeakers(const tSpeakers& Speakers);
    void ConnectReturns(const tSpeakers& Speakers);
    void DisconnectReturns(const tSpeakers& Speakers);
    void UseReturnSockets(const tSpeakers& Speakers, bool InUse);
    // Every monitor source of source button nSource joins (or leaves) the matrix.
    void ConnectSource(int32_t nSource, bool Connect);
    void CancelSpeakerSolos();
    void ConnectHeadphones(bool Connect);

private:
    std::unique_ptr<tMonitorMatrix> FMatrix;
    // Taken when the surface goes offline, with the snapshot positions of that moment.
    std::unique_ptr<tHeldSnapshot> FOfflineSnapshot;
    int32_t FOfflineSnapshotIndex = -1;
    int32_t FOfflineSetlistIndex = -1;

    tSpeakers* CurrentSpeakers() const;
    uint8_t StereoMode() const;
    bool IsOn(const tController* Control) const { return Control && Control->OutputValue != 0; }

    void SwitchSource(int32_t n);
    bool SwitchSourceButton(int32_t n, bool isOn);
    bool CanConnectSource(int32_t n) const;
    void SwitchSpeakerSocketsActive(const tSpeakers& Speakers, bool IsActive);
    void SetChannelPath();
    void ExecuteToggle(int32_t n);
    void SwitchSpeakerSolos();

    void ProcessAllAutoModes(tController& Controller);
    void ProcessSurfaceOffline(tController& Controller);
    void ProcessReturnToAudio(tController& Controller);
    void ProcessHeadphoneLevel();
    void ProcessSpeakerLevel(const tController& Controller);
    void ProcessSpeakerDelay(const tController& Controller);
    void ProcessSpeakerInsert(const tController& Controller);
    // One speaker destination takes the control room's route R (Active: the current set).
    void ConnectDestination(int32_t& Destination, int32_t R, bool Active);
};

// The engine went offline or back to audio: the info bars show their values again.
tListenerList<>& EngineOfflineChanged();

// While the engine is offline, a recall lights the control room's "return to audio" key: its
// output only, for pressing it is what restores the state from before going offline.
void OfferReturnToAudio();

// The running console's control room channel (ID 2048), or null. Looked up each time: a load
// replaces the console while the windows that show the control room stay.
tChannel* ControlRoomChannel();
// The channel's control room module, or null.
tCRModule* ControlRoomOf(const tChannel* Channel);

} // namespace zx
