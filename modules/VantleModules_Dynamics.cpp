// The Tamblor compressor ("Dyn 1") and gate ("Dyn 2").
#include <algorithm>
#include <array>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Gangs.h"
#include "modules/DynamicsModules_p.h"
#include "modules/InputModules.h"
#include "modules/ResponseSeeds.h"
#include "modules/VantleModules.h"
#include "modules/VantleModules_p.h"

namespace zx {

using namespace vantle;

namespace {

// The filter frequency's address bit is flipped in both modules' GetEngineHeader, as the filters
// module does for its own controllers.
constexpr uint8_t ctlFilterFreq = 5;
constexpr uint8_t ctlCompGain = 9;
constexpr uint8_t ctlRange = 10;
constexpr uint8_t ctlMode = 11;
constexpr uint8_t ctlGRMeter = 12;
constexpr uint8_t ctlGateMeter = 13;
constexpr uint8_t ctlThreshold = 14;
constexpr uint8_t ctlRatio = 16;
constexpr uint8_t ctlAttack = 17;
constexpr uint8_t ctlRelease = 18;
constexpr uint8_t ctlHold = 19;
constexpr uint8_t ctlKeyRoute = 22;
constexpr uint8_t ctlListen = 23;
constexpr uint8_t ctlKeyOn = 55;
constexpr uint8_t ctlStereoLink = 63;
constexpr uint8_t ctlRMS = 70;
constexpr uint8_t ctlMix = 71;
constexpr uint8_t ctlLimiterGain = 77;
constexpr uint8_t ctlOptoRatio = 76;   // the gate's "MSE release" has the same number

// The engine's parameters of the dynamics' in switch, key and switches.
constexpr uint8_t BandStateEngineParameter = 24;
constexpr uint8_t KeyOnEngineParameter = 22;
constexpr uint8_t RMSEngineParameter = 11;
// The same number as ctlCompGain. ParameterValid lets the limiter gain through in the limiter mode
// alone and blocks the compressor gain there, so the two are not sent in the same mode.
constexpr uint8_t LimiterGainEngineParameter = 9;

// Compressor modes.
constexpr int32_t LimiterMode = 4;
constexpr int32_t OptoMode = 5;
constexpr int32_t LAMode = 8;
// The ratios of the opto mode's ratio switch, and the ratio range it runs in.
constexpr std::array<float, 7> kOptoRatios = {1.2f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 10.0f};
// These limits equal the first and last entries of kOptoRatios, so a ratio picked by the switch
// passes the clamp unchanged.
constexpr float MinOptoRatio = 1.2f;
constexpr float MaxOptoRatio = 10.0f;
// The limiter mode's attack after a mode change.
constexpr float LimiterAttack = 0.0008f;

// Gate modes as sent: 1 gate, 2 ducker, 3 MSE.
constexpr int32_t EngineGate = 1;
constexpr int32_t EngineDucker = 2;
constexpr int32_t EngineMSE = 3;
constexpr int32_t MSEMode = 2;

// Input sockets: channel IDs of ports 27..76.
constexpr uint16_t FirstSocketChannel = 6912;
// A channel ID carries its port in the high byte: 27 * 256 = 6912 is the first ID of port 27, and
// 76 * 256 + 255 = 19711 the last of port 76.
constexpr uint16_t LastSocketChannel = 19711;

// The limiter mode's time curves.
constexpr tResponsePoint kLimiterAttackPoints[] = {{0, 0.00035f}, {255, 0.005f}};
constexpr tResponsePoint kLimiterReleasePoints[] = {{0, 0.04f}, {255, 1.05f}};
// The MSE mode's range.
constexpr tResponsePoint kMSERangePoints[] = {{0, 0.0f}, {255, 40.0f}};

// The seed keeps a pointer to the points and does not copy them, so the array has to outlive it;
// the arrays above have static storage. The count is fixed at 2, so a curve with more points needs
// a change here.
tResponseSeed SeedOf(tCurveType Curve, std::string_view Units, const tResponsePoint* Points) {
    tResponseSeed s;
    s.CurveType = Curve;
    s.UnitDesc = Units;
    s.nPoints = 2;
    s.ResponsePoints = Points;
    return s;
}
// The seed is built on the first call and keeps one address from then on, so a controller can go
// on pointing to it.
pResponseSeed LimiterAttackSeed() {
    static const tResponseSeed s = SeedOf(cv_RevLog10, kTimeUnits, kLimiterAttackPoints);
    return &s;
}
pResponseSeed LimiterReleaseSeed() {
    static const tResponseSeed s = SeedOf(cv_RevLog10, kTimeUnits, kLimiterReleasePoints);
    return &s;
}
pResponseSeed MSERangeSeed() {
    static const tResponseSeed s = SeedOf(cv_Lin, "dB", kMSERangePoints);
    return &s;
}
// Gives null for a missing controller or definition, which lets the mode handlers ask without
// checking first.
pResponseSeed DefinitionSeed(const tController* c) { return c && c->Lib ? c->Lib->ResponseSeed : nullptr; }

bool InputAuxOrGroup(uint8_t t) { return t == ctInputs || t == ctAuxOutputs || t == ctGroupOutputs; }

// The stereo partner whose link follows: the first buss of a stereo aux or group, the stereo
// aux or group of a buss.
tChannel* LinkPartner(tChannel& Channel, const tConsole* Console) {
    // The lookup works in both directions: a stereo aux or group finds its first buss through
    // BussID, and a buss finds its main channel if that one is stereo. Other channel types have no
    // partner.
    const uint8_t t = ChannelTypeOf(&Channel);
    if ((t == ctAuxOutputs || t == ctGroupOutputs) && Channel.DataRec.StereoMode == 2)
        return Console ? Console->FindChannelID(Channel.DataRec.BussID) : nullptr;
    if (t == ctBusses)
        if (tChannel* main = GetMainChannel(Channel); main && main->DataRec.StereoMode == 2) return main;
    return nullptr;
}

// The filter-in switch: 1 while the filters are out, at the header and at address 1.
void SendFilterIn(tVantleModule& Module, const tController& Controller) {
    // The engine value is the inverse of the switch: an output value of 0 sends 1, any other value
    // sends 0.
    const uint32_t v = Controller.OutputValue == 0 ? 1u : 0u;
    for (int32_t s = 0; s < Module.nSignals; ++s) {
        tEngineHeader h = Module.GetEngineHeader(Controller.ID, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessage(h, v);
        SetEngineHeaderAddress(h, 1);
        SendEngineMessage(h, v);
    }
}

} // namespace

// ==== Compressor ====

tVantleCompressorModule::tVantleCompressorModule(tChannel* Parent, const tControlID& aID)
    : tVantleModule(Parent, aID) {
    // A controller the definition lacks leaves its pointer null, so the methods below check before
    // using one.
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case ctlMode: ModeControl = c; break;
            case ctlStereoLink: StereoLinkControl = c; break;
            case ctlListen: ListenControl = c; break;
            case ctlRatio: RatioControl = c; break;
            case ctlAttack: AttackControl = c; break;
            case ctlRelease: ReleaseControl = c; break;
            case ctlGRMeter: GRMeter = c; break;
            case 48: InMeter[0] = c; break;
            case 52: InMeter[1] = c; break;
            default: break;
        }
    }
    // The three values are written straight into the fields, so the meter starts at 255 without
    // any output handling running from the constructor.
    if (GRMeter) GRMeter->Value = GRMeter->NextValue = GRMeter->OutputValue = 255.0f;
}

