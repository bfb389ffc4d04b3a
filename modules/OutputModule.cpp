/*
 * Connects a channel's output to its destinations and keeps the gains, meters and mix-minus nodes
 * of those connections up to date. Controller changes enter at ProcessOutput; a positive route
 * leads to ConnectOutput, a negative one to DisconnectOutput, and both use WalkDestinations to
 * write a route back to this channel into the destinations, or to clear it. The channel's
 * OutputSockets list then tells the gain, mirror and reroute steps where the output goes.
 * Destinations alter that list as they connect or let go, so loops work on the copy EntriesOf
 * makes. A new tap point or mix-minus buss changes the signal itself, so the outputs are silenced,
 * disconnected and connected again.
 */
#include "modules/OutputModule.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/ControllerChanges.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "modules/InputModules.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleNotices.h"

namespace zx {

namespace {

// Parameters of the output routing definition.
constexpr uint8_t ctlStemOrder = 233;
constexpr uint8_t ctlMonoToStereo = 232;
constexpr uint8_t ctlOutputRoute = 254;
constexpr uint8_t ctlDirectGain = 60;
constexpr uint8_t ctlDirectOn = 61;
constexpr uint8_t ctlTapPoint = 62;
constexpr uint8_t ctlMixMinus = 63;
constexpr uint8_t ctlOverVisible = 96;
constexpr uint8_t ctlLeftDirectMeter = 40;
constexpr uint8_t ctlRightDirectMeter = 44;
constexpr uint8_t ctlOutputModuleFirstMeter = 64;
constexpr uint8_t ctlStereoLink = 138;
constexpr uint8_t ctlPad = 144;
constexpr uint8_t ctlSampleRateConverter = 147;

// Engine parameters of the signals this module names.
constexpr uint8_t SignalPostFade = 206;
constexpr uint8_t SignalPreFade = 204;
constexpr uint8_t SignalPreProcessing = 203;
constexpr uint8_t SignalDirectMeter = 200;
// Engine Module byte of a signal after the fader, and of a mix-minus node.
constexpr uint8_t FaderSignalModule = 10;
constexpr uint8_t MixMinusSignalModule = 20;
// The gain of an output socket.
constexpr uint8_t SocketGainParameter = 1;
// The socket type of the plug-in rack's sockets.
constexpr uint8_t PluginRackSocketType = 28;

// Channel types 1 to 4 are the ones for which this module looks for a panner and drives direct
// meters.
bool OutputModuleInputChannelType(uint8_t t) { return t >= 1 && t <= 4; }
uint8_t OutputModuleTypeOfID(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }
bool IsSocketChannelID(uint16_t ChannelID) {
    const uint8_t t = OutputModuleTypeOfID(ChannelID);
    return t >= ctInternalSocketInputs && t <= ctLocalSocketOutputs + MaxRackNumber;
}
// An output's entries can also lead to places that are no output socket; the gain and mirror loops
// use this test to pass over them.
bool IsOutputSocketRoute(int32_t Route) { return Route >= OutputSocketRouteFirst && Route <= OutputSocketRouteLast; }
// The parameter byte of a destination route (bits 8..15).
uint8_t RouteParameter(int32_t Route) { return static_cast<uint8_t>((static_cast<uint32_t>(Route) >> 8) & 0xFF); }
// The route word pointing back at a channel, with a member (signal offset) in bits 8..15.
int32_t RouteBack(uint16_t ChannelID, int32_t Member) {
    // Channel 0x0105 with member 1 gives 0x01050100. The low byte stays 0.
    return static_cast<int32_t>((static_cast<uint32_t>(ChannelID) << 16) | (static_cast<uint32_t>(Member & 0xFF) << 8));
}
// A missing control reads as 0, so callers can ask for optional controls without a test of their
// own.
int32_t Rounded(const tController* c) { return c ? RoundValue(c->OutputValue) : 0; }

// From a recall through the queue, otherwise at once.
void SetDestination(tController& c, int32_t Route, bool FromSnapshot, bool UpdateOption) {
    // Routes go into a controller's value through BitsSingle and come back through SingleBits;
    // compare them in that form and not as plain numbers.
    if (FromSnapshot) c.SetFromSnapshot(false, BitsSingle(Route));
    else c.SetFromSurfaceNow(UpdateOption, BitsSingle(Route));
}

// Returns a copy, so the list may change while a caller loops. A channel without a list gives an
// empty one.
std::vector<int32_t> EntriesOf(const tChannel& Channel) {
    std::vector<int32_t> entries;
    if (!Channel.OutputSockets) return entries;
    for (int i = 0; i < Channel.OutputSockets->Count(); ++i) entries.push_back(Channel.OutputSockets->Items(i));
    return entries;
}

} // namespace

// ==== Creation ====

tOutputModule::tOutputModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // The mix-minus methods test for a negative value, since 0 is a usable node number.
    MixMinusNode = -1;
    // A definition need not hold all of these controls, so the pointers may be null and later code
    // has to allow for it.
    RouteControl = FindController(0, ctlOutputRoute);
    StemOrderControl = FindController(0, ctlStemOrder);
    MonoToStereoControl = FindController(0, ctlMonoToStereo);
    GainControl = FindController(0, ctlDirectGain);
    const uint8_t t = ID.ChannelType;
    // On these four output types OnControl stays null. The code below reads that as an output
    // without a switch, which is on.
    if (t != ctAuxOutputs && t != ctGroupOutputs && t != ctBusses && t != ctMatrixOutputs)
        OnControl = FindController(0, ctlDirectOn);
    PrePostControl = FindController(0, ctlTapPoint);
    MixMinusControl = FindController(0, ctlMixMinus);
    OverVisible = FindController(0, ctlOverVisible);
    LeftDirectMeter = FindController(0, ctlLeftDirectMeter);
    RightDirectMeter = FindController(0, ctlRightDirectMeter);
    // Meter k has parameter 64 + k, so Meters[3] is parameter 67. The size of Meters sets how many
    // are looked up.
    for (uint8_t k = 0; k < Meters.size(); ++k) Meters[k] = FindController(0, static_cast<uint8_t>(ctlOutputModuleFirstMeter + k));
    // Ties the panner to this module when the channel already has one; a panner created later is
    // not found here.
    if (tModule* panner = PannerModule()) panner->SetOutputModule(this);
}

