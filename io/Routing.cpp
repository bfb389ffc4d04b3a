// Patching a route controller: clash checks, rippling, pairing and the lists of a routing window.
#include "io/Routing.h"

#include <algorithm>
#include <cmath>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/MonitorSources.h"
#include "foundation/SocketMap.h"
#include "io/FourierLinkCalls.h"
#include "modules/InputModules.h"
#include "modules/ModuleMachinery.h"
#include "modules/OutputSocketModule.h"
#include "platform/SysTime.h"

namespace zx {

namespace {

// Module types and parameters of the route controllers.
constexpr uint8_t prInputRoute = 0;
constexpr uint8_t prKeyRoute = 22;
constexpr uint8_t prOutputRoute = 254;
// Holds what MonoToStereoMode returns: 0 for one signal feeding two, 1 for a plain single signal,
// 2 for a routing of two or more signals.
constexpr uint8_t prMonoToStereo = 232;
constexpr uint8_t prStemOrder = 233;
constexpr uint8_t prInsertSwitch = 2;
constexpr uint8_t prDynamicsLink = 20;
// The dynamics setting (band 3) that linked channels must share.
constexpr uint8_t prLinkMatch = 11;

// Change marks of a route controller.
constexpr uint16_t cmRippling = 0x0080;
// Set by SetStep when a single signal is patched on a channel that is wider than one.
constexpr uint16_t cmOneSignalOnWide = 0x2000;

// Channel types met here.
constexpr uint16_t ControlRoomID = 2048;
constexpr uint8_t stWaves = 28;

constexpr int32_t MessageCapacity = 255;
// SendToPeers waits this long on each call, and a mirrored ripple calls it once per channel: ten
// rippled channels take at least half a second.
constexpr uint32_t MirrorPauseMs = 50;

int32_t Magnitude(int32_t v) { return v < 0 ? -v : v; }
// An ID is its type * 256 plus an index within the type: 1283 is type 5, index 3.
uint8_t TypeOfID(uint16_t ID) { return static_cast<uint8_t>(ID >> 8); }

tConsole* Running() { return Console(); }

// Null stands both for no running console and for an ID without a channel, so one test at the
// caller covers the two cases.
tChannel* ChannelOfID(uint16_t ID) {
    tConsole* c = Running();
    return c ? c->FindChannelID(ID) : nullptr;
}

// 0 means that no signal follows; the walks over several signals in the code below stop on it.
int32_t NextSignal(int32_t aRoute) {
    tConsole* c = Running();
    return c ? c->FindNextSocketRoute(aRoute) : 0;
}

// Texts are built in 255-character strings.
std::string Cut(std::string Text) {
    if (Text.size() > static_cast<size_t>(MessageCapacity)) Text.resize(MessageCapacity);
    return Text;
}

// The short type name and number of a channel ("Ch3", "Grp1"; the number only in a group of
// more than one channel).
std::string ShortNameAndNumber(const tChannel& Ch) {
    std::string s = ChannelTypeConsts(Ch.ChannelGroup()).DefaultPrefix;
    const tGroup* g = Ch.Group();
    // ChannelNumber counts from 0 and the shown number from 1, so the third channel of a larger
    // group is shown with 3.
    if (g && g->Count() > 1) s += std::to_string(Ch.ChannelNumber() + 1);
    return s;
}

tGenericInputModule* SocketModule(const tChannel* Ch) {
    return Ch && Ch->Count() > 0 ? dynamic_cast<tGenericInputModule*>(Ch->Items(0)) : nullptr;
}

// The feeder controller of a target for the route's leg.
tController* FeederControl(const tChannel* Target, int32_t aRoute) {
    tGenericInputModule* m = SocketModule(Target);
    if (!m) return nullptr;
    // The leg number lies in bits 8 to 11 of a route. A route ending in 0x0000 is therefore fed
    // through the main source controller and one ending in 0x0100 through the alternate one.
    return (aRoute & 0xFFFF) >= 256 ? m->AltSourceRouteControl : m->SourceRouteControl;
}

// A route is a 32-bit number carried in the controller's float as its bit pattern, not converted
// to a float value, which could not hold all its digits. A positive route patches and its negative
// removes it.
void SetNow(tController& c, int32_t v) { c.SetFromSurfaceNow(false, BitsSingle(v)); }

bool IsInputPort(uint8_t Port) { return Port >= ctLocalSocketInputs && Port <= LastSocketInputs; }
bool IsOutputPort(uint8_t Port) { return Port >= ctLocalSocketOutputs && Port <= LastSocketOutputs; }

// The rack of a socket port; -1 for any other port.
int32_t SocketPortRack(uint8_t Port) {
    // Input and output ports are numbered in the same rack order, so both ports of a rack give the
    // same number.
    if (IsInputPort(Port)) return Port - ctLocalSocketInputs;
    if (IsOutputPort(Port)) return Port - ctLocalSocketOutputs;
    return -1;
}

bool Mirroring(bool InLineMirroring) { return InLineMirroring && LinkCalls().ConsoleMirroring(); }

// Controllers sent to the mirrored consoles, then a pause so that the peers keep the order.
void SendToPeers(std::initializer_list<tController*> Controls) {
    for (tController* c : Controls)
        if (c) LinkCalls().NetSendControllerChange(*c, 0);
    // The pause follows even when the list held nothing but null entries.
    SleepMs(MirrorPauseMs);
}

} // namespace

int32_t HeldRoute(const tController* Controller) {
    // The test is written as "not greater than 0" so that zero, a removed (negative) route and a
    // NaN all count as no route.
    if (!Controller || !(Controller->Value > 0)) return 0;
    return SingleBits(Controller->Value);
}

tChannel* tRouting::Channel() const { return RouteController ? RouteController->GetChannel() : nullptr; }
uint8_t tRouting::Module() const { return RouteController ? RouteController->ID.Module : 0; }
uint8_t tRouting::Band() const { return RouteController ? RouteController->ID.Band : 0; }
uint8_t tRouting::Parameter() const { return RouteController ? RouteController->ID.Parameter : 0; }

void tRouting::Notify(bool Warning, const std::string& Text, int32_t Screen) {
    Notices.push_back({Warning, Cut(Text), Screen});
}

bool tRouting::IsFourierDevice(uint8_t aDeviceType, uint8_t aPortID) {
    const int32_t first = FourierLinkCalls().FirstInterfaceRack();
    // The interface rack comes as kind * 256 + port code, so kind 45 with port code 3 matches
    // 11523. A negative number means there is no interface and matches nothing.
    return first >= 0 && first == aDeviceType * 256 + aPortID;
}

bool tRouting::PairingRack(uint8_t Port) const {
    const int32_t rack = SocketPortRack(Port);
    // On the racks accepted here an input and the output of the same number belong together, which
    // lets an insert's send and return be patched as a pair. Ports that are no sockets give -1 and
    // are turned away first.
    if (rack < 0 || rack > 49) return false;
    const tRackRec& r = Rack(rack);
    return r.Kind == 14 || r.Kind == 28 || r.Kind == 45 || r.Kind == 53 || IsFourierDevice(r.Kind, r.PortCode);
}

// Everything derived from the controller is worked out again here, and the ripple and the port and
// group lists are emptied, so ChangePort and ChangeGroup have to run before the lists hold
// anything. A null controller leaves one signal, no companion controllers and no ripple.
void tRouting::SetRouteController(tController* aController, bool ForceMono) {
    RouteController = aController;
    StemOrderController = nullptr;
    MonoToStereoController = nullptr;
    tChannel* ch = Channel();
    if (ch) {
        StemOrderController = ch->FindController(Module(), Band(), prStemOrder);
        MonoToStereoController = ch->FindController(Module(), Band(), prMonoToStereo);
    }
    const uint8_t width = ch ? std::max<uint8_t>(ch->DataRec.StereoMode, 1) : 1;
    nSignals = ForceMono ? 1 : width;
    // These kinds take a single signal however wide the channel is, among them the dynamics key
    // (22) and the dynamics link (20).
    const bool oneSignalKind = (Module() == mtDynamics && (Parameter() == 22 || Parameter() == 20)) ||
                               ((Module() == 30 || Module() == 31) && Parameter() == 22);
    if (oneSignalKind) nSignals = 1;
    IsOutput = Parameter() == prOutputRoute;
    // An output routing can hold several routes at once, listed in the channel's OutputSockets.
    // Other controllers hold one, so their old route has to go when a new one is made.
    AllowMultiple = IsOutput && Module() == mtOutputRouting;
    MonoToStereo = MonoToStereoController && std::lround(MonoToStereoController->OutputValue) == 0;
    PortID = 0;
    PortGroupIndex = -1;
    PortCount = 0;
    GroupCount = 0;
    // The limit has to be known first, because SwitchRippling cuts the count to RippleMax.
    SetRippleMax();
    SwitchRippling(0);
}

void tRouting::SetRippleMax() {
    tChannel* ch = Channel();
    RippleMax = 0;
    if (!ch) return;
    if (ch->ChannelGroup() == ctMonitoring) {
        // In monitoring the ripple counts the channel's further legs: mode 6 allows 5, and modes 0
        // and 1 allow none.
        RippleMax = std::max(ch->DataRec.StereoMode - 1, 0);
        return;
    }
    if (RippleByBank && nSurface >= 1 && nSurface <= 3) {
        // The count so far also tells where the next search starts. After three steps the channel
        // stands at least on the fourth strip, so earlier strips need no second look, and
        // BankStrips limits the walk.
        for (tChannel* c = GetNextRippledChannel(ch, 0); c && RippleMax < BankStrips; c = GetNextRippledChannel(c, RippleMax))
            ++RippleMax;
        return;
    }
    const tGroup* g = ch->Group();
    if (!g) return;
    // The third of 48 channels has 45 after it. A channel missing from its group would have index
    // -1 and get the full group count.
    const int32_t number = g->FindChannelIndex(ch->DataRec.ID) + 1;
    RippleMax = std::max(g->Count() - number, 0);
}

// SetRippleMax keeps the limit at 0 or above, which std::clamp needs for valid bounds.
void tRouting::SwitchRippling(int32_t aCount) { RippleCount = std::clamp(aCount, 0, RippleMax); }

const tChannelBankRec* tRouting::ShownBank() const {
    // Surfaces count from 1 here and from 0 in the banks. Null means that rippling does not go by
    // bank or that there is no bank to show.
    if (!RippleByBank || nSurface < 1 || nSurface > 3) return nullptr;
    const tChannelBanks* banks = ChannelBanks();
    return banks ? banks->CurrentBank(nSurface - 1) : nullptr;
}

tChannel* tRouting::GetNextRippledChannel(tChannel* CurrentChannel, int32_t nRipple) const {
    if (!CurrentChannel) return nullptr;
    if (RippleByBank && nSurface >= 1 && nSurface <= 3) {
        // The strip after the one showing the channel, when it shows a channel of the same type.
        const tChannelBankRec* bank = ShownBank();
        if (!bank) return nullptr;
        for (int32_t s = std::max(nRipple, 0); s + 1 < BankStrips; ++s) {
            if (bank->ChannelIDs[s] != CurrentChannel->DataRec.ID) continue;
            tChannel* next = bank->ChannelIDs[s + 1] ? ChannelOfID(bank->ChannelIDs[s + 1]) : nullptr;
            // An empty strip or a channel of another type ends the ripple; the search does not
            // jump over it to a later strip.
            return next && next->ChannelGroup() == CurrentChannel->ChannelGroup() ? next : nullptr;
        }
        return nullptr;
    }
    tGroup* g = CurrentChannel->Group();
    if (!g) return nullptr;
    const int32_t i = g->FindChannelIndex(CurrentChannel->DataRec.ID);
    // An index of -1, for a channel its group does not know, ends the ripple as the last channel
    // does.
    return i >= 0 && i + 1 < g->Count() ? g->Items(i + 1) : nullptr;
}

bool tRouting::RoutingSpeakers(int32_t aRoute) const {
    tChannel* ch = Channel();
    if (!ch || ch->ChannelGroup() != ctMonitoring) return false;
    // For a monitoring channel, speaker feeds and speaker insert returns are its own signals.
    // SignalButtonChange and FedElsewhere use this to leave them out of their checks for other
    // users.
    return RoutePort(Magnitude(aRoute)) == ctMonitoring || SpeakerSets().UsingInsertReturn(aRoute);
}

int32_t tRouting::IsSignalCopied(int32_t aRoute) const {
    if (RoutePort(aRoute) < ctLocalSocketOutputs) return 0;
    auto* m = dynamic_cast<tOutputSocketModule*>(SocketModule(ChannelOfID(RouteTargetID(aRoute))));
    // A target whose first module is not an output socket module counts as not copied.
    return m ? m->CopiedToStatus() : 0;
}

// Finds the first nSignals free channels in a row in the route's group and patches to them. Only
// the port and the low 16 bits of aRoute count; its target is replaced. With channels 0 and 2
// taken, a stereo routing passes over the lone free channel 1 and starts at 3 if 3 and 4 are free.
// False means nothing was patched.
bool tRouting::AutoRoutePlugIn(int32_t aRoute) {
    tConsole* console = Running();
    const tGroup* g = console ? console->FindGroup(RoutePort(aRoute)) : nullptr;
    if (!g) return false;
    const auto band = static_cast<uint8_t>((static_cast<uint32_t>(aRoute) >> 8) & 0xFF);
    int32_t runStart = -1, run = 0;
    for (int32_t i = 0; i < g->Count() && run < nSignals; ++i) {
        const tController* c = g->Items(i)->FindController(mtOutputSocket, band, 0);
        // A channel without the socket controller breaks the run just as a taken one does, since
        // the signals have to lie side by side.
        if (!c || HeldRoute(c) > 0) {
            run = 0;
            continue;
        }
        if (run++ == 0) runStart = i;
    }
    // A run the group's end cuts short is not used: its missing signals would go nowhere.
    if (run < nSignals || runStart < 0) return false;
    const uint32_t id = g->Items(runStart)->DataRec.ID;
    ChangeRoute(static_cast<int32_t>((id << 16) | (static_cast<uint32_t>(aRoute) & 0xFFFF)), true);
    return true;
}

bool tRouting::ChangeMonoToStereo(bool Stereo) {
    tChannel* ch = Channel();
    tConsole* console = Running();
    int32_t route = HeldRoute(RouteController);
    const uint8_t port = RoutePort(route);
    // Only a route already held on an effect or a Waves socket has to be made again. In the other
    // cases the flag alone changes and is used by the next ChangeRoute.
    const bool repatch = MonoToStereoController && ch && console && route > 0 &&
                         (port == ctFX || SocketType(RouteTargetID(route)) == stWaves);
    if (!repatch) {
        MonoToStereo = Stereo;
        return true;
    }
    if (nSignals < 2 && Stereo) {
        // The leg bits are dropped because a stereo feed of an effect starts at its first signal.
        if (port == ctFX) route &= static_cast<int32_t>(0xFFFF0000);
        // The wider route's further signal must be free.
        int32_t user = console->OutputSocketUser(route, 2);
        // When the user found is this channel itself, that is no clash, but it could hide another
        // user on the second signal, so that signal is asked about by itself.
        if (user > 0 && RouteTargetID(user) == ch->DataRec.ID) user = console->OutputSocketUser(NextSignal(route), 1);
        if (user > 0 && RouteTargetID(user) != ch->DataRec.ID) {
            std::string text = "Cannot route Mono-to-Stereo\r\nNot all output routes are available.";
            if (const tChannel* other = ChannelOfID(RouteTargetID(user)))
                text += "\r\nOne is in use by " + ShortNameAndNumber(*other) + " - " + other->DataRec.Title.str();
            Notify(false, text);
            return false;
        }
    }
    SwitchRippling(0);
    // The old route comes off while the old flag still holds and goes back on after the change,
    // because ChangeRoute derives the stored mode from the flag. Rippling was switched off just
    // before, so neighbouring channels keep their routes.
    ChangeRoute(-HeldRoute(RouteController), true);
    MonoToStereo = Stereo;
    ChangeRoute(route, true);
    return true;
}

void tRouting::ChangeStemOrder(int32_t Tag) {
    tChannel* ch = Channel();
    if (!ch || !StemOrderController) return;
    const auto order = static_cast<float>(Tag);
    // The control room takes the new order at once, with no route taken off and put back.
    if (ch->DataRec.ID == ControlRoomID) {
        StemOrderController->SetFromSurfaceNow(false, order);
        if (fOnRouteChange) fOnRouteChange();
        return;
    }
    SwitchRippling(0);
    if (AllowMultiple) {
        // The routes are copied first because removing them changes the list they are read from.
        // They then come off, the order changes and they go back on, so each is made again under
        // the new order.
        std::vector<int32_t> routes;
        if (ch->OutputSockets)
            for (int i = 0; i < ch->OutputSockets->Count(); ++i) routes.push_back(ch->OutputSockets->Items(i));
        for (int32_t r : routes) RouteController->DirectInput(0, BitsSingle(-r));
        StemOrderController->SetFromSurfaceNow(false, order);
        for (int32_t r : routes) RouteController->DirectInput(0, BitsSingle(r));
        return;
    }
    // The partner is the other direction of the same module and band: the input route for an
    // output route and the reverse. HeldRoute gives 0 for a missing partner, so the tests on
    // pairedHeld also guard the pointer.
    tController* paired = ch->FindController(Module(), Band(), Parameter() == prOutputRoute ? prInputRoute : prOutputRoute);
    tController* insertSwitch = Module() == mtInsert ? ch->FindController(mtInsert, Band(), prInsertSwitch) : nullptr;
    const bool switchedIn = insertSwitch && insertSwitch->OutputValue != 0;
    const int32_t held = HeldRoute(RouteController);
    const int32_t pairedHeld = HeldRoute(paired);
    if (held > 0) SetNow(*RouteController, -held);
    if (pairedHeld > 0) SetNow(*paired, -pairedHeld);
    StemOrderController->SetFromSurfaceNow(false, order);
    if (held > 0) SetNow(*RouteController, held);
    if (pairedHeld > 0) SetNow(*paired, pairedHeld);
    // The switch state was read before the routes came off, so an insert that was in is in again
    // once they are back.
    if (switchedIn) insertSwitch->SetFromSurface(false, 1.0f);
}

// Finds the route that covers the given signal, so that pressing either half of a stereo patch
// removes the patch from its first signal. The result takes the sign of the argument and is 0 when
// nothing covers it.
int32_t tRouting::GetFirstRoutedSignal(int32_t aRoute) const {
    const int32_t a = Magnitude(aRoute);
    const int32_t held = HeldRoute(RouteController);
    int32_t r = 0;
    // One socket further adds 65536 to a route, as the target ID lies in the upper 16 bits. A
    // stereo route held on ID 0x1D04 also covers 0x1D05. The sum is made in 64 bits so that it
    // cannot overflow.
    const int64_t span = static_cast<int64_t>(nSignals - 1) * 65536;
    if (!AllowMultiple || (held > 0 && held <= a && a <= held + span)) {
        r = held;
    } else if (tChannel* ch = Channel(); ch && ch->OutputSockets) {
        const int32_t id = RouteTargetID(a);
        for (int i = 0; i < ch->OutputSockets->Count(); ++i) {
            const int32_t e = ch->OutputSockets->Items(i);
            const int32_t first = RouteTargetID(e);
            if (e == a || (nSignals > 1 && id >= first && id < first + nSignals)) r = e;
        }
    }
    return aRoute < 0 ? -r : r;
}

std::vector<tChannel*> tRouting::PatchedChannels() const {
    std::vector<tChannel*> list;
    tChannel* ch = Channel();
    if (!ch) return list;
    list.push_back(ch);
    // The legs of a monitoring channel are not separate patches here, so the channel stands alone
    // whatever the ripple count is.
    if (ch->ChannelGroup() == ctMonitoring) return list;
    for (int32_t i = 0; i < RippleCount; ++i) {
        ch = GetNextRippledChannel(ch, i);
        // The ripple may end before RippleCount, for example at a strip of another type, so
        // callers have to go by the length of the list.
        if (!ch) break;
        list.push_back(ch);
    }
    return list;
}

// Carries a button change through the lock test, the folding onto a pair's first signal and the
// clash checks to ChangeRoute. On the Confirm outcome no route has changed yet: the caller asks
// the question and hands result.Route to OverwriteConfirm. Removing a route skips the clash
// checks.
tPressResult tRouting::SignalButtonChange(int32_t ButtonRoute, bool On) {
    tPressResult result;
    tChannel* ch = Channel();
    if (!RouteController || !ch) return result;
    if (!RouteController->SecurityCheck(nSurface)) {
        result.Outcome = tPressOutcome::Locked;
        return result;
    }
    tConsole* console = Running();
    int32_t r = ButtonRoute;
    const uint8_t t = RoutePort(r);

    // Pair folding: the route starts at the pair's first signal.
    bool fold = nSignals > 1;
    if (!fold) {
        if (MonoToStereo) {
            fold = true;
        } else {
            // A single signal pressed on the second half of a pair goes to the first half when
            // that is free. If another channel holds the first half, the second is used as
            // pressed; if this channel holds it, nothing is patched. A cargo rack is not folded
            // here.
            int32_t first = 0;
            if (t == ctFX && (r & 0x0F00) != 0) first = r & static_cast<int32_t>(0xFFFF0000);
            else if (t == ctInternalSocketOutputs && (RouteTargetID(r) & 1) != 0) first = r & ~0x1FFFF;
            int32_t user = first && console ? console->OutputSocketUser(first, 1) : 0;
            if (t == ctCargoRack) user = 1;
            if (user != 0 && first && RouteTargetID(user) == ch->DataRec.ID) return result;   // refused
            fold = user == 0;
        }
    }
    if (fold) {
        if (t == ctFX) r &= static_cast<int32_t>(0xFFFF0000);
        else if (t == ctCargoRack || t == ctInternalSocketOutputs) r &= ~0x1FFFF;
        if (t == ctCargoRack && IsOutput) CopyCargoRackPair(RouteTargetID(r), On);
    }

    // The button may stand for a later signal of the patch, so the route to remove is looked up
    // from the route as pressed. The result is 0, and nothing happens, when no held route covers
    // it.
    if (!On) r = -GetFirstRoutedSignal(ButtonRoute);
    if (r == 0) return result;

    if (r > 0) {
        // Clash checks over every channel the press patches.
        const int32_t w = nSignals > 1 ? nSignals : (MonoToStereo ? 2 : 1);
        const bool sendReturnSide = Module() == mtInsert && RouteSendAndReturn;
        std::string users;
        bool speakers = false, overlap = false;
        // One walk from r over w signals of each patched channel.
        int32_t tested = r;
        // The tested signal is not set back between channels, so each channel checks the signals
        // after those of the one before: two signals on three channels test six in a row, as the
        // ripple will patch them.
        for (tChannel* patched : PatchedChannels()) {
            for (int32_t s = 0; s < w && tested != 0; ++s, tested = NextSignal(tested)) {
                tChannel* target = ChannelOfID(RouteTargetID(tested));
                if (!target) continue;
                const uint8_t port = RoutePort(tested);
                const uint8_t targetType = target->ChannelGroup();
                const bool pairing = PairingRack(port);
                // An insert return patched together with its send also claims the matching output,
                // so on these targets the users are looked up for an input route too.
                const bool checkUsers =
                    IsOutput || (sendReturnSide && (targetType == ctFX || targetType == ctGraphicEQs ||
                                                    targetType == ctCargoRack || pairing));
                if (checkUsers) {
                    int32_t checked = tested;
                    // Users are found at the output, which lies 50 ports above the input of the
                    // same number: ID 0x1D04 is checked as 0x4F04.
                    if (pairing && port < ctInternalSocketOutputs) checked += 50 << 24;
                    tController* feeder = FeederControl(ChannelOfID(RouteTargetID(checked)), checked);
                    const int32_t fed = HeldRoute(feeder);
                    if (fed > 0 && !RoutingSpeakers(fed)) {
                        tChannel* user = nullptr;
                        if (RoutePort(fed) == ctMonitoring || SpeakerSets().UsingInsertReturn(fed)) {
                            user = ChannelOfID(ControlRoomID);
                            speakers = true;
                        } else {
                            user = ChannelOfID(RouteTargetID(fed));
                            // A buss channel is reported under the aux or group it belongs to,
                            // which is the name the user knows.
                            if (user && user->ChannelGroup() == ctBusses) user = ChannelOfID(user->DataRec.BussID);
                        }
                        tChannel* feeding = ChannelOfID(RouteTargetID(fed));
                        if (user && feeding) {
                            if (!users.empty()) users += ", ";
                            users += ShortNameAndNumber(*user) + " - " + feeding->DataRec.Title.str();
                        }
                    }
                }
                // A channel must not be patched to itself or to its own buss. Dynamics routes are
                // left out because SignalEnabled has a separate test for them.
                if (Module() != mtDynamics &&
                    (target->DataRec.ID == patched->DataRec.ID || target->DataRec.ID == patched->DataRec.BussID))
                    overlap = true;
            }
        }

        // The owner of the window can turn the route down here; it gets the first signal and the
        // number of channels to patch.
        if (fOnRouteValidQuery) {
            bool valid = true;
            fOnRouteValidQuery(r, RippleCount + 1, valid);
            if (!valid) return result;
        }
        if (!users.empty()) {
            // Speaker users are dealt with first because they cannot be overridden, so no
            // confirmation is offered even when other users are in the list.
            if (speakers) {
                Notify(true, "Outputs not available\r\nSome of the outputs to be routed are already in use by\r\n" +
                                 users + "\r\nSpeaker outputs cannot be overridden");
                return result;
            }
            result.Outcome = tPressOutcome::Confirm;
            result.Route = r;
            result.Text = Cut("Some of the outputs to be routed are already in use by\r\n" + users +
                              "\r\nUnroute these and proceed?");
            return result;
        }
        if (overlap) {
            Notify(true, "Routing would overlap this channel");
            return result;
        }
    }

    ChangeRoute(r, true);
    result.Outcome = tPressOutcome::Made;
    result.Route = r;
    // Single MADI ports carry fewer signals at 96 kHz.
    const uint8_t port = RoutePort(r);
    const int32_t socket = (r >> 16) & 0xFF;
    // Sockets count from 0, so 28 is the first one beyond the smaller limit. The route has been
    // made by now and the user is just told: with kind 33, socket 30 passes silently and 32 gives
    // the notice.
    if (r > 0 && port >= ctLocalSocketInputs && ConsoleMapGlobals().ConsoleRec.SampleFrequency > 80000 && socket > 27) {
        const int32_t rack = SocketPortRack(port);
        if (rack >= 0) {
            const tRackRec& rec = Rack(rack);
            if (rec.PortCode >= 1 && rec.PortCode <= 8 && (rec.State & rsDualPort) == 0) {
                const int32_t limit = rec.Kind == 33 ? 32 : 28;
                if (socket >= limit)
                    Notify(true, std::string(IsInputPort(port) ? "Inputs" : "Outputs") +
                                     " not available\r\nSingle MADI ports are limited to " + std::to_string(limit) +
                                     " signals at 96KHz");
            }
        }
    }
    return result;
}

void tRouting::CopyCargoRackPair(uint16_t TargetID, bool On) {
    tChannel* target = ChannelOfID(TargetID);
    // Flipping the lowest bit gives the other half of a pair, so 6 and 7 lead to each other.
    tChannel* partner = ChannelOfID(static_cast<uint16_t>(TargetID ^ 1));
    // A target without modules is left here, before its first module is used further down.
    if (!target || !partner || target->Count() == 0) return;
    if (partner->DataRec.ModuleSubType != target->DataRec.ModuleSubType) {
        if (On)
            Notify(true, "Stereo Output Routing Conflict\r\nNot all routes are available.\r\n"
                         "Stereo pairs can only be between identical CargoRack types.", 0);
        return;
    }
    // Only a partner that takes no signal of its own, or the same one, follows the pair.
    const tGenericInputModule* t = SocketModule(target);
    const tGenericInputModule* p = SocketModule(partner);
    const int32_t partnerInput = p ? HeldRoute(p->SourceRouteControl) : 0;
    const int32_t targetInput = t ? HeldRoute(t->SourceRouteControl) : 0;
    // An empty partner or one fed by the same route follows; a partner with an input of its own
    // keeps its settings.
    if (partnerInput <= 0 || partnerInput == targetInput) target->Items(0)->CargoRackCopyControllers(*partner);
}

int32_t tRouting::MonoToStereoMode(int32_t aRoute) const {
    if (nSignals >= 2) return 2;
    if (!MonoToStereo) return 1;
    const uint8_t port = RoutePort(Magnitude(aRoute));
    // The port number shifted up by 8 is the ID of the port's first socket, so that socket decides
    // whether the whole port counts as Waves.
    if (port == ctFX || port == ctInternalSocketOutputs || SocketType(static_cast<uint16_t>(port << 8)) == stWaves) return 0;
    return 1;
}

// Patches a positive route, or removes a negative one, on the edited channel and then on the
// channels it ripples to, each taking the signals after the last. The mode is written before the
// route so that the route is made with the right width.
void tRouting::ChangeRoute(int32_t aRoute, bool InLineMirroring) {
    tChannel* ch = Channel();
    if (!RouteController || !ch) return;
    const int32_t m = MonoToStereoMode(aRoute);
    const bool mirror = Mirroring(InLineMirroring);
    if (MonoToStereoController && std::lround(MonoToStereoController->Value) != m) {
        const int32_t held = HeldRoute(RouteController);
        // A held route that is the one being changed comes off under the old mode first, so it is
        // not carried over into the new one.
        if (held == Magnitude(aRoute) && !AllowMultiple) SetStep(*RouteController, -Magnitude(aRoute), false);
        MonoToStereoController->SetFromSurfaceNow(false, static_cast<float>(m));
        if (mirror) SendToPeers({HeldRoute(RouteController) == aRoute ? RouteController : nullptr, MonoToStereoController});
    }
    // This notice and the one with 0 after the loop enclose the rippled changes for the mirrored
    // consoles, so both have to keep the same condition.
    if (RippleCount > 0 && mirror) LinkCalls().NetSendRoutingNotice(1);
    if (RoutePort(Magnitude(aRoute)) == ctSolo && (Parameter() == prInputRoute || Parameter() == prKeyRoute))
        ResetSoloClear();

    bool copied = SetStep(*RouteController, aRoute, false);
    if (OnShowRoute) OnShowRoute(aRoute);
    if (fOnRouteChange) fOnRouteChange();

    tChannel* current = ch;
    int32_t p = aRoute;
    for (int32_t n = 1; n <= RippleCount; ++n) {
        // k is the number of the last signal the previous channel used, and the loop below takes k
        // + 1 steps past them: a stereo channel patched from socket 4 has k = 1, and the next
        // channel starts at socket 6. A mono channel feeding two signals counts as two.
        int32_t k = current->DataRec.StereoMode - 1;
        if (m == 0 && current->DataRec.StereoMode <= 1) k = 1;
        if (p != 0) {
            int32_t a = Magnitude(p);
            for (int32_t i = 0; i <= k && a != 0; ++i) a = NextSignal(a);
            p = aRoute < 0 ? -a : a;
        }
        current = GetNextRippledChannel(current, n - 1);
        if (!current) break;
        tController* c = current->FindController(Module(), Band(), Parameter());
        if (!c) continue;
        tController* mode = aRoute > 0 ? current->FindController(Module(), Band(), prMonoToStereo) : nullptr;
        if (!AllowMultiple) {
            const int32_t held = HeldRoute(c);
            // A controller that holds a single route gives up the old one before it takes the
            // next. Where several are allowed, the other routes stay.
            if (held > 0) copied |= SetStep(*c, -held, true);
        }
        if (mode) mode->SetFromSurfaceNow(false, static_cast<float>(m));
        // The peers get the cleared route and the mode before the new route is made here, so both
        // sides go through the same steps.
        if (mirror) SendToPeers({c, mode});
        // p is 0 once the signals have run out. The channel then keeps no new route, and on a
        // single-route controller the old one is already off.
        if (p != 0) copied |= SetStep(*c, p, true);
    }
    if (RippleCount > 0 && mirror) LinkCalls().NetSendRoutingNotice(0);

    if (copied)
        Notify(true, std::string("Copy Audio To\r\nAn output ") + (aRoute <= 0 ? "is " : "was ") +
                         "being copied to from another port\r\n" +
                         (aRoute <= 0 ? "and the copied audio is now restored"
                                      : "and the copy has now been overridden by this channel"));
    if (RoutePort(Magnitude(aRoute)) == ctSolo && (Parameter() == prInputRoute || Parameter() == prKeyRoute))
        Notify(false, "Solo Signal used as Input\r\nDo NOT solo this channel or anything it is routed to!");
}

// Writes one route controller and lets the other side of an insert follow. The result tells
// whether the target output is being copied to from another port; ChangeRoute gathers these
// results into a single notice after the ripple.
bool tRouting::SetStep(tController& c, int32_t v, bool Rippling) {
    bool copied = false;
    const uint8_t port = RoutePort(Magnitude(v));
    if (IsOutput && port > ctInternalSocketOutputs) {
        const int32_t rack = SocketPortRack(port);
        // A nonzero Reserved[1] names the rack that rack i copies to, so a match means the whole
        // target port is being copied to. Otherwise the single socket is asked.
        for (int32_t i = 1; i < 50 && rack >= 0; ++i)
            if (Rack(i).Reserved[1] != 0 && Rack(i).Reserved[1] == rack) copied = true;
        if (!copied) {
            auto* m = dynamic_cast<tOutputSocketModule*>(SocketModule(ChannelOfID(RouteTargetID(Magnitude(v)))));
            copied = m && m->CopiedToBy != 0;
        }
    }
    tChannel* owner = c.GetChannel();
    const bool wide = owner && owner->DataRec.StereoMode > 1;
    if (Rippling) {
        // The marks are put on before the value is written, so they are already in place while the
        // change is carried out.
        c.Changes |= cmRippling;
    } else {
        c.Changes &= ~cmRippling;
        if (nSignals == 1 && wide) c.Changes |= cmOneSignalOnWide;
    }
    // Read before the write, because the pair test further down needs the route that was held
    // until now.
    const int32_t old = SingleBits(c.Value);
    SetNow(c, v);
    const uint8_t parameter = c.ID.Parameter;
    if (v > 0 && (parameter == prInputRoute || parameter == prKeyRoute) && !InputAlreadyInUseOpen) CheckInputInUse(v);

    // An insert's send and return patched as a pair move together.
    if (!RouteSendAndReturn || c.ID.Module != mtInsert || !owner) return copied;
    // Gives the route for the insert's other direction, with the same sign. Effects, graphic EQs
    // and cargo racks use one number for both directions; on a pairing rack it moves by 50 ports,
    // so ID 0x1D04 and 0x4F04 belong together. 0 means there is no such partner.
    auto twin = [this](int32_t Route) -> int32_t {
        if (Route == 0) return 0;
        const int32_t a = Magnitude(Route);
        const uint8_t tp = RoutePort(a);
        if (tp == ctFX || tp == ctGraphicEQs || tp == ctCargoRack) return Route;
        if (!PairingRack(tp)) return 0;
        const int32_t moved = IsInputPort(tp) ? a + (50 << 24) : a - (50 << 24);
        return Route < 0 ? -moved : moved;
    };
    const int32_t partnerRoute = twin(v);
    if (partnerRoute == 0) return copied;
    tController* partner = owner->FindController(c.ID.Module, c.ID.Band,
                                                 parameter == prOutputRoute ? prInputRoute : prOutputRoute);
    if (!partner) return copied;
    const int32_t oldTwin = old > 0 ? Magnitude(twin(old)) : 0;
    // The partner follows only when it held the twin of the old route or when both sides were
    // empty (0 equals 0). A return patched by hand to something else is therefore left alone.
    if (HeldRoute(partner) != oldTwin) return copied;   // not patched as a pair
    if (!Rippling && nSignals == 1 && wide) partner->Changes |= cmOneSignalOnWide;
    SetNow(*partner, v < 0 ? -Magnitude(partnerRoute) : Magnitude(partnerRoute));

    if (v > 0 && partner->ID.Parameter == prInputRoute && !InputAlreadyInUseOpen) CheckInputInUse(Magnitude(partnerRoute));
    return copied;
}

// Lists what else takes the socket as its input: monitor sources, speaker insert returns and the
// channels' inputs, gate keys and insert returns. The text is empty when there is no such use.
std::string tRouting::SocketUses(uint16_t SocketID) const {
    tConsole* console = Running();
    tChannel* socket = ChannelOfID(SocketID);
    if (!console || !socket) return {};
    std::vector<std::string> uses;
    tChannel* self = Channel();
    // CheckInputInUse runs after the route is written, so the edited controller already holds it.
    // It is left out here, also on the channel's first buss, or each new route would be reported
    // as a clash with itself.
    auto edited = [&](const tChannel& Ch, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        return self && (Ch.DataRec.ID == self->DataRec.ID || Ch.DataRec.ID == self->DataRec.BussID) &&
               Module == this->Module() && Band == this->Band() && Parameter == this->Parameter();
    };
    auto covers = [&](int32_t Route, int32_t Legs) {
        for (int32_t i = 0; i < Legs && Route != 0; ++i, Route = NextSignal(Route))
            if (RouteTargetID(Route) == SocketID) return true;
        return false;
    };
    for (const tAudioSource* source : MonitorSources())
        for (const tFeedMatrix* leg : *source)
            if (leg->SignalID > 0 && RouteTargetID(leg->SignalID) == SocketID)
                uses.push_back("source " + source->Name.str() + " by monitoring");
    for (const tSpeakers* set : SpeakerSets())
        for (const tSpeakerRec& leg : set->SpeakerData)
            if (leg.ReturnRoute > 0 && RouteTargetID(leg.ReturnRoute) == SocketID)
                uses.push_back("speaker insert return by speakers " + set->Name.str());
    static constexpr uint8_t kTypes[] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 15, 16};
    for (const tGroup* g : *console) {
        if (std::find(std::begin(kTypes), std::end(kTypes), g->ID) == std::end(kTypes)) continue;
        for (tChannel* ch : *g) {
            const uint8_t type = ch->ChannelGroup();
            // Wide channels of these types take several signals from their one route, so each of
            // their legs is compared with the socket. The other types count as one signal.
            const int32_t legs = (type <= 4 || type == ctSolo) ? std::max<int32_t>(ch->DataRec.StereoMode, 1) : 1;
            const uint8_t inputModule = (type >= ctAuxOutputs && type <= ctBusses) || type == ctMatrixOutputs ? mtBussTrim : mtInput;
            std::vector<std::string> kinds;
            auto check = [&](uint8_t Module, uint8_t Band, uint8_t Parameter, int32_t Legs) {
                tController* c = ch->FindController(Module, Band, Parameter);
                return c && !edited(*ch, Module, Band, Parameter) && covers(HeldRoute(c), Legs);
            };
            // At most one of main input, alternate input and gate key is named for a channel, in
            // that order. The insert returns of both bands are looked at separately and can add to
            // it.
            if (type != ctSolo && check(inputModule, 0, prInputRoute, legs)) kinds.push_back("input");
            else if (check(inputModule, 1, prInputRoute, legs)) kinds.push_back("alt input");
            else if (check(mtDynamics, 0, prKeyRoute, 1)) kinds.push_back("gate key");
            for (uint8_t band = 0; band <= 1; ++band)
                if (check(mtInsert, band, prInputRoute, legs)) kinds.push_back("insert return");
            if (kinds.empty()) continue;
            tChannel* named = ch;
            // On a buss channel, BussID leads back to its aux or group. If that channel is not
            // found, the buss is named itself.
            if (type == ctBusses) named = ChannelOfID(ch->DataRec.BussID) ? ChannelOfID(ch->DataRec.BussID) : ch;
            std::string by = " by " + ShortNameAndNumber(*named);
            if (!named->DataRec.Title.str().empty()) by += " \"" + named->DataRec.Title.str() + "\"";
            for (const std::string& k : kinds) uses.push_back(k + by);
        }
    }
    if (uses.empty()) return {};
    std::string text = socket->DataRec.Title.str() + " is also used as ";
    for (size_t i = 0; i < uses.size(); ++i) text += (i ? ", " : "") + uses[i];
    return text;
}