// Works from the next value, so a parameter handled together with a mode change is judged by the
// mode that is coming. Without a mode switch the mode counts as 0.
int32_t tVantleCompressorModule::NextMode() const { return ModeControl ? RoundValue(ModeControl->NextValue) : 0; }

tEngineHeader tVantleCompressorModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tVantleModule::GetEngineHeader(ControlID, nSignal);
    if (EngineHeaderEmpty(h)) return h;
    switch (ControlID.Parameter) {
        case ctlOn: h.Parameter = BandStateEngineParameter; break;
        case ctlKeyOn: h.Parameter = KeyOnEngineParameter; break;
        case ctlRMS: h.Parameter = RMSEngineParameter; break;
        case ctlLimiterGain: h.Parameter = LimiterGainEngineParameter; break;
        case ctlFilterFreq: FlipAddressBit(h); break;
        default: break;
    }
    return h;
}

// The mode decides which parameters go out. The gain, for example, is dropped in modes 4 and 8,
// the key switch passes in modes 0, 3, 5 and 8, and a parameter not listed passes in all of them.
// ProcessOutput asks this before it hands a controller to the base class.
bool tVantleCompressorModule::ParameterValid(uint8_t aParameterID, int32_t tctMode) {
    const int32_t m = tctMode;
    switch (aParameterID) {
        case ctlCompGain: return m != LimiterMode && m != LAMode;
        case 83: return false;
        case 14:
        case 15:
        case 16:
        case 17:
        case 18: return m != LAMode;
        case ctlKeyOn: return m == 0 || m == 3 || m == OptoMode || m == LAMode;
        case 65:
        case 74:
        case ctlLimiterGain: return m == LimiterMode;
        case ctlRMS: return m == 0;
        case 72:
        case 73: return m == OptoMode;
        case 80:
        case 81:
        case 82: return m == LAMode;
        default: return true;
    }
}

void tVantleCompressorModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        // The cases that return here bypass the mode check at the end and do their own sending.
        case ctlFilterIn: SendFilterIn(*this, c); return;
        case ctlMode: ProcessCompressorMode(); return;
        case ctlStereoLink: ProcessStereoLink(); return;
        case ctlRatio:
            if (NextMode() == OptoMode) {
                // Only the sent value is limited: a ratio of 20 goes out as 10 and the controller
                // keeps 20. In the other modes the ratio takes the normal way below.
                SendFloatToSignals(c.ID, std::clamp(c.OutputValue, MinOptoRatio, MaxOptoRatio));
                return;
            }
            break;
        case ctlOptoRatio:
            if (NextMode() == OptoMode && RatioControl) {
                // The switch position is an index into the table: 4 gives a ratio of 4.0, and a
                // position of 9 is held at index 6, which gives 10.0.
                const int32_t i = std::clamp(RoundValue(c.OutputValue), 0, static_cast<int32_t>(kOptoRatios.size()) - 1);
                RatioControl->SetFromSurfaceNow(false, kOptoRatios[static_cast<size_t>(i)]);
            }
            // The switch itself is not sent in any mode; it acts through the ratio controller,
            // whose own output reaches the engine.
            return;
        default: break;
    }
    if (ParameterValid(c.ID.Parameter, NextMode())) tVantleModule::ProcessOutput(c);
}

void tVantleCompressorModule::ClearListens() {
    // Listen is switched off only if it is on or about to be, so a mode change without it causes
    // no extra controller change.
    if (ListenControl && ListenControl->NextValue != 0) ListenControl->SetFromSurface(false, 0.0f);
}

void tVantleCompressorModule::ProcessCompressorMode() {
    if (!ModeControl) return;
    tController& trigger = *ModeControl;
    // Folds the switch value onto the modes the engine gets: 1 and 2 become 5, 6 and 7 become 8,
    // and anything above 8 becomes 0, while 0, 3, 4, 5 and 8 pass as they are. The folded number
    // is sent, and the controller keeps its own.
    int32_t m = RoundValue(trigger.OutputValue);
    if (m == 1 || m == 2) m = OptoMode;
    else if (m == 6 || m == 7) m = LAMode;
    else if (m > LAMode) m = 0;
    ClearListens();
    SendToSignals(trigger.ID, static_cast<uint32_t>(m));
    const bool limiter = m == LimiterMode;
    // The curves are set before the resets, so that the new attack and release values meet the
    // curve of the new mode. This stands ahead of the resend check because a resend needs the
    // right curves too.
    dynamics::UseResponseSeed(AttackControl, limiter ? LimiterAttackSeed() : DefinitionSeed(AttackControl));
    dynamics::UseResponseSeed(ReleaseControl, limiter ? LimiterReleaseSeed() : DefinitionSeed(ReleaseControl));
    // A resend ends here: the mode has been sent and the stored settings stay.
    if (Resending) return;
    // Walks a copy of the list, because the resets run more controller handling during the loop.
    std::vector<tController*> controls(begin(), end());
    for (tController* c : controls) {
        if (!c->Lib || c->Lib->DataType == dtRoute || c->Lib->DataType == dtMeter) continue;
        switch (c->ID.Parameter) {
            case ctlOn:
            case ctlMode:
            case ctlStereoLink:
            case ctlMix:
            // The in switch, mode, stereo link, mix and safe switch belong to no particular mode
            // and keep their values.
            case ctlDynamicsSafe: continue;
            default:
                // In the limiter mode the attack gets 0.0008, which lies inside that mode's curve
                // of 0.00035 to 0.005; the other settings take their definition's default.
                ResetBySurfacePath(*c, (limiter && c == AttackControl) ? LimiterAttack : c->Lib->DefaultValue, trigger);
        }
    }
    // The link was left out of the resets, so it is checked and sent again here for the new mode.
    ProcessStereoLink();
}

