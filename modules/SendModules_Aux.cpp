// The aux send: node on, level and pan, source point, the nodal processor on the node, the
// node solo, the pan link and the KLANG parameters of the node.
#include <algorithm>
#include <array>

#include "foundation/ChannelQueries.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "modules/FaderModule.h"
#include "modules/ModuleMachinery.h"
#include "modules/PannerModule.h"
#include "modules/SendModules.h"
#include "modules/SendModules_p.h"

namespace zx {

using namespace sends;

namespace {

// Ties a parameter number to the member pointer that BindControllers writes through. A controller
// without a row here is never stored in a field.
struct tBinding {
    uint8_t Parameter;
    tController* tAuxSendModule::*Field;
};
// Row order carries no meaning, since lookups go by parameter. A new controller field needs one
// row here, with a parameter no other row uses, or the static_assert below stops the build.
constexpr tBinding kBindings[] = {
    {2, &tAuxSendModule::OnControl},
    {6, &tAuxSendModule::MuteControl},
    {10, &tAuxSendModule::NodeSoloControl},
    {1, &tAuxSendModule::GainControl},
    {3, &tAuxSendModule::PanControl},
    {5, &tAuxSendModule::PanLinkControl},
    {4, &tAuxSendModule::PrePostControl},
    {8, &tAuxSendModule::NodalInsertControl},
    {242, &tAuxSendModule::SafeControl},
    {11, &tAuxSendModule::KlangModeControl},
    {12, &tAuxSendModule::KlangGainControl},
    {13, &tAuxSendModule::KlangUnmuteControl},
    {18, &tAuxSendModule::KlangMuteControl},
    {14, &tAuxSendModule::KlangAzimuthControl},
    {15, &tAuxSendModule::KlangElevationControl},
    {16, &tAuxSendModule::KlangWidthControl},
    {17, &tAuxSendModule::KlangSoloControl},
};

// The binding of each parameter (its position + 1; 0 for none).
constexpr std::array<uint8_t, 256> kBindingOfParameter = [] {
    // Value-initialised, so a parameter without a row reads 0, which BindControllers takes as "no
    // field".
    std::array<uint8_t, 256> t{};
    // The + 1 keeps position 0 apart from "none": parameter 2 sits at position 0 and is stored as
    // 1, parameter 6 at position 1 is stored as 2.
    for (size_t k = 0; k < std::size(kBindings); ++k) t[kBindings[k].Parameter] = static_cast<uint8_t>(k + 1);
    return t;
}();
static_assert([] {
    // If two rows shared a parameter, the later one would overwrite the earlier one's entry, and
    // the earlier row would fail this comparison.
    for (size_t k = 0; k < std::size(kBindings); ++k)
        if (kBindingOfParameter[kBindings[k].Parameter] != k + 1) return false;
    return true;
}(), "each parameter binds one field");

// Source point kind and offset by the rounded pre-post value.
struct tNodeMode {
    // Multiplied by 4096 in GetNodeMode. The offsets in the table are below 4096, so the two parts
    // do not overlap in the sum.
    int32_t Kind;
    int32_t Offset;
};
// Row 0 only keeps the index equal to the pre-post value: GetNodeMode leaves before the lookup for
// 0 and below.
constexpr std::array<tNodeMode, 6> kNodeModes = {{{0, 0}, {1, 0x200}, {1, 0x600}, {6, 0x600}, {5, 0x600}, {3, 0x600}}};

// Send levels are held at +10 dB, on the talkback input at +30 dB.
constexpr float MaxSendLevel = 10.0f;
constexpr float MaxTalkbackSendLevel = 30.0f;

// Channel IDs carry the type in the high byte and the band in the low byte, so adding the send's
// band gives the ID of the aux output with that band.
constexpr uint16_t AuxOutputIDBase = ctAuxOutputs * 256;

// With this option on, FeedsSoloBuss sends node solos to the first solo buss whatever the fader's
// choice is.
bool DualAFLPFL() { return (ConsoleMapGlobals().ConsoleRec.ExtraOptions & 0x08) != 0; }

// No engine to send to: an off-line load keeps only what changes stored data.
bool OffLine() { return ControllerSettings().OffLineLoad; }

// The width of the channel a send takes its signal from (a buss channel: its output's).
int32_t SourceChannelWidth(tChannel& Channel) {
    // A buss channel whose main channel is not found falls through to its own width.
    if (Channel.ChannelGroup() == ctBusses)
        if (tChannel* main = GetMainChannel(Channel)) return main->DataRec.StereoMode;
    return Channel.DataRec.StereoMode;
}

// The aux output the send feeds: from the table of the channel making its sends when there is
// one for the send's console, else by the console's search.
const tChannel* AuxOutputOf(const tAuxSendModule& Send) {
    const tConsole* console = ConsoleOf(Send);
    // The table counts only when it was made for this send's own console. During a load the
    // running console may be another one, and its outputs would give a wrong buss.
    if (const tAuxOutputsBeingSent* outputs = AuxOutputsBeingSent(); outputs && console && outputs->Console == console)
        return outputs->ByID[Send.ID.Band];
    return console ? console->FindChannelID(static_cast<uint16_t>(AuxOutputIDBase + Send.ID.Band)) : nullptr;
}

} // namespace

// ==== Creation ====

tAuxSendModule::tAuxSendModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // When no aux output is found, width and buss keep their initial values. A negative AuxBussID
    // later makes GetEngineHeader return an empty header, which silences the node.
    if (const tChannel* aux = AuxOutputOf(*this)) {
        AuxStereoMode = aux->DataRec.StereoMode;
        // The aux busses follow the group legs in the engine from the aux start on, where the
        // auxes' engine channels start too: the buss is the aux's first engine channel.
        AuxBussID = aux->nAudioChannel;
    }
    BindControllers();
}