tModule* tOutputModule::PannerModule() const {
    const tChannel* ch = Channel();
    if (!ch || !OutputModuleInputChannelType(ID.ChannelType)) return nullptr;
    return ch->FindModule(mtPanner, 0);
}

// Climbs to the top of the tree so that destinations are sought in the console this module belongs
// to; the global console is the fallback and may be null.
tConsole* tOutputModule::OwnConsole() const {
    const tConsoleList* node = this;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

uint8_t tOutputModule::ChannelType() const { return ID.ChannelType; }

int32_t tOutputModule::StemOrder() const { return StemOrderControl ? Rounded(StemOrderControl) : 0; }

// ==== Signals ====

tEngineHeader tOutputModule::ResultSignalID() const {
    tEngineHeader h = tModule::ResultSignalID();
    // An empty address is passed on unchanged; filling in module or parameter would make it look
    // like a real signal.
    if (EngineHeaderEmpty(h)) return h;
    const tChannel* ch = Channel();
    if (ch && ch->FaderModule) h.Module = FaderSignalModule;
    // The tap point picks the parameter: 1 gives 204, 2 gives 203, and 0 or a missing control
    // gives 206. With a post-fade insert in use the last case takes 204 instead.
    switch (Rounded(PrePostControl)) {
        case 1: h.Parameter = SignalPreFade; break;
        case 2: h.Parameter = SignalPreProcessing; break;
        default: h.Parameter = (ch && UsingPostFadeInsert(*ch)) ? SignalPreFade : SignalPostFade; break;
    }
    return h;
}

// While a mix-minus node is held, destinations take their signal from the node: the node number
// replaces the channel and the module byte becomes 20, with the parameter of the tap point kept.
// This is why taking or giving up a node has to be followed by a reroute.
tEngineHeader tOutputModule::OutputSignalID() const {
    tEngineHeader h = ResultSignalID();
    if (MixMinusNode >= 0 && !EngineHeaderEmpty(h)) {
        h.Channel = static_cast<uint16_t>(MixMinusNode);
        h.Module = MixMinusSignalModule;
    }
    return h;
}

// ==== Resend ====

void tOutputModule::ResendControllers() {
    const tChannel* ch = Channel();
    if (MonoToStereoControl && ch) {
        const float v = MonoToStereoControl->OutputValue;
        // The control has to fit the channel's width: a mono channel may hold 0 or 1, a wider one
        // holds 2. A channel narrowed to mono with a stored 2 is set to 1, and a widened one goes
        // to 2 from whatever it held.
        if (ch->DataRec.StereoMode <= 1) {
            if (v > 1) MonoToStereoControl->SetOutputValue(true, false, 1.0f);
        } else if (v != 2) {
            MonoToStereoControl->SetOutputValue(true, false, 2.0f);
        }
    }
    if (MixMinusControl && ControllerRoute(MixMinusControl) > 0 && MixMinusNode >= 0) SendMixMinusNode(true);
    tModule::ResendControllers();
    // Handing over the tap control runs the whole sequence of silencing, rerouting and sending
    // gains. Without that control just the gains need sending.
    if (PrePostControl) ProcessOutput(*PrePostControl);
    else SendOutputGains(true);
}

// ==== Controller changes ====

void tOutputModule::ProcessOutput(tController& Controller) {
    switch (Controller.ID.Parameter) {
        case ctlDirectGain:
        case ctlDirectOn: SendOutputGains(true); break;
        case ctlTapPoint:
        case ctlMixMinus: ProcessTapOrMixMinus(Controller); break;
        case ctlStereoLink:
        case ctlPad:
        case ctlSampleRateConverter: MirrorSocketControl(Controller); break;
        case ctlOutputRoute: ProcessOutputRoute(Controller); break;
        // A change of stem order or mono-to-stereo does nothing at once; WalkDestinations reads
        // both at the next connection.
        default: break;
    }
}

void tOutputModule::ProcessTapOrMixMinus(tController& Controller) {
    tController& c = Controller;
    // Kept before the calls below, which may set this same controller again; the reroute needs the
    // flags of the change that started it.
    const uint16_t changes = c.Changes;
    // Message 25 with 0 here and with 1 at the end encloses the whole change. A return in between
    // would leave out the closing one.
    SendEngineMessage25(0);
    // The sockets go to gain 0 first, so that the switching of nodes and routes happens in
    // silence.
    SendOutputGains(false);
    if (c.ID.Parameter == ctlMixMinus) {
        // The node is turned off before its selection or its allocation changes; once freed, its
        // number would be lost.
        if (MixMinusNode >= 0) SendMixMinusNode(false);
        const int32_t before = SingleBits(c.PrevOutputValue);
        const int32_t now = SingleBits(c.OutputValue);
        // From no buss to a buss takes a node, and from a buss to none frees it. From one buss to
        // another keeps the same node, which is then sent again with the new pair.
        if (before <= 0 && now > 0) {
            if (MixMinusNode < 0) AllocateMixMinusNode();
            // No free run of nodes: the buss selection reads 0 again.
            if (MixMinusNode < 0) c.SetOutputValue(true, false, 0.0f);
        } else if (before > 0 && now <= 0) {
            DeallocateMixMinusNode();
        }
        if (MixMinusNode >= 0) SendMixMinusNode(true);
    }
    // Follows the node changes because the connections have to pick up the signal OutputSignalID
    // gives now.
    RerouteOutputs(changes);
    SendOutputGains(true);
    if (c.ID.Parameter == ctlTapPoint) {
        tChannel* ch = Channel();
        // Inputs fed from this channel also depend on its tap point, so they are rerouted by the
        // route that points back here.
        if (tConsole* console = OwnConsole(); console && ch) zx::RerouteInputs(*console, RouteBack(ch->DataRec.ID, 0));
        if (ch && UsingPostFadeInsert(*ch)) SetChannelPath(*ch, mtOutputRouting);
    }
    SendEngineMessage25(1);
}

// Copies a stereo link, pad or rate converter setting to the same parameter of the output sockets
// this channel feeds.
void tOutputModule::MirrorSocketControl(tController& Controller) {
    const tChannel* ch = Channel();
    const tConsole* console = OwnConsole();
    if (!ch || !console) return;
    const uint8_t p = Controller.ID.Parameter;
    const float value = Controller.OutputValue;
    const bool fromSnapshot = Controller.Changes & chgFromSnapshot;
    const bool updateOption = Controller.Changes & chgOptionAll;
    const uint8_t consoleType = Session().ConsoleType;
    // These models keep the pad of the sockets of port type 1 to themselves.
    const bool padExcluded = p == ctlPad && (consoleType == 23 || consoleType == 25 || consoleType == 27);
    for (int32_t entry : EntriesOf(*ch)) {
        if (!IsOutputSocketRoute(entry)) continue;
        int32_t r = entry;
        // An entry names the first socket; the following signals use the sockets after it in the
        // chain. A route of 0 ends the chain early.
        for (int32_t i = 0; i < nSignals && r != 0; ++i) {
            const uint16_t socket = RouteChannelID(r);
            if (!(padExcluded && SocketOnPortType(socket, 1))) {
                const tControlID id = MakeControlID(OutputModuleTypeOfID(socket), static_cast<uint8_t>(socket & 0xFF), RouteBand(r),
                                                    mtOutputSocket, p);
                // A socket without this control is passed over. A recalled value goes on as a
                // recall, so that it is handled like the rest of the snapshot.
                if (tController* s = console->FindControllerID(id)) {
                    if (fromSnapshot) s->SetFromSnapshot(false, value);
                    else s->SetFromSurfaceNow(updateOption, value);
                }
            }
            r = console->FindNextSocketRoute(r);
        }
    }
}

void tOutputModule::ProcessOutputRoute(tController& Controller) {
    tController& c = Controller;
    tChannel* ch = Channel();
    const bool fromSnapshot = c.Changes & chgFromSnapshot;
    const bool updateOption = c.Changes & chgOptionAll;
    // Set when the change concerns a further signal; the member channels of an aux or group are
    // then left alone.
    const bool noMembers = c.Changes & chgFurtherSignal;
    const int32_t r = SingleBits(c.OutputValue);
    if (r <= 0) {
        // A negative route asks for the route of its absolute value to go; no route is that
        // far down.
        if (r != INT32_MIN) DisconnectOutput(-r, fromSnapshot, noMembers, updateOption);
        const bool noneLeft = !ch || !ch->OutputSockets || ch->OutputSockets->Count() == 0;
        // When the last destination has gone, the output switches itself off. A recall leaves the
        // switch as it is.
        if (OnControl && OnControl->OutputValue != 0 && !fromSnapshot && noneLeft)
            OnControl->SetFromSurfaceNow(false, 0.0f);
    } else if (ConnectOutput(r, fromSnapshot, noMembers, updateOption)) {
        // A new connection switches the output on, except in a recall and on talkback outputs.
        // When the switch is not touched, the newly connected sockets get their gain from the call
        // below.
        if (OnControl && OnControl->OutputValue == 0 && !fromSnapshot && ChannelType() != ctTalkbackOutputs)
            OnControl->SetFromSurface(ControllerSettings().OptionAll && updateOption, 1.0f);
        else
            SendOutputGains(true);
    } else {
        // The destination refused: the route reads 0 again and may be asked for anew.
        c.SetOutputValue(true, false, 0.0f);
    }
    LinkCalls().SendRemoteDLLMeterMapping();
}

// ==== Connections ====

bool tOutputModule::WalkDestinations(int32_t aRoute, bool Connect, bool FromSnapshot, bool NoMembers,
                                     bool UpdateOption, std::vector<int32_t>* Walked) {
    // Follows the chain of destinations from aRoute, one step per signal, and writes a route back
    // to this channel into each or, when disconnecting, 0. The result tells whether the first
    // destination points here afterwards; later ones do not affect it.
    tChannel* ch = Channel();
    tConsole* console = OwnConsole();
    if (!ch || !console) return false;
    const int32_t m = std::max<int32_t>(1, ch->DataRec.StereoMode);
    const int32_t s = StemOrder();
    const uint8_t ct = ChannelType();
    const bool auxOrGroup = ct == ctAuxOutputs || ct == ctGroupOutputs;
    const uint16_t destinationID = RouteChannelID(aRoute);
    const uint8_t P = RouteParameter(aRoute);
    // A mono-to-stereo control at 0 lets a mono channel feed both inputs of a pair.
    const bool switchOff = MonoToStereoControl && Rounded(MonoToStereoControl) == 0;
    bool monoOff = switchOff;
    if (Connect) {
        const bool fx = OutputModuleTypeOfID(destinationID) == ctFX;
        const bool pluginSocket = IsSocketChannelID(destinationID) && SocketType(destinationID) == PluginRackSocketType;
        // When connecting, the doubling applies to effects and plug-in rack sockets. A disconnect
        // does not ask for the kind of destination, so it looks at the second input as well.
        monoOff = switchOff && (fx || pluginSocket);
    }
    // A mono channel with doubling takes 1 + 1 = 2 steps; a stereo channel stays at its own 2.
    const int32_t signals = m + ((m == 1 && monoOff) ? 1 : 0);

    bool result = false;
    int32_t r = aRoute;
    for (int32_t k = 0; k < signals; ++k) {
        if (Walked) Walked->push_back(r);
        // The first signal is written from here. The later ones of an aux or group output take the
        // other branch, unless doubling is on.
        if (k == 0 || !auxOrGroup || monoOff) {
            tChannel* D = console->FindChannelID(RouteChannelID(r));
            tController* c = (D && D->Count() > 0) ? D->Items(0)->FindController(0, P) : nullptr;
            const int32_t member = (Connect || !monoOff) ? StemOrderOffset(s, m, k) : 0;
            const int32_t back = RouteBack(ch->DataRec.ID, member);
            // A wider destination addressed with parameter 0 is written once, at the first signal.
            // Mono destinations and those with a parameter of their own need a write for each
            // signal.
            const bool writes = k == 0 || (D && D->DataRec.StereoMode == 1) || P != 0;
            if (c && writes) {
                // A disconnect clears a destination just while it still points back here. One that
                // another channel has taken over keeps its new source.
                if (Connect) SetDestination(*c, back, FromSnapshot, UpdateOption);
                else if (SingleBits(c->NextValue) == back) SetDestination(*c, 0, FromSnapshot, UpdateOption);
            }
            // NextValue also shows a route that a recall has queued and that OutputValue does not
            // hold yet.
            if (k == 0) result = c && SingleBits(c->NextValue) == back;
        } else if (!NoMembers && !FromSnapshot) {
            // Later signals of an aux or group output leave through their member channels.
            const uint8_t offset = StemOrderOffset(s, m, k);
            // Offsets count from 1: offset 1 is the channel with ID BussID, offset 2 the one after
            // it. Offset 0 means there is no member for this signal.
            tChannel* member =
                offset ? console->FindChannelID(static_cast<uint16_t>(ch->DataRec.BussID + offset - 1)) : nullptr;
            // The member gets the route through its own route control, and a negative value asks
            // it to disconnect, as ProcessOutputRoute reads it.
            if (tController* route = member ? member->FindController(mtOutputRouting, 0, ctlOutputRoute) : nullptr)
                route->SetFromSurfaceNow(UpdateOption, BitsSingle(Connect ? r : -r));
        }
        // Moves on even when nothing was written, so that signal k stays paired with the k-th
        // destination.
        r = console->FindNextSocketRoute(r);
    }
    return result;
}

bool tOutputModule::ConnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption) {
    return ConnectOutput(aRoute, FromSnapshot, NoMembers, UpdateOption, nullptr);
}