void tVantleCompressorModule::ProcessStereoLink() {
    tChannel* ch = Channel();
    // A module outside a channel has neither a stereo mode nor a partner to link with.
    if (!StereoLinkControl || !ch) return;
    tController& link = *StereoLinkControl;
    const uint8_t t = ChannelTypeOf(ch);
    const uint8_t mode = ch->DataRec.StereoMode;
    // Only a stereo channel links; a stereo input always does.
    if (InputAuxOrGroup(t) && mode != 2 && link.OutputValue != 0) link.SetOutputValue(true, false, 0.0f);
    else if (t == ctInputs && mode == 2 && link.OutputValue == 0) link.SetOutputValue(true, false, 1.0f);
    // The partner is set only when its next value differs. That comparison also ends the exchange:
    // when the partner's own handler looks back at this channel, it finds equal values and sets
    // nothing.
    if (tChannel* partner = LinkPartner(*ch, ConsoleOf(*this)))
        if (tController* other = partner->FindController(link.ID.Module, link.ID.Band, link.ID.Parameter);
            other && other->NextValue != link.OutputValue)
            other->SetFromSurfaceNow(false, link.OutputValue);
    // The rules and the partner's switch above hold without an engine channel; only the sending
    // needs one.
    if (VantleChannel < 0) return;
    const auto v = static_cast<uint32_t>(RoundValue(link.OutputValue));
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(link.ID, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessage(h, v);
        // The link goes to two engine modules, the one in the header and the one numbered directly
        // after it, with the same parameter and address.
        h.Module = static_cast<uint8_t>(h.Module + 1);
        SendEngineMessage(h, v);
    }
}

void tVantleCompressorModule::SetVantleChannel(int32_t aChannelNumber) {
    // An input, aux or group in stereo mode 1 cannot keep its link, so the switch goes off before
    // the module takes the new channel. This also runs when the run is given back, as the number
    // is then negative.
    const tChannel* ch = Channel();
    if (StereoLinkControl && StereoLinkControl->OutputValue != 0 && ch && InputAuxOrGroup(ChannelTypeOf(ch)) &&
        ch->DataRec.StereoMode == 1)
        StereoLinkControl->SetFromSurfaceNow(false, 0.0f);
    tVantleModule::SetVantleChannel(aChannelNumber);
}

void tVantleCompressorModule::ResendControllers() {
    // The mode change the resend makes resets nothing.
    Resending = true;
    tVantleModule::ResendControllers();
    Resending = false;
}

// ==== Gate ====

tVantleGateModule::tVantleGateModule(tChannel* Parent, const tControlID& aID) : tVantleModule(Parent, aID) {
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case ctlKeyRoute: KeyRouteControl = c; break;
            case ctlKeyOn: KeyOnControl = c; break;
            case ctlThreshold: ThresholdControl = c; break;
            case ctlAttack: AttackControl = c; break;
            case ctlRelease: ReleaseControl = c; break;
            case ctlHold: HoldControl = c; break;
            case ctlRange: RangeControl = c; break;
            case ctlListen: KeyListenControl = c; break;
            case ctlMode: GateModeControl = c; break;
            case ctlOptoRatio: MSEReleaseControl = c; break;
            case ctlGateMeter: GateMeter = c; break;
            default: break;
        }
    }
    // Looked up once, at construction, so the channel's compressor module has to exist by then;
    // otherwise the pointer stays null and a lost key leaves the compressor's key switch alone.
    if (Parent) CompressorKeyOnControl = Parent->FindController(mtTamblorDyn1, 0, ctlKeyOn);
}

// The switch counts from 0, while the engine's modes count from 1, so this must be compared with
// MSEMode and not with EngineMSE.
int32_t tVantleGateModule::NextMode() const { return GateModeControl ? RoundValue(GateModeControl->NextValue) : 0; }

