/*
 * Connects a channel's input to its source and sends the engine the routes, gains, tube settings
 * and meters that follow from it. A change of a route controller runs through ProcessRoute, which
 * releases the old source with DisconnectInput before it claims the new one with ConnectInput;
 * that stores the route in the channel and sends it with SendInputRoute. In tInputModule, changes
 * of trim, phase, balance, width and input selection end in SendInputTrims, and ResendControllers
 * sends the settings again from the controllers and the stored routes. The joined group outputs
 * and their common name are kept in one state shared by the modules.
 */
#include "modules/InputModules.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Group.h"
#include "foundation/SessionServices.h"
#include "foundation/SocketMap.h"
#include "modules/ModuleSurfaceCalls.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Member offsets by stem order (0..2) and stereo mode (2..8), members 1..m-1 in order.
// Stem order 2, stereo mode 7, member 5 is stored as 0 in the console's table, which would
// address the channel before the first buss; it takes offset 6, the one offset the row
// leaves out, as member 5 of stereo mode 8 takes the row's last offset 7.
constexpr uint8_t kStemOrder[3][7][7] = {
    {{1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}},
    {{1}, {2, 1}, {2, 1, 3}, {2, 1, 3, 4}, {2, 1, 5, 3, 4}, {2, 1, 3, 4, 5, 6}, {2, 1, 7, 3, 4, 5, 6}},
    {{1}, {2, 1}, {2, 3, 1}, {2, 3, 4, 1}, {2, 3, 4, 1, 5}, {2, 3, 4, 1, 6, 5}, {2, 3, 4, 1, 7, 5, 6}},
};

// Rack meter slots of signals 1..m of stereo mode m (1..8).
constexpr int8_t kMeterSlots[8][8] = {
    {0},
    {0, 4},
    {0, 2, 4},
    {0, 2, 4, 5},
    {0, 2, 4, 5, 6},
    {0, 2, 4, 5, 6, 7},
    {0, 1, 2, 3, 4, 5, 6},
    {0, 1, 2, 3, 4, 5, 6, 7},
};

// Socket types whose inputs take a trim of -40 to +40 dB.
constexpr uint8_t kNarrowTrimSocketTypes[] = {1, 2, 10, 21, 22, 24, 35, 80, 81, 84, 85};

// SendInputTrims applies both caps in dB, before the conversion to a linear gain: 60 dB is a
// factor of 1000, 30 dB about 31.6.
constexpr float MaxTrimDB = 60.0f;
constexpr float MaxMergeDB = 30.0f;
// Drive and bias that go with a warmth setting.
constexpr float WarmthDrive = 10.5f;
constexpr float WarmthBias = 4.0f;

constexpr uint8_t ctlInputModulesRoute = 0;
constexpr uint8_t ctlInputModulesTrim = 1;
constexpr uint8_t ctlPhase = 2;
constexpr uint8_t ctlOscIdent = 61;
constexpr uint8_t ctlIdentMeter = 201;
constexpr uint8_t ctlResultSignal = 206;
constexpr uint8_t ctlSocketGain = 134;
constexpr uint8_t ctlLineMic = 129;
constexpr uint8_t ctlPhantom = 131;
constexpr uint8_t ctlListenSafe = 128;
constexpr uint8_t SocketModuleType = 17;
constexpr uint8_t GroupSendModuleType = 3;

// Change bits of a controller read here.
constexpr uint16_t chgGainTracked = 0x0010;

bool InputModulesIsOn(const tController* c) { return c && c->OutputValue != 0; }
bool InputChannelType(uint8_t t) { return t >= 1 && t <= 4; }
uint8_t TypeOfID(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }
// Tells sockets from the console's other channels. A socket is claimed and released with
// SetSocketUse, while another source can keep a list of the inputs it feeds in OutputSockets.
bool IsSocketChannel(const tChannel& Channel) {
    const uint8_t t = TypeOfID(Channel.DataRec.ID);
    return t >= ctInternalSocketInputs && t <= 76;
}
// A module without a channel counts as mono.
uint8_t StereoModeOf(const tChannel* Channel) { return Channel ? Channel->DataRec.StereoMode : 1; }

// The data of a route message is the source's own header, so an empty header as source is the
// message for no source.
std::array<uint8_t, 8> RouteData(const tEngineHeader& Source) { return Source.IDbytes(); }

// Sends under Header at address 0, then at address 1; an empty header sends nothing.
void SendAddressPair(tEngineHeader Header, float Address0, float Address1) {
    // Address 0 is not set here: the first value goes out at the address the caller's header
    // already carries.
    if (EngineHeaderEmpty(Header)) return;
    SendEngineMessageIfSetFloat(Header, Address0);
    SetEngineHeaderAddress(Header, 1);
    SendEngineMessageIfSetFloat(Header, Address1);
}

} // namespace

// ==== Route words, stem order, meter slots ====

int32_t ControllerRoute(const tController* Controller) { return Controller ? SingleBits(Controller->OutputValue) : 0; }

// The first channel of the talkback group is preferred, and the console map's channel stands in
// when that group is missing or empty. Without a fader module the result is an empty header.
// SendInputRoute compares sources with this header to leave the talkback signal without a channel
// offset.
tEngineHeader TalkbackFaderResult(const tConsole* Console) {
    const tGroup* g = Console ? Console->FindGroup(ctTalkbackInput) : nullptr;
    const tChannel* talk = (g && g->Count() > 0) ? g->Items(0) : ConsoleMapGlobals().TalkbackInputChannel;
    return (talk && talk->FaderModule) ? talk->FaderModule->ResultSignalID() : tEngineHeader{};
}

// Gives the member's place among the busses, counted from 1, so a caller adds the offset less 1 to
// the first buss. Stem order 1, stereo mode 6, member 3 reads row 4, entry 2 and gives 5, the buss
// at BussID + 4. A 0 means that the arguments are out of range and must not be used as an offset.
uint8_t StemOrderOffset(int32_t StemOrder, int32_t StereoMode, int32_t Member) {
    if (StemOrder < 0 || StemOrder > 2 || StereoMode < 2 || StereoMode > 8 || Member < 1 || Member >= StereoMode)
        return 0;
    return kStemOrder[StemOrder][StereoMode - 2][Member - 1];
}

// Returns -1 for a mode or signal out of range, so test the result before using it as an index.
// The range test also keeps out the zeros that fill the short rows of the table. Mode 2, signal 2
// gives slot 4, the slot ConnectMeters uses for the second signal of a stereo input.
int32_t RackMeterSlot(int32_t StereoMode, int32_t Signal) {
    if (StereoMode < 1 || StereoMode > 8 || Signal < 1 || Signal > StereoMode) return -1;
    return kMeterSlots[StereoMode - 1][Signal - 1];
}

// ==== Join groups ====

tJoinGroupState& JoinGroupState() {
    // Created at the first call and then kept; a reset assigns a fresh value to the same object,
    // so references to it stay valid.
    static tJoinGroupState s;
    return s;
}