void tRouting::CheckInputInUse(int32_t v) {
    std::string texts;
    int32_t r = v;
    for (int32_t i = 0; i < nSignals && r != 0; ++i, r = NextSignal(r)) {
        const std::string t = SocketUses(RouteTargetID(r));
        if (t.empty()) continue;
        if (!texts.empty()) texts += "\r\n";
        texts += t;
    }
    if (texts.empty()) return;
    Notify(true, "Input already in use\r\n" + texts);
    // While this is set, SetStep makes no further check, so a ripple over many channels raises one
    // notice. It is not cleared here, so the checks stay off until the notice's owner clears it.
    InputAlreadyInUseOpen = true;
}

// Carries out a press that ended in a question: for each patched channel it removes what feeds the
// targets, then makes the route. A refusal, or a route of 0, changes nothing.
void tRouting::OverwriteConfirm(int32_t aRoute, bool Confirmed) {
    if (!Confirmed || aRoute == 0) return;
    int32_t r = aRoute;
    // An input press stands for the return of a paired insert, and what is in the way sits at the
    // output of the same number, 50 ports higher.
    if (RoutePort(Magnitude(r)) >= ctInternalSocketInputs && RoutePort(Magnitude(r)) <= LastSocketInputs) r += 50 << 24;
    for (tChannel* ch : PatchedChannels()) {
        // Counts the signals to free for one channel. A mono channel feeding an effect or a Waves
        // socket in stereo takes as many as the target is wide.
        int32_t legs = std::max<int32_t>(ch->DataRec.StereoMode, 1);
        if (legs == 1 && !AllowMultiple) {
            tChannel* target = ChannelOfID(RouteTargetID(r));
            const bool wideTarget = RoutePort(r) == ctFX || SocketType(RouteTargetID(r)) == stWaves;
            if (wideTarget && target && MonoToStereo && MonoToStereoController)
                legs = std::max<int32_t>(target->DataRec.StereoMode, 1);
        }
        for (int32_t leg = 0; leg < legs && r != 0; ++leg, r = NextSignal(r)) {
            tChannel* target = ChannelOfID(RouteTargetID(r));
            tGenericInputModule* m = SocketModule(target);
            if (!m) continue;
            tController* feeder =
                RoutePort(r) == ctFX && (r & 0x0F00) != 0 ? m->AltSourceRouteControl : m->SourceRouteControl;
            const int32_t fed = HeldRoute(feeder);
            if (fed <= 0) continue;
            tChannel* feeding = ChannelOfID(RouteTargetID(fed));
            // A module byte of 0 in the fed route stands for the output routing module.
            const uint8_t module = RouteModule(fed) == 0 ? mtOutputRouting : RouteModule(fed);
            tController* c = feeding ? feeding->FindController(module, RouteBand(fed), prOutputRoute) : nullptr;
            if (!c) continue;
            int32_t removed = HeldRoute(c);
            if (module == mtOutputRouting && feeding->OutputSockets) {
                // The feeder names the source but not which of its several routes leads here, so
                // the entry nearest to r is taken. With routes to sockets 2 and 8 of a port and r
                // on socket 3, the one on socket 2 is removed. The differences are made in 64 bits
                // so that they cannot overflow.
                int32_t best = -1;
                for (int i = 0; i < feeding->OutputSockets->Count(); ++i) {
                    const int32_t e = feeding->OutputSockets->Items(i);
                    if (best < 0 || std::abs(static_cast<int64_t>(e) - r) <
                                        std::abs(static_cast<int64_t>(feeding->OutputSockets->Items(best)) - r))
                        best = i;
                }
                if (best >= 0) removed = feeding->OutputSockets->Items(best);
            }
            if (removed <= 0) continue;
            SetNow(*c, -removed);
            if (module == mtInsert) {
                const uint8_t band = RouteBand(fed);
                // With its send gone the insert is switched out, so the channel does not go on
                // through a return that gets no signal from it.
                if (tController* sw = feeding->FindController(mtInsert, band, prInsertSwitch)) SetNow(*sw, 0);
                // A wide aux or group switches its insert on its buss channels too.
                const uint16_t feedingID = feeding->DataRec.ID;
                // These IDs are types 5 and 6 (5 * 256 = 1280, 7 * 256 - 1 = 1791). With BussID
                // 1800 and three signals, the channels 1800 and 1801 are switched as well.
                if (feedingID >= 1280 && feedingID <= 1791)
                    for (int32_t k = 1; k < feeding->DataRec.StereoMode; ++k)
                        if (tChannel* buss = ChannelOfID(static_cast<uint16_t>(feeding->DataRec.BussID + k - 1)))
                            if (tController* sw = buss->FindController(mtInsert, band, prInsertSwitch)) SetNow(*sw, 0);
                if (RouteSendAndReturn) {
                    const uint8_t rp = RoutePort(removed);
                    const bool waves = SocketType(RouteTargetID(removed)) == stWaves;
                    if (rp == ctFX || rp == ctGraphicEQs || rp == ctCargoRack || waves) {
                        // The return goes only when it was the send's twin (a Waves input
                        // returns its output).
                        const int32_t twin = waves && IsOutputPort(rp) ? removed - (50 << 24) : removed;
                        if (tController* ret = feeding->FindController(mtInsert, band, prInputRoute))
                            if (HeldRoute(ret) == twin) SetNow(*ret, 0);
                    }
                }
            }
        }
    }
    ChangeRoute(aRoute, true);
}

