/*
 * Puts a channel's sends to the aux outputs on a surface's fader section, one aux per strip. The
 * constructor makes the controls, CreateSends finds them by name, and SetSends binds them to a run
 * of auxes before AssignControllers hands them to the surface. CreateSends has to run before a
 * channel is set, since SetSends relies on its arrays and SendCount. BankPressed moves in blocks
 * of 12 and shares StartBlock and SurfaceBank with DisplayBankLCDs. AuxToMasterFunc separates the
 * single form opened by ShowAuxToMasters from the forms whose strip forms must follow the chosen
 * bank.
 */
#include "expanded_forms/forms/AuxToMasters.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "modules/SendModules.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr uint8_t AtmParLevel = 1, AtmParMute = 6, AtmParNodalSolo = 10, AtmParKlangMode = 11, AtmParName = 255, AtmParMeter = 64;
constexpr uint8_t AtmModMeters = 14;
constexpr int32_t AtmStripLeft = 9, AtmStripPitch = 20;
constexpr uint8_t AtmBankSeparator = 16, AtmLCDPlain = 18, AtmLCDSoloed = 5, AtmBankSelected = 21;
constexpr TColor AtmMuteActive = 0x004F4FFF;

// An address of channel ID itself (its type in byte 3, its number in byte 2).
constexpr uint32_t AtmAbsoluteHeader(uint8_t Parameter, uint8_t Module, uint16_t ID) {
    // The bytes are ORed in, so SectionHeader has to leave bytes 2 and 3 clear here. An ID of
    // 0x0305 adds 0x03000000 and 0x00050000.
    return SectionHeader(Parameter, Module) | uint32_t{static_cast<uint8_t>(ID >> 8)} << 24 |
           uint32_t{static_cast<uint8_t>(ID)} << 16;
}

// Mode 0 and modes past the table both give an empty text, so the result can go to an LCD
// unchecked.
const char* AtmWidthName(uint8_t StereoMode) {
    static constexpr std::array<const char*, 9> names{"", "Mo", "St", "Lc", "Ls", "5.0", "5.1", "6.1", "7.1"};
    return StereoMode < names.size() ? names[StereoMode] : "";
}

// Null when there is no global surface, so AssignControllers tests the section before it walks the
// strips.
tSurfaceSection* AtmFaderSectionOf(int32_t Surface) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetFaderSection(Surface) : nullptr;
}

} // namespace

// Returns the pointer by reference so that opening, closing and destruction can set or clear the
// same slot.
TAuxToMastersForm*& AuxToMastersForm() {
    static TAuxToMastersForm* form = nullptr;
    return form;
}

// The reset only forgets the pointer; it does not free the form.
[[maybe_unused]] const bool AuxToMastersResetRegistered =
    RegisterUnitReset("AuxToMasters", [] { AuxToMastersForm() = nullptr; });

TAuxToMastersForm::~TAuxToMastersForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (AuxToMastersForm() == this) AuxToMastersForm() = nullptr;
    // The screens hold their own pointers to such forms, apart from the global one, and only
    // entries that point at this form are cleared.
    for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
        if (screen.AuxToMastersForm == this) screen.AuxToMastersForm = nullptr;
}