tEngineHeader tVantleGateModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tVantleModule::GetEngineHeader(ControlID, nSignal);
    if (EngineHeaderEmpty(h)) return h;
    switch (ControlID.Parameter) {
        case ctlOn: h.Parameter = BandStateEngineParameter; break;
        // The key route gives up its own number 22, because the engine uses that one for the
        // key-on switch set in the next case.
        case ctlKeyRoute: h.Parameter = 0; break;
        case ctlKeyOn: h.Parameter = KeyOnEngineParameter; break;
        case ctlFilterFreq: FlipAddressBit(h); break;
        default: break;
    }
    return h;
}

void tVantleGateModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        case ctlFilterIn: SendFilterIn(*this, c); return;
        case ctlMode: ProcessGateMode(); return;
        case ctlAttack:
        case ctlRelease:
        case ctlHold:
            // The MSE mode runs without times.
            if (NextMode() != MSEMode) tVantleModule::ProcessOutput(c);
            return;
        case ctlOptoRatio:
            // The counterpart of the times above: this release goes out in the MSE mode and is
            // dropped in the other two.
            if (NextMode() == MSEMode) tVantleModule::ProcessOutput(c);
            return;
        case ctlKeyRoute:
            // The old key is released before the new one is connected, so the socket of the
            // previous route does not stay marked as used. The route is an integer carried in the
            // bits of the float value, which is why SingleBits reads it.
            DisconnectKey(SingleBits(c.PrevOutputValue));
            if (!ConnectKey(SingleBits(c.OutputValue))) {
                // Route 0 also ends up here, since ConnectKey finds no source for it. Clearing the
                // key or failing to connect it therefore leaves the same state: route 0 and the
                // compressor's key switch off.
                c.SetOutputValue(true, false, 0.0f);
                if (CompressorKeyOnControl && CompressorKeyOnControl->OutputValue != 0)
                    CompressorKeyOnControl->SetFromSurfaceNow(false, 0.0f);
            }
            return;
        default: tVantleModule::ProcessOutput(c);
    }
}

bool tVantleGateModule::ConnectKey(int32_t aRoute) {
    const tConsole* console = ConsoleOf(*this);
    // Route 0 means no key and is not looked up, so it counts as not connected.
    tChannel* source = (console && aRoute != 0) ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    bool connected = source != nullptr;
    // A source among the input sockets has to agree to the use through its first module, and an
    // empty socket channel refuses. Any other source is connected as soon as its channel is found.
    if (source && source->DataRec.ID >= FirstSocketChannel && source->DataRec.ID <= LastSocketChannel) {
        tModule* socket = source->Count() > 0 ? source->Items(0) : nullptr;
        const bool recall = KeyRouteControl && (KeyRouteControl->Changes & chgFromSnapshot) != 0;
        connected = socket && socket->SetSocketUse(*this, true, recall);
    }
    // On a refusal the engine gets route 0, which replaces whatever key it was using before.
    SendKeyRoute(connected ? aRoute : 0);
    return connected;
}

void tVantleGateModule::DisconnectKey(int32_t aRoute) {
    // The port is the top byte of the route. The shift is done unsigned so that a route with its
    // highest bit set does not drag the sign along.
    const uint8_t port = static_cast<uint8_t>(static_cast<uint32_t>(aRoute) >> 24);
    // Only socket ports keep a use mark, so other sources, and route 0, have nothing to release.
    if (port < ctInternalSocketInputs || port > 76) return;
    const tConsole* console = ConsoleOf(*this);
    tChannel* source = console ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    if (source && source->Count() > 0) source->Items(0)->SetSocketUse(*this, false, false);
}

