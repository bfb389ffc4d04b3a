/*
 * Ties one channel's fader and mute to the processor's master level and switch, in both
 * directions. Two hidden sliders follow the channel's controllers as tallies; when one changes
 * position, its callback compares it with the last value exchanged and sends if they differ.
 * Values from the processor are noted in LISAPosition or MutePosition first, then move the slider
 * and lastly the controller. The instance belongs to the session: EnsureExternalMaster must have
 * created it, since the commands only look it up and do nothing without one.
 */
#include "external/ExternalMaster.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "external/CueRelayCalls.h"
#include "external/ExternalControlFormCalls.h"
#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

constexpr uint16_t MasterSection = 550;
constexpr int32_t MasterGroup = 206;
constexpr uint8_t FaderParameter = 33, MuteParameter = 34;

// The master holds the session's controllers, so it goes with the session. A replaced console
// takes the master along: the next set build connects a new one to the new console.
struct tExternalMasterPart : tSessionPart {
    tExternalMasterPart() {
        FReplaced = ConsoleReplaced().Subscribe([this] { Master.reset(); });
    }
    std::unique_ptr<tExternalMasterControl> Master;
    // Declared after Master, so it is destroyed first and the subscription ends before the master
    // it resets is freed.
    tSubscription FReplaced;
};

std::unique_ptr<tExternalMasterControl>& MxInstance() { return Session().Part<tExternalMasterPart>().Master; }
[[maybe_unused]] const bool MasterResetRegistered = RegisterUnitReset("ExternalMaster", [] { ResetExternalMaster(); });

bool MxKindOn(uint8_t Kind) { return (ConsoleMapGlobals().ConsoleRec.ExternalOptions >> Kind) & 1; }

const tResponseSeed& MxFaderSeed() {
    static const tResponseSeed seed = [] {
        tResponseSeed s;
        s.CurveType = cv_Lin;
        s.UnitDesc = "dB";
        s.nPoints = static_cast<uint16_t>(FaderCurvePoints.size());
        s.ResponsePoints = FaderCurvePoints.data();
        return s;
    }();
    return seed;
}

void MxSend(uint16_t SubID, float Value, bool AsFloat) {
    // A float travels as its bit pattern, 1.0 as 0x3F800000, and the level commands below turn it
    // back the same way; otherwise the value is rounded to an integer.
    const uint32_t v = AsFloat ? std::bit_cast<uint32_t>(Value) : static_cast<uint32_t>(std::lround(Value));
    WriteCommandFromConsole(BridgeControlRecord(MasterSection, SubID), MasterGroup, 0,
                            {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                             static_cast<uint8_t>(v >> 24)},
                            "");
}

void MxRefreshPanel() {
    if (ExternalControlFormCalls().ExternalControlPanelOpen()) ExternalControlFormCalls().RefreshExternalControlPanel();
}

// The AFM level scale: a position 0..255 spans -84 to +12 dB.
float MxAFMdB(int32_t Position) { return static_cast<float>(Position) / 255.0f * 96.0f - 84.0f; }

} // namespace

// ---- The hidden slider ----

tTallySlider::tTallySlider(const tResponseSeed* Seed) {
    if (Seed) FLUT = ResponseLUTManager().GetResponseLUT(*Seed);
}

void tTallySlider::SetPosition(int32_t Position) {
    // The position is also the index into the curve table, so it must stay within 0 to 255.
    Position = std::clamp(Position, 0, 255);
    if (Position == FPosition) return;
    FPosition = Position;
    if (OnValueChange) OnValueChange();
}

float tTallySlider::CurveValue() const { return FLUT ? (*FLUT)[static_cast<size_t>(FPosition)] : float(FPosition); }

void tTallySlider::SetCurveValue(float Value) {
    if (!std::isfinite(Value)) return;
    SetPosition(FLUT ? ResponseLUTIndex(*FLUT, 255, Value) : static_cast<int32_t>(std::lround(Value)));
}

// ---- The master ----

tExternalMasterControl::tExternalMasterControl()
    : TallyFader(std::make_unique<tTallySlider>(&MxFaderSeed())), TallyMute(std::make_unique<tTallySlider>(nullptr)) {
    TallyFader->OnValueChange = [this] { TallyFaderChange(); };
    TallyMute->OnValueChange = [this] { TallyMuteChange(); };
    // A controller freed with its console leaves the master unconnected.
    const auto going = [this](tRTControl& C) {
        // Called for either slider; when one controller goes, both pointers and the ID are
        // dropped, so nothing later reads through them.
        if (&C != ChannelFaderControl && &C != ChannelMuteControl) return;
        ChannelFaderControl = ChannelMuteControl = nullptr;
        ChannelID = 0;
    };
    TallyFader->OnControlDestroyed = going;
    TallyMute->OnControlDestroyed = going;
}