// ---- The lists ----

std::vector<uint8_t> tRouting::ListedPorts() const {
    std::vector<uint8_t> ports;
    tConsole* console = Running();
    if (!console) return ports;
    const uint8_t first = IsOutput ? ctInternalSocketOutputs : ctInternalSocketInputs;
    const uint8_t last = IsOutput ? LastSocketOutputs : LastSocketInputs;
    for (int32_t p = first; p <= last; ++p) {
        if (!console->FindGroup(static_cast<uint8_t>(p))) continue;
        const int32_t rack = SocketPortRack(static_cast<uint8_t>(p));
        // A rack whose sockets are unused in this direction is not offered. A port that belongs to
        // no rack gives -1 and stays in the list.
        if (rack >= 0 && RackSocketsUnused(rack, IsOutput)) continue;
        ports.push_back(static_cast<uint8_t>(p));
    }
    return ports;
}

// Chooses the port and collects the socket groups it offers. A port outside the range for the
// direction falls back to the internal one. The group choice is cleared at the end, so ChangeGroup
// has to follow before signals can be shown.
void tRouting::ChangePort(int32_t aPortID) {
    if (IsOutput) {
        if (aPortID < ctLocalSocketOutputs || aPortID > LastSocketOutputs) aPortID = ctInternalSocketOutputs;
    } else if (aPortID < ctLocalSocketInputs || aPortID > LastSocketInputs) {
        aPortID = ctInternalSocketInputs;
    }
    PortID = aPortID;
    const tSocketGroupList& list = IsOutput ? OutputSocketGroups() : InputSocketGroups();
    const bool internal = aPortID == ctInternalSocketInputs || aPortID == ctInternalSocketOutputs;
    const int32_t rack = SocketPortRack(static_cast<uint8_t>(aPortID));
    const uint8_t rackKind = rack >= 0 && rack < RackCount ? Rack(rack).Kind : 0;
    const bool adatAt96 = rackKind == 8 || rackKind == 9 || (rackKind >= 40 && rackKind <= 58) || rackKind == 79;
    // The limit of 80000 separates 96 kHz from 44.1 and 48 kHz. Above it, socket types 6 and 8 are
    // listed only on the rack kinds named just before.
    const bool at96 = ConsoleMapGlobals().ConsoleRec.SampleFrequency > 80000;
    tChannel* ch = Channel();
    const bool solo = ch && ch->ChannelGroup() == ctSolo;
    // On an insert return these cases leave out the groups of types 1 to 6, 11 and 16: band 1 on
    // ordinary channels, and band 0 on a solo channel.
    const bool noChannelReturns = Module() == mtInsert && Parameter() == prInputRoute && ((Band() == 1 && !solo) || (Band() == 0 && solo));
    PortCount = 0;
    // The window holds MaxPortGroups groups of a port; a list with more offers the first ones.
    for (int32_t i = IsOutput ? 1 : 0; i < list.Count() && PortCount < MaxPortGroups; ++i) {
        const auto first = static_cast<uint16_t>(list.Objects(i));
        const uint8_t port = TypeOfID(first);
        bool listed;
        if (internal) {
            // The internal port gathers the groups that are not sockets of a port in this
            // direction, so effects and busses are found there too.
            listed = IsOutput ? !IsOutputPort(port) : !IsInputPort(port);
        } else {
            const uint8_t st = SocketType(first);
            listed = port == aPortID && !list.Strings(i).empty() && st != 0 && st != 27;
            if (listed && at96 && (st == 6 || st == 8)) listed = adatAt96;
        }
        if (listed && noChannelReturns && ((port >= 1 && port <= 6) || port == 11 || port == 16)) listed = false;
        // What is kept is the index in the socket group list and not an ID; ChangeGroup expects
        // the same kind of index.
        if (listed) PortGroups[PortCount++] = static_cast<uint16_t>(i);
    }
    PortGroupIndex = -1;
    GroupCount = 0;
}