bool tOutputModule::ConnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption,
                                  std::vector<int32_t>* Walked) {
    tChannel* ch = Channel();
    tConsole* console = OwnConsole();
    if (!ch || !console) return false;
    // Comes before the walk, because it asks whether the neighbouring socket is in use and the
    // walk may be about to fill that socket.
    TellPluginRack(aRoute, FromSnapshot);
    const bool result = WalkDestinations(aRoute, true, FromSnapshot, NoMembers, UpdateOption, Walked);
    // The direct meters follow the destination connected last.
    if (OutputModuleInputChannelType(ChannelType())) ConnectDirectMeters(aRoute);
    // A talkback output without a title takes the name of the socket; a title already there is
    // kept.
    if (ChannelType() == ctTalkbackOutputs && !FromSnapshot && ch->DataRec.Title.str().empty())
        SetChannelName(*ch, console->FindSocketName(aRoute));
    return result;
}

void tOutputModule::DisconnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption) {
    tChannel* ch = Channel();
    tConsole* console = OwnConsole();
    if (!ch || !console) return;
    WalkDestinations(aRoute, false, FromSnapshot, NoMembers, UpdateOption);
    if (OutputModuleInputChannelType(ChannelType())) {
        // Read after the walk, so that the meters move to the first destination still listed, or
        // to none when the list is empty.
        const std::vector<int32_t> left = EntriesOf(*ch);
        ConnectDirectMeters(left.empty() ? 0 : left.front());
    }
    // The title is cleared just when it still equals the socket's name, which keeps a name given
    // by hand.
    if (ChannelType() == ctTalkbackOutputs && !FromSnapshot && ch->DataRec.Title.str() == console->FindSocketName(aRoute))
        SetChannelName(*ch, std::string());
}

