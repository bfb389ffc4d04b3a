/*
 * Holds up to two switcher units, exchanges messages with them and passes on which side is active.
 * DualSwitcherService drains a unit's link into DualSwitcherReceive, which stores the reported
 * side, temperature and voltages, and then refreshes Connected. Commands go out only while
 * Connected is set, so they depend on the service call having run.
 */
#include "links/DualSwitchers.h"

#include "links/LocalIOInterface.h"
#include "links/SurfaceLinkCalls.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

struct tSwitchers {
    std::unique_ptr<tDualSwitcher> One, Two;
    int32_t PortIndex = -1;
};

tSwitchers& Switchers() {
    static tSwitchers s;
    return s;
}

// Assigning a fresh record destroys both switchers and sets the port index back to -1.
void ResetDualSwitchers() { Switchers() = tSwitchers(); }

[[maybe_unused]] const bool DualSwitchersResetRegistered =
    RegisterUnitReset("DualSwitchers", &ResetDualSwitchers, tResetPhase::Objects);

void SendIfConnected(tDualSwitcher* S, const tSurfaceMessage& m) {
    // Without a connection the message is dropped and the caller is not told.
    if (S && S->Connected && S->Messenger) S->Messenger->SendMessage(m);
}

void Refuse(tDualSwitcher& S, const tSurfaceMessage& m, const char* Why) {
    // Needs a Messenger; DualSwitcherReceive tests for one before it gets here.
    RefuseSurfaceReport(*S.Messenger, "switcher", m, Why);
}

} // namespace

std::unique_ptr<tDualSwitcher>& DualSwitcher1() { return Switchers().One; }
std::unique_ptr<tDualSwitcher>& DualSwitcher2() { return Switchers().Two; }
int32_t& SwitcherPortIndex() { return Switchers().PortIndex; }

void DualSwitcherClose(tDualSwitcher* Switcher, bool MarkReset) {
    if (!Switcher) return;
    // Only the link is destroyed. The switcher object and its last readings stay, and the other
    // functions check for the missing Messenger.
    Switcher->Messenger.reset();
    Switcher->Connected = false;
    if (MarkReset) Switcher->SwitcherState = SwitcherStateReset;
}

void DualSwitcherReset(tDualSwitcher* Switcher) { SendIfConnected(Switcher, {3}); }

void DualSwitcherSetTouchBrightness(tDualSwitcher* Switcher, uint8_t Value) {
    SendIfConnected(Switcher, {91, 1, Value});
}

void DualSwitcherResetLocalIO(tDualSwitcher* Switcher) { SendIfConnected(Switcher, {95}); }

float DualSwitcherTemperature(const tDualSwitcher* Switcher) {
    // Stored in tenths: 235 gives 23.5. No switcher gives 0, which looks the same as a reading of
    // 0.
    return Switcher ? static_cast<float>(Switcher->Temperature) / 10.0f : 0.0f;
}

float DualSwitcherVoltage(const tDualSwitcher* Switcher, int32_t Supply, int32_t Item) {
    if (!Switcher || Supply < 0 || Supply > 1 || Item < 0 || Item > 2) return 0;
    return static_cast<float>(Switcher->Voltages[static_cast<size_t>(Supply)][static_cast<size_t>(Item)]) / 10.0f;
}

bool DualSwitcherBothConnected(const tDualSwitcher* Switcher) {
    return Switcher && Switcher->Messenger && Switcher->Messenger->DualConnected(0) &&
           Switcher->Messenger->DualConnected(1);
}

void DualSwitcherSwitchAB(tDualSwitcher* Switcher, bool ThisEngine, bool ToHardware) {
    // Only the switcher on the selected port may switch; a negative index means that none is
    // selected.
    if (!Switcher || SwitcherPortIndex() < 0 || Switcher->SurfaceIndex != SwitcherPortIndex()) return;
    // The exclusive-or picks the opposite side: with AB at 0, ThisEngine gives 0 and the other
    // engine gives 1.
    const uint16_t side = ThisEngine ? Switcher->AB : static_cast<uint16_t>(Switcher->AB ^ 1);
    // ToHardware governs just this command; the surfaces, the local IO board and the switcher's
    // own link are told either way.
    if (ToHardware) SendIfConnected(Switcher, {6, static_cast<uint8_t>(side)});
    SurfaceLinkCalls().SwitchSurfacesDualActive(side);
    if (LocalIOBoard().Messenger) LocalIOBoard().Messenger->SwitchDualActive(side);
    if (Switcher->Messenger) Switcher->Messenger->SwitchDualActive(side);
}

void DualSwitcherService(tDualSwitcher& Switcher) {
    if (!Switcher.Messenger) return;
    DrainSurfaceLink(*Switcher.Messenger, [&Switcher](const tSurfaceMessage& m) { DualSwitcherReceive(Switcher, m); });
    Switcher.Connected = Switcher.Messenger->PortOK();
}

void DualSwitcherReceive(tDualSwitcher& Switcher, const tSurfaceMessage& aMessage) {
    if (aMessage.empty() || !Switcher.Messenger) return;
    const size_t n = aMessage.size();
    switch (aMessage[0]) {
    case swStatus:
        // Longer messages are accepted, as only byte 5 is used. Its lowest bit is tested first, so
        // a value of 3 selects side 0.
        if (n < 6) return Refuse(Switcher, aMessage, "6 bytes expected");
        // Neither PC named active: the engine in use stays.
        if (aMessage[5] & 1) Switcher.AB = 0;
        else if (aMessage[5] & 2) Switcher.AB = 1;
        break;
    case swTemperature:
        if (n != 2) return Refuse(Switcher, aMessage, "2 bytes expected");
        Switcher.Temperature = aMessage[1];
        break;
    case swVoltages:
        if (n != 7) return Refuse(Switcher, aMessage, "7 bytes expected");
        // Bytes 1 to 3 belong to supply 0 and bytes 4 to 6 to supply 1: s = 1 and i = 2 read byte
        // 1 + 3 + 2 = 6, the last of the seven.
        for (size_t s = 0; s < 2; ++s)
            for (size_t i = 0; i < 3; ++i) Switcher.Voltages[s][i] = aMessage[1 + s * 3 + i];
        break;
    default: break;
    }
}

} // namespace zx
