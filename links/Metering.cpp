/*
 * Keeps the console's level meters in step with the audio engine and drives the LED bars of the
 * bridge. Controllers are sorted by signal ID, so those metering one signal stand side by side and
 * the engine meters that signal once; its index leads each level word back to the whole run. A
 * change to a running list only sets a flag, and Processed, called repeatedly, then stops the
 * engine's metering, waits for the acknowledgement and starts it again. Levels end in
 * UpdatedMeter, which stores them in the controller and tallies screens, surfaces, macros and the
 * bridge. The bridge list gathers its own changes until CheckNeedSending.
 */
#include "links/Metering.h"

#include <algorithm>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Names.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "foundation/SharedState.h"
#include "foundation/SurfaceCalls.h"
#include "foundation/Upward.h"
#include "links/EngineMessages.h"
#include "links/MeterDisplayCalls.h"
#include "links/MeterMacroCalls.h"
#include "links/MeterRemoteCalls.h"
#include "links/NetMessages.h"
#include "links/UDPMeterUnit.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Engine message types of the meter lists (module 12).
constexpr uint16_t mtMeterSource = 3080;
// A count of 0 stops the engine's metering and any other count starts it; the engine's answer
// arrives in ReceiveMeterCountAck.
constexpr uint16_t mtMeterCount = 3081;
constexpr uint16_t mtBridgeSource = 3092;
constexpr uint16_t mtBridgeCount = 3093;
constexpr uint16_t mtBridgeBrightness = 3094;
// Sent in two forms: one 32-bit word for a single bar (SendMultiMeter) and a block of eight such
// words (ClearOverrides).
constexpr uint16_t mtBridgeLEDs = 3097;

// The rows of the bridge's LED bars: (threshold, LEDs lit).
constexpr std::array<std::pair<int32_t, int32_t>, 21> LEDRows{{{255, 20}, {251, 19}, {247, 18}, {243, 17}, {239, 16},
                                                               {235, 15}, {231, 14}, {227, 13}, {223, 12}, {219, 11},
                                                               {215, 10}, {211, 9},  {207, 8},  {203, 7},  {199, 6},
                                                               {195, 5},  {185, 4},  {175, 3},  {165, 2},  {135, 1},
                                                               {0, 0}}};

// The high half decides first, the low half only on a tie. A result of 0 means the same signal,
// which is what makes a run in the list.
int CompareAudioIDs(const tEngineHeader& a, const tEngineHeader& b) {
    if (a.IDhi() != b.IDhi()) return a.IDhi() < b.IDhi() ? -1 : 1;
    if (a.ID32() != b.ID32()) return a.ID32() < b.ID32() ? -1 : 1;
    return 0;
}

// Level and peak of these parameters are shown as they come.
bool RawMeter(uint8_t Parameter) { return Parameter == 12 || Parameter == 13 || Parameter == 80 || Parameter == 84; }

// For the other kinds UpdatedMeter leaves RestoreValue as it is. Kind 9 must be here because its
// level is moved into the peak before this is asked.
bool ShowsPeak(int32_t Kind) {
    switch (Kind) {
    case 0: case 1: case 2: case 5: case 6: case 7: case 9: case 10: case 12: return true;
    default: return false;
    }
}

// The tick counter is put in front as eight hex digits, so callers begin their text with a space.
void ShowMeterLog(const std::string& Text) {
    const auto& s = EngineMessageState();
    if (!s.LogEngineMessages) return;
    const std::string line = FormatText("%.8X", Shared().ConsoleTickCounter.load()) + Text;
    if (s.DebugDisplay) s.DebugDisplay(line);
    else CallMessageProc(line);
}

// The channel field carries the meter or entry index of the source messages; messages about the
// whole list leave it 0.
tEngineHeader MeterHeader(uint16_t Type, uint16_t Channel = 0) {
    tEngineHeader h;
    InitEngineHeader(Type, h);
    h.Channel = Channel;
    return h;
}

std::array<uint8_t, 8> HeaderBytes(const tEngineHeader& Source) { return Source.IDbytes(); }

int32_t Rounded(float v) { return static_cast<int32_t>(std::lround(v)); }

// The holder is apart from DMAList() so that ResetMetering can destroy the list without first
// creating one.
std::unique_ptr<tDMAList>& DMAListObject() {
    static std::unique_ptr<tDMAList> l;
    return l;
}
std::unique_ptr<tBridgeList>& BridgeListObject() {
    static std::unique_ptr<tBridgeList> l;
    return l;
}

void ResetMetering() {
    DMAListObject().reset();
    BridgeListObject().reset();
}

} // namespace

// ==== tDMAList ====

tDMAList::tDMAList() : tSortedList<tMeterEntry, tEngineHeader>(MeterListCapacity, "DMAList", &CompareAudioIDs) {}

tDMAList::~tDMAList() = default;

// The kind is kept as a number in the library entry's default value. A controller without an entry
// counts as kind 0, which shows a peak.
int32_t tDMAList::MeterKind(const tController& Controller) {
    return Controller.Lib ? Rounded(Controller.Lib->DefaultValue) : 0;
}