// The controllers' tally lists were given pointers to the sliders, which must be taken out before
// the sliders are freed.
tExternalMasterControl::~tExternalMasterControl() { Disconnect(); }

void tExternalMasterControl::Disconnect() {
    if (ChannelFaderControl && ChannelFaderControl->Tallys) ChannelFaderControl->Tallys->RemoveObject(TallyFader.get());
    if (ChannelMuteControl && ChannelMuteControl->Tallys) ChannelMuteControl->Tallys->RemoveObject(TallyMute.get());
    ChannelFaderControl = ChannelMuteControl = nullptr;
}

void tExternalMasterControl::SetController(tController& Controller, float Value) {
    Controller.SetFromSurface(false, Value);
    if (tChannel* ch = Controller.GetChannel())
        CopyControllerUpdate(*ch, Controller.ID, false, false, false, false, false, false, Value);
}

void tExternalMasterControl::ConnectFader(int32_t aChannelID) {
    Disconnect();
    // A negative ID names no channel: kept, it would be stored as a 16-bit ID of one.
    ChannelID = std::max(aChannelID, 0);
    if (aChannelID <= 0) return;
    tConsole* console = Console();
    // The range is checked before the cast to 16 bits: 65537 would otherwise find channel 1.
    tChannel* ch = console && aChannelID <= 0xFFFF ? console->FindChannelID(static_cast<uint16_t>(aChannelID)) : nullptr;
    tModule* fader = ch ? ch->FaderModule : nullptr;
    if (!fader) {
        ChannelID = 0;
        return;
    }
    // Both pointers are set before the sliders join, because a slider that moves there can call
    // SendFaderPosition or SendMutePosition, which read them.
    ChannelFaderControl = fader->FindController(0, FaderParameter);
    ChannelMuteControl = fader->FindController(0, MuteParameter);
    // The sliders first follow the controllers, so that setting the controllers again from
    // them leaves the channel's fader and mute where they are.
    const auto join = [this](tController* C, tTallySlider& Slider) {
        if (!C) return;
        C->Tallys->AddObject(&Slider);
        Slider.SetCurveValue(C->Value);
        SetController(*C, Slider.CurveValue());
    };
    join(ChannelFaderControl, *TallyFader);
    join(ChannelMuteControl, *TallyMute);
}

void tExternalMasterControl::ReceiveLISAFaderPosition(int32_t Position) {
    LISAPosition = Position;
    // With the slider already there the controller is left alone, so a fader value between two
    // steps is not pulled onto one.
    if (TallyFader->Position() == Position) return;
    TallyFader->SetPosition(Position);
    if (ChannelFaderControl) SetController(*ChannelFaderControl, TallyFader->CurveValue());
}

void tExternalMasterControl::ReceiveAFMFaderPosition(int32_t Position) {
    LISAPosition = Position;
    // Position counts on the AFM scale, not the slider's: 223 is about 0 dB, and the slider finds
    // its own place for that level. Comparing before and after shows whether it moved.
    const int32_t before = TallyFader->Position();
    TallyFader->SetCurveValue(MxAFMdB(Position));
    if (TallyFader->Position() == before) return;
    if (ChannelFaderControl) SetController(*ChannelFaderControl, TallyFader->CurveValue());
}

void tExternalMasterControl::ReceiveMutePosition(int32_t Value) {
    // Turns the on switch into a mute state: 1 gives 0, 0 gives 1. Other values would leave that
    // range, so the caller must pass only 0 or 1.
    const int32_t state = std::abs(Value - 1);
    // Noted before the slider moves, so TallyMuteChange finds no difference and sends nothing
    // back.
    MutePosition = state;
    if (TallyMute->Position() == state) return;
    TallyMute->SetPosition(state);
    if (ChannelMuteControl) SetController(*ChannelMuteControl, TallyMute->CurveValue());
}

void tExternalMasterControl::SendFaderPosition() {
    // L-ISA goes first when both kinds are on, and needs no connected controller: it sends the
    // noted position as a fraction, 51 as 0.2.
    if (MxKindOn(ekLISA)) return MxSend(17, static_cast<float>(LISAPosition) / 255.0f, true);
    if (!MxKindOn(ekAFM) || !ChannelFaderControl) return;
    // The level is floored at -84 and its positive part stretched by 6/5: -150 goes out as -84,
    // -10 unchanged, 5 as 6 and 10 as 12.
    float dB = std::max(ChannelFaderControl->NextValue, -84.0f);
    if (dB > 0) dB = dB * 6.0f / 5.0f;
    MxSend(34, dB, true);
}