// The headers given to the controls here carry no aux number yet; SetSends replaces them once a
// channel and a first aux are known. The component names matter, because CreateSends looks the
// controls up by exactly these strings.
TAuxToMastersForm::TAuxToMastersForm(TComponent* AOwner, bool auxToMaster, int32_t surfaceIndex) : TChannelForm(AOwner) {
    nWS = static_cast<uint8_t>(surfaceIndex);
    AuxToMasterFunc = auxToMaster;
    SetName("AuxToMastersForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    // The caption, separator and close button come from the base form and are hidden, not freed,
    // so base code can still use them.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel, CloseButton})
        if (c) c->SetVisible(false);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    auto change = [this](TObject* S) { ControllerChange(S); };
    for (int32_t i = 0; i < Strips; ++i) {
        const std::string n = std::to_string(i + 1);
        const int32_t x = AtmStripLeft + AtmStripPitch * i;
        auto* klang = MakeButton(this, "Klang" + n + "Button", "", x, 2, 13, 11, false);
        klang->SetColor(clPurple);
        klang->Font().SetHeight(-9);
        klang->MessageHeader = SectionHeader(AtmParKlangMode, mtAuxSend);
        klang->OnValueChange = [this](TObject* S) { KlangModeButtonValueChange(S); };
        auto* mute = MakeButton(this, "AuxSend" + n + "MuteButton", "", x, 16, 13, 13, false);
        mute->SetColor(clWhite);
        mute->SetActiveColour(AtmMuteActive);
        mute->MessageHeader = SectionHeader(AtmParMute, mtAuxSend);
        auto* solo = MakeButton(this, "AuxSend" + n + "SoloButton", "", x, 24, 13, 13, false);
        solo->MessageHeader = SectionHeader(AtmParMute, mtAuxSend);
        auto* fader = MakeControl<tVSlider32>(this, "AuxSend" + n + "Fader", "", x, 30, 15, 140);
        // The curve runs from -150 to 10. Its lower end is the value ControllerChange takes as a
        // send that is fully down.
        fader->SetCurveType(cv_Log10);
        fader->SetCurveMin(-150);
        fader->SetCurveMax(10);
        fader->SetCurveValue(-150);
        fader->MessageHeader = SectionHeader(AtmParLevel, mtAuxSend);
        auto* label = MakeControl<tPXLabel32>(this, "Aux" + n + "Label", "", x, 176, 15, 11);
        // The name belongs to the aux output and not to the channel on show, hence the absolute
        // address. Number 0 stands in until SetSends fills in the aux.
        label->MessageHeader = AtmAbsoluteHeader(AtmParName, mtBussTrim, uint16_t{ctAuxOutputs} << 8);
        label->TouchRect = {};
        // The designed meters sit beside their faders, from the faders' foot up.
        auto* meter = MakeControl<tVMeter32>(this, "InputMeter" + n, "", x + 14, 125, 6, 45);
        meter->SetCurveMin(0);
        meter->SetCurveMax(255);
        meter->MessageHeader = SectionHeader(AtmParMeter, AtmModMeters);
        meter->TouchRect = {};
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{mute, solo, fader}) c->OnChange = change;
        // The KLANG button has two handlers: user changes go through ControllerChange like the
        // other controls, while a changed value reaches KlangModeButtonValueChange and rebinds the
        // sends.
        klang->OnChange = change;
    }
    InputChannelLabel = MakeControl<tPXLabel32>(this, "InputChannelLabel", "", 104, 192, 41, 11);
    InputChannelLabel->MessageHeader = SectionHeader(AtmParName, mtInput);
    InputChannelLabel->TouchRect = {};
}

// A control that is not found leaves a null entry, which is why later code tests the entries.
// Without a console SendCount is 0, so SetSends finds no aux and disconnects the strips.
void TAuxToMastersForm::CreateSends() {
    const tConsole* console = Console();
    SendCount = console ? console->ChannelCount(ctAuxOutputs) : 0;
    for (int32_t i = 0; i < Strips; ++i) {
        const std::string n = std::to_string(i + 1);
        const auto s = static_cast<size_t>(i);
        SendFaders[s] = dynamic_cast<tVSlider32*>(FindComponent("AuxSend" + n + "Fader"));
        SendMutes[s] = dynamic_cast<tPXButton32*>(FindComponent("AuxSend" + n + "MuteButton"));
        SendLabels[s] = dynamic_cast<tPXLabel32*>(FindComponent("Aux" + n + "Label"));
        KlangModes[s] = dynamic_cast<tPXButton32*>(FindComponent("Klang" + n + "Button"));
        SendSolos[s] = dynamic_cast<tPXButton32*>(FindComponent("AuxSend" + n + "SoloButton"));
        ChannelMeter[s][0] = dynamic_cast<tVMeter32*>(FindComponent("InputMeter" + n));
        ChannelMeter[s][1] = nullptr;
    }
    StartBlock = 0;
    // No block has the number -1, so the first BankPressed is not dismissed as a repeat.
    CurrentBlock = -1;
}

