/*
 * Runs the effect modules: each claims an engine channel when it is made, loads its program into
 * the engine, turns controller values into engine messages and gives everything back when it is
 * destroyed. tFXModule does the claiming, addressing, muting and loading. The derived classes
 * override ProcessOutput and GetEngineHeader to scale, rename or multiply parameters, and pass the
 * common ones down to it. A program change runs in a fixed order: mute, type, resource block,
 * controllers, unmute. The resource blocks are kept per program in one map, which a unit reset
 * empties. CreateFXModule picks the class from the program number.
 */
#include "effects/FXModules.h"

#include <cmath>
#include <map>

#include "effects/FXPrograms.h"
#include "effects/SharcFXResources.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SharedState.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// These are parameter numbers of controllers, as they appear in tControlID::Parameter. The derived
// classes switch on them alongside their own plain numbers.
constexpr uint8_t ctlRoute = 0;
constexpr uint8_t ctlMix = 1;
constexpr uint8_t ctlGang = 5;
constexpr uint8_t ctlTempo = 84;
constexpr uint8_t ctlGlobalTempo = 85;
// The effects list's "Global Tap Tempo" command.
constexpr uint16_t GlobalTapCommandSection = 750;
constexpr uint8_t ctlResource = 128;
constexpr uint8_t ctlFullSafe = 240;

// Engine module kind of the console's input routes.
constexpr uint8_t RouteModuleKind = 5;
constexpr uint8_t FXModuleKind = 18;
// Engine channels below SharcChannels are addressed with the first selector, those from there on
// with the second, where they count from 0 again.
constexpr uint8_t SharcSelector = 5;
constexpr uint8_t ReverbSelector = 6;
constexpr int32_t SharcChannels = 128;

// A function-local static is built on first use, so it does not depend on the order in which
// static objects are initialised.
std::map<uint16_t, std::vector<uint8_t>>& ResourceBlocks() {
    static std::map<uint16_t, std::vector<uint8_t>> blocks;
    return blocks;
}
// The constant exists for its initialiser, which registers the reset at program start.
const bool ResourcesResetRegistered = RegisterUnitReset("FXProgramResources", [] { ResourceBlocks().clear(); });

// The least significant byte comes first whatever the host's byte order: 01 02 00 00 reads as 513.
uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Without a channel the mode counts as 1, mono.
uint8_t StereoModeOf(const tChannel* Channel) { return Channel ? Channel->DataRec.StereoMode : 1; }

// ClaimChannels adds one and the destructor takes it away, both with the same stored type, so the
// counters balance.
void ChargeUsage(uint8_t EffectType, int32_t Delta) {
    // A type outside the counters is counted nowhere.
    if (EffectType == 0 || EffectType > LastEffectType) return;
    FXAccounts().FXTypeUsage[EffectType] += Delta;
}

} // namespace

// The span points into the stored block and is good only until that program's block is replaced or
// the blocks are cleared. LoadFXResource therefore takes a copy.
std::span<const uint8_t> FXProgramResource(uint16_t ProgramID) {
    auto it = ResourceBlocks().find(ProgramID);
    if (it == ResourceBlocks().end()) return {};
    return it->second;
}

void SetFXProgramResource(uint16_t ProgramID, std::vector<uint8_t> Block) {
    ResourceBlocks()[ProgramID] = std::move(Block);
}

void ClearFXProgramResources() { ResourceBlocks().clear(); }

// ==== tFXModule ====