// The member set rejects strangers before any search. The search then uses the controller's
// present AudioID, while the entries are sorted by the key copied in AddMeter, so the full scan is
// needed when the two have drifted apart.
int32_t tDMAList::Position(const tController& Controller) const {
    if (!FMembers.count(&Controller)) return -1;
    int index = 0;
    Search(Controller.AudioID, index);
    for (int i = index; i < Count() && CompareAudioIDs(Items(i)->Key, Controller.AudioID) == 0; ++i)
        if (Items(i)->Meter == &Controller) return i;
    // Its AudioID changed while it was listed.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Meter == &Controller) return i;
    return -1;
}

int32_t tDMAList::FindMeter(const tController& Controller) const { return Position(Controller); }

// The member is erased first because the entry that names it is freed on the next line. The last
// meter to leave also ends the subscription.
void tDMAList::Take(int32_t Pos) {
    FMembers.erase(Items(Pos)->Meter);
    FreeItem(Items(Pos));
    if (FMembers.empty()) FGoing.Reset();
}

// An entry already present is taken out first, so a controller stands in the list once and under
// its current AudioID. When the list is full the controller is left out and Overflowed records it.
void tDMAList::AddMeter(tController& Controller) {
    const int32_t at = Position(Controller);
    if (at >= 0) Take(at);
    if (Count() >= MeterListCapacity) {
        Overflowed = true;
        return;
    }
    auto entry = std::make_unique<tMeterEntry>();
    entry->Meter = &Controller;
    entry->Key = Controller.AudioID;
    tSortedList::Add(std::move(entry));
    // The first member opens the subscription, so the insert below has to come after this test.
    // The list holds bare controller pointers; dropping a controller when it goes keeps them from
    // dangling.
    if (FMembers.empty())
        FGoing = SubscribeEverySession(ControllersGoing, [this](tController& c) {
            const int32_t p = Position(c);
            if (p < 0) return;
            Take(p);
            if (Active) NeedStarting = true;
        });
    FMembers.insert(&Controller);
    // Inserting shifts the positions behind it, so MeterIndex and the engine's numbering no longer
    // fit until the next Start.
    if (Active) NeedStarting = true;
}

void tDMAList::DeleteMeter(tController& Controller) {
    const int32_t at = Position(Controller);
    if (at >= 0) Take(at);
    if (Active) NeedStarting = true;
    Overflowed = false;
}

// The entry is taken out before AudioID is overwritten, while the search by key can still find it.
// With an empty source the controller stays off the list and its display goes to the rest value.
void tDMAList::ChangeMeter(tController& Controller, const tEngineHeader& SignalSource) {
    const int32_t at = Position(Controller);
    if (at >= 0) Take(at);
    Controller.AudioID = SignalSource;
    if (!EngineHeaderEmpty(SignalSource)) AddMeter(Controller);
    else ClearMeter(Controller);
    if (Active) NeedStarting = true;
}

// Unlike DeleteMeter alone, this also puts the display to rest. The AudioID is kept, where
// ChangeMeter with an empty source would wipe it.
void tDMAList::RemoveMeter(tController& Controller) {
    ClearMeter(Controller);
    DeleteMeter(Controller);
}

// The controllers are gathered before any is moved, because ChangeMeter removes and re-sorts
// entries and would upset a walk over the list.
void tDMAList::ChangeAudioID(const tEngineHeader& OldAudioID, const tEngineHeader& NewAudioID) {
    if (OldAudioID == NewAudioID) return;
    std::vector<tController*> moving;
    int index = 0;
    Search(OldAudioID, index);
    for (int i = index; i < Count() && CompareAudioIDs(Items(i)->Key, OldAudioID) == 0; ++i)
        moving.push_back(Items(i)->Meter);
    for (tController* c : moving) ChangeMeter(*c, NewAudioID);
}

// Stores the position of the first entry of each run and skips empty keys. Keys A, A, B, C, C give
// 0, 2, 3: the engine's meter 1 is signal B, at position 2.
void tDMAList::BuildMeterIndex() {
    MeterIndex.Clear();
    const tEngineHeader* last = nullptr;
    for (int i = 0; i < Count(); ++i) {
        const tEngineHeader& key = Items(i)->Key;
        if (EngineHeaderEmpty(key) || (last && *last == key)) continue;
        MeterIndex.Add(i);
        last = &key;
    }
}

// With StopWhenRestarting the loop ends once the list is inactive or due for a restart, since the
// indexes are then out of date. The finish call is still made, so it pairs with the start call.
void tDMAList::SendMapping(bool StopWhenRestarting) {
    auto& remote = MeterRemoteCalls();
    remote.RemoteStartMeterMapping();
    for (int k = 0; k < MeterIndex.Count(); ++k) {
        if (StopWhenRestarting && (!Active || NeedStarting)) break;
        remote.MapRemoteChannelMeters(*Meter(MeterIndex.Items(k)), k);
    }
    remote.RemoteFinishMeterMapping();
}

