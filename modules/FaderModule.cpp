/*
 * Turns the changes of one strip's controllers into engine messages and into changes of
 * neighbouring modules. The constructor binds the controllers to fields by parameter number, and
 * ProcessOutput later dispatches each change on the same numbers. Level and mute run on two
 * parallel paths that meet in SetDeferredFaderMute, where a recall that moves both decides which
 * message waits; DeferFader and DeferMute carry that decision to the senders. The engine mute is
 * read back from the display mute, so SetDisplayMute has to run before SendMute. Hard mute and
 * talkback share one trim gain, apart from the fader level.
 */
#include "modules/FaderModule.h"

#include <algorithm>
#include <bit>

#include "foundation/ChannelQueries.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "modules/FaderModule_p.h"
#include "modules/ModuleFormCalls.h"
#include "platform/UnitState.h"

namespace zx {

using namespace fader;

namespace {

// Which field each controller of the fader definition is bound to.
struct tBinding {
    uint8_t Parameter;
    tController* tFaderModule::*Field;
};
// Parameters 4 and 239 have no row because two controllers share each number; BindControllers
// tells those apart by band. A parameter without a row has no field here but still reaches
// ProcessOutput by its number.
constexpr tBinding kBindings[] = {
    {33, &tFaderModule::FaderControl},
    {1, &tFaderModule::VCAControl},
    {8, &tFaderModule::VCAFaderTotalControl},
    {34, &tFaderModule::ChannelMuteControl},
    {2, &tFaderModule::HardMuteControl},
    {28, &tFaderModule::VCAMuteControl},
    {29, &tFaderModule::DisplayMuteControl},
    {3, &tFaderModule::SoloControl},
    {228, &tFaderModule::AlternateSoloControl},
    {11, &tFaderModule::SoloChoiceControl},
    {17, &tFaderModule::SoloSafeControl},
    {26, &tFaderModule::AutoPFLControl},
    {253, &tFaderModule::StatusControl},
    {18, &tFaderModule::GroupTouchControl},
    {19, &tFaderModule::GangTouchControl},
    {27, &tFaderModule::CGReadoutControl},
    {30, &tFaderModule::TalkLevelControl},
    {31, &tFaderModule::TalkOnControl},
    {32, &tFaderModule::TalkDimControl},
    {16, &tFaderModule::AuxToFadersControl},
    {13, &tFaderModule::AuxToRotariesControl},
    {231, &tFaderModule::MultiChannelControl},
};

// A change of the controller in the work being done now: the triggering change itself, an
// input not yet processed, or an earlier processed step of the same recall. A change made
// long ago (outside this recall) does not count.
bool Moving(const tController* c, const tController& Trigger) {
    // Null counts as not moving, so callers pass optional controllers unchecked.
    if (!c) return false;
    // The trigger's output may already hold the new value, so it is compared with the output
    // before. With a previous output of -10 and both output and next value at 0, only this
    // comparison still sees the move.
    if (c == &Trigger) return c->NextValue != c->PrevOutputValue;
    // The first half finds an input still waiting, the second a step already processed, which
    // counts only while it carries the recall flag.
    return c->NextValue != c->OutputValue || ((c->Changes & chRecalled) && c->OutputValue != c->PrevOutputValue);
}

bool Pending(const tController* c) { return c && c->NextValue != c->OutputValue; }

// Zero is neutral for a missing controller: 0 dB in a sum of levels, off for a switch.
float OutputOf(const tController* c) { return c ? c->OutputValue : 0.0f; }

} // namespace

// ==== Unit state ====

tFaderModuleGlobals& FaderModuleGlobals() {
    // Built on the first call, so code running during static initialisation can use it too.
    static tFaderModuleGlobals g;
    return g;
}

tFaderModuleSettings& FaderModuleSettings() { return FaderModuleGlobals().Settings; }


void SetBackstopPosition(int32_t Position) {
    tFaderModuleSettings& s = FaderModuleSettings();
    // The lower limit of 5 leaves room for a trigger of 1 to 4, so the clamp in
    // SetBackstopPFLTrigger keeps a valid range.
    s.BackstopPosition = static_cast<uint8_t>(std::clamp(Position, 5, 15));
    // With the trigger at 8, moving the position from 10 to 6 pulls the trigger down to 5.
    if (s.BackstopPFLTrigger >= s.BackstopPosition) s.BackstopPFLTrigger = static_cast<uint8_t>(s.BackstopPosition - 1);
}

void SetBackstopPFLTrigger(int32_t Position) {
    tFaderModuleSettings& s = FaderModuleSettings();
    // The upper limit follows the present position, so set the position first: a trigger of 9
    // under position 6 ends at 5.
    s.BackstopPFLTrigger = static_cast<uint8_t>(std::clamp(Position, 1, s.BackstopPosition - 1));
}

// With the option off, the auto PFL limits built on this become 1 and 3; with position 6 they are
// 7 and 9.
int32_t EffectiveBackstopPosition() { return BackstopPFLOption() ? FaderModuleSettings().BackstopPosition : 0; }

void ResetFaderModuleServices() {
    FaderModuleGlobals().Settings = {};
}

// ==== Creation ====

tFaderModule::tFaderModule(tChannel* Channel, const tControlID& aID)
    : tModule(Channel, aID), tDeferredMessageSender(this) {
    // Must come first: everything after it reads the bound fields, and a field still null is
    // silently skipped.
    BindControllers();
    SetDisplayMute();
    // A solo channel's fader sits at unity in theatre mode.
    if (TheatreMode() && ID.ChannelType == ctSolo && FaderControl) FaderControl->SetOutputValue(true, true, 0.0f);
}

tFaderModule::~tFaderModule() = default;

void tFaderModule::BindControllers() {
    for (tController* c : *this) {
        const uint8_t p = c->ID.Parameter;
        const uint8_t band = c->Lib ? c->Lib->BandID : 0;
        if (p == 239 || p == 4) {
            // The band is the array index, and the arrays hold two entries, so a higher band is
            // left unbound. A controller without a library entry counts as band 0.
            if (band <= 1) (p == 239 ? ChannelSetsControl : ControlGroupsControl)[band] = c;
            continue;
        }
        for (const tBinding& b : kBindings)
            if (b.Parameter == p) {
                // Writes through the member pointer; if two controllers carry the same parameter,
                // the later one stays bound.
                this->*(b.Field) = c;
                break;
            }
    }
}

uint8_t tFaderModule::ChannelKind() const {
    const tChannel* ch = Channel();
    // The high byte of the buss ID is the type of its output: 0x0503 gives type 5.
    if (ID.ChannelType == ctBusses && ch) return static_cast<uint8_t>(ch->DataRec.BussID >> 8);
    return ID.ChannelType;
}

// Gives an engine address for a parameter even when its controller is absent or another controller
// caused the change.
tControlID tFaderModule::ParameterID(uint8_t Parameter) const {
    tControlID id = ID;
    id.Parameter = Parameter;
    return id;
}

// ==== Engine signal ====

tEngineHeader tFaderModule::ResultSignalID() const {
    // A channel without engine channel has no signal to offer.
    const tChannel* ch = Channel();
    if (!ch || ch->nAudioChannel < 0) return {};
    // The base supplies the channel's address; only the module and parameter are replaced.
    tEngineHeader h = tModule::ResultSignalID();
    h.Module = 10;
    h.Parameter = 206;
    return h;
}

// ==== Touch ====

void tFaderModule::ControllerTouch(tController& Controller, bool Touched) {
    if (&Controller == FaderControl) {
        if (Touched) Controller.States |= rsTouched;
        else Controller.States &= static_cast<uint8_t>(~rsTouched);
        tChannel* ch = Channel();
        // In theatre mode the touch state is mirrored onto the fader of the channel's first module
        // 22, as ProcessFaderLevel mirrors the level.
        if (TheatreMode() && ch)
            if (tModule* theatre = ch->FindFirstModule(22))
                if (tController* f = ModuleController(theatre, 33)) {
                    if (Touched) f->States |= rsTouched;
                    else f->States &= static_cast<uint8_t>(~rsTouched);
                }
        // For a gang member the touch also goes out through the gang touch controller, and the
        // name colour shows it until release.
        if (ch && ch->DataRec.GangMember != 0) {
            if (GangTouchControl) GangTouchControl->SurfaceInput(Now(), Touched ? 1.0f : 0.0f);
            SetNameColour(*ch, Touched ? 4 : 0);
        }
    }
    tModule::ControllerTouch(Controller, Touched);
}

// ==== Resend ====

void tFaderModule::ResendControllers() {
    tModule::ResendControllers();
    // The second argument asks for PFL, hence the negated AFL state.
    SetSoloCoefficients(0, !SoloAFL(0));
    SetSoloCoefficients(1, !SoloAFL(1));
    if (ChannelMuteControl) ProcessOutput(*ChannelMuteControl);
    tChannel* ch = Channel();
    const uint8_t t = ID.ChannelType;
    // Other channels get their path set within SendHardMute; a solo channel does not take that
    // route, so it is set here.
    if (t == ctSolo) {
        if (ch) SetChannelPath(*ch, 12);
    } else if (HardMuteControl) {
        ProcessOutput(*HardMuteControl);
    }
    // With a talkback input and an engine present, processing the talk switch also sends the fader
    // level again.
    if ((t == ctAuxOutputs || t == ctGroupOutputs || t == ctMatrixOutputs) && IsTalkValid()) {
        if (TalkLevelControl) ProcessOutput(*TalkLevelControl);
        if (TalkOnControl) ProcessOutput(*TalkOnControl);
    } else if (FaderControl) {
        ProcessOutput(*FaderControl);
    }
    if (ch && GetCGbits() != ch->DataRec.ControlGroups) {
        if (ControlGroupsControl[0]) ProcessOutput(*ControlGroupsControl[0]);
        if (ControlGroupsControl[1]) ProcessOutput(*ControlGroupsControl[1]);
    }
}

// ==== Controller changes ====

void tFaderModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    tChannel* ch = Channel();
    const uint8_t p = c.ID.Parameter;
    switch (p) {
        case 1:
        case 33: ProcessFaderLevel(c); break;
        // The display mute is worked out first because SendMute takes its value from it.
        case 2:
            SetDisplayMute();
            SendMute();
            SendHardMute(On(HardMuteControl));
            CheckMultiMutes(false);
            break;
        case 3:
        case 228: ProcessSolo(c); break;
        // The set is spread over two controllers, so a move of either one applies the whole set.
        case 4: {
            const tController* a = ControlGroupsControl[0];
            const tController* b = ControlGroupsControl[1];
            if (Moving(a, c) || Moving(b, c))
                SetControlGroups(GetCGbits(), (c.Changes & chRecalled) != 0, (c.Changes & chUpdateOption) != 0, false);
            break;
        }
        case 5:
            ProcessGang(c);
            if (StatusControl) StatusControl->StoreTallyOutput(false);
            break;
        case 11: ProcessSoloChoice(c); break;
        case 12:
            if (ch) ch->DataRec.MultiLinked = static_cast<uint8_t>(RoundValue(c.OutputValue));
            break;
        case 15:
            // 0 unlinks the pans, 1 links them, 2 links them reversed.
            if (ID.ChannelType == ctAuxOutputs)
                LinkAuxPans(c.OutputValue != 0, c.OutputValue > 1, (c.Changes & chUpdateOption) != 0);
            break;
        // One parameter works in two directions: on an input it puts the sends on the masters, on
        // an aux output on the faders.
        case 16:
            if (IsInputType(ID.ChannelType)) AssignAuxSendsToMasters(c);
            else if (ID.ChannelType == ctAuxOutputs) AssignAuxSendsToFaders(c);
            break;
        case 17: SetSoloSafe(); break;
        case 23: ProcessJoinLeave(c); break;
        case 26:
            AutoPFLActive = c.OutputValue != 0;
            if (AutoPFLActive) {
                const int32_t b = EffectiveBackstopPosition();
                // Switching auto PFL on applies the rule at once to the present mute, as if it had
                // just been pressed from 0.
                CheckAutoPFL(34, 0, ChannelMuteControl ? RoundValue(ChannelMuteControl->OutputValue) : 0,
                             b + AutoPFLLowerOffset, b + AutoPFLUpperOffset);
            }
            break;
        case 28: ProcessCGMute(c); break;
        case 29: SetDisplayMute(); break;
        case 30:
        case 31:
        case 32:
            if (IsTalkValid()) {
                if (IsInputType(ID.ChannelType)) SendTalkToDirectParameters(c);
                else SendTalkToBussParameters(c);
            }
            break;
        case 34:
            SetDisplayMute();
            SendMute();
            // Changes marked internal do not go on to the multi's group.
            if ((c.Changes & (chValue | chInternal)) == chValue) CheckMultiMutes(true);
            break;
        case 225:
            // Works as a push button: it sets itself back to 0 so that the next press is a change
            // again.
            if (c.OutputValue != 0) {
                if (ch)
                    if (tController* insert = ch->FindController(8, 1, 225)) insert->DirectInput(Now(), 0.0f);
                c.SetOutputValue(true, true, 0.0f);
            }
            break;
        case 231: SetMultiChannel(); break;
        case 238:
            if (ch && ModuleFormCalls().ShowsChannelCopy()) {
                // Read before the reset to 0 on the next line, which would lose the choice.
                const bool second = RoundValue(c.OutputValue) == 2;
                c.SetOutputValue(true, true, 0.0f);
                ModuleFormCalls().SelectChannelToCopy(*ch, second);
            }
            break;
        case 239:
            if (ch) {
                const uint32_t lo = static_cast<uint32_t>(SingleBits(OutputOf(ChannelSetsControl[0]))) & 0xFFFFFF;
                const uint32_t hi = static_cast<uint32_t>(SingleBits(OutputOf(ChannelSetsControl[1]))) & 0xFFFFFF;
                // The second controller's bits start at bit 24: 0x000005 and 0x000003 give
                // 0x03000005.
                ch->DataRec.ChannelSets = lo | (hi << 24);
            }
            break;
        case 240:
            SwitchFullSafe(c.OutputValue != 0);
            if (!(c.Changes & chRecalled)) CopyAuxSafeToNodalProcessing(c.OutputValue != 0);
            break;
        default:
            if (p >= 241 && p <= 250) ProcessSafe(c);
            break;
    }
}