tFXModule::tClaim tFXModule::ClaimChannels(tChannel* Parent, const tControlID& ID) {
    // This runs while the constructor's arguments are evaluated, before the base class is built,
    // so the parent's nAudioChannel is already set when tGraphicEQModule makes its controllers.
    tClaim c;
    c.ProgramID = static_cast<uint16_t>(FXProgramBase + ID.Band);
    const uint8_t stereo = StereoModeOf(Parent);
    c.EngineFXtype = static_cast<uint8_t>(FXEffectType(c.ProgramID, stereo));
    // The type is counted even when no engine channel is found; the destructor likewise takes the
    // count back whether or not there was a channel.
    ChargeUsage(c.EngineFXtype, +1);
    const int32_t index = FXProgramIndex(c.ProgramID);
    const tFXProgramRec* program = index >= 0 ? &FXProgramTable()[static_cast<size_t>(index)] : nullptr;
    // A program of fixed width takes its own number of signals, any other takes the channel's
    // stereo mode: a fixed width of 2 claims two signals even on a mono channel.
    c.Signals = (program && program->WidthFixed != 0) ? program->Width : stereo;
    if (!Parent) return c;
    Parent->nAudioChannel = FXResources().FindFreeFXResource(c.Signals, c.ProgramID);
    // With -1 the module still comes into being, but without an engine channel. HasEngineChannel
    // then keeps the sending methods quiet.
    if (Parent->nAudioChannel == -1) return c;
    FXResources().ClaimFXResource(Parent->nAudioChannel, c.Signals);
    // Each manager looks after 64 engine channels, so channel 70 belongs to manager 1. Channels
    // from 128 on have no manager, and Allocated keeps its default for them.
    if (Parent->nAudioChannel < SharcChannels)
        c.Allocated = FXAccounts()
                          .Managers[static_cast<size_t>(Parent->nAudioChannel / 64)]
                          .AllocateResources(c.EngineFXtype, static_cast<uint16_t>(Parent->nAudioChannel));
    return c;
}

tFXModule::tFXModule(tChannel* Parent, const tControlID& ID) : tFXModule(Parent, ID, ClaimChannels(Parent, ID)) {}

// Virtual calls made while the base constructor runs do not reach this class, so the meters are
// given their IDs again here, where the overrides of tFXModule apply.
tFXModule::tFXModule(tChannel* Parent, const tControlID& ID, tClaim Claim)
    : tGraphicEQModule(Parent, ID),
      EngineFXtype(Claim.EngineFXtype),
      SignalsAllocated(Claim.Signals),
      ResourcesAllocated(Claim.Allocated) {
    // The meters were addressed before this class existed.
    for (tController* c : *this)
        if (c->Lib && c->Lib->DataType == 3) c->SetMeterID();
}

tFXModule::~tFXModule() {
    tChannel* ch = Channel();
    if (ch && ch->ChannelForms) {
        while (ch->ChannelForms->Count() > 0) {
            // The count is compared around CloseForm so that the loop ends even if a form stays in
            // the list.
            const int before = ch->ChannelForms->Count();
            ch->ChannelForms->First()->CloseForm();
            // A form that does not take itself out is taken out here.
            if (ch->ChannelForms->Count() == before) ch->ChannelForms->Delete(0);
        }
    }
    // What the module took belongs to the session it was made in.
    if (ch && !ch->OfRunningSession()) return;
    // The program is cleared while the engine channel is still held, since SendFXType and
    // SilenceAudio send nothing without one. In a destructor the virtual calls stop at tFXModule,
    // so no derived part that is already gone is used.
    if (ResourceID != 0) ChangeFXResource(0);
    if (ch && ch->nAudioChannel != -1) {
        if (ch->nAudioChannel < SharcChannels && ResourcesAllocated)
            FXAccounts()
                .Managers[static_cast<size_t>(ch->nAudioChannel / 64)]
                .DeallocateResources(EngineFXtype, static_cast<uint16_t>(ch->nAudioChannel));
        ResourcesAllocated = false;
        // The width stored at the claim is released, not the present stereo mode, which may have
        // changed since.
        FXResources().ReleaseFXResource(ch->nAudioChannel, SignalsAllocated);
        ch->nAudioChannel = -1;
    }
    ChargeUsage(EngineFXtype, -1);
}

bool tFXModule::HasEngineChannel() const {
    const tChannel* ch = Channel();
    return ch && ch->nAudioChannel != -1;
}

float tFXModule::EngineValue(const tController& Controller) { return Controller.EngineRangeCheck(); }

void tFXModule::Send(const tEngineHeader& Header, float Value) const { SendEngineMessageIfSetFloat(Header, Value); }

// An empty header is returned untouched, so that it still counts as empty when it is sent.
tEngineHeader tFXModule::HeaderWith(const tControlID& ControlID, uint8_t Parameter, int32_t Signal) const {
    tEngineHeader h = GetEngineHeader(ControlID, Signal);
    if (!EngineHeaderEmpty(h)) h.Parameter = Parameter;
    return h;
}