// Null entries are normal here: the second meter exists only once a strip has shown a stereo aux.
void TAuxToMastersForm::DisconnectStrip(int32_t i) {
    const auto s = static_cast<size_t>(i);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{SendFaders[s], SendMutes[s], SendLabels[s], SendSolos[s],
                                                                KlangModes[s], ChannelMeter[s][0], ChannelMeter[s][1]})
        if (c) DisconnectControl(*c);
}

// On a null channel the surface is released first, while the base form still holds the old
// channel. With a channel, the AuxToMasterFunc form stays at its current auxes, whereas the other
// kind starts again at the first bank.
void TAuxToMastersForm::SetChannel(tChannel* aChannel) {
    if (!aChannel) AssignControllers(false);
    TChannelForm::SetChannel(aChannel);
    if (Channel) {
        if (AuxToMasterFunc) {
            SetSends(AuxIndex);
        } else {
            StartBlock = 0;
            // Without this, a new channel shown while block 0 is current would make BankPressed
            // return early and leave the old bindings in place.
            CurrentBlock = -1;
            BankPressed(1);
        }
        return;
    }
    for (int32_t i = 0; i < Strips; ++i) {
        DisconnectStrip(i);
        tVMeter32*& second = ChannelMeter[static_cast<size_t>(i)][1];
        // The pointer is a reference into ChannelMeter and must be nulled after the free, because
        // SetSends makes a new right meter only when it finds null.
        if (second) second->Free();
        second = nullptr;
    }
}

void TAuxToMastersForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TChannelForm::FormClose(Sender, Action);
    // The comparison keeps a form that closes late from wiping the pointer to a newer one.
    if (AuxToMastersForm() == this) AuxToMastersForm() = nullptr;
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    if (screen.AuxToMastersForm == this) screen.AuxToMastersForm = nullptr;
}

// The base form picks the parameter from the channel and the send's header, so it can differ from
// send to send. Without a channel the plain level or mute parameter is returned.
int32_t TAuxToMastersForm::GetAuxParameterID(uint32_t aHeader, bool ForSwitch) const {
    if (!Channel) return ForSwitch ? AtmParMute : AtmParLevel;
    return TChannelForm::GetAuxParameterID(*Channel, aHeader, ForSwitch ? 1 : 0);
}