// The order matters: the fader's output is corrected first, then the total is formed from it, then
// the level is sent or held back.
void tFaderModule::ProcessFaderLevel(tController& Controller) {
    tController& c = Controller;
    tController* fader = FaderControl;
    // The talkback input's fader is held at unity.
    if (c.ID.ChannelType == ctTalkbackInput && &c == fader) c.SetOutputValue(true, true, 0.0f);
    tChannel* ch = Channel();
    if (TheatreMode() && c.ID.Parameter == 33 && !(c.Changes & chRecalled) && ch)
        if (tModule* theatre = ch->FindFirstModule(22))
            if (tController* f = ModuleController(theatre, 33)) f->SetOutputValue(true, true, c.OutputValue);
    // Has to run before DeferFader is tested below, since it may set it.
    if (c.Changes & chRecalled) SetDeferredFaderMute(c);
    if (fader && (fader->AutoMode == amRecord || fader->AutoMode == amNulling) && RTControls().Options.RelativeTrim &&
        fader->RelTrim())
        fader->OutputValue = fader->Value - fader->NullPoint + fader->DBValue;
    if (VCAFaderTotalControl) {
        // The total takes over the flags of the change that caused it, so a recalled level gives a
        // recalled total.
        VCAFaderTotalControl->Changes = c.Changes;
        VCAFaderTotalControl->SetOutputValue(true, true, OutputOf(fader) + OutputOf(VCAControl));
    }
    // The flag holds back one message only: it is cleared as soon as the fader is on the list.
    if (DeferFader) {
        if (fader) ModuleMachinery().DeferredList.Add(fader);
        DeferFader = false;
    } else {
        SendFaderEngineMessage();
    }
    // The tally changes only when the fader crosses -90: from -95 to -80 it is stored again, from
    // -80 to -40 it is not.
    if (TheatreMode() && fader && StatusControl && (fader->OutputValue >= -90) != (fader->PrevOutputValue >= -90))
        StatusControl->StoreTallyOutput(false);
}