void ResetJoinGroupState() { JoinGroupState() = tJoinGroupState{}; }

void ResetInputModuleServices() { ResetJoinGroupState(); }

// ==== tGenericInputModule ====

tGenericInputModule::tGenericInputModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // The lookups are made once, after the tModule constructor has run, and the pointers are kept.
    // A module may lack any of these controllers, which is why the methods test the pointers
    // before use.
    StemOrderControl = FindController(0, 233);
    SourceRouteControl = FindController(0, ctlInputModulesRoute);
    AltSourceRouteControl = FindController(1, ctlInputModulesRoute);
}

// Climbs to the root of the module's own tree, so that routes are looked up in the console the
// module belongs to. Only when the root is no tConsole does the global console take its place.
tConsole* tGenericInputModule::OwnConsole() const {
    const tConsoleList* node = this;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

// ConnectInput compares the title with this text to recognise a channel without a name of its own,
// and DisconnectInput puts the text back. Changing the format would make older default titles look
// like names that were typed in.
std::string tGenericInputModule::DefaultTitle() const {
    const tChannel* ch = Channel();
    if (!ch) return {};
    return std::string(ChannelTypeConsts(TypeOfID(ch->DataRec.ID)).DefaultPrefix) + " " +
           std::to_string(ch->DataRec.nLogicalChannel);
}

void tGenericInputModule::ProcessOutput(tController& Controller) {
    if (Controller.ID.Parameter == ctlInputModulesRoute) ProcessRoute(Controller);
    else tModule::ProcessOutput(Controller);
}

// The old source is released before the new one is claimed. When both values hold the same route,
// the reverse order would give up the socket use and clear the stored route that had just been
// set.
void tGenericInputModule::ProcessRoute(tController& Controller) {
    const bool alt = Controller.ID.Band == 1;
    // A route word travels as the bits of the controller's float, so it has to be read with
    // SingleBits and not converted as a number; 0.0f stands for no route.
    const int32_t previous = SingleBits(Controller.PrevOutputValue);
    if (previous > 0) DisconnectInput(previous, alt);
    const int32_t route = SingleBits(Controller.OutputValue);
    if (route != 0) {
        // A refused source leaves the input unconnected; the input value follows so that the
        // same source can be asked for again.
        if (!ConnectInput(route, alt)) Controller.SetOutputValue(true, false, 0.0f);
    } else {
        SendInputRoute(0, alt);
    }
}

// Claims the sources signal by signal, starting at aRoute and stepping with FindNextSocketRoute,
// then stores and sends the route. The result tells ProcessRoute whether to keep the controller's
// value.
bool tGenericInputModule::ConnectInput(int32_t aRoute, bool Alt) {
    tConsole* console = OwnConsole();
    tChannel* own = Channel();
    const uint8_t ct = ID.ChannelType;
    const tController* routeControl = RouteControl(Alt) ? RouteControl(Alt) : SourceRouteControl;
    const uint16_t changes = routeControl ? routeControl->Changes : 0;
    const bool fromSnapshot = changes & chgFromSnapshot;
    // The word under which this input is listed in a source's OutputSockets: the channel's ID in
    // the upper half, 256 added for the alternative input. DisconnectInput must build the same
    // word, or its search finds nothing to delete.
    const int32_t entry = static_cast<int32_t>(ID.IDhi()) * 65536 + (Alt ? 256 : 0);

    // 1. Every signal's source.
    bool result = false;
    int32_t r = aRoute;
    // An effects channel connects one source only, whatever its number of signals; DisconnectInput
    // and SendInputRoute count the same way.
    const int32_t n = ct == ctFX ? 1 : nSignals;
    for (int32_t i = 0; i < n; ++i) {
        tChannel* source = console ? console->FindChannelID(RouteChannelID(r)) : nullptr;
        if (i == 0) result = source != nullptr;
        const bool socket = source && IsSocketChannel(*source);
        if (socket && source->Count() > 0) result = source->Items(0)->SetSocketUse(*this, true, fromSnapshot);
        // There is no early return here. With aRoute at 0 the later steps still run, so the stored
        // route is cleared and the engine gets an empty source instead of keeping the previous
        // one.
        if (i == 0 && !result) {
            // Nothing of the source is in use: no further signal is connected.
            aRoute = 0;
            break;
        }
        // A low half of 0 means that the route names the channel's output and not one of its
        // modules. Only such sources list the inputs they feed.
        if ((r & 0xFFFF) == 0 && source && !socket && source->OutputSockets &&
            (ct == ctFX || ct == ctGraphicEQs || ct == ctCargoRack)) {
            bool listed = false;
            // A reconnection must not list the channel twice, because DisconnectInput deletes a
            // single entry.
            for (int k = 0; k < source->OutputSockets->Count(); ++k)
                if (RouteChannelID(source->OutputSockets->Items(k)) == RouteChannelID(entry)) listed = true;
            if (!listed) source->OutputSockets->Add(entry);
        }
        if (aRoute > 0 && console) r = console->FindNextSocketRoute(r);
    }

    // 2. The channel's input route and the engine routes.
    if (own) (Alt ? own->DataRec.AltInputRoute : own->DataRec.InputRoute) = aRoute;
    SendInputRoute(aRoute, Alt);

    // 3. A recalled alternative input of a multi-signal aux or group output feeds its members.
    if (Alt && own && console && (ct == ctAuxOutputs || ct == ctGroupOutputs) && AltSourceRouteControl &&
        (AltSourceRouteControl->Changes & (chgFromSnapshot | chgFurtherSignal))) {
        // Without a stem order control, order 1 is assumed.
        const int32_t stemOrder = StemOrderControl ? RoundValue(StemOrderControl->OutputValue) : 1;
        const bool optionAll = AltSourceRouteControl->Changes & chgOptionAll;
        const tControlID& altID = AltSourceRouteControl->ID;
        int32_t memberRoute = aRoute;
        for (int32_t k = 1; k < own->DataRec.StereoMode; ++k) {
            // The route steps on before the offset is tested, so it keeps pace with k even when a
            // member is skipped.
            if (aRoute > 0) memberRoute = console->FindNextSocketRoute(memberRoute);
            const uint8_t offset = StemOrderOffset(stemOrder, own->DataRec.StereoMode, k);
            if (offset == 0) continue;
            // Offsets count from 1, so offset 1 is the buss at BussID itself.
            tChannel* member = console->FindChannelID(static_cast<uint16_t>(own->DataRec.BussID + offset - 1));
            tController* c = member ? member->FindController(altID.Module, altID.Band, altID.Parameter) : nullptr;
            if (c) c->SetFromSurfaceNow(optionAll, BitsSingle(aRoute > 0 ? memberRoute : 0));
        }
    }

    // 4. Input channels and matrix inputs take the name of their source.
    if (own && console && (InputChannelType(ct) || ct == ctMatrixInputs) && !fromSnapshot &&
        !(InputChannelType(ct) && aRoute >= InputChannelRouteFirst && aRoute <= InputChannelRouteLast)) {
        const std::string name = console->FindSocketName(aRoute);
        const std::string title = own->DataRec.Title.str();
        // Only an empty or default title is replaced, so a name given by hand survives a change of
        // source.
        if (!name.empty() && (title.empty() || title == DefaultTitle())) SetChannelName(*own, name);
    }
    return result;
}

// Undoes the claims of ConnectInput and clears the stored route. The empty route for this input is
// not sent from here: ProcessRoute follows with either the new source or route 0.
void tGenericInputModule::DisconnectInput(int32_t aRoute, bool Alt) {
    tConsole* console = OwnConsole();
    tChannel* own = Channel();
    const uint8_t ct = ID.ChannelType;
    const int32_t entry = static_cast<int32_t>(ID.IDhi()) * 65536 + (Alt ? 256 : 0);
    const bool socketRoute = IsSocketRoute(aRoute);

    int32_t r = aRoute;
    const int32_t n = ct == ctFX ? 1 : nSignals;
    for (int32_t i = 0; i < n && console; ++i) {
        tChannel* source = console->FindChannelID(RouteChannelID(r));
        if (socketRoute && source && source->Count() > 0) source->Items(0)->SetSocketUse(*this, false, false);
        if ((r & 0xFFFF) == 0 && source && !IsSocketChannel(*source) && source->OutputSockets) {
            const int k = source->OutputSockets->IndexOf(entry);
            if (k >= 0) source->OutputSockets->Delete(k);
        }
        r = console->FindNextSocketRoute(r);
    }
    if (!own) return;
    int32_t& input = Alt ? own->DataRec.AltInputRoute : own->DataRec.InputRoute;
    // The stored route is cleared only while it still is the one being released, so a different
    // route already stored there is kept.
    if (input == aRoute) input = 0;

    if (Alt && console && (ct == ctAuxOutputs || ct == ctGroupOutputs) && AltSourceRouteControl &&
        (AltSourceRouteControl->Changes & (chgFromSnapshot | chgFurtherSignal))) {
        const tControlID& altID = AltSourceRouteControl->ID;
        // The stem order can be ignored: each row of kStemOrder holds the offsets 1 to mode - 1
        // exactly once, so counting straight through the busses clears the same members that
        // ConnectInput set.
        for (int32_t k = 1; k < own->DataRec.StereoMode; ++k) {
            tChannel* member = console->FindChannelID(static_cast<uint16_t>(own->DataRec.BussID + k - 1));
            tController* c = member ? member->FindController(altID.Module, altID.Band, altID.Parameter) : nullptr;
            if (c) c->SetFromSurfaceNow(false, 0.0f);
        }
    }

    const tController* routeControl = RouteControl(Alt) ? RouteControl(Alt) : SourceRouteControl;
    const bool fromSnapshot = routeControl && (routeControl->Changes & chgFromSnapshot);
    // A title goes back to the default only while it still equals the name of the released source.
    // A recall leaves it alone, as it does in ConnectInput.
    if (console && (InputChannelType(ct) || ct == ctMatrixInputs) && !fromSnapshot &&
        own->DataRec.Title.str() == console->FindSocketName(aRoute))
        SetChannelName(*own, DefaultTitle());
}

// Turns a route into the engine header of its source: the channel's output when the route names no
// module, otherwise the result of that module and band. No console, route 0 or an unknown channel
// gives an empty header. SourceChannel, if given, is set in each case and may come back null.
tEngineHeader tGenericInputModule::RouteSource(int32_t Route, const tChannel** SourceChannel) const {
    const tConsole* console = OwnConsole();
    const tChannel* source = (console && Route != 0) ? console->FindChannelID(RouteChannelID(Route)) : nullptr;
    if (SourceChannel) *SourceChannel = source;
    if (!source) return {};
    const uint8_t module = RouteModule(Route);
    return module != 0 ? ModuleResultSignalID(*source, module, RouteBand(Route)) : zx::OutputSignalID(*source);
}

void tGenericInputModule::SendInputRoute(int32_t aRoute, bool Alt) {
    const tConsole* console = OwnConsole();
    tControlID target = ID;
    target.Parameter = ctlInputModulesRoute;
    target.Band = Alt ? 1 : 0;
    const tEngineHeader talkback = TalkbackFaderResult(console);
    int32_t r = aRoute;
    const int32_t n = ID.ChannelType == ctFX ? 1 : nSignals;
    for (int32_t i = 0; i < n; ++i) {
        const tEngineHeader destination = GetEngineHeader(target, i);
        const tChannel* sourceChannel = nullptr;
        tEngineHeader source = RouteSource(r, &sourceChannel);
        // A header that is not empty means that RouteSource found a channel, so the pointer needs
        // no test of its own. In a source of two or more signals the route picks one of them by
        // its offset from the first engine channel; the talkback fader's result is taken as it is.
        if (!EngineHeaderEmpty(source) && sourceChannel->DataRec.StereoMode >= 2 && source != talkback)
            source.Channel = static_cast<uint16_t>(source.Channel + RouteSignalOffset(r));
        // An empty source is sent as well, since that is what disconnects the signal in the
        // engine.
        if (!EngineHeaderEmpty(destination)) SendEngineMessage8(destination, RouteData(source));
        // Without a source there is nothing to step on from: r stays, and the remaining signals
        // get the same empty source.
        if (sourceChannel && console) r = console->FindNextSocketRoute(r);
    }
}

void tGenericInputModule::ResendControllers() {
    tModule::ResendControllers();
    if (SourceRouteControl) SendInputRoute(ControllerRoute(SourceRouteControl), false);
}

void tGenericInputModule::ToggleOscStereoID(bool LeftOn, bool RightOn) {
    const tChannel* ch = Channel();
    // Mono channels have no sides to identify, and -1 marks a channel without an engine channel.
    if (!ch || ch->DataRec.StereoMode == 1 || ch->nAudioChannel == -1) return;
    tControlID c = ID;
    c.Parameter = ctlOscIdent;
    // The engine parameter is inverted: 0 turns the ident on and 1 turns it off.
    SendEngineMessageIfSet(GetEngineHeader(c, 0), LeftOn ? 0u : 1u);
    SendEngineMessageIfSet(GetEngineHeader(c, 1), RightOn ? 0u : 1u);
}

void tGenericInputModule::ToggleOscSurroundID(bool InputModulesIsOn) {
    tControlID c = ID;
    c.Parameter = ctlOscIdent;
    SendEngineMessageIfSet(GetEngineHeader(c, 0), InputModulesIsOn ? 0u : 1u);
}

// Returns the number of an OscStereoID bit, 0 to 3, or 255 when none applies. Above stereo mode 2,
// bits 2 and 3 go first, with bit 2 ahead of bit 3; otherwise the lowest set bit wins. With 0x09
// (bits 0 and 3) a mode 6 channel gets 3 and a stereo one gets 0.
uint8_t tGenericInputModule::GetPreferredIdent() const {
    tChannel* ch = Channel();
    if (!ch) return 255;
    // A member follows the mode of its main channel; without a main the channel's own mode counts.
    const tChannel* main = GetMainChannel(*ch);
    if (!main) main = ch;
    const uint8_t mode = main->DataRec.StereoMode;
    const uint8_t set = ConsoleMapGlobals().ConsoleRec.OscStereoID;
    if (mode > 2 && (set & 0x0C)) return (set & 0x04) ? 2 : 3;
    if (mode < 2) return 255;
    for (uint8_t b = 0; b < 4; ++b)
        if (set & (1u << b)) return b;
    return 255;
}

// Noise overrides the console's choice of ident. The values 0, 1 and 255 lead to the same
// generator route, and only 2 and 3 need a closer look.
int32_t tGenericInputModule::GetSurroundIDOsc(bool Noise) const {
    if (Noise) return IdentNoiseRoute;
    switch (GetPreferredIdent()) {
        case 2: return IdentGeneratorRoute7;
        case 3: {
            tChannel* ch = Channel();
            const tChannel* main = ch ? GetMainChannel(*ch) : nullptr;
            if (!main) main = ch;
            // In a six-signal main the buss at BussID + 4 takes the other generator route. Only
            // the low byte is compared, because ID.Channel holds the number without the type.
            const bool lastLeg = main && main->DataRec.StereoMode == 6 && ID.ChannelType == ctBusses &&
                                 ID.Channel == static_cast<uint8_t>(main->DataRec.BussID + 4);
            return lastLeg ? IdentGeneratorRoute7 : IdentGeneratorRoute2;
        }
        case 0:
        case 1:
        case 255: return IdentGeneratorRoute2;
        default: return 0;
    }
}

// ==== tInputModule ====

tInputModule::tInputModule(tChannel* Parent, const tControlID& aID) : tGenericInputModule(Parent, aID) {
    TrimControl = FindController(0, ctlInputModulesTrim);
    PhaseControl = FindController(0, ctlPhase);
    GainTrackControl = FindController(0, 20);
    AltInputControl = FindController(0, 14);
    // Band 1 of the trim parameter has two uses. In module 1 it is the trim of the alternative
    // input, used instead of the main trim; in module 11 it is a level added to the trim.
    // SendInputTrims picks its branch by which of the two pointers is set.
    if (ID.Module == 1) AltTrimControl = FindController(1, ctlInputModulesTrim);
    if (ID.Module == 11) AltLevelControl = FindController(1, ctlInputModulesTrim);
    TubeSwitchControl = FindController(0, 19);
    TubeDriveControl = FindController(0, 18);
    TubeBiasControl = FindController(0, 17);
    TubeWarmthControl = FindController(0, 30);
    TubeWarmthTallyControl = FindController(0, 31);
    BalanceControl = FindController(0, 10);
    BalancePosControl = FindController(0, 13);
    WidthControl = FindController(0, 15);
    WidthPosControl = FindController(0, 16);
    LRSwopControl = FindController(0, 11);
    MSDecodeControl = FindController(0, 12);
    LeftToBothControl = FindController(0, 27);
    RightToBothControl = FindController(0, 28);
    SurroundIdentControl = FindController(0, 56);
    InputTypeTallyControl = FindController(0, 224);
    JoinActiveControl = FindController(0, 221);
    for (uint8_t b = 0; b < 2; ++b) {
        LineMicControls[b] = FindController(b, ctlLineMic);
        ListenSafeControls[b] = FindController(b, ctlListenSafe);
    }
    // The meter slots are consecutive parameters from 32, so an index into RackMeters is the slot
    // number that RackMeterSlot returns.
    for (uint8_t slot = 0; slot < RackMeters.size(); ++slot) RackMeters[slot] = FindController(0, 32 + slot);
}

// Maps controller parameters to the engine's numbering after the base class has filled in the
// header. An empty header is returned untouched, so callers can still recognise it as empty.
tEngineHeader tInputModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    if (EngineHeaderEmpty(h)) return h;
    if (ID.ChannelType == ctMatrixInputs) h.Module = 7;
    // Tube on and warmth share the engine's tube parameter.
    if (h.Parameter == 30) h.Parameter = 19;
    // Warmth has become 19 by now, so it leaves as 28 just like the tube switch: 30 to 19 to 28.
    // Moving that step below the switch would send 19.
    switch (h.Parameter) {
        case 17: h.Parameter = 26; break;
        case 18: h.Parameter = 27; break;
        case 19: h.Parameter = 28; break;
        case ctlInputModulesTrim:
            // While the main trim's Changes carry the gain tracking bit, gains go out under
            // parameter 29 instead of 1.
            if (TrimControl && (TrimControl->Changes & chgGainTracked)) h.Parameter = 29;
            break;
        default: break;
    }
    return h;
}

