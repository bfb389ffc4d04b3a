#include "links/OptocoreLoop.h"

#include "foundation/IOServices.h"
#include "foundation/Utils.h"
#include "links/EngineMessages.h"
#include "links/Optocore.h"
#include "links/OptocoreCalls.h"
#include "links/OptocoreMaps.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint8_t fPresent = 0x01, fRunning = 0x10, fTimeslice = 0x20;

tIOServices& IO() { return IOServices(); }

bool LogAll() { return OptocoreState().LogOptocore && OptocoreState().LogOptocoreMessages; }

// Computers on a loop: indices 0..9, 0..3 under the first protocol.
uint8_t ComputerCount() { return OptocoreProtocol() > OptocoreFirstProtocol ? 10 : 4; }

bool FirstStatusSeen(uint8_t Loop) { return IO().OptocoreSystemSetup[Loop][5] != 0; }

std::string TimeText() {
    const TLocalTime t = LocalTimeNow();
    return FormatText("%.2d:%.2d:%.2d", t.Hour, t.Minute, t.Second);
}

std::string ModeRequestsText() {
    return WordToBinaryText(static_cast<uint16_t>(OptocoreLoopState().OptocoreModeRequests[1] & 0xFFFF));
}

// Re-applies this console's Optocore lock when it holds one on the loop.
void ReapplyOwnLock(uint8_t Loop) {
    const uint8_t own = IO().OptocoreOwnID[0];
    if (own <= 15 && ((OptocoreState().OptocoreLockBits[Loop] >> own) & 1))
        OptocoreCalls().LockOptocoreEngine(static_cast<uint16_t>(Loop * 256 + own), 1);
}

void SendChat(uint8_t Loop, uint8_t Index, uint16_t Kind, std::initializer_list<uint8_t> Bytes) {
    SendEngineChatMessage(OptocoreDeviceID(Loop, Index), Kind, std::string(Bytes.begin(), Bytes.end()));
}

} // namespace

tOptocoreLoopState& OptocoreLoopState() {
    static tOptocoreLoopState s;
    return s;
}

void ResetOptocoreLoop() { OptocoreLoopState() = tOptocoreLoopState{}; }

void SendApplicationRunning(uint8_t Loop, uint8_t Index, uint8_t Running) {
    if (LogAll())
        CallMessageProc("SendApplicationRunning(" + std::to_string(Loop) + ", " + std::to_string(Index) + ", " +
                        std::to_string(Running) + ")");
    if (Loop > 1) return;
    const uint8_t own = IO().OptocoreOwnID[Loop];
    const uint8_t first = Index == OptocoreOwnIndex ? 0 : Index;
    const uint8_t last = Index == OptocoreOwnIndex ? static_cast<uint8_t>(ComputerCount() - 1) : Index;
    for (uint16_t i = first; i <= last && i < OptocoreLoopDevices; ++i)
        if (i != own && (IO().OptocoreDevices[Loop][i].Flags & fPresent))
            SendChat(Loop, static_cast<uint8_t>(i), 4, {Loop, own, Running});
    if (tOptocoreDeviceRec* r = OptocoreDevice(Loop, OptocoreOwnIndex)) {
        if (Running) r->Flags |= fRunning;
        else r->Flags &= static_cast<uint8_t>(~(fRunning | fTimeslice));
    }
}

void ReceiveApplicationRunning(uint8_t Loop, uint8_t Index, uint8_t Value) {
    auto& s = OptocoreLoopState();
    if (EngineMessageState().OptocoreIDRemap && Loop == 0) Loop = 1;
    if (LogAll())
        CallMessageProc("ReceiveApplicationRunning(" + std::to_string(Loop) + ", " + std::to_string(Index) + ", " +
                        std::to_string(Value) + ")");
    if (Loop > 1) return;
    tOptocoreDeviceRec* r = OptocoreDevice(Loop, Index);
    if (!r) return;
    const bool own = Index == IO().OptocoreOwnID[Loop];
    if (Value != 0 || own) {
        if (!(r->Flags & fRunning)) {
            if (r->Flags & fPresent) {
                r->Flags |= fRunning;
                SendApplicationRunning(Loop, Index, 1);
                ReapplyOwnLock(Loop);
            }
        } else if (Value > 1 && FirstStatusSeen(Loop)) {
            if (Value == 4) r->Flags |= fTimeslice;
            else r->Flags &= static_cast<uint8_t>(~fTimeslice);
            if (Value < 3 && !s.OptocoreTimesliceStarted && OptocoreNoLowerComputerRunning() && !TimesliceExists()) {
                if (OptocoreState().LogOptocore) CallMessageProc("Timeslice started");
                s.OptocorePollState = 1;
                s.OptocoreTimesliceStarted = true;
            }
        }
    } else {
        r->Flags &= static_cast<uint8_t>(~(fRunning | fTimeslice));
    }
    if (Value > 2) s.OptocoreTimesliceStarted = true;
}

bool TimesliceExists() {
    bool exists = false;
    const uint8_t own = IO().OptocoreOwnID[0];
    for (uint8_t loop = 0; loop < 2; ++loop)
        for (uint8_t i = 0; i < 10; ++i) {
            if (i == own || (IO().OptocoreDevices[loop][i].Flags & (fRunning | fTimeslice)) != (fRunning | fTimeslice))
                continue;
            exists = true;
            if (OptocoreState().LogOptocore)
                CallMessageProc("TimesliceExists " + std::to_string(loop) + "." + std::to_string(i));
        }
    return exists;
}