// Reads the present outputs instead of taking a level, so a call made later sends the values valid
// then.
void tFaderModule::SendFaderEngineMessage() {
    const float fader = OutputOf(FaderControl);
    const float cg = OutputOf(VCAControl);
    float level = fader + cg;
    if (ID.ChannelType > 4 && On(TalkOnControl)) level += OutputOf(TalkDimControl);
    // The sum is capped in dB: a fader at 10 with a group level of 25 sends 30, not 35.
    level = std::min(level, 30.0f);
    // A closed fader (or a closed control-group level) stays closed whatever the other adds.
    const float gain = (fader <= -150.0f || cg <= -150.0f) ? 0.0f : DBToLinear(level);
    // A control-group change goes out under the fader's parameter too, because the engine gets one
    // combined gain.
    const tControlID id = ParameterID(33);
    for (int32_t s = 0; s < nSignals; ++s) SendEngineMessageIfSetFloat(GetEngineHeader(id, s), gain);
}

// ==== Mutes ====

void tFaderModule::SetDisplayMute() {
    if (DisplayMuteControl) {
        const bool muted = On(ChannelMuteControl) || On(HardMuteControl) || On(VCAMuteControl);
        DisplayMuteControl->SetOutputValue(true, true, muted ? 1.0f : 0.0f);
        const int32_t hard = HardMuteControl ? RoundValue(HardMuteControl->OutputValue) : 0;
        // Hard mute sets flash level 4; a channel or CG mute alone leaves it at 0.
        DisplayMuteControl->SetFlashLevel(static_cast<uint8_t>(4 * hard));
    }
    if (StatusControl) StatusControl->StoreTallyOutput(false);
}