// Releases the surface, rebinds the strips to the auxes from AnIndex on, then assigns the surface
// again. AnIndex counts from 0 while aux numbers count from 1: index 12 puts aux 13 on the first
// strip.
void TAuxToMastersForm::SetSends(int32_t AnIndex) {
    AssignControllers(false);
    AuxIndex = AnIndex;
    // The screen remembers the position only for forms that belong to it, not for the one opened
    // by ShowAuxToMasters.
    if (!AuxToMasterFunc) ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxToMastersIndex = AuxIndex;
    if (!AuxToMasterFunc && Channel && MainChannelForm && MainChannelForm->ChannelLabel)
        ReconnectControl(*InputChannelLabel, MainChannelForm->ChannelLabel->MessageHeader);
    const tConsole* console = Console();
    for (int32_t i = 0; i < Strips; ++i) {
        const auto s = static_cast<size_t>(i);
        tChannel* aux = console && AuxIndex + i < SendCount
                            ? console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(AuxIndex + i + 1))
                            : nullptr;
        if (!aux) {
            // Strips past the last aux must let go of their old bindings, or they would go on
            // controlling the auxes of the previous bank.
            DisconnectStrip(i);
            continue;
        }
        const uint16_t a = aux->DataRec.ID;
        // The low byte of the ID is the aux's number, which the send headers need; the name and
        // meter addresses take the whole ID.
        const auto h = static_cast<uint8_t>(a);
        if (tPXButton32* klang = KlangModes[s]) {
            // Re-binding would otherwise come back as a KLANG switch (and this may run inside
            // the button's own handler, which must stay in place).
            Rebinding = true;
            ReconnectControl(*klang, SectionHeader(AtmParKlangMode, mtAuxSend, h));
            Rebinding = false;
        }
        if (SendSolos[s]) ReconnectControl(*SendSolos[s], SectionHeader(AtmParNodalSolo, mtAuxSend, h));
        // The parameter is left at 0 so that the one chosen for the fader or the mute can be ORed
        // in below.
        const uint32_t send = SectionHeader(0, mtAuxSend, h);
        if (SendFaders[s]) ReconnectControl(*SendFaders[s], send | static_cast<uint32_t>(GetAuxParameterID(send, false)));
        if (SendMutes[s]) ReconnectControl(*SendMutes[s], send | static_cast<uint32_t>(GetAuxParameterID(send, true)));
        if (SendLabels[s]) ReconnectControl(*SendLabels[s], AtmAbsoluteHeader(AtmParName, mtBussTrim, a));
        // The stereo mode serves later as the LCD's meter count and as the index of its width
        // text.
        ChannelMeterCount[s] = aux->DataRec.StereoMode;
        tVMeter32* left = ChannelMeter[s][0];
        if (left) ReconnectControl(*left, AtmAbsoluteHeader(AtmParMeter, AtmModMeters, a));
        tVMeter32*& right = ChannelMeter[s][1];
        // Mode 2 is stereo. The right meter is cloned from the left on first need and listens to
        // the channel named by the aux's BussID.
        if (aux->DataRec.StereoMode == 2 && left) {
            if (!right) {
                right = Make<tVMeter32>(this);
                right->SetParent(this);
                CloneIndicator32(*left, *right);
                right->SetName("InputMeter" + std::to_string(i + 1) + "Right");
            }
            ReconnectControl(*right, AtmAbsoluteHeader(AtmParMeter, AtmModMeters, aux->DataRec.BussID));
        } else if (right) {
            // The right meter is kept for the next stereo aux on this strip and freed only when
            // the channel is cleared.
            DisconnectControl(*right);
        }
    }
    // Must come last: AssignControllers reads the controllers and captions that the rebinding
    // above has just set.
    AssignControllers(true);
}

// Hands the strips' controls to the surface's faders, switches and LCDs, or clears them. It works
// strip by strip, so a partly filled bank leaves its unused faders blank even when Assigned is
// true.
void TAuxToMastersForm::AssignControllers(bool Assigned) {
    // Overrides this form placed earlier are dropped before new ones are made.
    if (TSurfaceForm* surface = SurfaceFormOf(nWS)) surface->ReleaseSurfaceFaderOverrides(this);
    tSurfaceSection* section = AtmFaderSectionOf(nWS);
    if (section)
        for (int32_t p = 0; p < Strips; ++p) {
            const auto s = static_cast<size_t>(p);
            tSurfaceFader* fader = section->GetFader(p);
            tSurfaceSwitch* mute = section->GetMuteSwitch(p);
            tSurfaceSwitch* solo = section->GetSoloSwitch(p);
            tSurfaceLCD* lcd = section->GetChannelLCD(p);
            // Strip forms count from 1, the section's faders from 0.
            const TChannelForm* strip = StripFormOn(nWS, p + 1);
            // A strip is live only with a bound fader and a strip form behind it. A blank strip
            // form is enough for the AuxToMasterFunc form, but not for the other kind.
            const bool live = Assigned && Channel && SendFaders[s] && SendFaders[s]->TagController && strip &&
                              (AuxToMasterFunc || !dynamic_cast<const TBlankChannelForm*>(strip));
            if (!live) {
                tSurfaceAssigner::AssignFader(fader, false, nullptr);
                // Sends the unassigned fader to its bottom position, so it does not keep showing
                // the last send's level.
                if (fader) fader->SetPosition(0);
                tSurfaceAssigner::AssignSwitch(mute, nullptr);
                tSurfaceAssigner::AssignSwitch(solo, nullptr);
                for (int32_t t = 1; t <= 3; ++t) tSurfaceAssigner::AssignLCD(lcd, t, nullptr);
                ClearLCD(lcd);
                continue;
            }
            tSurfaceAssigner::AssignFader(fader, false, SendFaders[s]);
            tSurfaceAssigner::AssignSwitch(mute, SendMutes[s]);
            tSurfaceAssigner::AssignSwitch(solo, SendSolos[s]);
            tSurfaceAssigner::AssignLCD(lcd, 1, InputChannelLabel);
            tSurfaceAssigner::AssignLCD(lcd, 2, SendLabels[s]);
            tSurfaceAssigner::AssignLCD(lcd, 3, SendFaders[s]);
            // The fader and switches are already assigned at this point; only the drawing needs an
            // LCD.
            if (!lcd) continue;
            const bool soloed = SendSolos[s] && SendSolos[s]->Value() == 1;
            const uint8_t colour = soloed ? AtmLCDSoloed : AtmLCDPlain, background = soloed ? AtmLCDSoloed : 0;
            // Not null here, since the live test above required it.
            const tController* level = SendFaders[s]->TagController;
            DrawChannelLCD(*lcd, InputChannelLabel->Caption(), SendLabels[s] ? SendLabels[s]->Caption() : "",
                           GetStringValue(*level, false, level->OutputValue).str(), AtmBankSeparator, colour, false, false,
                           false, false);
            SetLCDBorderColourIndex(lcd, AtmLCDPlain, true);
            SetLCDBackgroundColourIndex(lcd, background, true);
            lcd->SetMeterCount(ChannelMeterCount[s]);
            lcd->SendText(1, 0, AtmWidthName(ChannelMeterCount[s]));
        }
    DisplayBankLCDs(Assigned);
}