void tOutputModule::TellPluginRack(int32_t aRoute, bool FromSnapshot) {
    if (!ControllerChangeState().PluginRackIntegration || FromSnapshot || !MonoToStereoControl) return;
    const uint16_t socket = RouteChannelID(aRoute);
    if (!IsSocketChannelID(socket) || SocketType(socket) != PluginRackSocketType) return;
    const tChannel* ch = Channel();
    const tConsole* console = OwnConsole();
    // Both sockets of a pair give the same number, since halving drops the last bit: 2k and 2k + 1
    // both give k.
    const int32_t number = socket / 2;
    const int32_t mono = Rounded(MonoToStereoControl);
    const tChannel* next = console ? console->FindChannelID(static_cast<uint16_t>(socket + 1)) : nullptr;
    // The next socket counts as used when parameter 0 of its first module holds a route.
    const bool nextUsed = next && next->Count() > 0 && ControllerRoute(next->Items(0)->FindController(0, 0)) != 0;
    const bool wide = ch && ch->DataRec.StereoMode > 1;
    const int32_t mode = (wide || (mono == 1 && ((number & 1) || nextUsed))) ? 2 : mono;
    ExternalCalls().WavesOutputConnected(number, mode);
}

void tOutputModule::RerouteOutputs(uint16_t ChangeFlags) {
    const bool fromSnapshot = ChangeFlags & chgFromSnapshot;
    const bool updateOption = ChangeFlags & chgOptionAll;
    if (const tChannel* ch = Channel()) {
        // The destinations take each entry off the list as they let go of it.
        const std::vector<int32_t> collected = EntriesOf(*ch);
        // Members are left out here and below: each aux or group member has an output module and a
        // destination list of its own.
        for (int32_t route : collected) DisconnectOutput(route, fromSnapshot, true, updateOption);
        // A mono output fed to both inputs of a pair lists both sockets; connecting the first
        // feeds the second again, and connecting the second would take the socket after it.
        std::vector<int32_t> fed;
        // With sockets A and B fed from one mono output, connecting A walks A and B and puts both
        // into fed, so B is skipped when its turn comes.
        for (int32_t route : collected)
            if (std::find(fed.begin(), fed.end(), route) == fed.end())
                ConnectOutput(route, fromSnapshot, true, updateOption, &fed);
    }
    // The sockets were connected anew, so their gains are sent again; an output that is switched
    // off sends 0.
    SendOutputGains(!OnControl || OnControl->OutputValue != 0);
}