void tRouting::ChangeGroup(int32_t aSocketGroupIndex) {
    PortGroupIndex = -1;
    // A group outside the chosen port leaves PortGroupIndex at -1, but its signals are still
    // collected below.
    for (int32_t i = 0; i < PortCount; ++i)
        if (PortGroups[i] == aSocketGroupIndex) PortGroupIndex = i;
    GroupCount = 0;
    tConsole* console = Running();
    const tSocketGroupList& list = IsOutput ? OutputSocketGroups() : InputSocketGroups();
    if (!console || aSocketGroupIndex < 0 || aSocketGroupIndex >= list.Count()) return;
    const tGroup* g = console->FindGroup(TypeOfID(static_cast<uint16_t>(list.Objects(aSocketGroupIndex))));
    if (!g) return;
    for (const tChannel* ch : *g) {
        if (ch->DataRec.SocketGroupIndex != aSocketGroupIndex) continue;
        const uint16_t id = ch->DataRec.ID;
        if (id == 6912 || id == 6913 || id == 6918 || id == 6919 || id == 19712 || id == 19713) continue;
        for (int32_t leg = 0; leg < std::max<int32_t>(ch->DataRec.StereoMode, 1); ++leg) {
            // A group holds MaxGroupSignals signals; what lies beyond is not offered.
            if (GroupCount >= MaxGroupSignals) return;
            // The target ID goes into the upper half and the leg index into bits 8 and up: ID 1283
            // (0x0503) with index 2 gives 0x05030200.
            GroupSignals[GroupCount++] = static_cast<int32_t>(
                (static_cast<uint32_t>(id) << 16) | (static_cast<uint32_t>(GetSurroundMultiIndex(*ch, leg)) << 8));
        }
    }
}