tEngineHeader tInputModule::ResultSignalID() const {
    // The base method is called on purpose: the renumbering above, such as module 7 for matrix
    // inputs, does not apply to the result signal.
    tEngineHeader h = tModule::GetEngineHeader(ID, 0);
    SetEngineHeaderAddress(h, 0);
    if (!EngineHeaderEmpty(h)) h.Parameter = ctlResultSignal;
    return h;
}

bool tInputModule::ProcessingActive() const { return InputModulesIsOn(TubeSwitchControl) || InputModulesIsOn(TubeWarmthControl); }

// A stereo input channel or talkback input has no alternative source, so ConnectInput refuses one
// and DisconnectInput has nothing to release.
bool tInputModule::AltInputRefused() const {
    const uint8_t ct = ID.ChannelType;
    return (InputChannelType(ct) || ct == ctTalkbackInput) && StereoModeOf(Channel()) == 2;
}

// UseNext reads NextValue instead of OutputValue. LimitTrim asks that way, while the gains and
// tallies go by the output value.
bool tInputModule::AltSelected(bool UseNext) const {
    if (!AltInputControl) return false;
    return (UseNext ? AltInputControl->NextValue : AltInputControl->OutputValue) != 0;
}

bool tInputModule::ConnectInput(int32_t aRoute, bool Alt) {
    if (Alt && AltInputRefused()) return false;
    const bool result = tGenericInputModule::ConnectInput(aRoute, Alt);
    const uint8_t ct = ID.ChannelType;
    // The meters follow the input that is selected, so connecting the other one leaves them alone.
    if (AltInputControl && AltInputControl->OutputValue == (Alt ? 1.0f : 0.0f) &&
        (InputChannelType(ct) || ct == ctTalkbackInput)) {
        const tChannel* ch = Channel();
        // The stored route is read back because a refused source was stored as 0, while aRoute
        // here still holds the route that was asked for.
        ConnectMeters(ch ? (Alt ? ch->DataRec.AltInputRoute : ch->DataRec.InputRoute) : (result ? aRoute : 0));
    }
    return result;
}