// ==== Direct meters ====

tEngineHeader tOutputModule::DirectMeterSource(int32_t aRoute) const {
    const tConsole* console = OwnConsole();
    const tChannel* D = (aRoute > 0 && console) ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    // No route, no such channel or a channel without modules all give an empty address, which
    // leaves the meter without a source.
    if (!D || D->Count() == 0) return {};
    tEngineHeader h = D->Items(0)->ResultSignalID();
    // An empty signal stays empty: a parameter alone would address a meter that is not there.
    if (EngineHeaderEmpty(h)) return h;
    const uint8_t P = RouteParameter(aRoute);
    // The parameter byte of the route counts signals within the destination: with engine channel
    // 40 and P = 1 the meter reads channel 41.
    if (P != 0) h.Channel = static_cast<uint16_t>(h.Channel + P);
    h.Parameter = SignalDirectMeter;
    return h;
}

void tOutputModule::ConnectDirectMeters(int32_t aRoute) {
    const tChannel* ch = Channel();
    if (!LeftDirectMeter || !ch || !OutputModuleInputChannelType(ChannelType())) return;
    DMAListChangeMeter(*LeftDirectMeter, DirectMeterSource(aRoute));
    if (!RightDirectMeter) return;
    if (ch->DataRec.StereoMode <= 1) {
        // A mono channel has no second signal; the empty address takes the right meter off the
        // source it had while the channel was wider.
        DMAListChangeMeter(*RightDirectMeter, tEngineHeader{});
    } else {
        const tConsole* console = OwnConsole();
        // The right signal leaves through the socket after the first one, so its meter is taken
        // from there.
        const int32_t next = (aRoute > 0 && console) ? console->FindNextSocketRoute(aRoute) : 0;
        DMAListChangeMeter(*RightDirectMeter, DirectMeterSource(next));
    }
}