// Labels the four bank keys with the blocks from StartBlock on. Block 1 reads "Aux Send 13-24";
// the upper number is always a full block's, even if fewer auxes exist.
void TAuxToMastersForm::DisplayBankLCDs(bool Assigned) {
    tSurfaceSection* section = AtmFaderSectionOf(nWS);
    // Bit 0x08 of the LCD options picks the thin arrow for the selected bank.
    const bool thin = (ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x08) != 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t b = StartBlock + i;
        const bool exists = b < BlockCount();
        if (exists && Channel && Assigned) {
            const std::string title = "Aux Send " + std::to_string(12 * b + 1) + "-" + std::to_string(12 * b + 12);
            // SurfaceBank counts from 1, the loop from 0.
            const bool selected = SurfaceBank - 1 == i;
            const uint8_t colour = selected ? AtmBankSelected : AtmLCDPlain;
            const TBitmap32* image = SurfaceFormCalls().Image(
                selected ? (thin ? tSurfaceFormImage::LCDThinArrow : tSurfaceFormImage::LCDArrow)
                         : tSurfaceFormImage::LCDNoArrow);
            if (AuxToMasterFunc)
                DrawBitmapLCD(GetBankLCD(section, i), title, InputChannelLabel->Caption(), AtmBankSeparator, colour, image);
            else if (TObject* key = SurfaceFormCalls().BankKey(nWS, i + 1))
                DrawBitmapLCDComponent(key, title, InputChannelLabel->Caption(), AtmBankSeparator, colour, image);
        } else if (!exists && AuxToMasterFunc) {
            ClearLCD(GetBankLCD(section, i));
        } else if (TObject* key = SurfaceFormCalls().BankKey(nWS, i + 1)) {
            DrawBitmapLCDComponent(key, "", "", 0, 0, nullptr);
        }
    }
}

// nBank is the key, counted from 1, within the four blocks that begin at StartBlock. With
// StartBlock 4, key 2 gives block 5, so SetSends gets index 60 and shows auxes from 61. Blocks
// past the end and the current block are ignored.
void TAuxToMastersForm::BankPressed(int32_t nBank) {
    const int32_t b = nBank + StartBlock - 1;
    if (b >= BlockCount() || b == CurrentBlock) return;
    CurrentBlock = b;
    // Has to be set before SetSends, which ends by drawing the bank LCDs and marks the selected
    // one from SurfaceBank.
    SurfaceBank = nBank;
    SetSends(12 * b);
    if (AuxToMasterFunc) return;
    // The strip forms on the screen show sends too, and are told to assign theirs again for the
    // new bank.
    for (int32_t strip = 1; strip <= Strips; ++strip)
        if (TChannelForm* f = StripFormOn(nWS, strip)) f->AssignChannelAuxSends(strip);
    DisplayBankLCDs(true);
    ExternalCalls().MarkRemoteLayoutChanged("AuxSendsToFaders");
}