void tInputModule::DisconnectInput(int32_t aRoute, bool Alt) {
    if (Alt && AltInputRefused()) return;
    tGenericInputModule::DisconnectInput(aRoute, Alt);
    const uint8_t ct = ID.ChannelType;
    if (AltInputControl && AltInputControl->OutputValue == (Alt ? 1.0f : 0.0f) &&
        (InputChannelType(ct) || ct == ctTalkbackInput))
        ConnectMeters(0);
}

void tInputModule::SendInputRoute(int32_t aRoute, bool Alt) {
    const uint8_t ct = ID.ChannelType;
    const tConsole* console = OwnConsole();
    // The alternative route and channels of other types or modes take the general path at the end
    // of the method.
    if (!Alt && InputChannelType(ct) && StereoModeOf(Channel()) == 2) {
        // A stereo input feeds both sources to both signals: address 0 the first, 1 the second.
        tControlID target = ID;
        target.Parameter = ctlInputModulesRoute;
        target.Band = 0;
        tEngineHeader h0 = GetEngineHeader(target, 0), h1 = GetEngineHeader(target, 1);
        auto sourceOf = [this](int32_t r) {
            tEngineHeader s = RouteSource(r, nullptr);
            if (!EngineHeaderEmpty(s)) s.Channel = static_cast<uint16_t>(s.Channel + RouteSignalOffset(r));
            return s;
        };
        // Both signals get both sources because the swap, width and MS settings are made purely by
        // the 2 × 2 gains of SendInputTrims; the routes need not change with them.
        tEngineHeader s = sourceOf(aRoute);
        SendEngineMessage8(h0, RouteData(s));
        SendEngineMessage8(h1, RouteData(s));
        // An empty target stays empty: no engine channel, nothing to route.
        if (!EngineHeaderEmpty(h0)) SetEngineHeaderAddress(h0, 1);
        if (!EngineHeaderEmpty(h1)) SetEngineHeaderAddress(h1, 1);
        s = sourceOf(console ? console->FindNextSocketRoute(aRoute) : 0);
        SendEngineMessage8(h0, RouteData(s));
        SendEngineMessage8(h1, RouteData(s));
        return;
    }
    // While the ident is on, its generator takes the place of the requested route, so a route
    // change or a resend does not silence it. The channel's stored route is untouched and is sent
    // again when the ident ends.
    if (Alt && (ct == ctAuxOutputs || ct == ctGroupOutputs || ct == ctBusses || ct == ctMatrixOutputs) &&
        SurroundIdentControl && SurroundIdentControl->NextValue != 0)
        aRoute = GetSurroundIDOsc(SurroundIdentControl->NextValue > 1);
    tGenericInputModule::SendInputRoute(aRoute, Alt);
}