// The index k sent here as the channel is the number that comes back in the upper half of each
// meter word, so both must come from the same MeterIndex.
void tDMAList::Send() {
    if (MeterIndex.Count() == 0) return;
    for (int k = 0; k < MeterIndex.Count(); ++k) {
        const auto bytes = HeaderBytes(Items(MeterIndex.Items(k))->Key);
        SendEngineData(MeterHeader(mtMeterSource, static_cast<uint16_t>(k)), bytes, true);
    }
    if (MeterRemoteCalls().RemoteLibraryPresent()) SendMapping(false);
}

// The index is built before the sources go out, and the count follows them, so the engine is told
// to run only after it has its sources. The list stays inactive if no entry has a signal.
void tDMAList::Start() {
    ShowMeterLog(" Meters starting");
    NeedStarting = false;
    BuildMeterIndex();
    Send();
    const int32_t n = MeterIndex.Count();
    if (!EngineOffLine() && n > 0) SendEngineMessage(MeterHeader(mtMeterCount), static_cast<uint32_t>(n));
    Active = n > 0;
    FailCount = 0;
    // Levels are dropped until the engine acknowledges the new count; without an answer Processed
    // counts this down, one per call.
    DiscardCount = 500;
    NetworkMeterIndex = 0;
    if (CycleMeters) RestartCycle();
}

// Levels still on their way are dropped from here on, because DiscardCount is no longer 0.
// Processed holds the next Start until the engine has acknowledged the count of 0.
void tDMAList::Stop() {
    ShowMeterLog(" Meters stopping");
    Active = false;
    DiscardCount = 500;
    // With the engine off line no answer is to be expected, so StopAcknowledged is not cleared and
    // this stop does not hold up a restart.
    if (EngineOffLine()) return;
    StopAcknowledged = false;
    SendEngineCommand(0, MeterHeader(mtMeterCount), 0);
}

// A count of 0 confirms a stop. Another count ends the discarding only if it matches the present
// index and no restart is due; otherwise it belongs to a list that has been or will be replaced.
void tDMAList::ReceiveMeterCountAck(uint32_t aMeterCount) {
    if (aMeterCount == 0) StopAcknowledged = true;
    else if (aMeterCount == static_cast<uint32_t>(MeterIndex.Count()) && !NeedStarting) DiscardCount = 0;
}

// Every test meter begins at 135 and rises by 4 a step, so they move together.
void tDMAList::RestartCycle() {
    CycleMeterBuf.fill(135);
    CycleMeterInc.fill(4);
}

void tDMAList::SetCycleMeters(bool Cycle) {
    CycleMeters = Cycle;
    if (Cycle) RestartCycle();
}

bool tDMAList::MetersNetworked() const {
    const auto& net = NetState();
    return (net.NetMirrored && net.NetMetersWanted) || RemoteClientCalls().RemoteClientsExist() ||
           MeterRemoteCalls().RemoteLibraryPresent();
}

// Returns true only when levels may be shown. A restart normally takes several calls: the first
// sends the stop, and a later one starts once the acknowledgement is in. SuspendRestart holds back
// the start but not the stop.
bool tDMAList::Processed() {
    if (NeedStarting) {
        if (Active) Stop();
        if (!SuspendRestart && StopAcknowledged) Start();
        return false;
    }
    // Read again on each pass, so a change of meter standard reaches the limits in UpdatedMeter
    // without a restart.
    MinMeterLevel = MeterDisplayCalls().MeterStandardZeroPosition();
    if (CycleMeters) {
        const int32_t n = std::min<int32_t>(MeterIndex.Count(), static_cast<int32_t>(MetersBuf.size()));
        for (int32_t i = 0; i < n; ++i) {
            const uint16_t v = CycleMeterBuf[static_cast<size_t>(i)];
            // Multiplying by 257 puts the value in both the level and the peak byte: 135 becomes
            // 34695, which is 135 × 256 + 135.
            MetersBuf[static_cast<size_t>(i)] = static_cast<uint32_t>(i) * 65536u + v * 257u;
            const int32_t next = v + CycleMeterInc[static_cast<size_t>(i)];
            // The step turns round once the next value is past a limit, but that value is still
            // used. Rising from 135 the meter reaches 251, then 255, and falls; at 55 it turns up
            // again. The values thus stay within a byte.
            if (next < 57 || next > 251) CycleMeterInc[static_cast<size_t>(i)] = static_cast<int16_t>(-CycleMeterInc[static_cast<size_t>(i)]);
            CycleMeterBuf[static_cast<size_t>(i)] = static_cast<uint16_t>(next);
        }
        StreamerBlock(std::span<const uint32_t>(MetersBuf.data(), static_cast<size_t>(n)), 0, n);
    } else if (!EngineOffLine() && Active && DiscardCount > 0) {
        --DiscardCount;
        FailCount = 0;
        return false;
    }
    FailCount = 0;
    return true;
}