void tFaderModule::SendMute() {
    const tController* trigger = nullptr;
    // When both mutes were recalled, the channel mute is taken as the trigger. The decision must
    // be made before DeferMute is tested.
    if (ChannelMuteControl && (ChannelMuteControl->Changes & chRecalled)) trigger = ChannelMuteControl;
    else if (VCAMuteControl && (VCAMuteControl->Changes & chRecalled)) trigger = VCAMuteControl;
    if (trigger) SetDeferredFaderMute(*trigger);
    if (DeferMute) {
        if (ChannelMuteControl) ModuleMachinery().DeferredList.Add(ChannelMuteControl);
        DeferMute = false;
    } else {
        SendMuteEngineMessage();
    }
}

void tFaderModule::SendMuteEngineMessage() {
    // Relies on SetDisplayMute having combined the three mutes already; without a display mute the
    // channel counts as open.
    int32_t value = DisplayMuteControl ? RoundValue(DisplayMuteControl->OutputValue) : 0;
    // Solo in place works through the mutes of the inputs that are not soloed.
    if (IsInputType(ID.ChannelType) && value == 0 && !On(SoloControl) && !On(AlternateSoloControl)) {
        if (SoloInPlace())
            for (int32_t k = 0; k < 2; ++k)
                if (tModule* solo = SoloModule(k); solo && solo->InputsSoloed() > 0) value = 1;
    }
    const tControlID id = ParameterID(34);
    for (int32_t s = 0; s < nSignals; ++s) SendEngineMessageIfSet(GetEngineHeader(id, s), static_cast<uint32_t>(value));
}