// Works out the gains for each signal's two source addresses from trim, phase, balance, width and
// the input switches. It reads the current controller values each time, so a caller only has to
// store a change before calling it.
void tInputModule::SendInputTrims() {
    if (!TrimControl) return;
    const tChannel* ch = Channel();
    const uint8_t ct = ID.ChannelType;
    const uint8_t mode = StereoModeOf(ch);
    const int32_t phase = PhaseControl ? RoundValue(PhaseControl->OutputValue) : 0;
    float g = DBToLinear(std::min(TrimControl->OutputValue, MaxTrimDB));

    if (nSignals == 2) {
        const float balance = BalanceControl ? BalanceControl->OutputValue : 0.0f;
        // Balance only attenuates the side it moves away from: 0.25 leaves the right at g and
        // takes the left to 0.75 g, and -0.5 halves the right.
        float gL = balance > 0 ? g * (1 - balance) : g;
        float gR = balance < 0 ? g * (1 + balance) : g;
        // Phase 1 inverts both sides, 2 the left and 3 the right; a negative gain is the
        // inversion.
        if (phase == 1 || phase == 2) gL = -gL;
        if (phase == 1 || phase == 3) gR = -gR;
        float M[2][2] = {};   // [signal][address]
        if (ID.Module == 1) {
            // s is the address that gets the left gain and o the other, so the swap exchanges 0
            // and 1 here and the cases below need not know of it.
            const int s = InputModulesIsOn(LRSwopControl) ? 1 : 0, o = 1 - s;
            const bool l = InputModulesIsOn(LeftToBothControl), r = InputModulesIsOn(RightToBothControl);
            M[0][s] = M[1][s] = gL;
            // MS decoding gives signal 0 the sum of the two sources and signal 1 their difference.
            // Left to both sends the sum to both signals, right to both the difference, and with
            // both switches on only the source at s remains.
            if (InputModulesIsOn(MSDecodeControl)) {
                if (l && r) M[0][o] = M[1][o] = 0;
                else if (l) M[0][o] = M[1][o] = gR;
                else if (r) M[0][o] = M[1][o] = -gR;
                else {
                    M[0][o] = gR;
                    M[1][o] = -gR;
                }
            } else if (l && r) {
                // With both switches on, each signal carries the sum of left and right; with one,
                // both signals carry that side alone.
                M[0][o] = M[1][o] = gR;
            } else if (l) {
                M[0][o] = M[1][o] = 0;
            } else if (r) {
                M[0][s] = M[1][s] = 0;
                M[0][o] = M[1][o] = gR;
            } else {
                // Width 0 gives W = 0, so each side stays on its own signal. Width -1 gives W =
                // 0.5 and both signals become 0.5 gL + 0.5 gR, which is mono. Width 0.5 gives W =
                // -0.5 and signal 0 becomes 1.5 gL - 0.5 gR, wider than the source.
                const float W = WidthCoefficient;
                M[0][s] = (1 - W) * gL;
                M[0][o] = W * gR;
                M[1][s] = W * gL;
                M[1][o] = (1 - W) * gR;
            }
        } else {
            // Outside module 1 each signal has just its own source at address 0, and address 1 is
            // sent as 0.
            M[0][0] = gL;
            M[1][0] = gR;
        }
        for (int32_t signal = 0; signal < 2; ++signal)
            SendAddressPair(GetEngineHeader(TrimControl->ID, signal), M[signal][0], M[signal][1]);
        return;
    }

    bool negate;
    // The two legs of a stereo output are separate channels here: the aux or group output acts as
    // the left leg, its buss as the right one.
    if ((ct == ctAuxOutputs || ct == ctGroupOutputs) && mode == 2) {
        negate = phase == 1 || phase == 2;
    } else if (ct == ctBusses) {
        const tConsole* console = OwnConsole();
        const tChannel* main = (console && ch) ? console->FindChannelID(ch->DataRec.BussID) : nullptr;
        negate = (main && main->DataRec.StereoMode == 2) ? (phase == 1 || phase == 3) : phase != 0;
    } else {
        negate = phase != 0;
    }
    if (negate) g = -g;

    const bool monoInput = mode == 1 && (InputChannelType(ct) || ct == ctTalkbackInput);
    for (int32_t signal = 0; signal < nSignals; ++signal) {
        const tEngineHeader h = GetEngineHeader(TrimControl->ID, signal);
        // A signal without an engine header ends the loop, and later signals are not tried.
        if (EngineHeaderEmpty(h)) break;
        // The main source sits at address 0 and the alternative at address 1. Selecting one sends
        // a gain of 0 for the other, so the two are not mixed.
        if (monoInput) {
            float gA = g;
            if (AltTrimControl) {
                gA = DBToLinear(std::min(AltTrimControl->OutputValue, MaxTrimDB));
                if (phase != 0) gA = -gA;
            }
            const bool alt = AltSelected(false);
            SendAddressPair(h, alt ? 0.0f : g, alt ? gA : 0.0f);
        } else if (AltLevelControl && SurroundIdentControl) {
            // During the ident the normal signal at address 0 is muted and the generator at
            // address 1 gets the gain, so the ident is heard at the output's trim.
            if (InputModulesIsOn(SurroundIdentControl)) {
                SendAddressPair(h, 0.0f, g);
            } else {
                const bool merge = !AltInputControl || InputModulesIsOn(AltInputControl);
                // The level is relative to the trim, and the sum is capped: a level of 12 dB with
                // a trim of 24 dB makes 36 and is sent as 30.
                const float dB = std::min(AltLevelControl->OutputValue + TrimControl->OutputValue, MaxMergeDB);
                SendAddressPair(h, g, merge ? DBToLinear(dB) : 0.0f);
            }
        } else {
            SendEngineMessageIfSetFloat(h, g);
        }
    }
}