bool tRouting::IsPortRouted(int32_t aPort) const {
    auto touches = [&](int32_t Route) {
        if (Route <= 0) return false;
        if (RoutePort(Route) == aPort) return true;
        tChannel* target = ChannelOfID(RouteTargetID(Route));
        if (!target) return false;
        const uint8_t type = target->ChannelGroup();
        // A route to a buss channel also lights the port of the aux or group that the buss belongs
        // to.
        if (type == ctBusses && TypeOfID(target->DataRec.BussID) == aPort) return true;
        return (aPort == ctInternalSocketInputs || aPort == ctInternalSocketOutputs) &&
               (type == ctFX || type == ctGraphicEQs || type == ctCargoRack);
    };
    if (!RouteController) return false;
    // NextValue is read here, as in IsSignalRouted, and not the Value that HeldRoute uses.
    if (RouteController->NextValue > 0 && touches(SingleBits(RouteController->NextValue))) return true;
    tChannel* ch = Channel();
    if (AllowMultiple && ch && ch->OutputSockets)
        for (int i = 0; i < ch->OutputSockets->Count(); ++i)
            if (touches(ch->OutputSockets->Items(i))) return true;
    return false;
}

bool tRouting::IsGroupRouted(int32_t aSocketGroupIndex) const {
    tConsole* console = Running();
    const tSocketGroupList& list = IsOutput ? OutputSocketGroups() : InputSocketGroups();
    if (!console || aSocketGroupIndex < 0 || aSocketGroupIndex >= list.Count()) return false;
    const uint16_t first = static_cast<uint16_t>(list.Objects(aSocketGroupIndex));
    const tGroup* g = console->FindGroup(TypeOfID(first));
    // A group that is no socket port in this direction is shown under the internal port, so that
    // port is the one to ask about.
    const int32_t port = g && (IsOutput ? IsOutputPort(g->ID) : IsInputPort(g->ID)) ? g->ID
                                                                                    : (IsOutput ? 77 : 27);
    // Without a route on the port no signal of the group can be lit, which saves the walk over its
    // channels.
    if (!g || !IsPortRouted(port)) return false;
    for (const tChannel* ch : *g) {
        if (ch->DataRec.SocketGroupIndex != aSocketGroupIndex) continue;
        // Auxes and groups (IDs 1280 to 1791) have their legs tested one by one; other channels
        // are tested by their first signal.
        const int32_t legs = ch->DataRec.ID >= 1280 && ch->DataRec.ID <= 1791 ? ch->DataRec.StereoMode : 1;
        for (int32_t leg = 0; leg < std::max(legs, 1); ++leg)
            if (IsSignalRouted(static_cast<int32_t>((static_cast<uint32_t>(ch->DataRec.ID) << 16) |
                                                    (static_cast<uint32_t>(leg) << 8))))
                return true;
    }
    return false;
}