void tFaderModule::SetDeferredFaderMute(const tController& Trigger) {
    tController* a = ControlGroupsControl[0];
    tController* b = ControlGroupsControl[1];
    // New group membership in the same recall is applied before the CG level and CG mute are
    // judged, whichever controller came first.
    if (Moving(a, Trigger) || Moving(b, Trigger)) {
        const uint16_t changes = static_cast<uint16_t>((a ? a->Changes : 0) | (b ? b->Changes : 0));
        SetControlGroups(GetCGbits(), (changes & chRecalled) != 0, (changes & chUpdateOption) != 0, true);
    }
    tController* mute = ChannelMuteControl;
    tController* cgMute = VCAMuteControl;
    tController* fader = FaderControl;
    tController* cgLevel = VCAControl;
    // Looks at the next values, so it tells where the recall will end, not where the mute stands
    // now.
    const bool muteOn = (mute && mute->NextValue == 1) || (cgMute && cgMute->NextValue == 1);
    const bool muteChanging = Moving(mute, Trigger) || Moving(cgMute, Trigger);
    const bool levelChanging = Moving(fader, Trigger) || Moving(cgLevel, Trigger);
    // Order matters only when both a mute and a level change; a single change goes out directly.
    if (!(muteChanging && levelChanging)) return;
    // Only a message still to come in this recall is held back: one that went out (or onto
    // the list) already would otherwise hold back the next unrelated change.
    const bool fromLevel = &Trigger == fader || &Trigger == cgLevel;
    const bool levelToCome = fromLevel || Pending(fader) || Pending(cgLevel);
    const bool muteToCome = !fromLevel || Pending(mute) || Pending(cgMute);
    // If the recall ends muted, the level waits so that the mute goes first. If it ends open, the
    // mute message waits so that the new level is in place before the channel opens. Fader from 0
    // to -20 together with an unmute: level now, unmute later.
    if (levelToCome) DeferFader = DeferFader || muteOn;
    if (muteToCome) DeferMute = !muteOn;
}