// Each word holds the index in the upper 16 bits, then peak, then level. 0x0002C8B4 is meter 2
// with peak 200 and level 180. Test cycling passes even while engine levels are being discarded,
// but a due restart stops both.
void tDMAList::StreamerBlock(std::span<const uint32_t> Buffer, uint32_t MeterStart, int32_t MeterCount) {
    (void)MeterStart;   // every word carries its own meter index
    if ((DiscardCount != 0 && !CycleMeters) || NeedStarting) return;
    // A negative count gives no words, and one larger than the buffer is cut to the buffer.
    const auto words = Buffer.first(std::min(Buffer.size(), static_cast<size_t>(std::max(MeterCount, 0))));
    if (MeterRemoteCalls().RemoteLibraryPresent()) MeterRemoteCalls().RemoteReceiveMeterDataBlock(words);
    for (uint32_t w : words) {
        const int32_t index = static_cast<int32_t>(w >> 16);
        // A word may carry a number beyond the present index; it has no entry to go to.
        if (index >= MeterIndex.Count()) continue;
        UpdateMeters(MeterIndex.Items(index), static_cast<int32_t>(w & 0xFF), static_cast<int32_t>((w >> 8) & 0xFF));
    }
}

// Pos must be the first entry of a run, as MeterIndex gives it, because the walk goes forward
// only.
void tDMAList::UpdateMeters(int32_t Pos, int32_t vLevel, int32_t vPeak) {
    if (Pos < 0 || Pos >= Count()) return;
    const tEngineHeader key = Items(Pos)->Key;
    // A tally may change the list (a macro that rebuilds a channel): walk what was there.
    std::vector<tController*> run;
    for (int32_t i = Pos; i < Count() && Items(i)->Key == key; ++i) run.push_back(Items(i)->Meter);
    // Membership is asked again before each update, so a controller that an earlier tally took off
    // the list is not touched through its old pointer.
    for (tController* c : run)
        if (FMembers.count(c)) UpdatedMeter(*c, vLevel, true, vPeak);
}

// Stores the peak in RestoreValue and the level in OutputValue, tallies only what differs from the
// stored value, and returns whether either changed. NetworkTally marks the change for
// ServiceNetworkMeters; levels that came from the network pass false so that they are not marked
// to go out again.
bool tDMAList::UpdatedMeter(tController& C, int32_t vLevel, bool NetworkTally, int32_t vPeak) {
    // With a zero position of 135, levels up to 77 become 0, levels 78 to 136 become 137, and
    // higher ones stay. A peak below 137 becomes 0. Raw parameters skip all this.
    const int32_t floor = std::min(136, MinMeterLevel);
    const uint8_t p = C.ID.Parameter;
    if (!RawMeter(p)) {
        if (vLevel <= floor - 58) vLevel = 0;
        else if (vLevel < floor + 2) vLevel = floor + 2;
        if (vPeak < floor + 2 || (p >= 88 && p <= 95)) vPeak = 0;
    }
    const int32_t kind = MeterKind(C);
    // Kind 9 shows its level as a peak alone, and kind 11 is a switch: 192 gives 0 and 193 gives
    // 1. SendRemoteDLLMeters has to undo both.
    if (kind == 9) {
        vPeak = vLevel;
        vLevel = 0;
    } else if (kind == 11) {
        vLevel = vLevel > 192 ? 1 : 0;
    }

    bool changed = false;
    std::vector<std::pair<uint8_t, uint8_t>> multiMeters;
    auto markMultiMeter = [&multiMeters](const tTallyItem& t) {
        const std::pair<uint8_t, uint8_t> m{t.Surface, t.ObjectID};
        if (std::find(multiMeters.begin(), multiMeters.end(), m) == multiMeters.end()) multiMeters.push_back(m);
    };
    // The tallies are copied for each walk because a tally may change the controller's own list. A
    // controller without a list gives an empty copy.
    auto tallies = [&C]() {
        std::vector<tTallyItem> items;
        if (C.Tallys)
            for (const tTallyItem* t : *C.Tallys) items.push_back(*t);
        return items;
    };

    if (ShowsPeak(kind) && static_cast<float>(vPeak) != C.RestoreValue) {
        changed = true;
        if (NetworkTally) C.Changes |= chNetwork;
        C.RestoreValue = static_cast<float>(vPeak);
        for (const tTallyItem& t : tallies()) {
            if (t.Kind == tkHardware) {
                // Object type 0 is what AddMultiMeter registers; the surface and object ID then
                // name the bridge meter.
                if (t.ObjectType == 0) markMultiMeter(t);
            } else if (auto* meter = dynamic_cast<tDrawnMeter*>(t.Object); meter && meter->MeterControlType() == 6) {
                meter->SetPeakValue(vPeak);
            }
        }
    }

    if (static_cast<float>(vLevel) != C.OutputValue) {
        changed = true;
        if (NetworkTally) C.Changes |= chNetwork;
        // Runs before OutputValue is replaced, so the macros get the level on both sides of the
        // change. With the console network active, only the audio master runs them.
        if (Active && MeterMacroCalls().MacrosExist() && (!GlobalTables().ConsoleNetworkActive || IOServices().AudioMaster))
            MeterMacroCalls().ProcessMacroTriggers(C, C.OutputValue, static_cast<float>(vLevel));
        C.PrevOutputValue = C.OutputValue;
        C.OutputValue = static_cast<float>(vLevel);
        // False means the bar is at rest: surfaces then get no tally, and drawn meters get their
        // rest position below.
        const bool normal = vLevel >= floor + 2 || RawMeter(p);
        for (const tTallyItem& t : tallies()) {
            if (t.Kind == tkHardware) {
                if (t.ObjectType == 0) markMultiMeter(t);
                continue;
            }
            if (auto* surface = dynamic_cast<tSurfaceTallyObject*>(t.Object)) {
                if (normal) SurfaceCalls().ProcessControllerTally(*surface, C, static_cast<float>(vLevel));
            } else if (auto* meter = dynamic_cast<tDrawnMeter*>(t.Object); meter && !normal) {
                if (meter->Horizontal()) {
                    meter->SetValue(0);
                } else {
                    // A bar of two pixels or less has no room for the rest position.
                    const int32_t h = meter->MeterHeight();
                    // The integer division lifts a resting vertical bar a little, more for short
                    // bars: at level 0 a height of 102 gives 221 / 100 = 2, and a height of 50
                    // gives 169 / 48 = 3.
                    meter->SetValue(static_cast<float>(h > 2 ? (h + 119) / (h - 2) + vLevel : vLevel));
                }
            } else if (auto* drawn = dynamic_cast<tDrawnControl*>(t.Object)) {
                drawn->SetValue(static_cast<float>(vLevel));
            }
        }
    }

    // This waits until both values are stored, because SendMultiMeter reads them from the
    // controller. Each multi-meter is sent once even if peak and level both changed.
    for (const auto& [nWS, nMeter] : multiMeters) BridgeList().UpdateMultiMeter(nWS, nMeter);
    if (C.States & 0x40) C.Changes |= 0x0008;
    return changed;
}