// Picks the trim's range by the type of the connected socket, which is why ProcessOutput calls it
// after a change of route or of selected input as well as after a change of trim.
void tInputModule::LimitTrim() {
    const uint8_t ct = ID.ChannelType;
    tController* trim = TrimControl;
    float low = -20, high = 60;
    if (InputChannelType(ct) || ct == ctTalkbackInput || ct == ctMatrixInputs) {
        const bool alt = AltSelected(true);
        const int32_t route = ControllerRoute(alt ? AltSourceRouteControl : SourceRouteControl);
        if (alt && AltTrimControl) trim = AltTrimControl;
        // A route that is no socket gets type 0, which is not in the table, and so keeps the wide
        // range of -20 to 60.
        const uint8_t type = IsSocketRoute(route) ? SocketType(RouteChannelID(route)) : 0;
        if (std::find(std::begin(kNarrowTrimSocketTypes), std::end(kNarrowTrimSocketTypes), type) !=
            std::end(kNarrowTrimSocketTypes)) {
            low = -40;
            high = 40;
        }
    }
    if (trim) trim->RangeCheck(low, high);
}

// The tally is 0 without a socket gain control and 1 with one. A line/mic switch then adds its own
// value; failing that, a phantom switch adds 1, so a socket with gain and phantom but no line/mic
// shows 2.
void tInputModule::TallyInputType() {
    if (!InputTypeTallyControl) return;
    const tConsole* console = OwnConsole();
    const int32_t altRoute = ControllerRoute(AltSourceRouteControl);
    // The alternative input counts only if its route leads to an existing channel; otherwise the
    // tally describes the main source.
    const bool altPresent = altRoute > 0 && console && console->FindChannelID(RouteChannelID(altRoute));
    const uint8_t band = (AltSelected(false) && altPresent) ? 1 : 0;
    const int32_t route = band == 1 ? altRoute : ControllerRoute(SourceRouteControl);
    int32_t t = 0;
    if (IsSocketRoute(route)) {
        const uint16_t socket = RouteChannelID(route);
        if (SocketHasControl(socket, ctlSocketGain)) {
            t = 1;
            if (SocketHasControl(socket, ctlLineMic)) {
                if (LineMicControls[band]) t += RoundValue(LineMicControls[band]->OutputValue);
            } else if (SocketHasControl(socket, ctlPhantom)) {
                t += 1;
            }
        }
    }
    InputTypeTallyControl->SetOutputValue(true, false, static_cast<float>(t));
}

bool tInputModule::IsListenSafe() const {
    // Module 11 is itself the alternative input, so its flag is in band 1 whatever is selected.
    const uint8_t band = (ID.Module == 11 || AltSelected(false)) ? 1 : 0;
    return InputModulesIsOn(ListenSafeControls[band]);
}

void tInputModule::ConnectMeters(int32_t aRoute) {
    const uint8_t ct = ID.ChannelType;
    // Only input channels and the talkback input connect their meters here; the output modules do
    // it in ResendControllers.
    if (!RackMeters[0] || !(InputChannelType(ct) || ct == ctTalkbackInput)) return;
    const tConsole* console = OwnConsole();
    auto sourceOf = [console](int32_t r) {
        tEngineHeader h;
        const tChannel* source = (r > 0 && console) ? console->FindChannelID(RouteChannelID(r)) : nullptr;
        // No route, an unknown source or one without modules gives an empty header, which is still
        // handed on so that the meter loses its former source.
        if (!source || source->Count() == 0) return h;
        h = zx::ResultSignalID(*source);
        if (EngineHeaderEmpty(h)) return h;
        h.Parameter = ctlResultSignal;
        if (TypeOfID(source->DataRec.ID) == ctFX && (r & 0xFFFF) != 0) h.Channel = static_cast<uint16_t>(h.Channel + 1);
        return h;
    };
    DMAListChangeMeter(*RackMeters[0], sourceOf(aRoute));
    if (StereoModeOf(Channel()) >= 2 && RackMeters[4])
        DMAListChangeMeter(*RackMeters[4], sourceOf(console && aRoute > 0 ? console->FindNextSocketRoute(aRoute) : 0));
}

void tInputModule::ConnectSurroundIdent() {
    if (!SurroundIdentControl) return;
    // Values above 1 select noise and other values that are not 0 select the generator.
    const float v = SurroundIdentControl->OutputValue;
    if (v != 0) {
        SendInputRoute(GetSurroundIDOsc(v > 1), true);
        SendInputTrims();
        ToggleOscSurroundID(true);
    } else {
        // The ident parameter carries 0 in both cases.
        ToggleOscSurroundID(true);
        // Ending the ident sends the stored route and the trims again. ResendControllers calls
        // back into this method only while the ident is on, so the two do not call each other
        // without end.
        ResendControllers();
    }
}

void tInputModule::SetTubeTally() {
    // 1 stands for the tube and 2 for warmth. ProcessOutput clears the other switch before it
    // calls this, so that the tally shows only one of them.
    if (TubeWarmthTallyControl)
        TubeWarmthTallyControl->SetOutputValue(
            true, false, static_cast<float>((InputModulesIsOn(TubeSwitchControl) ? 1 : 0) + (InputModulesIsOn(TubeWarmthControl) ? 2 : 0)));
    if (tChannel* ch = Channel()) UpdateProcessingModulesActive(*ch);
}

// Centre switch for balance or width: switching on sets the target to 0, switching off returns it
// to its previous value. A balance of 0.3 goes to 0 and then back to 0.3, provided that nothing
// else moved it in between.
void tInputModule::ProcessBalanceOrWidthPos(tController& Controller, tController* Target) {
    if (!Target) return;
    const bool optionActive = Controller.Changes & (chgOptionAll | chgNoGang);
    Target->SetFromSurface(optionActive, Controller.OutputValue != 0 ? 0.0f : Target->PrevOutputValue);
}