void tFaderModule::SendHardMute(bool IsMuted) {
    tChannel* ch = Channel();
    if (ch) {
        SetChannelPath(*ch, 12);
        // The sends are gathered first, so the channel's list is not being walked while they
        // process the mute.
        std::vector<tModule*> sends;
        for (tModule* m : *ch)
            if (m->ID.Module == 2) sends.push_back(m);
        for (tModule* m : sends) m->ProcessHardMute(IsMuted);
    }
    SendTrimLevel();
}

void tFaderModule::SendTrimLevel() {
    const float talk = On(TalkOnControl) ? DBToLinear(OutputOf(TalkDimControl)) : 1.0f;
    // Hard mute forces 0 whatever the talk dim is; with talk on and a dim of -20 dB an open
    // channel gets 0.1.
    const float value = (On(HardMuteControl) ? 0.0f : 1.0f) * talk;
    const tControlID id = ParameterID(34);
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(id, s);
        // Tested before the module and parameter are written, since after that an empty header
        // would no longer look empty.
        if (EngineHeaderEmpty(h)) continue;
        h.Module = 4;
        h.Parameter = 1;
        SendEngineMessageFloat(h, value);
    }
}

void tFaderModule::ProcessCGMute(tController& Controller) {
    tController& c = Controller;
    tChannel* ch = Channel();
    // Only a change that is neither internal nor recalled counts as the user's; a recalled CG mute
    // is not refused here.
    const bool byUser = !(c.Changes & (chInternal | chRecalled));
    const bool inGroups = ch && ch->DataRec.ControlGroups.any();
    // A channel in no control group has no CG mute.
    if (byUser && On(&c) && !inGroups) c.SetOutputValue(true, true, 0.0f);
    SetDisplayMute();
    SendMute();
    // A user's change can set this member apart from a group that is muted, so each such group
    // checks whether its mute should flash.
    if (byUser && inGroups)
        for (int32_t i = 0; i < MaxControlGroups; ++i)
            if (ch->DataRec.ControlGroups.test(size_t(i)))
                if (tModule* g = ControlGroupModule(i); g && On(GroupController(*g, 34)))
                    g->CheckFlashingMute();
    CheckMultiMutes(false);
}

void tFaderModule::CheckMultiMutes(bool ForMute) {
    tChannel* ch = Channel();
    tConsole* console = Console();
    // A multi ID of 0 means the channel belongs to no multi.
    if (!ch || ch->DataRec.MultiChannelID == 0 || !console) return;
    tChannel* multi = console->FindChannelID(ch->DataRec.MultiChannelID);
    if (!multi || multi->Count() == 0) return;
    // The first module of the multi's channel stands for the group, hence the test for an empty
    // channel above.
    tModule& group = *multi->Items(0);
    if (ForMute) group.CheckMGMutes(*this);
    else if (On(GroupController(group, 34))) group.CheckFlashingMute();
    else group.TallyMemberMutes();
}

// ==== Talkback ====