// ==== Gains ====

void tOutputModule::SendOutputGains(bool IsActive) {
    // Works out one gain per signal and sends it to the sockets along each entry's chain. An
    // inactive call sends 0 to the same sockets.
    const tChannel* ch = Channel();
    const tConsole* console = OwnConsole();
    if (!ch || !console) return;
    float g = 0;
    if (IsActive) {
        // Gain and talk trim add up in decibels before the conversion: -6 with a trim of -14 gives
        // -20 dB, a factor of 0.1. Without a gain control the output runs at 0 dB.
        float dB = GainControl ? GainControl->OutputValue : 0.0f;
        if (TalkActive) dB += TalkTrimdB;
        g = DBToLinear(dB);
        // The switch is read from NextValue, so a change that is still pending already counts.
        if (OnControl && OnControl->NextValue == 0) g = 0;
    }
    const int32_t n = std::max<int32_t>(1, nSignals);
    std::vector<float> gains(static_cast<size_t>(n), g);
    // The panner scales the two signals of a stereo input channel; PannerModule gives null for
    // other channel types, which keep the same gain on all signals.
    if (const tModule* panner = PannerModule(); panner && ch->DataRec.StereoMode == 2 && n >= 2) {
        gains[0] = g * panner->LeftCoefficient();
        gains[1] = g * panner->RightCoefficient();
    }
    for (int32_t entry : EntriesOf(*ch)) {
        if (!IsOutputSocketRoute(entry)) continue;
        int32_t r = entry;
        for (int32_t i = 0; i < n && r != 0; ++i) {
            if (const tChannel* socket = console->FindChannelID(RouteChannelID(r))) {
                // The zx:: prefix is needed because the member function of the same name hides the
                // free one. A socket with an empty address gets no message.
                tEngineHeader h = zx::ResultSignalID(*socket);
                if (!EngineHeaderEmpty(h)) {
                    h.Parameter = SocketGainParameter;
                    SendEngineMessageIfSetFloat(h, gains[static_cast<size_t>(i)]);
                }
            }
            r = console->FindNextSocketRoute(r);
        }
    }
}