void tExternalMasterControl::SendMutePosition() {
    if (MxKindOn(ekLISA) || !MxKindOn(ekAFM) || !ChannelMuteControl) return;
    const int32_t m = static_cast<int32_t>(std::lround(ChannelMuteControl->NextValue));
    MxSend(33, static_cast<float>(std::abs(m - 1)), false);
}

void tExternalMasterControl::FaderTouched(int32_t aChannelID) {
    if (aChannelID == ChannelID && ChannelID != 0) SendFaderPosition();
}

void tExternalMasterControl::MuteTouched(int32_t aChannelID) {
    if (aChannelID == ChannelID && ChannelID != 0) SendMutePosition();
}

void tExternalMasterControl::TallyFaderChange() {
    // Compared in whole dB on the AFM scale: with LISAPosition 223, about -0.05 dB, a slider level
    // of 0.3 dB also rounds to 0 and is not sent.
    if (std::lround(TallyFader->CurveValue()) == std::lround(MxAFMdB(LISAPosition))) return;
    LISAPosition = TallyFader->Position();
    SendFaderPosition();
}

void tExternalMasterControl::TallyMuteChange() {
    if (TallyMute->Position() == MutePosition) return;
    MutePosition = TallyMute->Position();
    SendMutePosition();
}

// ---- The instance and its commands ----

tExternalMasterControl* ExternalMaster() {
    // Asked while a session is freed too: a session without the part has no master.
    const tExternalMasterPart* p = Session().FindPart<tExternalMasterPart>();
    return p ? p->Master.get() : nullptr;
}

void EnsureExternalMaster() {
    if (MxInstance()) return;
    // Created first, because SetLISAMasterCommand returns when it finds no master. Restoring the
    // stored channel is not broadcast.
    MxInstance() = std::make_unique<tExternalMasterControl>();
    if (const uint16_t stored = ConsoleMapGlobals().ConsoleOptions.ExternalControlMasterChannelID; stored != 0)
        SetLISAMasterCommand(0, stored, false);
}

void ResetExternalMaster() {
    if (tExternalMasterPart* p = Session().FindPart<tExternalMasterPart>()) p->Master.reset();
}

void SetLISAMasterCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tExternalMasterControl* m = ExternalMaster();
    if (!m) return;
    m->ConnectFader(Value);
    // Stores what ConnectFader made of the value: an ID without a channel or fader module is kept
    // as 0.
    ConsoleMapGlobals().ConsoleOptions.ExternalControlMasterChannelID = static_cast<uint16_t>(m->ChannelID);
    MxRefreshPanel();
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MasterSection, 16, Index, Value);
}

void LISAMasterLevelCommand(int32_t Value) {
    const float v = std::bit_cast<float>(Value);
    tExternalMasterControl* m = ExternalMaster();
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // 0.5 becomes position 128.
    if (!m || !(v >= 0.0f && v <= 1.0f)) return;
    m->ReceiveLISAFaderPosition(static_cast<int32_t>(std::lround(v * 255.0f)));
}

void AFMMasterLevelCommand(int32_t Value) {
    const float v = std::bit_cast<float>(Value);
    tExternalMasterControl* m = ExternalMaster();
    if (!m || !MxKindOn(ekAFM) || !(v >= -84.0f && v <= 10.0f)) return;
    // Maps -84 to 0, 0 to 223 and 10 to 250, the scale that MxAFMdB turns back into dB.
    m->ReceiveAFMFaderPosition(static_cast<int32_t>(std::lround((v + 84.0f) / 96.0f * 255.0f)));
}

void AFMMasterOnCommand(int32_t Value) {
    tExternalMasterControl* m = ExternalMaster();
    if (!m || Value < 0 || Value > 1) return;
    m->ReceiveMutePosition(Value);
}

void ExternalMasterCommandHandler(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    switch (SubID) {
        case 16: return SetLISAMasterCommand(Index, Value, ToNetwork);
        case 17: return LISAMasterLevelCommand(Value);
        case 33: return AFMMasterOnCommand(Value);
        case 34: return AFMMasterLevelCommand(Value);
        default: return;
    }
}

std::string ExternalMasterLabel() {
    const tExternalMasterControl* m = ExternalMaster();
    tConsole* console = Console();
    // ConnectFader keeps no ID above 65535, so the cast below loses nothing; an ID that no longer
    // finds a channel gives an empty label.
    if (!m || m->ChannelID <= 0 || !console) return "";
    const tChannel* ch = console->FindChannelID(static_cast<uint16_t>(m->ChannelID));
    return ch ? GetFormattedNumber(*ch) + ": " + ch->DataRec.Title.str() : "";
}

} // namespace zx