// Rest is not 0 for every meter: kind 4 rests at 219 in a cargo rack and at 255 elsewhere, and a
// gate meter at 255 in mode 2. The value goes through UpdatedMeter without a network mark.
void tDMAList::ClearMeter(tController& Controller) {
    int32_t level = 0;
    if (MeterKind(Controller) == 4) {
        level = Controller.ID.Module == mtCargoRack ? 219 : 255;
    } else if (Controller.ID.Parameter == 13 && Controller.Parent && Controller.Parent->ID.Module == mtTamblorDyn2) {
        // The gate's meter rests by the gate's mode (2: MSE).
        const auto& gate = *Controller.Parent;
        // A module that frees its controllers may hold an empty slot meanwhile.
        const auto mode =
            std::find_if(gate.begin(), gate.end(), [](const tController* c) { return c && c->ID.Parameter == 11; });
        level = mode != gate.end() && Rounded((*mode)->OutputValue) == 2 ? 255 : 0;
    }
    UpdatedMeter(Controller, level, false, 0);
}

// Works on a copy and asks for membership each time, because the tallies of one meter may remove
// another.
void tDMAList::ClearMeters() {
    std::vector<tController*> all;
    for (const tMeterEntry* e : *this) all.push_back(e->Meter);
    for (tController* c : all)
        if (FMembers.count(c)) ClearMeter(*c);
}

// Two independent round robins run here. With a UDP client, every second call sends one meter's
// ID, so 100 meters take 200 calls. The rest sends meters marked chNetwork to whichever receivers
// are present.
void tDMAList::ServiceNetworkMeters() {
    if (UDPClient) {
        if (SendMeterPairing == 0) {
            if (NetworkMeterCycleIndex >= static_cast<uint32_t>(Count())) NetworkMeterCycleIndex = 0;
            if (Count() > 0) UDPClient->SendMeterID(*Meter(static_cast<int32_t>(NetworkMeterCycleIndex)), static_cast<int32_t>(NetworkMeterCycleIndex));
            ++NetworkMeterCycleIndex;
            SendMeterPairing = 1;
        } else {
            --SendMeterPairing;
        }
    }
    auto& net = NetState();
    const bool requested = net.SendAllMeters;
    if (!Active || !(requested || MeterRemoteCalls().RemoteLibraryLoaded() || UDPClient)) return;
    const bool toPeers = requested && net.NetMirrored && net.NetMetersWanted;
    const bool toClients = requested && RemoteClientCalls().RemoteClientsExist();
    const int32_t n = Count();
    // An empty list also ends up at 0 here, and the loop below, with its modulo by n, is then not
    // entered.
    if (NetworkMeterIndex >= static_cast<uint32_t>(n)) NetworkMeterIndex = 0;
    // One call visits each meter at most once and stops when the queue count passes 507.
    // NetworkMeterIndex keeps the place, so the next call goes on from there and meters late in
    // the list get their turn.
    for (int32_t done = 0; done < n && net.MeterCount <= 507; ++done) {
        const int32_t i = static_cast<int32_t>(NetworkMeterIndex);
        NetworkMeterIndex = (NetworkMeterIndex + 1) % static_cast<uint32_t>(n);
        tController& c = *Meter(i);
        if (!(c.Changes & chNetwork)) continue;
        if (toPeers) NetAddMeter(c);
        if (toClients) RemoteClientCalls().RemoteSendController(c);
        if (UDPClient) UDPClient->SendMeter(c, i);
        // One flag serves all receivers, so it is cleared only after each has had its chance.
        c.Changes = static_cast<uint16_t>(c.Changes & ~chNetwork);
    }
    NetSendMeters();
    MeterRemoteCalls().RemoteSendMeters();
}