// Fills the controller fields by one table lookup per controller. Fields whose parameter the
// module does not hold stay unbound, which is why the methods below test them before use or go
// through On, OutputOf and Couple.
void tAuxSendModule::BindControllers() {
    // Each parameter has one field at most: the first controller of it is bound.
    for (tController* c : *this)
        if (const uint8_t k = kBindingOfParameter[c->ID.Parameter])
            if (tController*& field = this->*kBindings[k - 1].Field; !field) field = c;
}

// ==== Engine header ====

tEngineHeader tAuxSendModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    // Starts from the base header, then puts the aux buss in as address and the node's engine
    // parameter in place of the controller's. Parameters outside the switch keep what the base
    // gave.
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    if (EngineHeaderEmpty(h)) return h;
    // Without its aux buss the node has nowhere to go.
    if (AuxBussID < 0) return tEngineHeader{};
    SetEngineHeaderAddress(h, static_cast<uint16_t>(AuxBussID));
    switch (ControlID.Parameter) {
        // Level and pan share one engine parameter, because both end up in the same gain
        // coefficients (see GetSendLevels).
        case 1:
        case 3: h.Parameter = NodeGainParameter; break;
        case 2: h.Parameter = NodeOffParameter; break;
        case 4: h.Parameter = NodeSourceParameter; break;
        case 8: h.Parameter = NodeInsertParameter; break;
        default: break;
    }
    return h;
}

// ==== Touch and resend ====

void tAuxSendModule::ControllerTouch(tController& Controller, bool Touched) {
    // The gain keeps its touch state in States and tallies at once, before the base class handles
    // the touch as for other controllers.
    if (&Controller == GainControl) {
        if (Touched) Controller.States |= rsTouched;
        else Controller.States &= static_cast<uint8_t>(~rsTouched);
        Controller.StoreTallyOutput(true);
    }
    tModule::ControllerTouch(Controller, Touched);
}

// Replays the stored values to the engine after the base class has done its part. The skipped
// parameters would change stored values or repeat work: 5 would overwrite the pan from the panner,
// 10 would switch solos, 6 and 18 are the opposites of 2 and 13, and 8 is covered by the
// SetNodalProcessor call at the end.
void tAuxSendModule::ResendControllers() {
    tModule::ResendControllers();
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case 5:
            case 6:
            case 8:
            case 10:
            case 11:
            case 18: break;
            default: ProcessOutput(*c); break;
        }
    }
    // Comes last and also puts the insert value back to 2, so a bypassed processor is in circuit
    // again after a resend.
    if (NodalProcessorID != 0) SetNodalProcessor(NodalProcessorID);
}

// ==== Controller changes ====