tEngineHeader tFXModule::HeaderMoving(const tControlID& ControlID, int32_t Signal, uint8_t From, uint8_t To) const {
    // The call is qualified on purpose: the overrides of GetEngineHeader in the chorus and pitch
    // modules call this method, and a virtual call would come back to them without end.
    tEngineHeader h = tFXModule::GetEngineHeader(ControlID, Signal);
    if (h.Parameter == From) h.Parameter = To;
    return h;
}

tEngineHeader tFXModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tGraphicEQModule::GetEngineHeader(ControlID, nSignal);
    // Without an engine channel the base header goes back unchanged, so callers that must not send
    // it check HasEngineChannel themselves.
    if (!HasEngineChannel() || EngineHeaderEmpty(h)) return h;
    if (h.Channel < SharcChannels) {
        SetEngineHeaderSelector(h, SharcSelector);
    } else {
        // The second range is numbered from 0: engine channel 130 becomes channel 2 under
        // ReverbSelector.
        h.Channel = static_cast<uint16_t>(h.Channel - SharcChannels);
        SetEngineHeaderSelector(h, ReverbSelector);
    }
    // A route is addressed to the input route module, where each signal is a channel of its own.
    // Channel 70 with address 1 becomes channel 71 with address 0.
    if (h.Parameter == ctlRoute) {
        h.Module = RouteModuleKind;
        h.Channel = static_cast<uint16_t>(h.Channel + EngineHeaderAddress(h));
        SetEngineHeaderAddress(h, 0);
    }
    return h;
}

void tFXModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        // The resource controller does not send its value as it stands; it starts the whole
        // program change.
        case ctlResource: ChangeFXResource(static_cast<uint16_t>(RoundValue(c.Value))); return;
        case ctlFullSafe: ProcessSafe(c); return;
        case ctlGang: return;
        case ctlRoute:
            // Bands other than 0 route the further signals, which a mono channel does not have.
            if (c.ID.Band != 0 && StereoModeOf(Channel()) <= 1) return;
            break;
        default: break;
    }
    tGraphicEQModule::ProcessOutput(c);
}

void tFXModule::ChangeFXResource(uint16_t ProgramID) {
    // ResourceID is set first because SendFXType reads the type from it.
    ResourceID = ProgramID;
    SendFXType(ResourceID == 0);
    LoadFXResource(ResourceID);
    if (ResourceID != 0) {
        SendFXResource();
        // The new program needs the controllers' present values, so they go out while the audio is
        // still muted. ProcessOutput is virtual, so each effect scales its own. Parameter 128 is
        // not among them; it would start the change again from within itself.
        for (tController* c : *this) {
            const uint8_t p = c->ID.Parameter;
            if (p < 48 || p == 55 || p == 92) ProcessOutput(*c);
        }
        SilenceAudio(false);
    } else if (HasEngineChannel()) {
        // With no program the signal levels stay at the 0 that SendFXType gave them, and only
        // message 25 goes back to 1.
        SendEngineMessage25(1);
    }
}

void tFXModule::SendFXType(bool Clear) {
    // Without an engine channel the header would address effect channel 0.
    if (!HasEngineChannel()) return;
    // The audio stays muted on return. ChangeFXResource unmutes it once the program and the
    // controllers are through.
    SilenceAudio(true);
    tEngineHeader h = GetEngineHeader(ID, 0);
    h.Module = FXModuleKind;
    h.Parameter = 0;
    const uint8_t stereo = StereoModeOf(Channel());
    const uint32_t value = Clear ? 0u : FXEffectType(ResourceID, stereo);
    SendEngineMessage(h, value);
    // A stereo effect in the second range takes two neighbouring channels, and each needs the
    // type: engine channel 130 sends it to 2 and 3.
    if (EngineHeaderSelector(h) == ReverbSelector && stereo == 2) {
        h.Channel = static_cast<uint16_t>(h.Channel + 1);
        SendEngineMessage(h, value);
    }
}

void tFXModule::LoadFXResource(uint16_t ProgramID) {
    FResourceData.clear();
    ResourceLoaded = false;
    if (ProgramID == 0) return;
    const std::span<const uint8_t> block = FXProgramResource(ProgramID);
    FResourceData.assign(block.begin(), block.end());
    // A program without a stored block leaves ResourceLoaded false, and SendFXResource then sends
    // nothing. The type and the controllers still go out.
    ResourceLoaded = !FResourceData.empty();
}