// Marks unchanged meters too and goes back to the top, so ServiceNetworkMeters works through the
// full list.
void tDMAList::RequestAllNetworkMeters() {
    for (const tMeterEntry* e : *this) e->Meter->Changes |= chNetwork;
    NetworkMeterIndex = 0;
    NetState().MeterCount = 0;
    NetState().SendAllMeters = true;
}

// Besides showing the level, this queues a word for the remote library under the signal's index,
// which FinishUpdatingMetersFromNetwork sends. A controller that is not listed is shown but not
// queued.
void tDMAList::UpdateMeterFromNetwork(tController& Controller, int32_t vLevel, int32_t vPeak) {
    UpdatedMeter(Controller, vLevel, false, vPeak);
    if (DllNetworkMeterBufferIndex > 512) return;
    const int32_t at = Position(Controller);
    if (at < 0) return;
    for (int32_t i = 0; i < MeterIndex.Count(); ++i) {
        const int32_t first = MeterIndex.Items(i);
        // A run reaches to the start of the next one, or to the end of the list. With starts 0, 2,
        // 3, position 1 belongs to index 0.
        const int32_t next = i + 1 < MeterIndex.Count() ? MeterIndex.Items(i + 1) : Count();
        if (at < first || at >= next) continue;
        DllNetworkMeterBuffer[DllNetworkMeterBufferIndex++] = static_cast<uint32_t>(i) * 65536u +
                                                              ((static_cast<uint32_t>(vPeak) * 256u) % 65536u) +
                                                              (static_cast<uint32_t>(vLevel) % 256u);
        return;
    }
}

// Must close each batch of UpdateMeterFromNetwork calls: it passes the queued words on as one
// block and empties the queue for the next.
void tDMAList::FinishUpdatingMetersFromNetwork() {
    MeterRemoteCalls().RemoteReceiveMeterDataBlock(
        std::span<const uint32_t>(DllNetworkMeterBuffer.data(), DllNetworkMeterBufferIndex));
    DllNetworkMeterBufferIndex = 0;
}

// Does nothing while the index is empty or out of date; Start sends the mapping itself when the
// library is present.
void tDMAList::SendRemoteDLLMeterMapping() {
    if (!Active || NeedStarting || MeterIndex.Count() == 0) return;
    SendMapping(true);
}

// The channel title is padded or cut to ten characters so the columns line up. A missing channel
// or library entry leaves its column blank.
std::string tDMAList::MeterLine(int32_t Pos) const {
    const tMeterEntry& e = *Items(Pos);
    const tController& c = *e.Meter;
    const tChannel* ch = c.GetChannel();
    const std::string name = ch ? ch->DataRec.Title.str() : std::string();
    return FormatText("%4d %2d %.8X %-10.10s %.8X %.8X %s", static_cast<int>(Pos), static_cast<int>(c.ID.ChannelType),
                      c.ID.ID32(), name.c_str(), e.Key.ID32(), e.Key.IDhi(), c.Lib ? c.Lib->Name.str().c_str() : "");
}

void tDMAList::Report() const {
    CallMessageProc("indx G  CtrlID   Channel ID     Audio IDs     Meter Name");
    CallMessageProc("---- -- -------- ---------- -------- -------- ------------------");
    for (int32_t i = 0; i < Count(); ++i) CallMessageProc(MeterLine(i));
    CallMessageProc("Index");
    // The second table repeats only the first controller of each metered signal, in the order of
    // the engine's numbers.
    for (int32_t k = 0; k < MeterIndex.Count(); ++k) CallMessageProc(MeterLine(MeterIndex.Items(k)));
}

// ==== tBridgeList ====

tBridgeList::tBridgeList() = default;
tBridgeList::~tBridgeList() = default;

// Only surface 0 has bridge meters, and they count backwards: meter 1 is number 7 and meter 8 is
// number 0. Number n owns the signal entries 2n (left) and 2n + 1 (right). The result can be out
// of range, so callers must check it.
int32_t tBridgeList::MeterNumber(int32_t nWS, int32_t nMeter) { return nWS == 0 ? 8 - nMeter : -1; }

bool tBridgeList::Unused(int32_t Index) const {
    if (Index < 0 || Index >= Entries) return true;
    // The right entry of a multi-meter carries its member list.
    if (Index % 2 == 1 && IsMultiMeter(Index / 2)) return false;
    return EngineHeaderEmpty(SignalSources[static_cast<size_t>(Index)]);
}

bool tBridgeList::IsMultiMeter(int32_t n) const {
    return n >= 0 && n < Entries / 2 && FMultiMeters[static_cast<size_t>(n)] != nullptr;
}

// The pointer holds only until the multi-meter is freed or replaced; it is null for an ordinary
// meter.
const std::vector<tController*>* tBridgeList::MultiMeterMembers(int32_t n) const {
    return IsMultiMeter(n) ? &FMultiMeters[static_cast<size_t>(n)]->Members : nullptr;
}