bool tAuxSendModule::NodeSoloOn() const { return On(NodeSoloControl); }

// Decides whether a change on one side is copied to the other; AuxToKlang picks the direction and
// with it the console option to ask. It reads NextValue of the mode, so a mode change that is
// still on its way already counts.
bool tAuxSendModule::CopiesKlang(const tController& Controller, bool AuxToKlang) const {
    // A recalled change stays on its own side of the coupling.
    if (Controller.Changes & chRecalled) return false;
    const tConsole* console = ConsoleOf(*this);
    if (!console || !console->IsKlangEnabled()) return false;
    if (!(AuxToKlang ? console->IsAuxCopiedToKlang() : console->IsKlangCopiedToAux())) return false;
    return KlangModeControl && KlangModeControl->NextValue > 0;
}

// Routes a changed controller to its handler. The solo buss holds its own copy of the node's
// level, pan, source point and processor, so while the node solo is on, a change to one of these
// must also rewrite that copy.
void tAuxSendModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        case 1:
            ProcessLevels(c);
            if (NodeSoloOn()) RefreshSoloCoefficients();
            if (KlangGainControl && CopiesKlang(c, true)) KlangGainControl->SurfaceInput(Now(), c.OutputValue);
            break;
        case 2:
        case 6:
            ProcessAuxOn(c);
            if (NodeSoloOn()) RefreshSoloCoefficients();
            break;
        case 3:
            ProcessLevels(c);
            if (NodeSoloOn()) RefreshSoloCoefficients();
            break;
        case 4:
            ProcessPrePost();
            if (NodeSoloOn()) RefreshSoloCoefficients();
            break;
        case 5:
            // A link value of 0 means unlinked, and the pan then stays where it is.
            if (c.OutputValue != 0) ProcessPanLink();
            break;
        case 8:
            // The insert value has three meanings: 0 no processor, 1 bypassed, 2 in circuit (as
            // set by SetNodalProcessor).
            BypassNodalProcessor(c.OutputValue == 1);
            if (NodeSoloOn()) RefreshSoloCoefficients();
            break;
        case 10: SoloNode(c.OutputValue != 0); break;
        case 11:
            // The node's on state depends on the mode, so it is sent in both branches. A recall
            // stops there: ProcessKlangMode would write gain, mute and position values over
            // recalled ones.
            if (c.Changes & chRecalled) {
                if (OnControl) ProcessAuxOn(*OnControl);
            } else {
                ProcessKlangMode();
            }
            break;
        case 12:
            if (GainControl && CopiesKlang(c, false)) GainControl->SurfaceInput(Now(), c.OutputValue);
            break;
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18: ProcessKlangParameter(c); break;
        default: break;
    }
}

// ==== On and mute ====

void tAuxSendModule::ProcessAuxOn(tController& Controller) {
    // A stray "on" value goes back to off before the mute follows it.
    if (OnControl && OnControl->OutputValue > 1) OnControl->SetOutputValue(true, true, 0.0f);
    // On and mute are held as opposites: mute 0 gives on 1, mute 1 gives on 0. Couple leaves a
    // controller alone that already heads for the value, so the pair settles after one step.
    if (&Controller == MuteControl) Couple(OnControl, true, OutputOf(MuteControl) == 0 ? 1.0f : 0.0f);
    else if (&Controller == OnControl) Couple(MuteControl, true, OutputOf(OnControl) == 0 ? 1.0f : 0.0f);
    // The engine parameter is "off", so the sense is inverted here: 1 takes the node out, 0 puts
    // it in.
    bool off = !On(OnControl);
    if (const tConsole* console = ConsoleOf(*this); console && console->IsKlangEnabled())
        // A node sent to KLANG is taken off the aux mix.
        off = off || (RoundValue(OutputOf(KlangModeControl)) != 0 && !console->IsKlangBypassed());
    // Stands after the coupling on purpose: off-line, the stored on and mute values must still
    // agree although nothing is sent. Auxes wider than two signals get no message here.
    if (AuxStereoMode > 2 || OffLine()) return;
    // The caller may have passed the mute (6) or another controller, so the header is always asked
    // for parameter 2, which maps to the node-off parameter.
    tControlID id = ID;
    id.Parameter = 2;
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(id, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessage(h, off ? 1u : 0u);
        // A stereo aux takes two neighbouring busses, and the second leg needs the same state.
        // SendAt changes the address in h, which is harmless because h is made anew for the next
        // signal.
        if (AuxStereoMode == 2) SendAt(h, AuxBussID + 1, off ? 1u : 0u);
    }
}