bool tFaderModule::IsTalkValid() const {
    // Uses the output's type for a buss channel, so a buss feeding an aux is judged as an aux.
    // Outside broadcast mode only aux outputs can take talk.
    const uint8_t kind = ChannelKind();
    if (kind == ctAuxOutputs) return true;
    if (!BroadcastMode()) return false;
    if (IsInputType(kind) || kind == ctGroupOutputs) return true;
    if (kind == ctMatrixOutputs) return Rec().nMatrixInputs < 32;
    return false;
}

void tFaderModule::SendTalkToBussParameters(tController& Controller) {
    const tChannel* ch = Channel();
    const tChannel* talk = ConsoleMapGlobals().TalkbackInputChannel;
    if (!ch || !talk) return;
    // Both kinds of ID hold the type in the high byte and the number in the low one: 0x0502 is
    // output 2 of type 5.
    const uint16_t outputID = ID.ChannelType == ctBusses ? ch->DataRec.BussID : ch->DataRec.ID;
    const uint8_t kind = static_cast<uint8_t>(outputID >> 8);
    const uint8_t n = static_cast<uint8_t>(outputID & 0xFF);
    tController* level = nullptr;
    tController* on = nullptr;
    auto byName = [](const tModule* m, const char* Name) -> tController* {
        if (!m) return nullptr;
        for (tController* c : *m)
            if (c->Lib && c->Lib->Name.view() == Name) return c;
        return nullptr;
    };
    if (kind == ctAuxOutputs) {
        // An aux has its own send module per number, while the groups share one module and are
        // told apart by the number within it.
        const tModule* send = talk->FindModule(2, n);
        level = byName(send, "send level");
        on = byName(send, "send on");
    } else if (kind == ctGroupOutputs) {
        if (const tModule* send = talk->FindFirstModule(3)) {
            level = send->FindController(n, 36);
            on = send->FindController(n, 9);
        }
    } else if (kind == ctMatrixOutputs && Rec().nMatrixInputs != 32) {
        const tModule* send = talk->FindModule(6, n);
        level = byName(send, "send level");
        on = byName(send, "send on");
    }
    // With no engine connected (the converter) only the talkback input's sends are kept in
    // step, and only when they differ (a loaded session has them in step already); the fader's
    // level is sent again for the engine alone.
    const bool engine = EngineServices() != nullptr;
    auto follow = [engine](tController* Send, float Value) {
        if (Send && (engine || Send->NextValue != Value)) Send->SetFromSurface(false, Value);
    };
    const uint8_t p = Controller.ID.Parameter;
    if (p == 30 || p == 32) {
        // The dim is subtracted because the output's fader level is lowered by it during talk:
        // level -10 with dim -20 sets the send to 10, which comes out at -10 again.
        follow(level, OutputOf(TalkLevelControl) - OutputOf(TalkDimControl));
        // The dim counts in the fader level only while talk is on, so otherwise nothing needs
        // sending.
        if (engine && On(TalkOnControl) && FaderControl) ProcessOutput(*FaderControl);
    } else if (p == 31) {
        follow(on, OutputOf(TalkOnControl));
        // Switching talk adds or removes the dim, so the level is sent for on and off alike.
        if (engine && FaderControl) ProcessOutput(*FaderControl);
    }
}

void tFaderModule::SendTalkToDirectParameters(tController& Controller) {
    tChannel* ch = Channel();
    tModule* out = ch ? ch->OutputModule : nullptr;
    if (!out) return;
    const uint8_t p = Controller.ID.Parameter;
    const bool talkOn = On(TalkOnControl);
    // The talk state is set before the routes and gains are sent again.
    out->SetTalkActive(talkOn);
    if (p == 31) out->RerouteOutputs(0);
    if (p == 32) out->SetTalkTrimdB(OutputOf(TalkDimControl));
    // The switch sends the gains both ways; a level or dim change matters to them only while talk
    // is on.
    if (p == 31 || talkOn) out->SendOutputGains(true);
}

// Exists for its side effect: initialising it registers the reset under the unit's name.
[[maybe_unused]] const bool FaderModuleResetRegistered = RegisterUnitReset("FaderModule", &ResetFaderModuleServices);

} // namespace zx