bool tRouting::IsSignalRouted(int32_t aRoute) const {
    if (!RouteController || aRoute == 0) return false;
    const int32_t pending = SingleBits(RouteController->NextValue);
    // Internal inputs from the third one on match only as the exact route; the walk over further
    // signals is not used for them.
    if (RoutePort(aRoute) == ctInternalSocketInputs && ((aRoute >> 16) & 0xFF) >= 2) return aRoute == pending;
    tChannel* ch = Channel();
    // A wide aux or group sends its further signals through its buss channels, each with the
    // same route controller.
    const bool members = ch && (ch->ChannelGroup() == ctAuxOutputs || ch->ChannelGroup() == ctGroupOutputs) && nSignals > 1;
    // The aux or group a signal is a leg of: its further legs are its buss channels.
    const tChannel* signalTarget = ChannelOfID(RouteTargetID(aRoute));
    const bool auxSignal = signalTarget && (signalTarget->ChannelGroup() == ctAuxOutputs || signalTarget->ChannelGroup() == ctGroupOutputs);
    const int32_t leg = (aRoute >> 8) & 0x0F;
    int32_t walked = pending;
    for (int32_t i = 0; i < nSignals && RouteController->NextValue > 0; ++i) {
        if (walked != 0) {
            if (walked == aRoute) return true;
            const tChannel* buss = auxSignal ? ChannelOfID(RouteTargetID(walked)) : nullptr;
            // A route to a buss channel lights the matching leg of its aux or group. Leg 1 is
            // BussID itself: with BussID 1800, buss 1801 is leg 2, as 1801 + 1 = 1800 + 2.
            if (buss && buss->ChannelGroup() == ctBusses && buss->DataRec.ID + 1 == signalTarget->DataRec.BussID + leg)
                return true;
        }
        if (members) {
            // The first signal came from the edited channel, so pass i = 0 moves on to BussID,
            // which is leg 1. A member without a route gives 0, and the walk still goes on to the
            // next one.
            const tChannel* member = ChannelOfID(static_cast<uint16_t>(ch->DataRec.BussID + i));
            const tController* c = member ? member->FindController(Module(), Band(), Parameter()) : nullptr;
            walked = c && c->NextValue > 0 ? SingleBits(c->NextValue) : 0;
        } else if (walked != 0) {
            walked = NextSignal(walked);
        } else {
            break;
        }
    }
    if (!IsOutput) return false;
    // For outputs the target is asked as well: its feeder tells which channel and module drive it,
    // which finds routes that the controller's one value does not show.
    tController* feeder = FeederControl(ChannelOfID(RouteTargetID(aRoute)), aRoute);
    const int32_t fed = HeldRoute(feeder);
    if (!ch || fed <= 0) return false;
    const int32_t feeding = RouteTargetID(fed);
    // The further legs run from BussID up to BussID + nSignals - 2, so a stereo routing has just
    // BussID.
    const bool ownMember = members && feeding >= ch->DataRec.BussID && feeding <= ch->DataRec.BussID + nSignals - 2;
    if (feeding != ch->DataRec.ID && !ownMember) return false;
    const uint8_t byte = RouteModule(fed);
    // The feeding channel may drive the socket from another of its modules, so the module byte has
    // to fit the one edited. On an insert, 7 and 9 count for band 0, an insert's own byte goes by
    // its band, and other nonzero bytes count for band 1.
    if (Module() != mtInsert) return byte == 0;
    if (byte == 7 || byte == 9) return Band() == 0;
    if (byte == mtInsert) return RouteBand(fed) == Band();
    return byte != 0 && Band() == 1;
}