// ==== Levels and pan ====

float tAuxSendModule::SendGain() const {
    // The cap applies to the level sent, not to the stored value: a gain at +15 dB stays +15 in
    // the controller and goes out as +10, or as +15 on the talkback input.
    const float limit = ID.ChannelType == ctTalkbackInput ? MaxTalkbackSendLevel : MaxSendLevel;
    return DBToLinear(std::min(OutputOf(GainControl), limit));
}

// Gives the linear gains for both aux legs. Pan counts only for a stereo aux; otherwise both
// results are the plain send gain.
void tAuxSendModule::GetSendLevels(float& LeftGain, float& RightGain) const {
    const float gain = SendGain();
    if (AuxStereoMode != 2) {
        LeftGain = RightGain = gain;
        return;
    }
    const tResponseLUT& law = *PanLawTable();
    const int32_t p = PanLawPosition(OutputOf(PanControl));
    // One table serves both legs, read from opposite ends. Position 0 takes entry 0 for the right
    // and entry 255 for the left, so the position must stay within 0 to 255.
    RightGain = gain * law[size_t(p)];
    LeftGain = gain * law[size_t(255 - p)];
}

// The width matters for input channels only; sends from other channel types, or without a channel,
// count as mono.
int32_t tAuxSendModule::SourceWidth() const {
    const tChannel* ch = Channel();
    if (!ch || !IsInputType(ID.ChannelType)) return 1;
    return ch->DataRec.StereoMode;
}

// Sends the gains that follow from a level or pan change. Aux widths other than 1 and 2 send
// nothing.
void tAuxSendModule::SendLevels(const tController& Controller) {
    const tController& c = Controller;
    float left = 0, right = 0;
    GetSendLevels(left, right);
    if (AuxStereoMode == 1) {
        // A mono aux has no pan, so a pan change sends nothing. A gain change sends the same gain
        // for the signals of the source.
        if (&c == GainControl)
            for (int32_t s = 0; s < nSignals; ++s) SendEngineMessageIfSetFloat(GetEngineHeader(c.ID, s), left);
    } else if (AuxStereoMode == 2) {
        tEngineHeader h = GetEngineHeader(c.ID, 0);
        // A mono source is panned across both legs. A stereo source keeps its sides apart: its
        // first signal reaches only the left leg and its second only the right, with zeros in the
        // two crossing nodes, so the pan works as a balance.
        const int32_t w = SourceWidth();
        if (!EngineHeaderEmpty(h) && (w == 1 || w == 2)) {
            const int32_t a = AuxBussID;
            SendFloatAt(h, a, left);
            if (w == 1) {
                SendFloatAt(h, a + 1, right);
            } else {
                SendFloatAt(h, a + 1, 0.0f);
                // Steps the header to the second source signal; the messages after it set only the
                // address.
                h.Channel = static_cast<uint16_t>(h.Channel + 1);
                SendFloatAt(h, a + 1, right);
                SendFloatAt(h, a, 0.0f);
            }
        }
    }
}

void tAuxSendModule::ProcessLevels(tController& Controller) {
    tController& c = Controller;
    // Off-line only the pan link below runs: it changes stored data, the levels go to the engine.
    if (!OffLine()) SendLevels(c);
    // From here on the send pan drives the channel's panner, and only for a pan change while the
    // link is on.
    if (&c != PanControl || !PanLinkControl || PanLinkControl->OutputValue == 0) return;
    // Changes made by another module or a recall are not passed on, so they do not move the
    // channel's panner.
    if (c.Changes & (chInternal | chRecalled)) return;
    tChannel* ch = Channel();
    tModule* panner = ch ? ch->FindModule(mtPanner, 0) : nullptr;
    if (tController* pan = panner ? panner->FindController(panner->ID.Band, 35) : nullptr) {
        // Link value 1 follows, another non-zero value mirrors: with value 2, a send pan of 0.25
        // sets the panner to -0.25.
        const bool linked = RoundValue(PanLinkControl->OutputValue) == 1;
        pan->SetFromSurfaceNow((c.Changes & chUpdateOption) != 0, linked ? c.OutputValue : -c.OutputValue);
    }
}