// The right source is the left one moved on by StereoInc channels: channel 4 with 1 gives 5. An
// increment of 0 means mono and leaves the right entry empty. Any multi-meter on this number is
// dissolved first, and nothing reaches the engine before CheckNeedSending.
void tBridgeList::ChangeMeter(int32_t nWS, int32_t nMeter, uint16_t StereoInc, const tEngineHeader& SignalSource) {
    const int32_t n = MeterNumber(nWS, nMeter);
    if (n < 0 || n >= Entries / 2 || SignalCount == 0) return;
    if (IsMultiMeter(n)) DeleteMultiMeter(nWS, nMeter);
    SignalSources[static_cast<size_t>(2 * n)] = SignalSource;
    tEngineHeader right;
    if (StereoInc != 0) {
        right = SignalSource;
        right.Channel = static_cast<uint16_t>(right.Channel + StereoInc);
    }
    SignalSources[static_cast<size_t>(2 * n + 1)] = right;
    NeedSending = true;
}

void tBridgeList::ClearMeter(int32_t nWS, int32_t nMeter) { ChangeMeter(nWS, nMeter, 0, tEngineHeader{}); }

// Takes over both signal entries and starts with no members; aMeterCount only reserves room.
// AddMultiMeter has no effect until this has been called for the meter.
void tBridgeList::CreateMultiMeter(int32_t nWS, int32_t nMeter, int32_t aMeterCount) {
    const int32_t n = MeterNumber(nWS, nMeter);
    if (n < 0 || n >= Entries / 2) return;
    if (IsMultiMeter(n)) DeleteMultiMeter(nWS, nMeter);
    SignalSources[static_cast<size_t>(2 * n)] = tEngineHeader{};
    SignalSources[static_cast<size_t>(2 * n + 1)] = tEngineHeader{};
    auto multi = std::make_unique<tMultiMeter>();
    multi->nWS = nWS;
    multi->nMeter = nMeter;
    multi->Members.reserve(static_cast<size_t>(std::max(aMeterCount, 0)));
    FMultiMeters[static_cast<size_t>(n)] = std::move(multi);
    NeedSending = true;
}

void tBridgeList::AddMultiMeter(int32_t nWS, int32_t nMeter, tController& aMeter) {
    const int32_t n = MeterNumber(nWS, nMeter);
    if (!IsMultiMeter(n)) return;
    if (!FGoing.Active()) FGoing = SubscribeEverySession(ControllersGoing, [this](tController& c) { Forget(c); });
    FMultiMeters[static_cast<size_t>(n)]->Members.push_back(&aMeter);
    // This tally is the way back: when the member's level changes, UpdatedMeter finds it and has
    // the bar sent again. The controller must already have a tally list.
    aMeter.Tallys->AddHardware(static_cast<uint8_t>(nWS), 0, static_cast<uint8_t>(nMeter));
}

// The tallies are removed first, as they need the surface and meter numbers kept in the object.
// The going subscription ends with the last multi-meter.
void tBridgeList::FreeMultiMeter(int32_t n) {
    auto& multi = FMultiMeters[static_cast<size_t>(n)];
    for (tController* c : multi->Members)
        c->Tallys->RemoveHardware(static_cast<uint8_t>(multi->nWS), 0, static_cast<uint8_t>(multi->nMeter));
    multi.reset();
    if (std::none_of(FMultiMeters.begin(), FMultiMeters.end(), [](const auto& m) { return m != nullptr; })) FGoing.Reset();
}

void tBridgeList::DeleteMultiMeter(int32_t nWS, int32_t nMeter) {
    const int32_t n = MeterNumber(nWS, nMeter);
    if (IsMultiMeter(n)) FreeMultiMeter(n);
}

// Only the pointers are dropped, with no tally removed, since the controller is going. The
// multi-meter stays, even without members.
void tBridgeList::Forget(const tController& Controller) {
    for (auto& multi : FMultiMeters)
        if (multi) std::erase(multi->Members, &Controller);
}

void tBridgeList::UpdateMultiMeter(int32_t nWS, int32_t nMeter) {
    const int32_t n = MeterNumber(nWS, nMeter);
    if (IsMultiMeter(n)) SendMultiMeter(n);
}

// Shows the highest level and the highest peak among the members; without members both are 0. The
// word has the meter number in the top byte, bit 23 set and the LEDs in the low 20 bits, so number
// 7 with no LEDs lit is 0x07800000.
void tBridgeList::SendMultiMeter(int32_t aMeterNumber) {
    if (!IsMultiMeter(aMeterNumber)) return;
    int32_t level = 0, peak = 0;
    for (const tController* c : FMultiMeters[static_cast<size_t>(aMeterNumber)]->Members) {
        level = std::max(level, Rounded(c->OutputValue));
        peak = std::max(peak, Rounded(c->RestoreValue));
    }
    const uint32_t value = LEDbitmap(level, peak) + (static_cast<uint32_t>(aMeterNumber) << 24) + 0x800000u;
    SendEngineMessage(MeterHeader(mtBridgeLEDs), value);
}