// Brings the bank holding a 0-based send into view. Send 65 gives StartBlock 4 and key 2, which is
// block 5 with sends 60 to 71. An index outside the sends changes nothing.
void TAuxToMastersForm::UpdateAuxSendIndex(int32_t sendIndex) {
    if (sendIndex < 0 || sendIndex > SendCount - 1) return;
    StartBlock = (sendIndex / 48) * 4;
    BankPressed((sendIndex / 12) % 4 + 1);
}

// Rebinds the same auxes so that the fader and mute parameters are chosen afresh. BankPressed
// would not do, as it returns when the block is unchanged.
void TAuxToMastersForm::KlangSwitched() {
    SetSends(AuxIndex);
    if (AuxToMasterFunc) return;
    for (int32_t strip = 1; strip <= Strips; ++strip)
        if (TChannelForm* f = StripFormOn(nWS, strip)) f->AssignChannelAuxSends(strip);
}

// Ignores its arguments and recolours the strips' LCDs from their solo buttons, leaving the texts
// alone.
void TAuxToMastersForm::DisplayChannelLCD(int32_t, int32_t) {
    tSurfaceSection* section = AtmFaderSectionOf(nWS);
    for (int32_t i = 0; i < Strips; ++i) {
        tSurfaceLCD* lcd = GetChannelLCD(section, i);
        if (!lcd) continue;
        const tPXButton32* solo = SendSolos[static_cast<size_t>(i)];
        const bool soloed = solo && solo->Value() == 1;
        SetLCDBackgroundColourIndex(lcd, soloed ? AtmLCDSoloed : 0, true);
        SetLCDScreenColour(lcd, soloed ? AtmLCDSoloed : AtmLCDPlain);
    }
}

void TAuxToMastersForm::ControllerChange(TObject* Sender) {
    TChannelForm::ControllerChange(Sender);
    const tController* level = BoundController(dynamic_cast<const TControl*>(Sender));
    // Faders bound to some other parameter by GetAuxParameterID stop here.
    if (!level || level->ID.Parameter != AtmParLevel || level->ID.Module != mtAuxSend) return;
    // Raising a switched-off send from -150 switches it on.
    if (level->OutputValue != -150.0f || level->NextValue <= -150.0f) return;
    const auto* send = dynamic_cast<const tAuxSendModule*>(level->Parent);
    // Only a send that is off gets the update, so one already on is not switched again.
    if (send && send->OnControl && send->OnControl->OutputValue == 0) UpdateController(*send->OnControl, 1);
}

void TAuxToMastersForm::KlangModeButtonValueChange(TObject*) {
    // The flag is up while SetSends rebinds the buttons; without it the rebinding would call
    // SetSends again from within itself.
    if (!Rebinding) KlangSwitched();
}

// A controller opens the form on surface 0, or moves the open one to that controller's channel;
// null closes it and gives the faders back to the current bank.
void ShowAuxToMasters(tController* Controller) {
    TAuxToMastersForm*& form = AuxToMastersForm();
    if (!Controller) {
        if (!form) return;
        TAuxToMastersForm* closing = form;
        // Cleared before Close, so code that runs during closing no longer finds the form through
        // the global pointer.
        form = nullptr;
        closing->Close();
        if (TSurfaceForm* surface = SurfaceFormOf(0)) surface->SwitchSurfaceBank(0, BankLayoutCurrentPosition(0));
        DisplayLayerAndBankLCDs(0);
        return;
    }
    if (!form) form = CreateForm<TAuxToMastersForm>(Application().MainForm(), true, 0);
    form->SetChannel(Controller->GetChannel());
}

} // namespace zx