// The other direction of the link in ProcessLevels: when the link is switched on, the send pan
// takes the panner's present position, with the same sign rule.
void tAuxSendModule::ProcessPanLink() {
    tChannel* ch = Channel();
    tModule* panner = ch ? ch->FindModule(mtPanner, 0) : nullptr;
    const tController* pan = panner ? panner->FindController(panner->ID.Band, 35) : nullptr;
    if (!pan || !PanControl || !PanLinkControl) return;
    const bool linked = RoundValue(PanLinkControl->OutputValue) == 1;
    PanControl->SetFromSurfaceNow((PanLinkControl->Changes & chUpdateOption) != 0,
                                  linked ? pan->OutputValue : -pan->OutputValue);
}

// ==== Source point ====

int32_t tAuxSendModule::GetNodeMode() const {
    // Values outside 1 to 5 take the point at the start of the channel, or the post-fade insert's
    // offset where the channel uses one. This check also guards the table index below.
    const int32_t v = RoundValue(OutputOf(PrePostControl));
    if (v <= 0 || v > 5) {
        const tChannel* ch = Channel();
        return (ch && UsingPostFadeInsert(*ch)) ? PostFadeInsertOffset : 0;
    }
    const tNodeMode& m = kNodeModes[size_t(v)];
    // Value 1 gives 1 * 4096 + 512 = 4608, value 5 gives 3 * 4096 + 1536 = 13824.
    return m.Kind * 4096 + m.Offset;
}

// Sends the source point for every signal to each leg of the aux, whatever its width. It reads the
// pre-post controller itself, so ProcessHardMute can call it without a change.
void tAuxSendModule::ProcessPrePost() {
    if (OffLine()) return;
    const uint32_t point = static_cast<uint32_t>(GetNodeMode());
    tControlID id = ID;
    id.Parameter = 4;
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(id, s);
        if (EngineHeaderEmpty(h)) break;
        for (int32_t k = 0; k < AuxStereoMode; ++k) SendAt(h, AuxBussID + k, point);
    }
}

void tAuxSendModule::ProcessHardMute(bool IsHardMuted) {
    HardMuted = IsHardMuted;
    // Only source position 5 is sent again on a hard mute; at other positions the flag is just
    // stored.
    if (RoundValue(OutputOf(PrePostControl)) != 5) return;
    ProcessPrePost();
    if (NodeSoloOn()) RefreshSoloCoefficients();
}

// ==== Nodal processor ====

int32_t tAuxSendModule::GetNodalChannel() const {
    // -1 stands for "no processor" and goes to the engine as such. A bypassed insert (value 1)
    // still counts as present, because bypassing works inside the processor.
    if (NodalProcessorID == 0 || !On(NodalInsertControl)) return -1;
    const tChannel* node = ChannelOf(*this, NodalProcessorID);
    return node ? node->nAudioChannel : 0;
}

// The ID is stored before the send, because SendNodalProcessor reads it through GetNodalChannel.
// An ID of 0 removes the processor and sends -1.
void tAuxSendModule::SetNodalProcessor(uint16_t ProcessorID) {
    NodalProcessorID = ProcessorID;
    if (!NodalInsertControl) return;
    NodalInsertControl->SetOutputValue(true, false, ProcessorID != 0 ? 2.0f : 0.0f);
    SendNodalProcessor(false);
}

void tAuxSendModule::SendNodalProcessor(bool ClearingBeforeReallocation) {
    if (!NodalInsertControl) return;
    // Before a reallocation -1 is sent although the ID is still stored, so the node lets go of its
    // slot first.
    int32_t node = ClearingBeforeReallocation ? -1 : GetNodalChannel();
    for (int32_t j = 0; j < nSignals; ++j) {
        tEngineHeader h = GetEngineHeader(NodalInsertControl->ID, j);
        if (EngineHeaderEmpty(h)) break;
        // Each source signal takes the next processor channel. With node channel 40 and aux buss
        // 10, a stereo source into a stereo aux sends 40 at 10 and 41 at 11; a mono source sends
        // 40 at both.
        if (AuxStereoMode == 2 && j > 0) SetEngineHeaderAddress(h, static_cast<uint16_t>(AuxBussID + 1));
        SendEngineMessage(h, static_cast<uint32_t>(node));
        if (AuxStereoMode == 2 && nSignals == 1) SendAt(h, AuxBussID + 1, static_cast<uint32_t>(node));
        // -1 must not be counted up: it would become 0, a real channel.
        if (node != -1) ++node;
    }
}