// The level fills the bar and the peak adds one LED. Level 200 falls in the row of 199, six LEDs
// or 0x3F; peak 220 falls in the row of 219, eleven LEDs, of which the top one is 0x400. Together
// they give 0x43F. A peak below 135 adds nothing.
uint32_t tBridgeList::LEDbitmap(int32_t Level, int32_t Peak) {
    auto row = [](int32_t v) {
        // The thresholds fall, so the first one reached is the right row. A value that reaches
        // none, even a negative one, ends in the last row with no LEDs.
        for (size_t r = 0; r < 20; ++r)
            if (LEDRows[r].first <= v) return r;
        return size_t{20};
    };
    const uint32_t bar = (1u << LEDRows[row(Level)].second) - 1;
    const uint32_t peakBar = (1u << LEDRows[row(Peak)].second) - 1;
    return bar | ((peakBar + 1) / 2);
}

// The count is set to 0 before the entries are rewritten and restored at the end, so the bridge is
// not metering from a half-written table. It counts stereo pairs, hence SignalCount / 2.
void tBridgeList::Send() {
    SendEngineMessage(MeterHeader(mtBridgeCount), 0);
    const uint32_t brightness = ConsoleMapGlobals().ConsoleRec.BridgeScreenBrightness / 16u;
    // Brightness is scaled down by 16 but not below 2: 200 gives 12, while 20 would give 1 and is
    // raised to 2.
    SendEngineMessage(MeterHeader(mtBridgeBrightness), std::max(2u, brightness));
    // Has to come before the loop, because SendMultiMeter sets the LED words of the multi-meters
    // again there.
    if (SignalCount > 0) ClearOverrides();
    for (int32_t e = 0; e < Entries; ++e) {
        if (e % 2 == 1 && IsMultiMeter(e / 2)) SendMultiMeter(e / 2);
        else SendEngineMessage8(MeterHeader(mtBridgeSource, static_cast<uint16_t>(e)), HeaderBytes(SignalSources[static_cast<size_t>(e)]));
    }
    SendEngineMessage(MeterHeader(mtBridgeCount), static_cast<uint32_t>(SignalCount / 2));
    NeedSending = false;
}

// Acts on the engine at once instead of setting NeedSending, and leaves the count at 0 until the
// next Send.
void tBridgeList::ClearMeters() {
    SendEngineMessage(MeterHeader(mtBridgeCount), 0);
    for (int32_t n = 0; n < Entries / 2; ++n)
        if (IsMultiMeter(n)) FreeMultiMeter(n);
    for (int32_t e = 0; e < Entries; ++e) {
        SignalSources[static_cast<size_t>(e)] = tEngineHeader{};
        SendEngineMessage8(MeterHeader(mtBridgeSource, static_cast<uint16_t>(e)), HeaderBytes(tEngineHeader{}));
    }
}

// Sends the word of SendMultiMeter for each of the eight numbers with bit 23 and the LEDs clear;
// the low byte comes first, so the number sits in byte 3.
void tBridgeList::ClearOverrides() {
    std::array<uint8_t, 32> words{};
    for (size_t k = 0; k < 8; ++k) words[4 * k + 3] = static_cast<uint8_t>(k);
    SendEngineData(MeterHeader(mtBridgeLEDs), words, true);
}

// Lets any number of meter changes in a row go out as one Send.
void tBridgeList::CheckNeedSending() {
    if (NeedSending) Send();
}

// Gives the remote library the stored values of each signal, read from the first controller of its
// run. They were reshaped by UpdatedMeter, so kind 9 gets its level back from the peak, and kind
// 11, stored as 0 or 1, becomes 0 or 255.
void SendRemoteDLLMeters() {
    tDMAList& list = DMAList();
    std::vector<uint32_t> words;
    for (int32_t i = 0; i < list.MeterIndex.Count(); ++i) {
        const tController& c = *list.Meter(list.MeterIndex.Items(i));
        uint32_t level = static_cast<uint8_t>(Rounded(c.OutputValue)), peak = static_cast<uint8_t>(Rounded(c.RestoreValue));
        const int32_t kind = tDMAList::MeterKind(c);
        if (kind == 9) std::swap(level, peak);
        if (kind == 11) {
            level = c.OutputValue != 0 ? 255 : 0;
            peak = 0;
        }
        words.push_back(static_cast<uint32_t>(i) * 65536u + peak * 256u + level);
    }
    MeterRemoteCalls().RemoteReceiveMeterDataBlock(words);
}

// Made on first use and again after ResetMetering, so a reference must not be kept across a reset.
tDMAList& DMAList() {
    auto& l = DMAListObject();
    if (!l) l = std::make_unique<tDMAList>();
    return *l;
}

tBridgeList& BridgeList() {
    auto& l = BridgeListObject();
    if (!l) l = std::make_unique<tBridgeList>();
    return *l;
}

// The constant exists only for its initialiser, which registers the reset when the program's
// static objects are set up.
[[maybe_unused]] const bool MeteringResetRegistered = RegisterUnitReset("Metering", &ResetMetering, tResetPhase::Objects);

} // namespace zx