// Passes a socket setting on to the sockets that feed this input, one per signal, so that the
// controls of the channel and the socket agree.
void tInputModule::ProcessSocketControl(tController& Controller) {
    tChannel* ch = Channel();
    const uint8_t p = Controller.ID.Parameter;
    tController* routeControl = RouteControl(Controller.ID.Band == 1);
    int32_t route = ControllerRoute(routeControl);
    // Listen safe needs a rack socket as source. On another route, or none, the switch is put back
    // to 0 and nothing is passed on.
    if (p == ctlListenSafe && route < RackSocketRouteFirst) {
        Controller.SetOutputValue(true, false, 0.0f);
        if (ch) SetNameColour(*ch, 0);
        return;
    }
    if (route != 0) {
        const tConsole* console = OwnConsole();
        for (int32_t i = 0; i < nSignals && route != 0 && console; ++i) {
            const uint16_t socket = RouteChannelID(route);
            // The socket's controller has the same parameter number as the channel's, in the
            // socket module and in the band named by the route.
            const tControlID id = MakeControlID(TypeOfID(socket), static_cast<uint8_t>(socket & 0xFF), RouteBand(route),
                                                SocketModuleType, p);
            tController* s = console->FindControllerID(id);
            // A socket that already has the value is skipped, so a setting that came from there is
            // not written back.
            if (s && s->OutputValue != Controller.OutputValue) {
                if (Controller.Changes & chgFromSnapshot) {
                    // The socket's change is marked as a recall before the value is set, so that
                    // its processing can tell it from an operator's change.
                    s->Changes |= chgFromSnapshot;
                    s->SetFromSnapshot(false, Controller.OutputValue);
                } else {
                    s->SetFromSurfaceNow(Controller.Changes & chgOptionAll, Controller.OutputValue);
                }
            }
            Controller.Changes &= static_cast<uint16_t>(~chgRemoteName);
            route = console->FindNextSocketRoute(route);
        }
    }
    if (p != ctlSocketGain && routeControl) routeControl->StoreTallyOutput(false);
    if (p == ctlListenSafe && ch) SetNameColour(*ch, 0);
    // The line/mic value is part of the tally, so the tally has to be worked out again.
    if (p == ctlLineMic) TallyInputType();
}

void tInputModule::ProcessOutput(tController& Controller) {
    tChannel* ch = Channel();
    const uint8_t ct = ID.ChannelType;
    const uint8_t mode = StereoModeOf(ch);
    switch (Controller.ID.Parameter) {
        case ctlInputModulesRoute: {
            // A stereo input has no alternative source, so the request is cleared before
            // ProcessRoute could touch a socket.
            if (Controller.ID.Band == 1 && InputChannelType(ct) && mode == 2) {
                Controller.SetOutputValue(true, false, 0.0f);
                return;
            }
            ProcessRoute(Controller);
            // Checked after ProcessRoute, because a refused source has been set to 0 by then.
            // Listen safe belongs to a rack socket and goes off together with it.
            if (ControllerRoute(&Controller) < RackSocketRouteFirst) {
                if (tController* safe = ListenSafeControls[Controller.ID.Band & 1])
                    safe->SetOutputValue(true, false, 0.0f);
                if (ch) SetNameColour(*ch, 0);
            }
            LimitTrim();
            TallyInputType();
            break;
        }
        case ctlInputModulesTrim:
            // The limits come first, so that the gain sent is worked out from a trim within its
            // range.
            LimitTrim();
            SendInputTrims();
            break;
        case ctlPhase:
            // Values 2 and 3 name one side and make sense only on an input channel that is not
            // mono; elsewhere they fall back to 0.
            if ((ct > 4 || mode == 1) && Controller.OutputValue > 1) Controller.SetOutputValue(true, false, 0.0f);
            SendInputTrims();
            break;
        case 10:
            SendInputTrims();
            if (BalancePosControl)
                BalancePosControl->SetOutputValue(true, false, Controller.OutputValue == 0 ? 1.0f : 0.0f);
            break;
        case 11:
        case 12:
        case 27:
        case 28: SendInputTrims(); break;
        case 13: ProcessBalanceOrWidthPos(Controller, BalanceControl); break;
        case 14: {
            // Outside module 1 this switch merges the second source with the first instead of
            // choosing between them, so only the gains change.
            if (ID.Module != 1) {
                SendInputTrims();
                break;
            }
            const float v = Controller.OutputValue;
            const int32_t mainRoute = ControllerRoute(SourceRouteControl);
            const int32_t altRoute = ControllerRoute(AltSourceRouteControl);
            float forced = -1;
            // Keeps the selection on an input that has a source. With two connected inputs the
            // requested value stands; with neither, the main input is selected.
            if (mode != 1) {
                if (v != 0) forced = 0;
            } else if (v > 1) {
                forced = 0;
            } else if (v == 1 && !(altRoute > 0)) {
                forced = 0;
            } else if (v == 0 && !(mainRoute > 0) && altRoute > 0) {
                forced = 1;
            }
            if (forced >= 0) {
                Controller.SetOutputValue(true, false, forced);
                // Runs again with the corrected value, and this settles: a 2 with only the
                // alternative connected becomes 0, then 1, and 1 is accepted. Without the return
                // to the top, the trims and meters would follow the rejected value.
                ProcessOutput(Controller);
                break;
            }
            LimitTrim();
            SendInputTrims();
            ConnectMeters(v != 0 ? altRoute : mainRoute);
            TallyInputType();
            if (ch) SetNameColour(*ch, 0);
            break;
        }
        case 15: {
            const float width = Controller.OutputValue;
            // Only the narrowing side is halved: width -1 gives 0.5, an equal mix of both sides,
            // and a larger coefficient would begin to swap them. Positive widths give a negative
            // coefficient, which subtracts the opposite side.
            WidthCoefficient = width >= 0 ? -width : -width / 2;
            SendInputTrims();
            if (WidthPosControl) WidthPosControl->SetOutputValue(true, false, width == 0 ? 1.0f : 0.0f);
            break;
        }
        case 16: ProcessBalanceOrWidthPos(Controller, WidthControl); break;
        case 17:
        case 18: tModule::ProcessOutput(Controller); break;
        case 19:
            tModule::ProcessOutput(Controller);
            // Tube and warmth share one engine parameter and so exclude each other; the one
            // switched on clears the other.
            if (Controller.OutputValue != 0 && InputModulesIsOn(TubeWarmthControl))
                TubeWarmthControl->SetOutputValue(true, false, 0.0f);
            SetTubeTally();
            break;
        case 30: {
            tModule::ProcessOutput(Controller);
            const bool recall = Controller.Changes & chgFromSnapshot;
            if (Controller.OutputValue != 0) {
                if (InputModulesIsOn(TubeSwitchControl)) TubeSwitchControl->SetOutputValue(true, false, 0.0f);
                // By hand, warmth brings its own drive and bias, and switching it off restores
                // their defaults. A recall skips both steps, so it does not overwrite drive and
                // bias from here.
                if (!recall) {
                    if (TubeDriveControl) TubeDriveControl->SetFromSurface(false, WarmthDrive);
                    if (TubeBiasControl) TubeBiasControl->SetFromSurface(false, WarmthBias);
                }
            } else if (!recall) {
                if (TubeDriveControl && TubeDriveControl->Lib)
                    TubeDriveControl->SetFromSurface(false, TubeDriveControl->DefaultValue);
                if (TubeBiasControl && TubeBiasControl->Lib)
                    TubeBiasControl->SetFromSurface(false, TubeBiasControl->DefaultValue);
            }
            SetTubeTally();
            break;
        }
        case 56: ConnectSurroundIdent(); break;
        case 128:
        case 129:
        case 131:
        case 132:
        case 134:
        case 137: ProcessSocketControl(Controller); break;
        case 221:
            if (Controller.OutputValue != 0) ActivateJoinGroup();
            else DeactivateJoinGroup();
            break;
        case 240:
            if (ch) {
                // Only bits 1 and 2 change; the rest of the set keeps its state, unlike the
                // graphic EQ's full safe, which clears the set and uses bit 0.
                ch->DataRec.SnapshotSafe.set(1, Controller.OutputValue != 0);
                ch->DataRec.SnapshotSafe.set(2, Controller.OutputValue != 0);
                SetNameColour(*ch, 0);
            }
            break;
        default: break;
    }
}