bool tRouting::FedElsewhere(int32_t aRoute) const {
    const int32_t fed = HeldRoute(FeederControl(ChannelOfID(RouteTargetID(aRoute)), aRoute));
    // The feeder is not compared with this channel, so a signal the channel feeds itself counts
    // too; speaker feeds seen from a monitoring channel do not.
    return fed > 0 && !RoutingSpeakers(fed);
}

bool tRouting::SignalEnabled(int32_t aRoute) const {
    tChannel* ch = Channel();
    if (!ch || aRoute == 0) return false;
    const uint16_t id = RouteTargetID(aRoute);
    if (Module() == mtDynamics) {
        // The channel's own first signal cannot be its key or link. This is an exact match, so
        // further legs of the same ID pass here.
        if (aRoute == static_cast<int32_t>(static_cast<uint32_t>(ch->DataRec.ID) << 16)) return false;
        // A buss channel is a further leg of its aux or group.
        const int32_t leg = (aRoute >> 8) & 0x0F;
        if (const tChannel* main = ch->ChannelGroup() == ctBusses ? ChannelOfID(ch->DataRec.BussID) : nullptr)
            if (leg > 0 && id == main->DataRec.ID && ch->DataRec.ID == main->DataRec.BussID + leg - 1) return false;
        // Only channels whose dynamics take the same link setting can be linked.
        if (Parameter() == prDynamicsLink) {
            const tChannel* other = ChannelOfID(id);
            const tController* own = ch->FindController(mtDynamics, 3, prLinkMatch);
            const tController* theirs = other ? other->FindController(mtDynamics, 3, prLinkMatch) : nullptr;
            // A missing controller on either side also rules the link out, since there is no
            // setting to compare.
            if (!own || !theirs || own->OutputValue != theirs->OutputValue) return false;
        }
    } else {
        if (id == ch->DataRec.ID || id == ch->DataRec.BussID) return false;
        // The two halves of a ganged cargo rack pair cannot be patched to each other.
        if (ch->ChannelGroup() == ctCargoRack && ch->DataRec.GangMember && id == (ch->DataRec.ID ^ 1)) return false;
    }
    // IDs below 7168 (28 * 256) are enabled without a look at a card. From there on a socket type
    // of 0, meaning no card, disables the signal.
    return id < 7168 || SocketType(id) != 0;
}

} // namespace zx