void tAuxSendModule::BypassNodalProcessor(bool Bypassed) {
    if (NodalProcessorID == 0 || !On(NodalInsertControl)) return;
    tChannel* node = ChannelOf(*this, NodalProcessorID);
    if (!node) return;
    // The insert stays assigned; only the EQ and dynamics modules of the processor's channel are
    // told to pass the signal.
    for (tModule* m : *node)
        if (m->ID.Module == mtEQ || m->ID.Module == mtDynamics) m->BypassNodalProcessor(Bypassed);
}

// Sets the safe switches of the processor's EQ and dynamics as if pressed on the surface. A
// processor channel lacking one of them is served for the other.
void tAuxSendModule::SetNodalProcessorSafe(bool IsSafe) {
    tChannel* node = NodalProcessorID != 0 ? ChannelOf(*this, NodalProcessorID) : nullptr;
    if (!node) return;
    for (tController* safe : {node->FindController(mtEQ, 0, 244), node->FindController(mtDynamics, 0, 245)})
        if (safe) safe->SurfaceInput(Now(), IsSafe ? 1.0f : 0.0f);
}

// ==== Node solo ====

bool tAuxSendModule::FeedsSoloBuss(int32_t nSolo) const {
    // Without the dual option the fader's solo choice decides: 0 the first buss, 1 the second, 2
    // both. A missing choice controller reads as 0.
    if (DualAFLPFL()) return nSolo == 0;
    const tChannel* ch = Channel();
    const tModule* fader = ch ? ch->FaderModule : nullptr;
    const tController* choice = fader ? fader->FindController(fader->ID.Band, 11) : nullptr;
    const int32_t c = RoundValue(OutputOf(choice));
    return nSolo == 0 ? (c == 0 || c == 2) : (c == 1 || c == 2);
}

// Soloing a node borrows the channel's solo: the channel solo is switched on if needed, then the
// node's coefficients replace the channel's in the solo buss. Releasing puts the channel's
// coefficients back and drops the channel solo only if a node solo had raised it.
void tAuxSendModule::SoloNode(bool Soloed) {
    tChannel* ch = Channel();
    if (!ch) return;
    tModule* fader = ch->FaderModule;
    tController* solo = fader ? fader->FindController(fader->ID.Band, 3) : nullptr;
    if (Soloed) {
        if (On(solo)) {
            // With the channel solo already on, the flag is taken over from another node solo that
            // is cancelled here. If none was, the user soloed the channel, and it must stay soloed
            // when this node is released.
            NodalSoloActivatedChannelSolo = CancelNodalSolos(*ch, this) != 0;
        } else {
            if (solo) solo->DirectInput(Now(), 1.0f);
            // After the channel solo: its change clears the flags of every aux send.
            NodalSoloActivatedChannelSolo = true;
        }
        for (int32_t n = 0; n < 2; ++n)
            if (FeedsSoloBuss(n)) SetSoloCoefficients(n);
    } else {
        // The clearing runs between this message with 0 and the one with 1 below; the two belong
        // together.
        SendEngineMessage25(0);
        for (int32_t n = 0; n < 2; ++n)
            if (FeedsSoloBuss(n)) ClearSoloCoefficients(n);
        SendEngineMessage25(1);
        if (NodalSoloActivatedChannelSolo && solo) solo->DirectInput(Now(), 0.0f);
    }
    // Comes after the channel solo changes, since those clear the node solo flags of the aux
    // sends.
    SetNodalSolo(*ch, Soloed);
}

void tAuxSendModule::RefreshSoloCoefficients() {
    if (OffLine()) return;
    for (int32_t n = 0; n < 2; ++n)
        if (FeedsSoloBuss(n)) SetSoloCoefficients(n);
}