void OptocorePollModes() {
    auto& s = OptocoreLoopState();
    const bool dual = OptocoreState().OptocoreDualLoop;
    if (TimesliceExists()) {
        if (++s.OptocoreTimesliceWaits > 5) s.OptocorePollState = 0;
        return;
    }
    s.OptocoreTimesliceWaits = 0;
    if (!dual) s.OptocorePollLoop = EngineMessageState().OptocoreIDRemap ? 1 : 0;
    if (s.OptocorePollIndex > 9) s.OptocorePollIndex = 0;
    const uint8_t own0 = IO().OptocoreOwnID[0];
    bool found = false;
    for (int32_t step = 0; step < (dual ? 20 : 10) && !found; ++step) {
        if (++s.OptocorePollIndex > 9) {
            s.OptocorePollIndex = 0;
            if (dual) s.OptocorePollLoop ^= 1;
        }
        const uint8_t flags = IO().OptocoreDevices[s.OptocorePollLoop][s.OptocorePollIndex].Flags;
        found = (flags & fRunning) && !(dual && s.OptocorePollIndex == own0);
    }
    if (found && s.OptocorePollIndex != own0) {
        SendChat(s.OptocorePollLoop, s.OptocorePollIndex, 5, {s.OptocorePollLoop, IO().OptocoreOwnID[s.OptocorePollLoop]});
        s.OptocorePollState = 2;
        if (OptocoreState().LogOptocore)
            CallMessageProc("SendPollingTimeslice " + std::to_string(s.OptocorePollLoop) + "." +
                            std::to_string(s.OptocorePollIndex) + " at " + TimeText() + " modesreq = " + ModeRequestsText());
    } else {
        s.OptocorePollState = 1;
    }
    OptocoreCalls().ShowOptocoreNetCommander();
}

void ReceivePollingTimeslice(uint8_t Loop, uint8_t Index, bool Acknowledgement) {
    auto& s = OptocoreLoopState();
    if (Loop > 1) return;
    if (!Acknowledgement) {
        if (tOptocoreDeviceRec* r = OptocoreDevice(Loop, Index)) {
            r->Flags &= static_cast<uint8_t>(~fTimeslice);
            const size_t i = static_cast<size_t>(r - IO().OptocoreDevices[Loop].data());
            if (OptocoreSameDeviceOnBothLoops(static_cast<uint8_t>(i)))
                IO().OptocoreDevices[Loop ^ 1][i].Flags &= static_cast<uint8_t>(~fTimeslice);
        }
        s.OptocorePollState = 1;
        s.OptocoreTimesliceStarted = true;
        const bool next = Index == s.OptocorePollIndex + 1 ||
                          (s.OptocorePollIndex == 9 && Index == 0 && !OptocoreState().OptocoreDualLoop);
        if (Loop == s.OptocorePollLoop && next) s.OptocorePollIndex = Index;
        SendChat(Loop, Index, 5, {Loop, IO().OptocoreOwnID[Loop], 1});
    } else if (s.OptocorePollState == 2) {
        s.OptocorePollState = 0;
    }
    if (OptocoreState().LogOptocore && (!Acknowledgement || OptocoreState().LogOptocoreMessages))
        CallMessageProc("ReceivePollingTimeslice: ID = " + std::to_string(Loop) + "." + std::to_string(Index) +
                        ", Ack = " + (Acknowledgement ? "1" : "0") + ", poll = " + std::to_string(s.OptocorePollState) +
                        " at " + TimeText() + " modesreq = " + ModeRequestsText());
    OptocoreCalls().ShowOptocoreNetCommander();
}

void OptocoreMarkForUpdate(uint8_t Loop, uint8_t Index) {
    auto& marks = OptocoreLoopState().OptocoreUpdateMarks;
    if (Index == 255) {
        constexpr uint32_t all = (1u << OptocoreLoopDevices) - 1;
        if (Loop == 0 || Loop == 255) marks[0] |= all;
        if (Loop == 1 || Loop == 255) marks[1] |= all;
        return;
    }
    if (Loop <= 1 && Index < 32) marks[Loop] |= 1u << Index;
}

void OptocoreRefreshMarked() {
    auto& s = OptocoreLoopState();
    const bool dual = OptocoreState().OptocoreDualLoop;
    const uint8_t only = EngineMessageState().OptocoreIDRemap ? 1 : 0;
    for (uint8_t loop = 0; loop < 2; ++loop) {
        if (!dual && loop != only) continue;
        OptocoreBuildInputMap(loop);
        const uint8_t own = IO().OptocoreOwnID[loop];
        for (uint8_t i = 0; i < OptocoreLoopDevices; ++i) {
            const uint32_t bit = 1u << i;
            if (!(s.OptocoreUpdateMarks[loop] & bit) || (s.OptocorePendingRequests[loop] & bit)) continue;
            if (i == own || (IO().OptocoreDevices[loop][i].Flags & fPresent)) OptocoreRequestMaps(loop, i);
        }
    }
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("OptocoreLoop", &ResetOptocoreLoop);

} // namespace zx