void tFXModule::SendFXResource() {
    if (!ResourceLoaded || !HasEngineChannel()) return;
    // Whole entries only: a block cut short ends where its last whole entry ends.
    for (size_t at = 0; at + 8 <= FResourceData.size(); at += 8) {
        // An entry is two 32-bit words, key and value. In the key, bits 0 to 7 are the parameter,
        // 16 to 23 the address and 24 to 27 the signal: 0x01200005 means parameter 5, address 32,
        // signal 1. A key of 0 ends the block early.
        const uint32_t key = ReadLE32(&FResourceData[at]);
        const uint32_t value = ReadLE32(&FResourceData[at + 4]);
        if (key == 0) break;
        int32_t signal = static_cast<int32_t>((key >> 24) & 0x0F);
        // An entry for a signal this module does not have goes to signal 0.
        if (signal > nSignals - 1) signal = 0;
        tEngineHeader h = GetEngineHeader(ID, signal);
        h.Module = FXModuleKind;
        h.Parameter = static_cast<uint8_t>(key & 0xFF);
        SetEngineHeaderAddress(h, static_cast<uint16_t>((key >> 16) & 0xFF));
        SendEngineMessage(h, value);
    }
}

void tFXModule::SilenceAudio(bool Silent) {
    if (!HasEngineChannel()) return;
    const float level = Silent ? 0.0f : 1.0f;
    // Message 25 goes once for the module, while parameters 60 and 1 go to each signal.
    SendEngineMessage25(level == 1.0f ? 1 : 0);
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(ID, s);
        h.Parameter = 60;
        Send(h, level);
        h.Parameter = 1;
        Send(h, level);
    }
}

void tFXModule::ResendControllers() {
    tGraphicEQModule::ResendControllers();
    // The type is cleared so that the program is built up afresh. The loop then reaches parameter
    // 128, whose ProcessOutput sends type, block and controllers again and ends the muting.
    SendFXType(true);
    for (tController* c : *this) {
        const uint8_t p = c->ID.Parameter;
        // Parameters 90 and 99 are listed here because ChangeFXResource does not send them.
        if (p < 48 || p == 55 || p == 90 || p == 99 || p == 128) ProcessOutput(*c);
    }
}

void tFXModule::ReprocessOtherInputs() {
    tConsole* console = Console();
    const tChannel* ch = Channel();
    if (!console || !ch) return;
    // The route value packs the module into bits 0 to 7, the band into 8 to 15 and the channel ID
    // into 16 to 31.
    const uint32_t route = uint32_t(ID.Module) | uint32_t(ID.Band) << 8 | uint32_t(ch->DataRec.ID) << 16;
    zx::RerouteInputs(*console, static_cast<int32_t>(route));
}

// ==== Simple delay ====

tFXSimpleDelayModule::tFXSimpleDelayModule(tChannel* Parent, const tControlID& ID) : tFXModule(Parent, ID) {
    // A controller may be missing, which leaves a null pointer, so the methods that use these test
    // them first.
    DelayControl = FindController(0, 2);
    GlobalTapTempoControl = FindController(0, ctlGlobalTempo);
    GlobalTempoRatioControl = FindController(0, 86);
    if (tController* tempo = FindController(0, ctlTempo)) tempo->SetOutputValue(true, false, 0);
}

tEngineHeader tFXSimpleDelayModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tFXModule::GetEngineHeader(ControlID, nSignal);
    // For these two parameters the signal is put into the band, so each signal has its own: band 0
    // becomes 1 for signal 1.
    if (h.Parameter == 2 || h.Parameter == 16) h.Band = static_cast<uint16_t>(h.Band | nSignal);
    return h;
}

float tFXSimpleDelayModule::DelayMaximum() const {
    // The table in use comes first, then the library's own, then one made from the library's seed.
    // The last entry is taken as the longest delay. Without a controller or a table the result is
    // 0, and no positive tap time is then accepted.
    if (!DelayControl) return 0;
    const tResponseLUT* table = DelayControl->CurrentResponseLUT;
    if (!table && DelayControl->Lib) table = DelayControl->Lib->ResponseLUT;
    if (!table && DelayControl->Lib && DelayControl->Lib->ResponseSeed)
        table = ResponseLUTManager().GetResponseLUT(*DelayControl->Lib->ResponseSeed);
    return table ? (*table)[255] : 0;
}

void tFXSimpleDelayModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    const float v = EngineValue(c);
    switch (c.ID.Parameter) {
        case 0:
        case 2:
        case 12:
        case 16:
        case ctlFullSafe: tFXModule::ProcessOutput(c); break;
        case ctlMix: {
            // The wet share goes to parameter 10 and the rest to 11, so the two add up to 1: a mix
            // of 30 sends 0.3 and 0.7.
            tEngineHeader h = HeaderWith(c.ID, 10);
            Send(h, v / 100);
            if (!EngineHeaderEmpty(h)) h.Parameter = 11;
            Send(h, 1 - v / 100);
            break;
        }
        case 3: Send(GetEngineHeader(c.ID, 0), v / 100); break;
        case 6: Send(GetEngineHeader(c.ID, 0), v); break;
        case ctlTempo: {
            const uint32_t now = Shared().ConsoleTickCounter.load();
            // The time between two taps becomes the delay, at 100 ticks to the second: 50 ticks
            // give 0.5 s. The unsigned subtraction stays right when the counter wraps.
            const uint32_t since = now - TempoCount;
            if (DelayControl && static_cast<float>(since) <= 100.0f * DelayMaximum())
                DelayControl->SetFromSurface(false, static_cast<float>(since) / 100.0f);
            // The tap is remembered even when the gap was too long, so a first tap after a pause
            // leaves the delay alone and starts the next measurement.
            TempoCount = now;
            c.SetOutputValue(true, false, 0);
            break;
        }
        // One tap of the global tap tempo, which the effects list keeps ("Global Tap Tempo").
        case ctlGlobalTempo:
            CommandList().Execute(GlobalTapCommandSection, 0, 0, 0, false);
            c.SetOutputValue(true, false, 1);
            break;
        case ctlResource: {
            // The program change comes first; parameter 5 is then set to 0 on the new program, for
            // the two simple delay types only.
            tFXModule::ProcessOutput(c);
            if (EngineFXtype == etMonoSimpleDelay || EngineFXtype == etStereoSimpleDelay)
                SendEngineMessage(HeaderWith(c.ID, 5), 0);
            break;
        }
        default: break;
    }
}

void tFXSimpleDelayModule::ReceiveGlobalTapTempo(float Seconds) {
    if (!GlobalTempoRatioControl || !DelayControl) return;
    float ratio;
    // Setting 0 does not follow the global tempo, and 3 falls to the default of 1. Taps 0.5 s
    // apart give 0.125 s at setting 1 and 1 s at setting 4.
    switch (RoundValue(GlobalTempoRatioControl->OutputValue)) {
        case 0: return;
        case 1: ratio = 0.25f; break;
        case 2: ratio = 0.5f; break;
        case 4: ratio = 2; break;
        case 5: ratio = 3; break;
        case 6: ratio = 4; break;
        default: ratio = 1; break;
    }
    // A time beyond the longest delay is ignored, not shortened, so the delay keeps its former
    // value.
    if (Seconds * ratio <= DelayMaximum()) DelayControl->SetFromSurface(false, Seconds * ratio);
}

// ==== Studio delay ====

tFXStudioDelayModule::tFXStudioDelayModule(tChannel* Parent, const tControlID& ID) : tFXSimpleDelayModule(Parent, ID) {
    FeedbackControl = FindController(0, 3);
    if (StereoModeOf(Channel()) == 2) {
        CrossFBSwitch = FindController(0, 4);
        // Of data type 1 the controller is a level of its own, not a switch. The pointer is
        // cleared so that the feedback does not move to the other parameter because of it.
        if (CrossFBSwitch && CrossFBSwitch->Lib && CrossFBSwitch->Lib->DataType == 1) CrossFBSwitch = nullptr;
    }
}

void tFXStudioDelayModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    const float v = EngineValue(c);
    switch (c.ID.Parameter) {
        case 3: {
            tEngineHeader h = GetEngineHeader(c.ID, 0);
            // With the switch on, the feedback goes out on parameter 4 instead of 3.
            if (CrossFBSwitch && CrossFBSwitch->OutputValue != 0 && !EngineHeaderEmpty(h)) ++h.Parameter;
            Send(h, v / 100);
            break;
        }
        case 4: {
            if (StereoModeOf(Channel()) != 2) break;
            if (c.Lib && c.Lib->DataType == 0) {
                if (!FeedbackControl) break;
                // The feedback leaves the parameter it used and is sent on the other one.
                tEngineHeader h = GetEngineHeader(FeedbackControl->ID, 0);
                // When the switch has just gone off, the feedback was on parameter 4, so that one
                // gets the 0; when it has gone on, parameter 3 does. Without this both paths would
                // feed back at once.
                if (c.OutputValue == 0 && !EngineHeaderEmpty(h)) ++h.Parameter;
                Send(h, 0);
                ProcessOutput(*FeedbackControl);
            } else {
                Send(GetEngineHeader(c.ID, 0), v / 100);
            }
            break;
        }
        case 13: Send(GetEngineHeader(c.ID, 0), v / 100); break;
        case 6:
        case 12:
        case 15: Send(GetEngineHeader(c.ID, 0), v); break;
        case 0:
        case ctlMix:
        case 2:
        case 16:
        case ctlTempo:
        case ctlGlobalTempo:
        case ctlResource:
        case ctlFullSafe: tFXSimpleDelayModule::ProcessOutput(c); break;
        default: break;
    }
}

// ==== Ten-tap delay ====

tFXTenTapDelayModule::tFXTenTapDelayModule(tChannel* Parent, const tControlID& ID) : tFXSimpleDelayModule(Parent, ID) {
    EchoesControl = FindController(0, 90);
    RampControl = FindController(0, 91);
    SpreadControl = FindController(0, 92);
}

void tFXTenTapDelayModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        case 0:
        case ctlMix:
        case ctlTempo:
        case ctlGlobalTempo:
        case ctlResource:
        case ctlFullSafe: tFXSimpleDelayModule::ProcessOutput(c); break;
        case 2:
        case 6:
        case 9: {
            tEngineHeader h = GetEngineHeader(c.ID, 0);
            const float value = EngineValue(c);
            float v = value;
            for (uint16_t i = 0; i < 10; ++i) {
                // The ten taps lie 16 addresses apart. The delay grows from tap to tap, so 0.1 s
                // gives 0.1, 0.2 and so on up to 1.0 s; the other two parameters are the same on
                // each tap.
                if (!EngineHeaderEmpty(h)) SetEngineHeaderAddress(h, static_cast<uint16_t>(16 * i));
                Send(h, v);
                if (c.ID.Parameter == 2) v += value;
            }
            break;
        }
        case 90:
        case 91:
        // Each level depends on all three controllers, so a change of one sends the whole set.
        case 92: SendTapLevels(); break;
        default: break;
    }
}

void tFXTenTapDelayModule::SendTapLevels() {
    if (!EchoesControl || !RampControl || !SpreadControl) return;
    const int32_t n = RoundValue(EngineValue(*EchoesControl));
    const float spread = -EngineValue(*SpreadControl);
    float start = 0, step = 0;
    // The ramp spreads evenly over the echoes in decibels, with the loudest at 0. Four echoes with
    // a ramp of -12 get -12, -8, -4 and 0; with +12 they get 0, -4, -8 and -12. A single echo has
    // no slope and stays at 0, which also avoids dividing by zero.
    if (n > 1) {
        start = RampControl->OutputValue < 0 ? RampControl->OutputValue : 0;
        step = -EngineValue(*RampControl) / static_cast<float>(n - 1);
    }
    tEngineHeader h = HeaderWith(EchoesControl->ID, 16);
    for (int32_t line = 0; line < 2; ++line) {
        float level = start;
        for (int32_t i = 0; i < 10; ++i) {
            float gain = 0;
            if (i < n) {
                gain = (i & 1) == line ? DBToLinear(level + spread) : DBToLinear(level);
                level += step;
            }
            if (!EngineHeaderEmpty(h)) SetEngineHeaderAddress(h, static_cast<uint16_t>(16 * i + line));
            Send(h, gain);
        }
    }
}

void tFXTenTapDelayModule::ResendControllers() {
    tFXModule::ResendControllers();
    // ProcessOutput sends nothing for parameter 3 in this class, so it is set to 0 here.
    if (EchoesControl) Send(HeaderWith(EchoesControl->ID, 3), 0);
}

// ==== Enhancer ====