// Writes source point, gain and processor for each pair of source signal and solo leg, in place of
// the channel's own coefficients. A node that is off gets gain 0, so its solo is silent like its
// send.
void tAuxSendModule::SetSoloCoefficients(int32_t nSolo) {
    const tModule* soloModule = (nSolo == 0 || nSolo == 1) ? ModuleRefs().SoloModules[size_t(nSolo)] : nullptr;
    const tChannel* solo = soloModule ? soloModule->Channel() : nullptr;
    if (!solo) return;
    const int32_t base = solo->nAudioChannel;
    const int32_t soloWidth = solo->DataRec.StereoMode;
    const int32_t w = SourceWidth();
    const uint32_t point = static_cast<uint32_t>(GetNodeMode());
    int32_t node = GetNodalChannel();
    const bool on = On(OnControl);
    float left = 0, right = 0;
    if (on) GetSendLevels(left, right);
    // Signals past the second have no panned level: they take the send's own gain.
    const float gain = on ? SendGain() : 0.0f;
    auto level = [&](int32_t k) { return k == 0 ? left : k == 1 ? right : gain; };
    tEngineHeader h = GetEngineHeader(ID, 0);
    if (EngineHeaderEmpty(h)) return;
    h.Module = 4;
    const uint16_t first = h.Channel;
    for (int32_t i = 0; i < w; ++i) {
        h.Channel = static_cast<uint16_t>(first + i);
        for (int32_t j = 0; j < soloWidth; ++j) {
            h.Parameter = NodeSourceParameter;
            SendAt(h, base + j, point);
            // For a stereo aux the pan level belongs to the solo leg j. Otherwise the level goes
            // by source signal i and each signal is spread over the solo legs like a mono one.
            const float g = AuxStereoMode == 2 ? StereoModeMixGain(w, i, soloWidth, j) * level(j)
                                               : StereoModeMixGain(1, 0, soloWidth, j) * level(i);
            h.Parameter = NodeGainParameter;
            SendEngineMessageFloat(h, g);
            // The address set by SendAt above still holds here. The processor channel advances per
            // source signal, not per leg: with 40 for the first signal, both solo legs get 40, and
            // the second signal gets 41 on both.
            if (node >= 0) {
                h.Parameter = NodeInsertParameter;
                SendEngineMessage(h, static_cast<uint32_t>(node));
            }
        }
        if (node >= 0) ++node;
    }
}

// Undoes SetSoloCoefficients: first the processor is taken out of the solo nodes, then the fader
// writes the channel's own coefficients.
void tAuxSendModule::ClearSoloCoefficients(int32_t nSolo) {
    tChannel* ch = Channel();
    if (!ch) return;
    const tModule* soloModule = (nSolo == 0 || nSolo == 1) ? ModuleRefs().SoloModules[size_t(nSolo)] : nullptr;
    const tChannel* solo = soloModule ? soloModule->Channel() : nullptr;
    // Only a processor in circuit (value above 1) is removed here.
    if (solo && NodalProcessorID != 0 && OutputOf(NodalInsertControl) > 1) {
        tEngineHeader h = GetEngineHeader(ID, 0);
        if (!EngineHeaderEmpty(h)) {
            h.Module = 4;
            h.Parameter = NodeInsertParameter;
            const uint16_t first = h.Channel;
            for (int32_t i = 0; i < SourceWidth(); ++i) {
                h.Channel = static_cast<uint16_t>(first + i);
                for (int32_t j = 0; j < solo->DataRec.StereoMode; ++j)
                    SendAt(h, solo->nAudioChannel + j, static_cast<uint32_t>(-1));
            }
        }
    }
    // The channel's own solo coefficients go back into the buss.
    tChannel* main = GetMainChannel(*ch);
    if (!main) main = ch;
    if (auto* fader = dynamic_cast<tFaderModule*>(main->FaderModule)) {
        // Without an AFL controller the buss is treated as PFL, because On gives false for null.
        const tController* afl = soloModule ? soloModule->FindController(soloModule->ID.Band, 4) : nullptr;
        fader->SetSoloCoefficients(nSolo, !On(afl));
    }
}

// ==== KLANG ====