void tVantleGateModule::SendKeyRoute(int32_t aRoute) {
    const uint8_t type = static_cast<uint8_t>(static_cast<uint32_t>(aRoute) >> 24);
    uint8_t module = RouteModule(aRoute);
    // A channel's key comes from its Tamblor insertion point.
    if ((type >= 1 && type <= 6) || type == ctTalkbackInput || type == ctMatrixOutputs) module = 4;
    const tConsole* console = ConsoleOf(*this);
    const tChannel* source = (console && aRoute != 0) ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    // For a multi-leg aux or group, leg 0 stays with the main channel and a higher leg selects a
    // buss. With a BussID of 100, leg 1 reads channel 100 and leg 2 channel 101.
    const uint8_t leg = RouteSignalOffset(aRoute);
    if (source && (type == ctAuxOutputs || type == ctGroupOutputs) && source->DataRec.StereoMode >= 2 && leg != 0)
        source = console->FindChannelID(static_cast<uint16_t>(source->DataRec.BussID + leg - 1));
    // Without a source this default header is what goes out, so the engine is still told when the
    // key is gone.
    tEngineHeader from;
    if (source) {
        from = zx::ResultSignalID(*source);
        // A route with a module number is tapped at the insertion point of the source's engine
        // channel; with module 0 the channel's result signal itself is used.
        if (module != 0 && !EngineHeaderEmpty(from)) {
            from.Module = InsertEngineModule;
            SetEngineHeaderAddress(from, InsertAddress);
            from.Parameter = InsertOutParameter;
        }
    }
    if (!KeyRouteControl) return;
    // All signals of the gate get the same key source; the first empty header ends the loop.
    for (int32_t s = 0; s < nSignals; ++s) {
        const tEngineHeader key = GetEngineHeader(KeyRouteControl->ID, s);
        if (EngineHeaderEmpty(key)) break;
        SendEngineMessage8(key, from.IDbytes());
    }
}

void tVantleGateModule::ClearListens() {
    if (KeyListenControl && KeyListenControl->NextValue != 0) KeyListenControl->SetFromSurface(false, 0.0f);
}

void tVantleGateModule::ProcessGateMode() {
    if (!GateModeControl) return;
    tController& trigger = *GateModeControl;
    // Shifts the switch to the engine's count, so 0, 1 and 2 go out as 1 (gate), 2 (ducker) and 3
    // (MSE).
    const int32_t m = RoundValue(trigger.OutputValue) + 1;
    ClearListens();
    SendToSignals(trigger.ID, static_cast<uint32_t>(m));
    // A resend only repeats the mode; the settings and the meter below are left as they are.
    if (Resending) return;
    auto set = [&](tController* c, float v) {
        if (c) ResetBySurfacePath(*c, v, trigger);
    };
    // Skips controllers that are missing or have no definition, so a reduced definition needs no
    // special case in the switch below.
    auto byDefinition = [&](tController* c) {
        if (c && c->Lib) ResetBySurfacePath(*c, c->Lib->DefaultValue, trigger);
    };
    auto meter = [&](float v) {
        if (GateMeter) GateMeter->SetOutputValue(true, true, v);
    };
    switch (m) {
        case EngineGate:
            // The MSE mode puts another curve on the range, so the definition's own curve is
            // restored before the range gets its default.
            dynamics::UseResponseSeed(RangeControl, DefinitionSeed(RangeControl));
            byDefinition(AttackControl);
            byDefinition(ReleaseControl);
            byDefinition(HoldControl);
            byDefinition(RangeControl);
            byDefinition(ThresholdControl);
            meter(0);
            break;
        case EngineDucker:
            // The ducker needs the definition's curve as well, since the previous mode may have
            // been MSE. Its times and range then take fixed values in place of the defaults.
            dynamics::UseResponseSeed(RangeControl, DefinitionSeed(RangeControl));
            set(AttackControl, 0.005f);
            set(ReleaseControl, 0.4f);
            set(HoldControl, 0.08f);
            set(RangeControl, 15);
            byDefinition(ThresholdControl);
            meter(0);
            break;
        case EngineMSE:
            // The range runs linearly from 0 to 40 dB in this mode, and the curve has to be in
            // place before the value 10 is set.
            dynamics::UseResponseSeed(RangeControl, MSERangeSeed());
            set(ThresholdControl, -20);
            set(RangeControl, 10);
            byDefinition(MSEReleaseControl);
            // The meter starts from 255 here, where the gate and the ducker start it from 0.
            meter(255);
            break;
        default: break;
    }
    // Remote displays are told of the meter's new value here, after the switch, so one call serves
    // the three modes.
    if (GateMeter) ExternalCalls().ReportRemoteMeter(*GateMeter);
    byDefinition(ThresholdControl);
}

void tVantleGateModule::ResendControllers() {
    Resending = true;
    // The stored route goes straight to the engine ahead of the other controllers, without the
    // socket claim that ConnectKey makes.
    SendKeyRoute(ControllerRoute(KeyRouteControl));
    tVantleModule::ResendControllers();
    Resending = false;
}

} // namespace zx