// Replays the settings through ProcessOutput, so limits and tallies are renewed along with the
// engine values. Afterwards module 11 sends the alternative route and its meter, while the other
// modules send the main route and, where there is one, the alternative.
void tInputModule::ResendControllers() {
    tGenericInputModule::ResendControllers();
    if (TrimControl) ProcessOutput(*TrimControl);
    if (ID.Module == 1 && AltInputControl) ProcessOutput(*AltInputControl);
    if (ID.Module == 11 && AltLevelControl) ProcessOutput(*AltLevelControl);
    if (TubeDriveControl) ProcessOutput(*TubeDriveControl);
    if (TubeBiasControl) ProcessOutput(*TubeBiasControl);
    // The tube switch goes straight to the base class, because nothing else depends on it here.
    // Warmth takes the full path and may set drive and bias again, so it has to follow their
    // resend above.
    if (InputModulesIsOn(TubeSwitchControl)) tModule::ProcessOutput(*TubeSwitchControl);
    else if (InputModulesIsOn(TubeWarmthControl)) ProcessOutput(*TubeWarmthControl);

    const tChannel* ch = Channel();
    const uint8_t mode = StereoModeOf(ch);
    if (ID.Module == 11) {
        const bool ident = InputModulesIsOn(SurroundIdentControl);
        if (ident) ConnectSurroundIdent();
        else SendInputRoute(ch ? ch->DataRec.AltInputRoute : 0, true);
        // Signal 1 has slot 0 in each of the modes 1 to 8, and -1 comes back only for a mode
        // outside that range.
        const int32_t slot = RackMeterSlot(mode, 1);
        if (slot >= 0 && RackMeters[slot]) {
            // During the ident the header stays empty, which takes the meter off the signal.
            tEngineHeader h;
            if (!ident) {
                h = GetEngineHeader(ID, 0);
                if (!EngineHeaderEmpty(h)) h.Parameter = ctlIdentMeter;
            }
            DMAListChangeMeter(*RackMeters[slot], h);
        }
        return;
    }
    SendInputRoute(ch ? ch->DataRec.InputRoute : 0, false);
    if (mode == 1) {
        if (ID.ChannelType != ctMatrixInputs) SendInputRoute(ch ? ch->DataRec.AltInputRoute : 0, true);
        // A mono channel knows only phase 0 and 1. The value must be set to 1 before ProcessOutput
        // sees it, because that would turn anything above 1 into 0 and lose the inversion.
        if (PhaseControl && PhaseControl->OutputValue > 1) {
            PhaseControl->SetOutputValue(true, false, 1.0f);
            ProcessOutput(*PhaseControl);
        }
    }
}

// ==== Join groups ====

void tInputModule::ActivateJoinGroup() {
    tChannel* ch = Channel();
    if (ID.ChannelType != ctGroupOutputs || !ch) return;
    tJoinGroupState& J = JoinGroupState();
    const uint8_t n = ID.Channel;
    // Counts the joined groups other than this one, so activating a group twice gives the same
    // name. With only group 5 joined, activating 5 compares 1 with 1 and keeps its own name, while
    // activating 6 compares 1 with 0 and gives the common one.
    const bool another = J.Groups.count() > (J.Groups.test(n) ? 1u : 0u);
    J.Name = another ? std::string("Grps") : ch->GetDefaultChannelName();
    J.Groups.set(n);
    // The set and the name are complete before the surfaces and the group sends are told, so they
    // find the new state.
    ModuleSurfaceCalls().SwitchSurfacesToJoin();
    RefreshGroupSendJoinSelects();
}

void tInputModule::DeactivateJoinGroup() {
    if (ID.ChannelType != ctGroupOutputs || !Channel()) return;
    tJoinGroupState& J = JoinGroupState();
    // The group leaves the set first; the name then follows from how many remain: none, the one
    // group's own, or the common one.
    J.Groups.reset(ID.Channel);
    const size_t remaining = J.Groups.count();
    if (remaining == 0) {
        J.Name = std::string();
    } else if (remaining >= 2) {
        J.Name = std::string("Grps");
    } else {
        // The search ends because exactly one bit is set here; on an empty set it would run past
        // the end.
        size_t lowest = 0;
        while (!J.Groups.test(lowest)) ++lowest;
        const tConsole* console = OwnConsole();
        const tChannel* group =
            console ? console->FindChannelID(static_cast<uint16_t>(ctGroupOutputs * 256 + lowest)) : nullptr;
        J.Name = group ? group->GetDefaultChannelName() : std::string();
    }
    // The flag says whether other groups are still joined.
    ModuleSurfaceCalls().RestoreSurfaceFaderFunctions(remaining > 0);
    RefreshGroupSendJoinSelects();
}

// Has the group send of each input and group output check its join state again. It must run after
// the set has changed, as it does in both callers.
void tInputModule::RefreshGroupSendJoinSelects() {
    const tConsole* console = OwnConsole();
    if (!console) return;
    // The input group holds all four input banks.
    for (uint8_t type : {ctInputs, ctGroupOutputs}) {
        const tGroup* g = console->FindGroup(type);
        if (!g) continue;
        for (tChannel* ch : *g)
            if (tModule* send = ch->FindModule(GroupSendModuleType, 0))
                send->CheckJoinLeave();
    }
}

// The constant exists for its initialiser, which registers the reset when the program starts; its
// value is not read, hence the attribute.
[[maybe_unused]] const bool InputModulesResetRegistered = RegisterUnitReset("InputModules", &ResetInputModuleServices);

} // namespace zx