void tAuxSendModule::ProcessKlangParameter(tController& Controller) {
    // Keeps the KLANG values consistent with each other and within what the mode and the source
    // width allow. Corrections go through Couple, so a value already right causes no change.
    tController& c = Controller;
    const int32_t mode = RoundValue(OutputOf(KlangModeControl));
    tChannel* ch = Channel();
    const int32_t width = ch ? SourceChannelWidth(*ch) : 1;
    switch (c.ID.Parameter) {
        case 13:
        case 18: {
            tController* other = c.ID.Parameter == 13 ? KlangMuteControl : KlangUnmuteControl;
            Couple(other, true, c.OutputValue == 0 ? 1.0f : 0.0f);
            // A muted node cannot stay soloed; case 17 does the reverse and unmutes a node that is
            // soloed.
            if (!On(KlangUnmuteControl) && On(KlangSoloControl)) Couple(KlangSoloControl, false, 0.0f);
            if (OnControl && CopiesKlang(c, false)) OnControl->SurfaceInput(Now(), OutputOf(KlangUnmuteControl));
            break;
        }
        case 14:
            // Mode 1 holds the azimuth at 0, mode 2 limits it to the front half: 120 becomes 90.
            // Other modes leave it free.
            if (mode == 1) Couple(&c, false, 0.0f);
            else if (mode == 2) Couple(&c, false, std::clamp(c.NextValue, -90.0f, 90.0f));
            break;
        case 15:
            if (mode > 0 && mode < 3) Couple(&c, false, 0.0f);
            break;
        case 16:
            // A mono source has no width in modes above 0; a stereo source loses it in mode 1
            // only.
            if ((width == 1 && mode > 0) || (width == 2 && mode == 1)) Couple(&c, false, 0.0f);
            break;
        case 17:
            if (c.OutputValue != 0 && !On(KlangUnmuteControl)) {
                Couple(KlangUnmuteControl, false, 1.0f);
                Couple(KlangMuteControl, false, 0.0f);
            }
            break;
        default: break;
    }
}

void tAuxSendModule::ProcessKlangMode() {
    // Runs even when the mode goes to 0, since that is what brings the node back into the aux mix.
    if (OnControl) ProcessAuxOn(*OnControl);
    const int32_t mode = RoundValue(OutputOf(KlangModeControl));
    if (mode == 0) return;
    const int32_t before = KlangModeControl ? RoundValue(KlangModeControl->PrevOutputValue) : 0;
    // Gain at the bottom together with a muted node is taken as "never set up"; a node the user
    // has adjusted keeps its values.
    if (KlangGainControl && KlangUnmuteControl && KlangGainControl->OutputValue <= -150.0f &&
        KlangUnmuteControl->OutputValue == 0) {
        // The node was never set up for KLANG: it starts from the aux send.
        Couple(KlangGainControl, false, OutputOf(GainControl));
        Couple(KlangUnmuteControl, false, 1.0f);
        Couple(KlangMuteControl, false, 0.0f);
        const tConsole* console = ConsoleOf(*this);
        if (console && console->IsKlangEnabled() && console->IsKlangCopiedToAux()) {
            Couple(OnControl, false, OutputOf(KlangUnmuteControl));
            Couple(MuteControl, false, OutputOf(KlangMuteControl));
        }
    }
    tChannel* ch = Channel();
    const bool stereo = ch && SourceChannelWidth(*ch) == 2;
    // A stereo source leaving mode 3 or above has its azimuth centred, unless a new azimuth input
    // is already waiting.
    if (stereo && mode < 3 && before >= 3 && KlangAzimuthControl && !(KlangAzimuthControl->Changes & chPending))
        Couple(KlangAzimuthControl, false, 0.0f);
    // Runs the limits of ProcessKlangParameter for the new mode, since the values may come from a
    // mode with wider ranges.
    if (mode < 3) {
        if (KlangAzimuthControl) ProcessOutput(*KlangAzimuthControl);
        if (KlangElevationControl) ProcessOutput(*KlangElevationControl);
        if (stereo && mode == 1 && KlangWidthControl) ProcessOutput(*KlangWidthControl);
    }
    // Coming from mode 0, the surface is given the KLANG values afresh even where none of them
    // changed.
    if (before == 0)
        for (tController* c : {KlangGainControl, KlangUnmuteControl, KlangAzimuthControl, KlangElevationControl,
                               KlangWidthControl, KlangSoloControl})
            if (c) c->StoreTallyOutput(false);
}

} // namespace zx
