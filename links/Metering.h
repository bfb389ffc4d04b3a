#pragma once
// The meter lists. tDMAList holds every meter controller sorted by the engine address of the
// signal it meters; the distinct addresses form the meter index the engine is told, and the
// engine's meter blocks update every controller of an address. tBridgeList drives the eight
// LED meters of the meter bridge. Both only refer to their controllers: a controller that goes
// is taken out of them first. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"

namespace zx {

class tController;
class TUDPMeterSender;

inline constexpr int32_t MeterListCapacity = 8192;

// A listed meter: the controller (not owned) and the address it is sorted under, which is
// its AudioID when it was listed.
struct tMeterEntry {
    tController* Meter = nullptr;
    tEngineHeader Key;
};

class tDMAList : public tSortedList<tMeterEntry, tEngineHeader> {
public:
    tDMAList();
    ~tDMAList() override;

    bool Active = false;
    // "maximum meters exceeded"
    bool Overflowed = false;
    bool NeedStarting = false;
    bool SuspendRestart = false;
    bool StopAcknowledged = true;
    uint32_t DiscardCount = 0;
    uint32_t FailCount = 0;
    std::array<uint32_t, 4097> MetersBuf{};
    std::array<uint16_t, 8194> CycleMeterBuf{};
    std::array<int16_t, 8194> CycleMeterInc{};
    bool CycleMeters = false;
    uint32_t NetworkMeterIndex = 0;
    int32_t MinMeterLevel = 0;
    // Per meter index the list position of the first controller of its address.
    tIntegerList MeterIndex{MeterListCapacity, "MeterIndex"};
    std::unique_ptr<TUDPMeterSender> UDPClient;
    uint32_t NetworkMeterCycleIndex = 0;
    uint32_t SendMeterPairing = 0;
    std::array<uint32_t, 513> DllNetworkMeterBuffer{};
    uint32_t DllNetworkMeterBufferIndex = 0;

    tEngineHeader KeyOf(const tMeterEntry& Entry) const override { return Entry.Key; }
    std::string ClassName() const override { return "tDMAList"; }
    tController* Meter(int32_t Index) const { return Items(Index)->Meter; }

    int32_t FindMeter(const tController& Controller) const;
    void AddMeter(tController& Controller);
    void DeleteMeter(tController& Controller);
    void ChangeMeter(tController& Controller, const tEngineHeader& SignalSource);
    void RemoveMeter(tController& Controller);
    void ChangeAudioID(const tEngineHeader& OldAudioID, const tEngineHeader& NewAudioID);

    void BuildMeterIndex();
    void Send();
    void Start();
    void Stop();
    void ReceiveMeterCountAck(uint32_t aMeterCount);
    void SetCycleMeters(bool Cycle);
    bool MetersNetworked() const;
    // The meter timer's tick; true for a normal one.
    bool Processed();
    // A meter block from the engine: MeterCount meter words (index, peak, level), the first
    // meter's number in MeterStart. Words beyond Buffer are not read.
    void StreamerBlock(std::span<const uint32_t> Buffer, uint32_t MeterStart, int32_t MeterCount);
    // The controller at Position and the following ones of the same address.
    void UpdateMeters(int32_t Position, int32_t vLevel, int32_t vPeak);
    bool UpdatedMeter(tController& Controller, int32_t vLevel, bool NetworkTally, int32_t vPeak);
    void ClearMeter(tController& Controller);
    void ClearMeters();

    void ServiceNetworkMeters();
    void RequestAllNetworkMeters();
    void UpdateMeterFromNetwork(tController& Controller, int32_t vLevel, int32_t vPeak);
    void FinishUpdatingMetersFromNetwork();
    void SendRemoteDLLMeterMapping();
    void Report() const;

    // The meter kind: the definition's default, rounded.
    static int32_t MeterKind(const tController& Controller);

private:
    // The position of the controller, or -1; a controller listed under an address that is
    // no longer its AudioID is found as well.
    int32_t Position(const tController& Controller) const;
    void Take(int32_t Position);
    void SendMapping(bool StopWhenRestarting);
    void RestartCycle();
    std::string MeterLine(int32_t Position) const;

    // Who is listed, so that a controller that goes is looked up only when it is here.
    std::unordered_set<const tController*> FMembers;
    tSubscription FGoing;
};

// The meter bridge: two signal sources per LED meter (left, right), or a multi-meter that
// shows the loudest of a list of controllers.
class tBridgeList {
public:
    static constexpr int32_t Entries = 16;

    tBridgeList();
    ~tBridgeList();

    bool NeedSending = false;
    int32_t SignalCount = Entries;
    std::array<tEngineHeader, Entries> SignalSources{};

    // 8 - nMeter on surface 0; -1 (invalid) otherwise.
    static int32_t MeterNumber(int32_t nWS, int32_t nMeter);
    // The entry is empty, or the index is outside 0 to 15.
    bool Unused(int32_t Index) const;
    bool IsMultiMeter(int32_t aMeterNumber) const;
    // The members of a multi-meter (not owned), or null.
    const std::vector<tController*>* MultiMeterMembers(int32_t aMeterNumber) const;

    void ChangeMeter(int32_t nWS, int32_t nMeter, uint16_t StereoInc, const tEngineHeader& SignalSource);
    void ClearMeter(int32_t nWS, int32_t nMeter);
    void CreateMultiMeter(int32_t nWS, int32_t nMeter, int32_t aMeterCount);
    void AddMultiMeter(int32_t nWS, int32_t nMeter, tController& aMeter);
    void DeleteMultiMeter(int32_t nWS, int32_t nMeter);
    void UpdateMultiMeter(int32_t nWS, int32_t nMeter);
    void SendMultiMeter(int32_t aMeterNumber);
    static uint32_t LEDbitmap(int32_t Level, int32_t Peak);
    void Send();
    void ClearMeters();
    void ClearOverrides();
    void CheckNeedSending();

private:
    struct tMultiMeter {
        int32_t nWS = 0, nMeter = 0;
        std::vector<tController*> Members;   // not owned
    };
    void FreeMultiMeter(int32_t aMeterNumber);
    void Forget(const tController& Controller);

    // Per meter number the multi-meter that its right entry refers to.
    std::array<std::unique_ptr<tMultiMeter>, Entries / 2> FMultiMeters;
    tSubscription FGoing;
};

// The current level of every indexed meter to the remote-control library, in one block.
void SendRemoteDLLMeters();

// The unit's lists; made at first use, fresh after a unit reset.
tDMAList& DMAList();
tBridgeList& BridgeList();

} // namespace zx
