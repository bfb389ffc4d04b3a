// The strip form's side of the surface: the channel section's keys and rotaries as the surface
// form passes them on (1301), the clear-bank message (1324), the touch of the strip's motor
// fader, the pop-up timer and the turned aux rotaries' temporary row LCD texts.
#include <algorithm>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/MasterFaders.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotsPanel.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Sliders32.h"
#include "ui/SurfaceLayerUnit.h"

namespace zx {

namespace {

// umWSController compares these with the high word of WParam to tell a key from a rotary, and
// ignores other object types.
constexpr uint16_t KeysSwitchObject = 53, KeysRotaryObject = 55;
// Module codes, compared with the module byte of a controller or row ID.
constexpr uint8_t KeysModAuxSend = 2, KeysModMatrixSend = 6, KeysModFader = 12;
// Channel types as KeysTypeOf returns them, from the high byte of a channel ID.
constexpr uint8_t KeysTypeAuxBuss = 5, KeysTypeGroupBuss = 6;
// Ticks a turned aux rotary's parameter stays on its row LCD.
constexpr int32_t KeysTurnedRowLCDTicks = 12;

// Null when there is no global surface, so callers test the result before use.
tChannelSection* KeysChannelSection(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

tSurfaceSection* KeysFaderSection(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetFaderSection(Surface) : nullptr;
}

// The modulo keeps the index inside the array whatever number is passed; a negative one becomes a
// large unsigned value first.
tChannelFormScreen& KeysScreen(int32_t aScreen) {
    return ChannelFormGlobals().Screens[static_cast<size_t>(aScreen) % ChannelFormScreens];
}

// The form a control lies on (its parent's parent, as the strips' frames hold their controls),
// or the control's own form.
const TComponent* KeysHostForm(const TControl* Control) {
    if (!Control) return nullptr;
    // The walk starts at the control's owner and stops at the nearest form, so a form nested in
    // another is returned itself, not the outer one.
    for (const TComponent* c = Control->Owner(); c; c = c->Owner())
        if (dynamic_cast<const TCustomForm*>(c)) return c;
    return nullptr;
}

// The ID holds the type in its high byte: 0x0503 gives 5, an aux buss.
uint8_t KeysTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// The control a surface object drives: a key holds its button apart from the other objects.
TControl* KeysBound(const tSurfaceObject* Object) {
    if (const auto* key = dynamic_cast<const tSurfaceSwitch*>(Object)) return dynamic_cast<TControl*>(key->Indicator());
    return Object ? Object->Bound<TControl>() : nullptr;
}

// The channel of the controller a surface object is bound to.
const tChannel* KeysBoundChannel(const tSurfaceObject* Object) {
    // A chain of lookups that may end at each step: no object, no bound control, no controller or
    // no channel all give null.
    const tController* k = TChannelForm::BoundController(KeysBound(Object));
    return k ? k->GetChannel() : nullptr;
}

// The touch of a module's fader: the hard touch, the touch of its gang, the channel name's
// colour (5 touched).
void KeysTouchModule(tModule& Module, tController& Fader, bool Touched) {
    Module.HardTouch = Touched;
    Module.GangedTouch(Fader, Touched);
    if (tChannel* c = Module.Channel()) SetNameColour(*c, Touched ? 5 : 0);
}

// Does nothing for a null channel, a module of another kind or a module without a fader control,
// so the loop over buss legs can pass on whatever it finds.
void KeysTouchFaderModule(tChannel* Channel, bool Touched) {
    auto* f = Channel ? dynamic_cast<tFaderModule*>(Channel->FaderModule) : nullptr;
    if (f && f->FaderControl) KeysTouchModule(*f, *f->FaderControl, Touched);
}

} // namespace

// ---- The surface keys ----

void TChannelForm::umWSController(TMessage& Message) {
    // WParam carries the key number in its low word and the object type in its high word:
    // 0x0035003A is switch 58. The pressed state is the high word of LParam.
    const auto key = static_cast<int32_t>(Message.WParam & 0xFFFF);
    const auto type = static_cast<uint16_t>((Message.WParam >> 16) & 0xFFFF);
    const bool on = ((static_cast<uint32_t>(Message.LParam) >> 16) & 0xFFFF) != 0;
    tChannelFormScreen& screen = KeysScreen(nWS);
    const bool option = OptionActive(nWS);
    // Surface 0 has its dynamics controls looked up in the channel section of surface 3.
    const int32_t sectionNumber = nWS == 0 ? 3 : nWS;
    tChannelSection* section = KeysChannelSection(sectionNumber);
    auto closeAuxSends = [&] {
        if (screen.AuxSendsForm) screen.AuxSendsForm->Close();
    };
    // The dynamics forms of the screen take a key first; else Own decides for this strip.
    auto dynamicsExpand = [&](bool Own, int32_t Band) {
        // A form that is already open gets the call with band 0 whatever key was used; the band
        // matters only when this strip expands its own form.
        if (auto* f = dynamic_cast<TChannelForm*>(screen.DynamicsForm)) f->CheckAutoExpandFunctions(5, 0);
        else if (auto* v = dynamic_cast<TChannelForm*>(screen.VantleDynamicsForm)) v->CheckAutoExpandFunctions(5, 0);
        else if (Own) CheckAutoExpandFunctions(5, Band);
    };
    // Tells whether the section's control is bound to this strip's channel. An unbound control, or
    // a strip without a channel, never matches.
    auto ownsChannel = [&](const tSurfaceObject* Object) {
        const tChannel* c = KeysBoundChannel(Object);
        return c && Channel && c == Channel;
    };
    if (type == KeysSwitchObject) {
        switch (key) {
        case 58:
            // With the option active the step is the full number of sends, which ScrollSendCol
            // clamps to the first or last column. Without it the column moves on by its own width
            // of four.
            if (AssignedSendCol > 0) ScrollSendCol(option ? -SendCount : -4);
            return;
        case 59:
            if (AssignedSendCol < SendCount - 4) ScrollSendCol(option ? SendCount : 4);
            return;
        case 60: case 61: case 62: case 63:
            KeepSendColumnVisible();
            return;
        case 66: case 67:
            if (Message.LParam != 0) ManualAssignment();
            else ClearAssignedStrip();
            return;
        case 105: case 106: case 107: {
            // Keys 105 to 107 stand for rows 1 to 3, and each press turns the lock of its row
            // over. The new lock then goes to the bank record.
            if (SendCount <= 0) return;
            closeAuxSends();
            const int32_t row = key - 104;
            LockAssignedRow(row, !AssignedRowLocked[static_cast<size_t>(row)]);
            UpdateBankRec();
            return;
        }
        case 109: case 110: {
            const int32_t dir = key == 109 ? -1 : 1;
            // An open aux sends form scrolls its rows, when this strip opened it.
            if (TTouchForm* sends = screen.AuxSendsForm) {
                // The form may have been opened by another strip of the same screen. In that case
                // the key is used up without effect, so the rows behind the open form don't move.
                if (ExpandedFormCalls().AuxSendsMainChannelForm(*sends) == this)
                    ExpandedFormCalls().ScrollAuxSendsRow(*sends, dir);
                return;
            }
            // Row 1's module is the second byte of its ID. A locked row that shows neither an aux
            // nor a matrix send scrolls by itself; in every other case the key steps the assigned
            // send.
            const auto rowModule = static_cast<uint8_t>(static_cast<uint32_t>(AssignedRowIDs[1]) >> 8);
            if (rowModule != KeysModAuxSend && rowModule != KeysModMatrixSend && AssignedRowLocked[1]) ScrollAssignedRow(dir);
            else StepAssignedSend(option ? dir * SendCount : dir);
            return;
        }
        case 111:
            // The aux sends form this strip opened follows the shift key.
            if (TTouchForm* sends = screen.AuxSendsForm)
                if (auto* f = dynamic_cast<TChannelForm*>(sends); f && ExpandedFormCalls().AuxSendsMainChannelForm(*sends) == this)
                    f->SwitchShiftIndicators(on);
            if (Channel) SwitchShiftIndicators(on);
            // The EQ form is a form of its own and may show this channel or the first member of
            // its multichannel, so it has to be told about the shift key separately.
            if (auto* eq = dynamic_cast<TChannelForm*>(screen.EQForm);
                eq && eq != this && Channel && eq->Channel &&
                (eq->Channel == Channel || GetMultiMember(*Channel, 0) == eq->Channel))
                eq->SwitchShiftIndicators(on);
            return;
        case 113: ChangeTopRow(0, -1); return;
        case 114: ChangeTopRow(0, 1); return;
        case 129:
            closeAuxSends();
            // Set before the loop, so the flag already has its new value when the rows are locked
            // or unlocked.
            AllAuxAssigned = on;
            for (int32_t r = 1; r <= 3; ++r) {
                bool locked = false;
                // Pressing the key unlocks all three rows; switching it off restores the locks
                // from the bank record. Bit r stands for row r, so a value of binary 1010 locks
                // rows 1 and 3 and frees row 2.
                if (!on)
                    if (tChannelBanks* banks = ChannelBanks())
                        if (const tChannelBankRec* bank = banks->Bank(BankLayoutCurrentChannel(nWS));
                            bank && nStrip >= 1 && nStrip <= 12)
                            locked = (bank->LockedRows[static_cast<size_t>(nStrip - 1)] >> r & 1) != 0;
                LockAssignedRow(r, locked);
            }
            return;
        default:
            // Keys without a case of their own expand a form: 45 to 52 ask for kind 4 and the rest
            // for dynamics. Keys 45 and 46 ask for kind 7 as well.
            if (!AutoExpandSwitchValid(key)) return;
            if (key >= 45 && key <= 52) {
                CheckAutoExpandFunctions(4, 0);
            } else {
                // Of the dynamics keys only 53 and 54 can open this strip's own form, 53 for band
                // 0 and 54 for band 1, and only when the section's switch is bound to this
                // channel.
                const bool own = (key == 53 || key == 54) && section &&
                                 ownsChannel(section->GetDynamicsOnSwitch(key == 54 ? 1 : 0));
                dynamicsExpand(own, key == 54 ? 1 : 0);
            }
            if (key == 45 || key == 46) CheckAutoExpandFunctions(7, 0);
            return;
        }
    }
    if (type != KeysRotaryObject) return;
    if (key == 64 || key == 65 || key == 66 || key == 71) {
        KeepSendColumnVisible();
    } else {
        if ((key >= 48 && key <= 59) || key == 62 || key == 63) {
            CheckAutoExpandFunctions(4, 0);
        } else {
            // Rotaries 60 and 61 are checked against the first threshold rotary and 67 against the
            // second.
            const bool own = (key == 60 || key == 61 || key == 67) && section &&
                             ownsChannel(section->GetDynamicsThreshRotary(key == 67 ? 1 : 0));
            dynamicsExpand(own, key == 67 ? 1 : 0);
        }
        if (key == 50 || key == 51) CheckAutoExpandFunctions(7, 0);
    }
    // Every rotary passes through here after its own handling. A key that matches neither aux row
    // changes nothing.
    ShowTurnedAuxRowLCD(key);
}

void TChannelForm::umClearBank(TMessage& Message) {
    tFaderBanks::ClearBankCommand(&CommandList(), FaderBanksCommandSection, static_cast<int32_t>(Message.WParam), 0,
                                  false);
}

// Moves the assigned send, or only the list when both rows are locked, since then no row could
// follow.
void TChannelForm::StepAssignedSend(int32_t Step) {
    const int32_t unlocked = (AssignedRowLocked[1] ? 0 : 1) + (AssignedRowLocked[2] ? 0 : 1);
    if (unlocked == 0) {
        ScrollSends(Step);
        return;
    }
    // A single step moves by as many sends as there are free rows, so two free rows on sends 2 and
    // 3 go on to 4 and 5. The large steps of the option key are left as they are.
    if (Step == 1 || Step == -1) Step *= unlocked;
    // The upper limit leaves a send for each free row: with 9 sends and two free rows the last
    // start is 7.
    const int32_t next = std::clamp(AssignedSend + Step, 0, std::max(0, SendCount - unlocked));
    if (next != AssignedSend) {
        SetAssignedSend(next);
    } else if (next < SendScrollIndex) {
        // The send stayed where it was, for example at an end of the list, but it may have been
        // scrolled out of view, so the key brings it back.
        ScrollSends(next - SendScrollIndex);
    } else if (const int32_t last = SendScrollIndex + MaxSendVisible - 1; last < AssignedSend + 2) {
        ScrollSends(AssignedSend + 2 - last);
    }
    UpdateBankRec();
}

// Uses a column step of 0 to scroll to the column without moving it.
void TChannelForm::KeepSendColumnVisible() {
    const int32_t last = SendScrollIndex + MaxSendVisible - 1;
    // With fewer than four sends visible the whole column can never fit, and without the first
    // test the lower check would then ask for a scroll at every turn.
    if (AssignedSendCol < SendScrollIndex || (MaxSendVisible > 3 && last < AssignedSendCol + 3)) ScrollSendCol(0);
}

// Finds which of the two aux rows the turned rotary belongs to, puts its control on that row's LCD
// and restarts the countdown that TickRowLCDTimeouts runs down.
void TChannelForm::ShowTurnedAuxRowLCD(int32_t Key) {
    tChannelSection* own = KeysChannelSection(nWS);
    // A surface without aux rows of its own borrows those of surface 1.
    const int32_t surface = own && own->GetAuxRowCount() > 0 ? nWS : 1;
    tChannelSection* section = KeysChannelSection(surface);
    TSurfaceForm* surfaceForm = SurfaceFormOf(nWS);
    if (!section || nStrip < 1 || nStrip > 12) return;
    TTouchForm* auxSends = KeysScreen(nWS).AuxSendsForm;
    for (int32_t row = 1; row <= 2; ++row) {
        tSurfaceRotary* rotary = section->GetAuxRotary(row - 1, nStrip - 1);
        if (!rotary || static_cast<int32_t>(rotary->Key()) != Key) continue;
        tSurfaceLCD* lcd = section->GetAuxRowLCD(row - 1);
        auto* control = dynamic_cast<tIndicator32*>(KeysBound(rotary));
        const TComponent* host = KeysHostForm(control);
        // The control must lie on this form or on the open aux sends form. If the rotary is bound
        // to another strip's control, this strip leaves the LCD alone.
        TChannelForm* owner = host == this ? this : nullptr;
        if (!owner && auxSends && host == auxSends) owner = dynamic_cast<TChannelForm*>(auxSends);
        if (!owner || !lcd) continue;
        // Further turns of the same rotary find the control already on the LCD and skip the
        // rebinding, but the countdown below still starts again each time.
        if (control && lcd->BoundText<TControl>(2) != control) {
            auto show = [&](tSurfaceLCD* LCD, int32_t Surface) {
                tSurfaceAssigner::AssignLCD(LCD, 2, ChannelLabel);
                tSurfaceAssigner::AssignLCD(LCD, 3, control);
                owner->DisplayRowLCD(control->MessageHeader, Surface, row);
            };
            show(lcd, surface);
            if (owner == this) UpdateBankRec();
            // A strip that is also assigned to the centre has the same row shown on section 3, if
            // there is one.
            if (AssignedToCentre())
                if (tChannelSection* centre = KeysChannelSection(3)) show(centre->GetAuxRowLCD(row - 1), 3);
        }
        // The countdown is kept on the form of this strip's own surface even when the LCD is
        // borrowed from surface 1, and the tick reads it from there too.
        if (surfaceForm) surfaceForm->AuxRowLCDCountdowns[static_cast<size_t>(row - 1)] = KeysTurnedRowLCDTicks;
    }
}

// Takes one tick off each running LCD countdown and restores the normal text when it reaches zero.
// It runs once per pass of the strip service.
void TickRowLCDTimeouts() {
    const int32_t count = Globals().SurfaceCount;
    for (int32_t s = 1; s <= count; ++s) {
        TSurfaceForm* form = SurfaceFormOf(s);
        tChannelSection* section = KeysChannelSection(s);
        if (!form || !section) continue;
        // The decrement comes last in the condition, so the count falls only while a control is
        // shown, and the block runs once, on the tick that reaches zero.
        if (tSurfaceLCD* enc = section->GetEncoderLCD();
            enc && enc->BoundText<TControl>(2) && form->EncoderLCDCountdown > 0 && --form->EncoderLCDCountdown == 0) {
            tSurfaceAssigner::AssignLCD(enc, 3, nullptr);
            UpdateLCDLine(*enc, 1, form->EncoderCaption, false);
            UpdateLCDLine(*enc, 3, "", false);
        }
        for (int32_t row = 1; row <= 2; ++row) {
            tChannelSection* rows = section->GetAuxRowCount() > 0 ? section : KeysChannelSection(1);
            const int32_t lcdSurface = rows == section ? s : 1;
            tSurfaceLCD* lcd = rows ? rows->GetAuxRowLCD(row - 1) : nullptr;
            int32_t& countdown = form->AuxRowLCDCountdowns[static_cast<size_t>(row - 1)];
            // Passes only on the tick that brings the count to zero: from 12, eleven ticks stop
            // here and the twelfth goes on. A count already at zero isn't decremented further.
            if (!lcd || !lcd->BoundText<TControl>(2) || countdown <= 0 || --countdown > 0) continue;
            tSurfaceAssigner::AssignLCD(lcd, 2, nullptr);
            tSurfaceAssigner::AssignLCD(lcd, 3, nullptr);
            // The row goes back to the strip whose rotary of the row is bound to a control of
            // its own form (or of the aux sends form open on the screen).
            TTouchForm* auxSends = KeysScreen(s).AuxSendsForm;
            TChannelForm* owner = nullptr;
            const tIndicator32* control = nullptr;
            // With an aux sends form open the candidate is that form for every strip, and only the
            // rotary changes with j. The first match ends the search.
            for (int32_t j = 1; j <= 12 && !owner; ++j) {
                TChannelForm* candidate = auxSends ? dynamic_cast<TChannelForm*>(auxSends) : StripFormOn(s, j);
                auto* bound = dynamic_cast<tIndicator32*>(KeysBound(rows->GetChannelRotary(row, j)));
                const TComponent* host = KeysHostForm(bound);
                if (bound && candidate && (host == candidate || (auxSends && host == auxSends))) {
                    owner = candidate;
                    control = bound;
                }
            }
            if (!owner || !control) {
                // No strip has a control on this row, so the LCD is blanked instead of keeping the
                // text of the rotary turned last.
                ClearLCD(lcd);
                continue;
            }
            owner->DisplayRowLCD(control->MessageHeader, lcdSurface, row);
            if (owner->AssignedToCentre()) owner->DisplayRowLCD(control->MessageHeader, ChannelFormGlobals().CentreIndex, row);
        }
    }
}

// ---- The strips' surface service ----

namespace {

// Owns the clock for all strips; the other functions only borrow the pointer.
struct tStripServiceState {
    TOwned<TTimer> Clock;
};
// The function's static is built on first use, so it doesn't depend on the order in which files
// are initialised.
tStripServiceState& StripServiceState() {
    static tStripServiceState s;
    return s;
}
// The variable exists only for its initialiser, which registers the reset at program start. A
// reset destroys the timer, and the next StartStripServiceClock builds a new one.
[[maybe_unused]] const bool StripServiceResetRegistered =
    RegisterUnitReset("StripService", [] { StripServiceState().Clock.reset(); });

} // namespace

// One pass refreshes the LCD meters of every strip form it finds, surface strips first and master
// side strips next, and then counts the row LCDs down. Missing forms are skipped.
void ServiceStripSurfaces() {
    for (int32_t s = 0; s < SurfaceFormCount; ++s)
        if (SurfaceFormOf(s))
            for (int32_t j = 1; j <= 12; ++j)
                if (TChannelForm* f = StripFormOn(s, j)) f->ServiceLcdMeters();
    if (TMasterFadersForm* masters = MasterFadersForm())
        for (const auto& half : masters->SideStripForms)
            for (TMasterStripForm* f : half)
                if (f) f->ServiceLcdMeters();
    TickRowLCDTimeouts();
}

void StartStripServiceClock() {
    TOwned<TTimer>& clock = StripServiceState().Clock;
    // The timer is made and wired only once, so repeated calls add no second clock and merely
    // enable the first again.
    if (!clock) {
        clock = MakeOwned<TTimer>(nullptr);
        clock->SetInterval(StripServiceInterval);
        clock->OnTimer = [](TObject*) { ServiceStripSurfaces(); };
    }
    clock->SetEnabled(true);
}

// Null before the first start and after a reset. The caller must not delete the timer.
TTimer* StripServiceClock() { return StripServiceState().Clock.get(); }

// ---- The fader touch ----

void TChannelForm::FaderMuteFrameFaderTouch(TObject* Sender) {
    auto* fader = dynamic_cast<tVSlider32*>(Sender);
    if (!fader) return;
    const bool touched = fader->TouchCount > 0;
    if (touched) fader->MarkKnob();
    // Surface faders count from 0, so strip 5 is fader 4. On surface 0, strips 13 and 14 without a
    // left master fader use faders 14 and 15 instead.
    const int32_t index = nWS == 0 && (nStrip == 13 || nStrip == 14) && !LeftMasterFader ? nStrip + 1 : nStrip - 1;
    tController* k = fader->TagController;
    if (!k) return;
    tSurfaceSection* faders = KeysFaderSection(nWS);
    tSurfaceFader* surfaceFader = faders ? faders->GetFader(index) : nullptr;
    const auto channelType = static_cast<uint8_t>(k->ID.ChannelType);
    // The module's touch, with backstop PFL for a fader module held at the bottom.
    if (auto* fm = dynamic_cast<tFaderModule*>(k->Parent)) {
        if (fm->FaderControl) KeysTouchModule(*fm, *fm->FaderControl, touched);
        const int32_t backstop = FaderModuleSettings().BackstopPosition;
        // Applies only when the surface fader drives this form's own fader and stands at or below
        // half the backstop: with a backstop of 20, position 8 passes and 11 doesn't.
        if (MainFaderFrame && surfaceFader && KeysBound(surfaceFader) == MainFaderFrame->Fader &&
            ((channelType >= 1 && channelType <= 7) || channelType == 16) && backstop / 2 >= surfaceFader->Position()) {
            if (touched) {
                fm->CheckBackstopPFL(backstop, surfaceFader->Position());
            } else {
                // The release hands over the two positions the other way round from the touch, and
                // then sets the surface fader's position back to the backstop.
                fm->CheckBackstopPFL(surfaceFader->Position(), backstop);
                surfaceFader->SetPosition(static_cast<uint8_t>(backstop));
            }
        }
    } else if (k->Parent) {
        KeysTouchModule(*k->Parent, *k, touched);
    }
    // The legs of a wide aux or group buss follow the folded strip's touch.
    if (Channel && (KeysTypeOf(*Channel) == KeysTypeAuxBuss || KeysTypeOf(*Channel) == KeysTypeGroupBuss) &&
        Channel->DataRec.StereoMode > 1 && k->Parent && !k->Parent->GangedModules && CopyToFolded &&
        (Channel->DataRec.OnTopIndex == 0 || GetOnTopChannel() == k->GetChannel())) {
        if (Channel->DataRec.OnTopIndex != 0) KeysTouchFaderModule(Channel, touched);
        // There is one leg fewer than StereoMode, with IDs running on from BussID: mode 2 touches
        // BussID alone, mode 3 also BussID + 1.
        if (tConsole* console = Console())
            for (int32_t leg = 0; leg <= Channel->DataRec.StereoMode - 2; ++leg)
                KeysTouchFaderModule(console->FindChannelID(static_cast<uint16_t>(Channel->DataRec.BussID + leg)), touched);
    }
    // "Fader assigns Channel": the touched strip becomes the assigned one; on release the
    // assignment moves to the nearest strip still touched, leftwards first.
    const int32_t first = Globals().FirstSurfaceNumber;
    if ((k->ID.Module == KeysModAuxSend || k->ID.Module == KeysModFader || channelType == 10 || channelType == 18) &&
        nWS >= first && nWS <= Globals().SurfaceCount && (ConsoleMapGlobals().ConsoleRec.InputAssignment & 1)) {
        if (touched) {
            tChannelBanks* banks = ChannelBanks();
            const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
            // A strip that is already selected isn't assigned again when its fader is touched once
            // more.
            if (!bank || bank->AssignedStrip != nStrip) ManualAssignment();
        } else if (nStrip != 0) {
            // The released strip is left out, so it can't win its own assignment back.
            auto stillTouched = [&](int32_t j) -> TChannelForm* {
                TChannelForm* f = j == nStrip ? nullptr : StripFormOn(nWS, j);
                return f && f->MainFaderFrame && f->MainFaderFrame->Fader && f->MainFaderFrame->Fader->TouchCount > 0 ? f
                                                                                                                   : nullptr;
            };
            TChannelForm* next = nullptr;
            // The search goes down from the released strip and then up. If strip 5 is released
            // while 3 and 6 are touched, strip 3 is taken. Strips above 12 start the search at 12,
            // and with no strip touched the selection stays.
            for (int32_t j = std::min<int32_t>(nStrip, 12); j >= 1 && !next; --j) next = stillTouched(j);
            for (int32_t j = nStrip; j <= 12 && !next; ++j) next = stillTouched(j);
            if (next) next->ManualAssignment();
        }
    }
    // The fader's value on line 3 of the strip's LCD while touched, the LCD button's after.
    const uint8_t function = nWS < FaderFunctionSurfaces ? FaderFunctionState().FaderFunction[nWS] : 0;
    if (function != 0 && function != 6 && function != 7 && function != 8 &&
        (ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x10) == 0 && faders && nStrip >= 1) {
        const bool auxToMasters = nWS >= 1 && nWS <= Globals().SurfaceCount && KeysScreen(nWS).AuxToMastersForm;
        TControl* shown = auxToMasters || !MainFaderFrame ? nullptr
                          : touched                       ? static_cast<TControl*>(MainFaderFrame->Fader)
                                                          : MainFaderFrame->LCDButton;
        auto show = [&](tSurfaceLCD* LCD) {
            if (!LCD) return;
            tSurfaceAssigner::AssignLCD(LCD, 3, shown);
            if (shown) tSurfaceAssigner::ProcessLCDTally(LCD, TChannelForm::BoundController(shown));
        };
        show(faders->GetChannelLCD(index));
    }
    if (touched) {
        // A controller without a channel is reported with ID 0.
        const uint16_t id = k->GetChannel() ? k->GetChannel()->DataRec.ID : 0;
        ScrollScopeFormsToChannel(id);
        ChannelFormCalls().AddTouchedChannel(id);
        ChannelFormCalls().ExternalFaderTouched(id);
    } else if (!k->SecurityCheck(nWS)) {
        k->StoreTallyOutput(true);
    }
}

void TChannelForm::FaderMuteFrameLCDButtonValueChange(TObject* Sender) {
    auto* button = dynamic_cast<tIndicator32*>(Sender);
    tSurfaceSection* faders = KeysFaderSection(nWS);
    tSurfaceSwitch* solo = faders && nStrip >= 1 ? faders->GetSoloSwitch(nStrip - 1) : nullptr;
    // The strip's LCD is drawn again for strips above 12, which have no solo switch to compare,
    // and for those whose solo switch is bound to this button.
    if (nStrip > 12 || (solo && MainFaderFrame && KeysBound(solo) == MainFaderFrame->LCDButton))
        DisplayChannelLCD(nWS, nStrip);
    // Cleared before the inserted and output effects are closed, so the test further down sees
    // only routes that those calls recorded.
    GotFourierRouting = false;
    NumFourierRoutes = 0;
    const uint8_t function = nWS < FaderFunctionSurfaces ? FaderFunctionState().FaderFunction[nWS] : 0;
    // The rest is for the button going off while fader function 1 is active.
    if (!button || button->Value() != 0 || function != 1) return;
    // What the solo opened closes again, as the console options have it.
    const auto misc = ConsoleMapGlobals().ConsoleRec.MiscOptions;
    if (LCDButtonDisplayedInsert && (misc & 8)) DisplayInserted(false);
    if (LCDButtonDisplayedOutput && (misc & 4)) DisplayOutputEffect(false);
    if (GotFourierRouting && NumFourierRoutes > 0) {
        // The last recorded route is the one passed on; the count above zero keeps the index
        // valid.
        const auto& [module, route] = FourierRouting[static_cast<size_t>(NumFourierRoutes - 1)];
        Display_GEQ_FX_Waves(module, route, 0);
    }
    // The aux sends the solo showed close when the aux nodes form still shows this channel.
    if (!LCDButtonDisplayedAuxSends || !(misc & 0x100)) return;
    tChannel* shown = ExpandedFormCalls().AuxNodesSendsChannel();
    tChannel* top = GetOnTopChannel();
    // For a buss of the aux outputs the main channel is compared, not the one on top of the strip.
    if (top && top->ChannelGroup() == ctBusses && top->MainChannelGroup() == ctAuxOutputs) top = GetMainChannel(*top);
    if (shown && shown == top) DisplayAllAuxSends(false);
}

// ---- Timers ----

void TChannelForm::PopupTimerEvent(TObject*) {
    tChannelFormScreen& screen = KeysScreen(nWS);
    // Returns true when the form was there and the tick was used, so only one form of each pair is
    // counted per tick. False lets the caller try the second form.
    auto countDown = [](int32_t& Count, TTouchForm* Form, bool NeedsVisible) {
        if (!Form || (NeedsVisible && !Form->Visible())) return false;
        if (--Count <= 0) {
            Count = 0;
            Form->Close();
        }
        return true;
    };
    // If neither EQ form is visible the count is dropped to zero, as a count left over would keep
    // the timer running. The dynamics forms below need only exist.
    if (EQPopupTimerCount > 0 && !countDown(EQPopupTimerCount, screen.EQForm, true) &&
        !countDown(EQPopupTimerCount, screen.VantleEQForm, true))
        EQPopupTimerCount = 0;
    if (DynamicsPopupTimerCount > 0 && !countDown(DynamicsPopupTimerCount, screen.DynamicsForm, false) &&
        !countDown(DynamicsPopupTimerCount, screen.VantleDynamicsForm, false))
        DynamicsPopupTimerCount = 0;
    // The gain count is included, so the timer runs on until all three are zero.
    if (GainPopupTimerCount + DynamicsPopupTimerCount + EQPopupTimerCount == 0) PopupTimer->SetEnabled(false);
}

// ---- Small surface operations ----

bool TChannelForm::IsAssigned() const {
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    return bank && bank->AssignedStrip >= 1 && bank->AssignedStrip <= 12 && StripFormOn(nWS, bank->AssignedStrip) == this;
}

// For console type 26 screen 0 belongs to surface 3; every other screen number is also its surface
// number.
int32_t TChannelForm::SurfaceForScreen(int32_t aScreen) const {
    return Session().ConsoleType == 26 && aScreen == 0 ? 3 : aScreen;
}

// Maps several switch parameters onto 56 or 57 and keeps the upper bytes: 0x0509 becomes 0x0538
// and 0x050E becomes 0x0539. Other IDs come back unchanged.
uint32_t TChannelForm::RowSwitchID(uint32_t ID) {
    // Relative dynamics addresses only: band 0, channel 0.
    if ((ID >> 16) != 0 || static_cast<uint8_t>(ID >> 8) != 5) return ID;
    switch (static_cast<uint8_t>(ID)) {
    case 9: case 77: case 81: return (ID & 0xFFFFFF00u) | 56;
    case 14: case 65: case 82: return (ID & 0xFFFFFF00u) | 57;
    default: return ID;
    }
}

} // namespace zx