tFXEnhancerModule::tFXEnhancerModule(tChannel* Parent, const tControlID& ID) : tFXModule(Parent, ID) {
    HiBoostControl = FindController(0, 6);
    LoListenControl = FindController(0, 100);
    MidListenControl = FindController(0, 101);
    HiListenControl = FindController(0, 102);
}

tEngineHeader tFXEnhancerModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    const uint8_t p = ControlID.Parameter;
    tEngineHeader h;
    // For these parameters the signal is told apart by the address, so the base is asked for
    // signal 0 and the address is set here.
    if ((p >= 2 && p <= 17) || p == 99) {
        h = tFXModule::GetEngineHeader(ControlID, 0);
        if (!EngineHeaderEmpty(h)) SetEngineHeaderAddress(h, static_cast<uint16_t>(nSignal));
    } else {
        h = tFXModule::GetEngineHeader(ControlID, nSignal);
    }
    // Two controllers have other numbers in the engine: 11 is sent as 5 and 99 as 1.
    if (h.Parameter == 11) h.Parameter = 5;
    else if (h.Parameter == 99) h.Parameter = 1;
    return h;
}

void tFXEnhancerModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    // A missing listen control counts as off.
    auto on = [](const tController* k) { return k && k->OutputValue != 0; };
    switch (c.ID.Parameter) {
        case 0:
        case 2:
        case 7:
        case 11:
        case 12:
        case 17:
        case 99:
        case ctlResource:
        case ctlFullSafe: tFXModule::ProcessOutput(c); break;
        case 6: {
            // The high boost is silenced while the low or the mid band is listened to. The same
            // value goes to parameters 6 and 19.
            const float v = (!on(LoListenControl) && !on(MidListenControl)) ? EngineValue(c) / 100 : 0;
            for (int32_t s = 0; s < nSignals; ++s) {
                tEngineHeader h = GetEngineHeader(c.ID, s);
                Send(h, v);
                if (!EngineHeaderEmpty(h)) h.Parameter = 19;
                Send(h, v);
            }
            break;
        }
        case 13: {
            const float v = EngineValue(c);
            for (int32_t s = 0; s < nSignals; ++s) {
                tEngineHeader h = GetEngineHeader(c.ID, s);
                Send(h, v);
                if (!EngineHeaderEmpty(h)) h.Parameter = 4;
                Send(h, v);
            }
            break;
        }
        case 100:
        case 101:
        case 102: {
            // One listen at a time.
            for (tController* k : {LoListenControl, MidListenControl, HiListenControl})
                if (k && k != &c) k->SetOutputValue(true, false, 0);
            // The other two listens are already off by now, so the update sees one at most.
            ListenUpdate();
            break;
        }
        default: break;
    }
}

void tFXEnhancerModule::ListenUpdate() {
    if (!HiBoostControl) return;
    auto off = [](const tController* k) { return !k || k->OutputValue == 0; };
    // These flags are true when the listen is off. Parameters 3, 10 and 9 then get -0.5, 1, 1 with
    // no listen, -0.5, 0, 0 for low, 0, 1, 0 for mid and 0, 0, 0 for high.
    const bool lo = off(LoListenControl), mid = off(MidListenControl), hi = off(HiListenControl);
    // The boost depends on the listens as well, so it is sent again with each change.
    ProcessOutput(*HiBoostControl);
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(HiBoostControl->ID, s);
        const bool set = !EngineHeaderEmpty(h);
        if (set) h.Parameter = 3;
        Send(h, (mid && hi) ? -0.5f : 0.0f);
        if (set) h.Parameter = 10;
        Send(h, (lo && hi) ? 1.0f : 0.0f);
        if (set) h.Parameter = 9;
        Send(h, (lo && mid && hi) ? 1.0f : 0.0f);
    }
}

// ==== Chorus and pitch ====

tEngineHeader tFXChorusModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    // Parameter 3 is sent as 5. ProcessOutput sends nothing for a controller numbered 5, so the
    // two do not collide.
    return HeaderMoving(ControlID, nSignal, 3, 5);
}

void tFXChorusModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    const uint8_t p = c.ID.Parameter;
    // Most values go out as they are, but parameter 12 changes its sign and 16 is sent as a whole
    // number instead of a float.
    const float v = EngineValue(c);
    if (p == 0 || p == ctlMix || p == ctlResource || p == ctlFullSafe) tFXModule::ProcessOutput(c);
    else if (p == 3 || p == 4 || (p >= 6 && p <= 11) || (p >= 13 && p <= 15) || p == 17 || p == 18)
        Send(GetEngineHeader(c.ID, 0), v);
    else if (p == 12) Send(GetEngineHeader(c.ID, 0), -v);
    else if (p == 16) SendEngineMessageIfSet(GetEngineHeader(c.ID, 0), static_cast<uint32_t>(RoundValue(v)));
}

tEngineHeader tFXPitchModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    return HeaderMoving(ControlID, nSignal, 11, 5);
}

void tFXPitchModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    const float v = EngineValue(c);
    switch (c.ID.Parameter) {
        case 0:
        case ctlResource:
        case ctlFullSafe: tFXModule::ProcessOutput(c); break;
        case ctlMix: {
            // The mix is split over parameters 3 and 4: 25 sends 0.25 and 0.75.
            tEngineHeader h = HeaderWith(c.ID, 3);
            Send(h, v / 100);
            if (!EngineHeaderEmpty(h)) h.Parameter = 4;
            Send(h, 1 - v / 100);
            break;
        }
        case 2:
        case 7:
        case 9:
        case 11: Send(GetEngineHeader(c.ID, 0), v); break;
        case 6:
        // Parameters 6 and 8 are sent as 0 whatever the controller holds.
        case 8: Send(GetEngineHeader(c.ID, 0), 0); break;
        case 10: Send(GetEngineHeader(c.ID, 0), v / 100); break;
        default: break;
    }
}

// ==== Reverbs ====

tFXReverbModule::tFXReverbModule(tChannel* Parent, const tControlID& ID) : tFXModule(Parent, ID) {
    DecayTimeControl = FindController(0, 125);
}

void tFXfReverbModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    const uint8_t p = c.ID.Parameter;
    const float v = EngineValue(c);
    // These three are handled once for the module; the rest are repeated for each signal.
    if (p == 0 || p == ctlResource || p == ctlFullSafe) {
        tFXModule::ProcessOutput(c);
        return;
    }
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(c.ID, s);
        const bool set = !EngineHeaderEmpty(h);
        switch (p) {
            case ctlMix:
                // The mix goes to parameters 49 and 50 as two shares that add up to 1.
                if (set) h.Parameter = 49;
                Send(h, v / 100);
                if (set) h.Parameter = 50;
                Send(h, 1 - v / 100);
                break;
            case 12:
            case 15:
            case 16:
            case 18:
            case 20:
            case 27:
            case 55: Send(h, v); break;
            case 38: {
                // The address is read once, before the loop overwrites it in the header. The value
                // then goes to that address and to those 16 and 32 above it.
                const uint16_t address = EngineHeaderAddress(h);
                for (uint16_t k = 0; k < 3; ++k) {
                    if (set) SetEngineHeaderAddress(h, static_cast<uint16_t>(address + 16 * k));
                    Send(h, v / 100);
                }
                break;
            }
            // The controller is in decibels and the engine gets a factor: 0 dB is sent as 1.
            case 46: Send(h, DBToLinear(v)); break;
            default: return;
        }
    }
}

// ==== Factory ====

std::unique_ptr<tModule> CreateFXModule(tChannel& Parent, const tControlID& ID) {
    // The band is the program number counted from FXProgramBase. A number outside the ranges
    // below, such as 200, gets a plain tFXModule, so the result is not null.
    const uint8_t n = ID.Band;
    if (n >= 1 && n <= 122) return std::make_unique<tFXReverbModule>(&Parent, ID);
    if (n >= 151 && n <= 175) return std::make_unique<tFXfReverbModule>(&Parent, ID);
    if (n == 229) return std::make_unique<tFXEnhancerModule>(&Parent, ID);
    if (n >= 234 && n <= 239) return std::make_unique<tFXPitchModule>(&Parent, ID);
    if (n >= 246 && n <= 249) return std::make_unique<tFXChorusModule>(&Parent, ID);
    if (n == 253) return std::make_unique<tFXTenTapDelayModule>(&Parent, ID);
    if (n == 254) return std::make_unique<tFXStudioDelayModule>(&Parent, ID);
    if (n == 255) return std::make_unique<tFXSimpleDelayModule>(&Parent, ID);
    return std::make_unique<tFXModule>(&Parent, ID);
}

} // namespace zx