// ==== Post-fade outputs ====

void tOutputModule::ResendPostFadeOutputs() {
    // Tap points 1 and 2 take the signal ahead of the fader, so there is nothing to renew for
    // them.
    if (Rounded(PrePostControl) != 0) return;
    RerouteOutputs(0);
    for (tController* meter : Meters) {
        if (!meter) continue;
        // The meter's AudioID is renewed before it is handed to the meter list, which would
        // otherwise get the old address.
        meter->SetMeterID();
        DMAListChangeMeter(*meter, meter->AudioID);
    }
    tChannel* ch = Channel();
    if (ch) OutputMetersChanged().Announce(*ch);
    if (tConsole* console = OwnConsole(); console && ch) zx::RerouteInputs(*console, RouteBack(ch->DataRec.ID, 0));
}

// ==== Mix-minus ====

void tOutputModule::AllocateMixMinusNode() {
    // A run already held is kept; taking another would lose the number of the first and leave it
    // marked as used.
    if (MixMinusNode >= 0) return;
    const tChannel* ch = Channel();
    const int32_t n = std::max<int32_t>(1, ch ? ch->DataRec.StereoMode : 1);
    // The nodes have to lie next to each other, because SendMixMinusNode reaches them by counting
    // up from the first.
    const int32_t i = FindFreeAllocationRun(n);
    if (i < 0) {
        MixMinusNode = -1;
        MixMinusNodeCount = 0;
        return;
    }
    tModuleMachinery& M = ModuleMachinery();
    // The map and the count are shared by the output modules, so both have to be changed together
    // here and when the run is freed.
    for (int32_t k = i; k < i + n; ++k) M.MixMinusMap.set(static_cast<size_t>(k));
    M.MixMinusCount += n;
    MixMinusNode = i;
    // The width is kept with the run, since the channel may have another width by the time the run
    // is freed.
    MixMinusNodeCount = n;
}

void tOutputModule::DeallocateMixMinusNode() {
    if (MixMinusNode < 0) return;
    // The run taken is freed, whatever width the channel has now.
    tModuleMachinery& M = ModuleMachinery();
    // The bound of 255 keeps the loop inside the map.
    for (int32_t k = MixMinusNode; k < MixMinusNode + MixMinusNodeCount && k <= 255; ++k)
        M.MixMinusMap.reset(static_cast<size_t>(k));
    M.MixMinusCount -= MixMinusNodeCount;
    MixMinusNode = -1;
    MixMinusNodeCount = 0;
}

void tOutputModule::SendMixMinusNode(bool IsActive) {
    if (MixMinusNode < 0) return;
    tEngineHeader h;
    InitEngineHeaderAddress(MixMinusNodeMessage, 0, static_cast<uint16_t>(MixMinusNode), h, 0);
    const int32_t n = MixMinusNodeCount;
    if (!IsActive) {
        for (int32_t k = 0; k < n; ++k) {
            // All ones in place of a channel pair turns the node off. Each node of the run gets
            // its own message.
            SendEngineMessage(h, 0xFFFFFFFFu);
            h.Channel = static_cast<uint16_t>(h.Channel + 1);
        }
        return;
    }
    const tChannel* ch = Channel();
    const tConsole* console = OwnConsole();
    const int32_t bussRoute = ControllerRoute(MixMinusControl);
    const tChannel* buss = (console && bussRoute > 0) ? console->FindChannelID(RouteChannelID(bussRoute)) : nullptr;
    // Without an engine channel on either side there is nothing to mix from or into.
    if (!ch || !buss || ch->nAudioChannel < 0 || buss->nAudioChannel < 0) return;
    for (int32_t k = 0; k < n; ++k) {
        // The upper 16 bits hold this channel's engine channel and the lower 16 the buss's.
        // Channel 5 with buss 40 gives 5 * 65536 + 40 = 327720, and the next node pairs 6 with 41.
        const uint32_t value = static_cast<uint32_t>(ch->nAudioChannel + k) * 65536u +
                               static_cast<uint32_t>(buss->nAudioChannel + k);
        SendEngineMessage(h, value);
        h.Channel = static_cast<uint16_t>(h.Channel + 1);
    }
}

tListenerList<tChannel&>& OutputMetersChanged() { return ModuleNotices().OutputMetersChanged; }

} // namespace zx
