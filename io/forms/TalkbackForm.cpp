// The talkback panel and the talk-to editor.
#include "io/forms/TalkbackForm.h"

#include <algorithm>
#include <string>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/OutputFrame.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "io/forms/PanelControls.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr int32_t TalkbackFormPanelWidth = 420, TalkbackFormPanelHeight = 260, DimTop = 200;
constexpr uint8_t ModTBTrim = 33, ModInput = 1;
constexpr uint8_t ParamTalkSwitch = 61, ParamTalkAuto = 227, ParamName = 255, ParamTalkBusses = 10;
constexpr uint8_t ParamTrim = 1, ParamMicGain = 134, ParamAltInput = 14;
constexpr uint8_t ParamAuxTalk = 234, ParamGroupTalk = 230, ParamMatrixTalk = 229;

// Holds the one pointer to the current panel. It is returned by reference, so the constructor,
// destructor, FormClose and the unit reset assign through it; null means no panel is registered.
TTalkbackForm*& TalkbackFormPanelForm() {
    static TTalkbackForm* f = nullptr;
    return f;
}

// The reset callback only forgets the pointer; it neither closes nor deletes the form.
[[maybe_unused]] const bool TalkbackFormResetRegistered = RegisterUnitReset("TalkbackForm", [] { TalkbackFormPanelForm() = nullptr; });

// Gives the tick count that TalkButtonTouch and TalkButtonRelease pass to Latch, so both ends of a
// press are timed by the same counter.
uint32_t Clock() { return Shared().ConsoleTickCounter.load(); }

// Null when there is no global surface. The callers test for that and then leave the hardware
// alone, so the panel also works on screen only.
tMasterSection* ConsoleMasterSection() {
    tSurface* s = GlobalSurface();
    return s ? s->MasterSection() : nullptr;
}

// The talkback LCD's mode and the text slots of talk busses A..D (first row).
constexpr uint8_t TalkbackLCDContext = 32, TalkbackLCDRow = 1;
// The slot numbers are not consecutive (8 is left out), so a buss index has to go through this
// table: buss C, index 2, is written to slot 9.
constexpr int32_t TalkbackLCDSlots[4] = {6, 7, 9, 10};

} // namespace

// ==== The talkback panel ====

TTalkbackForm::TTalkbackForm(TComponent* AOwner) : TChannelForm(AOwner) {
    // The panel's keys and controls take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetName("TalkbackForm");
    SetTitle("Talkback");
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    // The dim rotary starts at DimTop + 4 = 204, below the 200 high panel of the other consoles.
    // Only a broadcast console gets the full 260 that shows the dim row.
    SetBounds(0, 52, TalkbackFormPanelWidth, broadcast ? TalkbackFormPanelHeight : DimTop);
    const char letters[] = {'A', 'B', 'C', 'D'};
    for (int32_t i = 0; i < TalkBussCount; ++i) {
        const auto k = static_cast<size_t>(i);
        const std::string l(1, letters[i]);
        const int32_t x = 10 + i * 76;
        // Talk buss A is the form's own channel; the others are addressed by type and index.
        const uint8_t type = i == 0 ? 0 : ctTalkbackOutputs;
        // The index becomes the band of the control address and also sets the column: buss C has
        // index 2 and x = 10 + 2 * 76 = 162.
        const auto index = static_cast<uint8_t>(i);
        TalkButtons[k] = MakeControl<tPXButton32>(this, "Talk" + l + "Button", l, x, 60, 70, 40,
                                                  Address(type, index, ModTBTrim, ParamTalkSwitch));
        AutoTalkButtons[k] = MakeControl<tPXButton32>(this, "AutoTalk" + l + "Button", "auto", x, 104, 70, 22,
                                                      Address(type, index, ModTBTrim, ParamTalkAuto));
        // Unlike the talk buttons, the two labels of buss A are also addressed by type and index,
        // not through the form's own channel.
        TalkLabels[k] = MakeControl<tPXLabel32>(this, "Talk" + l + "Label", "", x, 40, 70, 16,
                                                Address(ctTalkbackOutputs, index, ModTBTrim, ParamName));
        TalkToAuxLabels[k] = MakeControl<tPXLabel32>(this, "TalkToAux" + l + "Label", "", x, 130, 70, 16,
                                                     Address(ctTalkbackOutputs, index, ModTBTrim, ParamTalkBusses));
        // HelpContext carries the buss index. The touch handlers add it to FirstTalkBussID to find
        // the channel and use it again to place the popup.
        TalkToAuxLabels[k]->HelpContext = i;
        TalkButtons[k]->Tag = i;
        TalkButtons[k]->SetLatching(true);
        TalkButtons[k]->DownNotify = true;
        TalkButtons[k]->OnTouch = [this](TObject* S) { TalkButtonTouch(S); };
        TalkButtons[k]->OnRelease = [this](TObject* S) { TalkButtonRelease(S); };
        // Talk buttons report their changes through TalkControllerChange, which TalkButtonRelease
        // also calls itself after switching a button off.
        TalkButtons[k]->OnChange = [this](TObject* S) { TalkControllerChange(S); };
        AutoTalkButtons[k]->SetLatching(true);
        AutoTalkButtons[k]->OnChange = [this](TObject* S) { ControllerChange(S); };
        TalkToAuxLabels[k]->OnTouch = [this](TObject* S) { TalkToAuxLabelTouch(S); };
        TalkLabels[k]->HelpContext = i;
        TalkLabels[k]->OnTouch = [this](TObject* S) { TalkLabelTouch(S); };
        // A changed buss name rewrites all four LCD slots. The sender is not needed, because
        // DisplayChannelLCD reads every caption again.
        TalkLabels[k]->OnValueChange = [this](TObject*) { DisplayChannelLCD(nWS, nStrip); };
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{TalkLabels[k], TalkToAuxLabels[k]}) {
            // The touch area grows by 8 on each side, from 70 by 16 to 86 by 32, while the drawn
            // label keeps its size.
            TRect r = c->BoundsRect();
            InflateRect(r, 8, 8);
            c->TouchRect = r;
        }
    }
    TalkInputLabel = MakeControl<tPXLabel32>(this, "TalkInputLabel", "", 320, 40, 90, 16,
                                             Address(ctTalkbackInput, 0, ModInput, 0));
    // This button is made only for its value: zero selects band 0 of the talkback input and
    // anything else band 1. TalkInputLabelValueChange and TBAltTallyButtonValueChange read it to
    // build their addresses.
    TBAltTallyButton = MakeControl<tPXButton32>(this, "TBAltTallyButton", "", 0, 0, 10, 10,
                                                Address(ctTalkbackInput, 0, ModInput, ParamAltInput));
    TBAltTallyButton->SetVisible(false);
    // The gain and its readout start on the trim of band 0. TalkInputLabelValueChange moves both
    // to another address once the routed socket or the band calls for it.
    TalkGain = MakeControl<tRotary32>(this, "TalkGain", "", 330, 60, 48, 48, Address(ctTalkbackInput, 0, ModInput, ParamTrim));
    TalkGainReadout = MakeControl<tPXLabel32>(this, "TalkGainReadout", "0.0", 330, 110, 48, 14,
                                              Address(ctTalkbackInput, 0, ModInput, ParamTrim));
    MicLabel = MakeControl<tPXLabel32>(this, "MicLabel", "trim", 330, 126, 48, 14);
    TalkMeter51 = MakeControl<tVMeter32>(this, "TalkMeter51", "", 392, 60, 8, 90, Address(ctTalkbackInput, 0, ModInput, 32));
    SpeakerDimGain = MakeControl<tRotary32>(this, "SpeakerDimGain", "", 10, DimTop + 4, 40, 40,
                                            Address(ctMonitoring, 0, 24, 32));
    SpeakerDimReadout = MakeControl<tPXLabel32>(this, "SpeakerDimReadout", "", 56, DimTop + 16, 48, 14,
                                                Address(ctMonitoring, 0, 24, 32));
    SpeakerDimGain->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Touching the talk dim or its readout hands the touch-turn encoder to the rotary.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{SpeakerDimGain, SpeakerDimReadout})
        c->OnTouch = [this](TObject*) {
            // The encoder is assigned only when another control holds it, so touching the dim
            // again leaves a running assignment untouched.
            if (TouchTurnerCalls().TouchTurnerControl() != SpeakerDimGain) TouchTurnerCalls().TouchTurnerAssign(SpeakerDimGain, nullptr);
        };
    TalkGain->OnChange = [this](TObject* S) { ControllerChange(S); };
    TalkInputLabel->OnValueChange = [this](TObject* S) { TalkInputLabelValueChange(S); };
    TalkInputLabel->OnTouch = [this](TObject* S) { TalkInputLabelTouch(S); };
    // A change here moves the route label to the other band, and that in turn moves the gain.
    TBAltTallyButton->OnValueChange = [this](TObject* S) { TBAltTallyButtonValueChange(S); };
    if (broadcast) {
        // The readout takes the touches of the dim, from the rotary's left edge.
        TRect r = SpeakerDimReadout->BoundsRect();
        // With the rotary at 10 and the readout at 56, 216 sized 48 by 14, the touch area becomes
        // left 0, top 206, right 104, bottom 240, which covers most of the rotary as well.
        r.Left = SpeakerDimGain->Left() - 10;
        r.Top -= 10;
        r.Bottom += 10;
        SpeakerDimReadout->TouchRect = r;
        // The empty rectangle takes the rotary out of touch handling, so it does not compete with
        // the enlarged area of the readout.
        SpeakerDimGain->TouchRect = TRect{};
        // No automation: only talk buss D keeps its auto-talk button.
        for (int32_t i = 0; i < 3; ++i) AutoTalkButtons[static_cast<size_t>(i)]->SetVisible(false);
    } else {
        SpeakerDimGain->SetVisible(false);
        SpeakerDimReadout->SetVisible(false);
    }
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { TalkbackCloseButtonChange(S); };
    // Registered last, when the controls exist, since TalkbackForm() and the panel command reach
    // the form through this pointer.
    TalkbackFormPanelForm() = this;
}

TTalkbackForm::~TTalkbackForm() {
    // The comparison matters when another panel has registered itself meanwhile: destroying this
    // one must not unregister that one.
    if (TalkbackFormPanelForm() == this) TalkbackFormPanelForm() = nullptr;
}

void TTalkbackForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // Replaces the left edge of 0 set in the constructor so that the right edge lies at 1518: a
    // width of 420 gives a left edge of 1098.
    SetBounds(1518 - Width(), 52, Width(), Height());
}

// Takes the header apart byte by byte: type in the top byte, then band, module and parameter.
// Types other than the talkback input go to the base class. For the talkback input the channel is
// looked up in the console, because the form's own channel is a talk buss. The result is null when
// the console, channel or module is missing.
tController* TTalkbackForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    if ((aMessageHeader >> 24) != ctTalkbackInput) return TChannelForm::GetMessageHeaderController(aMessageHeader);
    tConsole* console = Console();
    tChannel* input = console ? console->FindChannelID(TalkbackInputID) : nullptr;
    tModule* m = input ? input->FindModule(static_cast<uint8_t>(aMessageHeader >> 8), 0) : nullptr;
    return m ? m->FindController(static_cast<uint8_t>(aMessageHeader >> 16), static_cast<uint8_t>(aMessageHeader)) : nullptr;
}

// The base call comes first because the two calls after it test Channel. The input label is
// refreshed by hand since its caption, the gain address and the mic or trim text are all worked
// out from the route.
void TTalkbackForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    TalkInputLabelValueChange(TalkInputLabel);
    AssignChannelStrip(0, 1);
}

// The surface and strip are stored before the master section is looked up, so they are kept even
// without hardware. nWS later picks the screen slot on which the popups open.
void TTalkbackForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
    tMasterSection* m = ConsoleMasterSection();
    if (!m) return;
    for (int32_t i = 0; i < TalkBussCount; ++i)
        tSurfaceAssigner::AssignSwitch(m->GetTalkbackSwitch(i), Channel ? TalkButtons[static_cast<size_t>(i)] : nullptr);
    // With no channel the switches and the rotary are assigned null, so the hardware does not stay
    // tied to controls that have nothing to drive.
    tSurfaceAssigner::AssignRotary(m->GetTalkbackRotary(), Channel ? TalkGain : nullptr);
    AssignChannelLCD(Surface, Strip);
}

void TTalkbackForm::AssignChannelLCD(int32_t Surface, int32_t Strip) {
    tMasterSection* m = ConsoleMasterSection();
    tSurfaceLCD* lcd = m ? m->GetTalkbackLCD() : nullptr;
    if (!lcd) return;
    // The context is set before any text is sent, so the names are written with the LCD already in
    // the talkback mode.
    lcd->SetContext(TalkbackLCDContext);
    DisplayChannelLCD(Surface, Strip);
}

// Both parameters are ignored: there is one talkback LCD, whatever strip is asked for. Without a
// channel each slot gets just its prefix, such as "a: ", which replaces the previous name.
void TTalkbackForm::DisplayChannelLCD(int32_t, int32_t) {
    tMasterSection* m = ConsoleMasterSection();
    tSurfaceLCD* lcd = m ? m->GetTalkbackLCD() : nullptr;
    if (!lcd) return;
    const char* const prefixes[] = {"a: ", "b: ", "c: ", "d: "};
    for (size_t i = 0; i < 4; ++i)
        lcd->SendText(TalkbackLCDSlots[i], TalkbackLCDRow, prefixes[i] + (Channel ? TalkLabels[i]->Caption() : std::string()));
}

// Puts the button on for as long as it is held, whatever its state was. A button that was off
// arrives with value 1, so wasOn is false; one that was on arrives with 0, so wasOn is true. Both
// leave with 1, and the release decides whether that stays.
void TTalkbackForm::TalkButtonTouch(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // The touch advanced the value: 1 means it was off.
    const bool wasOn = b->Value() == 0;
    Latch.Touch(wasOn, Clock());
    b->SetValue(1);
}

void TTalkbackForm::TalkButtonRelease(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // The touch count is tested first, so while another finger still holds the button the latch is
    // not told of a release. A true result from Latch.Release keeps the button on.
    if (b->TouchCount != 0 || Latch.Release(Clock())) return;
    b->SetValue(0);
    // The off state set here goes down the same path as a change made by the user, so the
    // controller learns that talk has ended.
    TalkControllerChange(b);
}

void TTalkbackForm::TalkControllerChange(TObject* Sender) { PanelControllerChange(*this, *static_cast<tIndicator32*>(Sender)); }

// Rebuilds everything that depends on the input's route: the socket name, the gain address and the
// mic or trim text. No route controller, or a word of zero or less, gives an empty name and the
// trim.
void TTalkbackForm::TalkInputLabelValueChange(TObject*) {
    const tController* route = TalkInputLabel->TagController;
    const int32_t word = route ? SingleBits(route->OutputValue) : 0;
    tConsole* console = Console();
    TalkInputLabel->SetCaption(console && word > 0 ? console->FindSocketName(word) : std::string());
    const auto band = static_cast<uint8_t>(TBAltTallyButton->Value() != 0 ? 1 : 0);
    // The upper 16 bits of the word hold the socket type: 0x00030005 hands 3 to SocketType. The
    // cast to unsigned keeps the shift free of sign bits.
    const bool mic = word > 0 && SocketHasMicPreAmp(SocketType(static_cast<uint16_t>(static_cast<uint32_t>(word) >> 16)));
    const uint32_t gain = Address(ctTalkbackInput, band, ModInput, mic ? ParamMicGain : ParamTrim);
    // Reconnecting is skipped when the address is unchanged, for example when one mic socket
    // replaces another on the same band. The rotary and its readout move together so that they
    // show the same controller.
    if (TalkGain->MessageHeader != gain && Channel) {
        ReconnectControl(*TalkGain, gain);
        ReconnectControl(*TalkGainReadout, gain);
    }
    MicLabel->SetCaption(mic ? "mic" : "trim");
}

// The label is reconnected before the refresh, because TalkInputLabelValueChange reads the route
// from the label's TagController. In the other order the name and gain would still follow the old
// band.
void TTalkbackForm::TBAltTallyButtonValueChange(TObject*) {
    const uint32_t route = Address(ctTalkbackInput, static_cast<uint8_t>(TBAltTallyButton->Value() != 0 ? 1 : 0), ModInput, 0);
    if (Channel) ReconnectControl(*TalkInputLabel, route);
    TalkInputLabelValueChange(TalkInputLabel);
}

void TTalkbackForm::TalkToAuxLabelTouch(TObject* Sender) {
    auto* label = static_cast<tPXLabel32*>(Sender);
    const auto id = static_cast<uint16_t>(FirstTalkBussID + label->HelpContext);
    // Must be worked out before ClosePopups, which clears both values. The form is tested as well
    // as the number because RoutingChannelID is shared with the outputs panel: the same buss may
    // be open there instead.
    const bool same = TalkToAuxForm && RoutingChannelID == id;
    ClosePopups();
    // A second touch on the same label ends here with the editor closed, which makes the label a
    // toggle.
    if (same) return;
    tConsole* console = Console();
    tChannel* buss = console ? console->FindChannelID(id) : nullptr;
    if (!buss) return;
    TalkToAuxForm = CreateForm<TTalkToAuxSetupForm>(Owner());
    TalkToAuxForm->SetVarPointer(&TalkToAuxForm);
    TalkToAuxForm->SetChannel(buss);
    // The popup is shifted by the label's distance from the first one: buss C opens 2 * 76 = 152
    // to the right of the panel's left edge.
    const int32_t x = Left() + (TalkLabels[1]->Left() - TalkLabels[0]->Left()) * label->HelpContext;
    // The popup overlaps the panel's foot by 4. If it would pass 2048 it goes above the panel
    // instead, raised by a further label height.
    int32_t y = Top() + Height() - 4;
    if (y + TalkToAuxForm->Height() > 2048) y = Top() - TalkToAuxForm->Height() - label->Height();
    TalkToAuxForm->SetBounds(x, y, TalkToAuxForm->Width(), TalkToAuxForm->Height());
    TalkToAuxForm->Show();
    TalkToAuxForm->BringToFront();
    // Set last, because ClosePopups has just zeroed it. The next touch compares against this
    // number.
    RoutingChannelID = id;
}

void TTalkbackForm::TalkLabelTouch(TObject* Sender) {
    auto* label = static_cast<tPXLabel32*>(Sender);
    const auto id = static_cast<uint16_t>(FirstTalkBussID + label->HelpContext);
    // An outputs panel that exists but is hidden does not count as open, so a touch then opens a
    // new one instead of only closing.
    const bool same = OutputsForm() && OutputsForm()->Visible() && RoutingChannelID == id;
    ClosePopups();
    if (same) return;
    tConsole* console = Console();
    tChannel* buss = console ? console->FindChannelID(id) : nullptr;
    if (!buss) return;
    TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(tExpandedPanel::ChannelOutputs, Owner());
    if (!panel) return;
    // The slot is shared by the feeds panels of one screen, so a panel already registered there is
    // closed first, whoever opened it. The modulo keeps the index within the array.
    TTouchForm*& slot = ChannelFormGlobals().Screens[static_cast<size_t>(nWS) % ChannelFormScreens].FeedsForm;
    if (slot) slot->Close();
    RegisterScreenForm(slot, panel);
    FOutputsForm = panel;
    // The token is stored with the pointer, since the panel can be closed from elsewhere.
    // OutputsForm() hands the pointer out only while the token is alive.
    FOutputsAlive = panel->AliveToken();
    panel->SetParent(Parent());
    ExpandedFormCalls().PanelOpened(*panel, tExpandedPanel::ChannelOutputs, *this, 0);
    // The panel arrives as a plain touch form, so strip and channel are set only if it really is a
    // channel form. The strip is given first, so the screen is known when the channel arrives.
    if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
        f->AssignChannelStrip(nWS, 0);
        f->SetChannel(buss);
    }
    const int32_t x = Left() + (TalkLabels[1]->Left() - TalkLabels[0]->Left()) * label->HelpContext;
    int32_t y = Top() + Height() - 4;
    if (y + panel->Height() > 2048) y = Top() - panel->Height() - label->Height();
    panel->SetBounds(x, y, panel->Width(), panel->Height());
    panel->Show();
    panel->BringToFront();
    RoutingChannelID = id;
}

TTouchForm* TTalkbackForm::OutputsForm() const { return FOutputsAlive.expired() ? nullptr : FOutputsForm; }

// Works like OutputsForm: an expired token gives null instead of a pointer to a panel that is
// gone.
TTouchForm* TTalkbackForm::SetupForm() const { return FSetupAlive.expired() ? nullptr : FSetupForm; }

void TTalkbackForm::TalkInputLabelTouch(TObject*) {
    // There is no test for a second touch here: an open setup panel is closed and a fresh one is
    // made.
    ClosePopups();
    tConsole* console = Console();
    tChannel* input = console ? console->FindChannelID(TalkbackInputID) : nullptr;
    if (!input) return;
    TTouchForm* panel = CreateSetupForm(Owner(), ctTalkbackInput);
    if (!panel) return;
    TTouchForm*& slot = ChannelFormGlobals().Screens[static_cast<size_t>(nWS) % ChannelFormScreens].SetupForm;
    if (slot) slot->Close();
    RegisterScreenForm(slot, panel);
    FSetupForm = panel;
    FSetupAlive = panel->AliveToken();
    panel->SetParent(Parent());
    if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
        f->AssignChannelStrip(nWS, 0);
        f->SetChannel(input);
    }
    // Lines up the right edges of the two panels, so a setup panel wider than this one extends to
    // the left.
    const int32_t x = Left() + Width() - panel->Width();
    int32_t y = Top() + Height() - 4;
    if (y + panel->Height() > 2048) {
        y = Top() - 18 - panel->Height();
        // If there is no room above either, the panel rests on the lower edge. With the talkback
        // panel at 52, a 1900 high setup panel would get 52 - 18 - 1900, which is negative, so it
        // is placed at 148.
        if (y < 0) y = 2048 - panel->Height();
    }
    panel->SetBounds(x, y, panel->Width(), panel->Height());
    panel->Show();
    panel->BringToFront();
}

// Closes whichever popups are open and forgets them. Each pointer is cleared before its form is
// closed, so code that runs during the close already sees no popup. The talk-to editor's FormClose
// then finds that it is no longer the current one and leaves RoutingChannelID to the line at the
// end.
void TTalkbackForm::ClosePopups() {
    if (TTouchForm* setup = SetupForm()) {
        FSetupForm = nullptr;
        FSetupAlive.reset();
        if (setup->Visible()) setup->Close();
    }
    if (TTouchForm* outputs = OutputsForm()) {
        FOutputsForm = nullptr;
        FOutputsAlive.reset();
        if (outputs->Visible()) outputs->Close();
    }
    if (TalkToAuxForm) {
        TTalkToAuxSetupForm* f = TalkToAuxForm;
        TalkToAuxForm = nullptr;
        f->Close();
    }
    RoutingChannelID = 0;
}

void TTalkbackForm::TalkbackCloseButtonChange(TObject*) {
    // Value 0 asks TalkbackPanelCommand to hide the panel, so the button takes the same route as
    // the command, including the passing on to the network. The form is kept and shown again
    // later.
    CommandList().Execute(TalkbackCommandSection, TalkbackPanelSubID, 0, 0, true);
}

void TTalkbackForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The popups go first, while the panel is still registered and its members can be used.
    // Clearing the pointer at the end makes the next show command create a new panel.
    ClosePopups();
    TChannelForm::FormClose(Sender, Action);
    if (TalkbackFormPanelForm() == this) TalkbackFormPanelForm() = nullptr;
}

// ==== The talkback input's setup panel ====

TTalkbackSetupForm::TTalkbackSetupForm(TComponent* AOwner) : TInputSetupForm(AOwner) {
    SetName("TalkbackSetupForm");
    SetTitle("Talkback Setup");
    // Empty handlers take the place of any set by the base class, so a value change does nothing
    // further through them for these four knobs.
    for (tRotary32* r : {TubeBias, TubeDrive, CoarseDelay, FineDelay}) r->OnValueChange = [](TObject*) {};
}

// ==== The talk-to editor ====

TTalkToAuxSetupForm::TTalkToAuxSetupForm(TComponent* AOwner) : TChannelFeedsForm(AOwner) {
    SetName("TalkToAuxSetupForm");
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    // The base class is named explicitly because this class's own SetTitle takes no argument,
    // hides the other one and does nothing.
    TTouchForm::SetTitle(broadcast ? "Talk to Bus Setup" : "Talk to Aux Setup");
    // Makes a caption with the bounds of StereoGroupsLabel. FormCreate moves it later, once the
    // positions of the keys are known.
    auto label = [this](const char* Name, const char* Caption) {
        auto* l = MakeControl<tPXLabel32>(this, Name, Caption, StereoGroupsLabel->Left(), StereoGroupsLabel->Top(),
                                          StereoGroupsLabel->Width(), StereoGroupsLabel->Height());
        l->SetColor(clNone);
        l->SetBorderSize(0);
        l->Font().SetColor(clWhite);
        l->Font().SetSize(8);
        l->TouchRect = TRect{};
        return l;
    };
    AuxesLabel = label("AuxesLabel", "auxes");
    MatrixLabel = label("MatrixLabel", "matrix");
    MatrixLabel->SetVisible(false);
}

TTalkToAuxSetupForm::~TTalkToAuxSetupForm() = default;

void TTalkToAuxSetupForm::FormCreate(TObject* Sender) {
    BussMode = LastBussMode();
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    // The type keys are laid out in the order they are made, a row left for each label.
    OrigHeight = Height();
    // The distance between two keys of the frame serves as the height of one row, which is used
    // below to put a label one row above its keys.
    ButtonGap = OutputFrame->SRCButton->Top() - OutputFrame->PadButton->Top();
    if (broadcast) {
        CreateBussButtons(ctGroupOutputs);
        CreateBussButtons(ctAuxOutputs);
        if (ConsoleMapGlobals().ConsoleRec.nMatrixInputs < 32) CreateBussButtons(ctMatrixOutputs);
    } else {
        BussType = ctAuxOutputs;
        CreateBussButtons(ctAuxOutputs);
    }
    // The base runs after the keys have been made and before their positions are read for the
    // labels.
    TChannelFeedsForm::FormCreate(Sender);
    // Finds the topmost key of one kind by comparing positions, because the order of the map need
    // not be the order on screen. Null means that no key of this kind was made.
    const auto firstKey = [this](uint8_t Kind) -> const tPXButton32* {
        const tPXButton32* first = nullptr;
        for (const auto& [key, b] : BussTypeButtons)
            if (key.first == Kind && (!first || b->Top() < first->Top())) first = b;
        return first;
    };
    const tPXButton32* group = firstKey(ctGroupOutputs);
    const tPXButton32* aux = firstKey(ctAuxOutputs);
    // Matrix keys are filed under kind 7, not under ctMatrixOutputs; SetChannel makes the same
    // translation before it looks for a key.
    const tPXButton32* matrix = firstKey(7);
    StereoGroupsLabel->SetVisible(broadcast && group);
    AuxesLabel->SetVisible(aux != nullptr);
    // Without group keys the label stays where StereoGroupsLabel is. With them it goes one row
    // above the first aux key: a key at 200 and a row of 30 put it at 170.
    if (aux && group) AuxesLabel->SetTop(aux->Top() - ButtonGap);
    MatrixLabel->SetVisible(matrix != nullptr);
    if (matrix) MatrixLabel->SetTop(matrix->Top() - ButtonGap);
}

void TTalkToAuxSetupForm::SetTitle() {}

void TTalkToAuxSetupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The number is cleared only if this is the panel's current editor. Otherwise an older editor
    // closing late would wipe the number of its successor.
    if (TTalkbackForm* panel = TalkbackFormPanelForm(); panel && panel->TalkToAuxForm == this) panel->RoutingChannelID = 0;
    TChannelFeedsForm::FormClose(Sender, Action);
}

// Splits the channel ID: the high byte is the buss type and picks the parameter, the low byte is
// the index and becomes the band. An aux with index 5 gives type 0, band 5, module 33, parameter
// 234.
uint32_t TTalkToAuxSetupForm::GetButtonMessage(const tChannel& Buss) const {
    const auto type = static_cast<uint8_t>(Buss.DataRec.ID >> 8);
    const uint8_t param = type == ctAuxOutputs ? ParamAuxTalk : type == ctGroupOutputs ? ParamGroupTalk
                        : type == ctMatrixOutputs                                      ? ParamMatrixTalk
                                                                                       : 0;
    return Address(0, static_cast<uint8_t>(Buss.DataRec.ID), ModTBTrim, param);
}

void TTalkToAuxSetupForm::SetChannel(tChannel* aChannel) {
    // The first buss the talk buss talks to (its TB Trim from the fifth controller on).
    tModule* trim = aChannel && aChannel->Count() > 0 ? aChannel->Items(0) : nullptr;
    tConsole* console = Console();
    // Stops at the first controller that is not zero and whose buss has a key here. If none
    // qualifies, BussType and BussMode keep their values.
    for (int32_t i = 4; trim && console && i < trim->Count(); ++i) {
        const tController* c = trim->Items(i);
        if (!c || c->OutputValue == 0) continue;
        const uint8_t type = c->ID.Parameter == ParamMatrixTalk  ? ctMatrixOutputs
                             : c->ID.Parameter == ParamGroupTalk ? ctGroupOutputs
                             : c->ID.Parameter == ParamAuxTalk   ? ctAuxOutputs
                                                                 : 0;
        // Reverses GetButtonMessage: the parameter gives the type, the band gives the index, and
        // together they form the channel ID.
        const tChannel* buss = type ? console->FindChannelID(static_cast<uint16_t>(type << 8 | c->ID.Band)) : nullptr;
        // A buss without a key is passed over, such as a group on a console where only aux keys
        // were made; otherwise the editor would open on a kind it cannot show.
        if (!buss || !GetBussTypeButton(type == ctMatrixOutputs ? 7 : type, buss->DataRec.StereoMode)) continue;
        BussType = type;
        BussMode = buss->DataRec.StereoMode;
        break;
    }
    // Called last, so the base class already finds the chosen type and mode when it takes over the
    // channel.
    TChannelFeedsForm::SetChannel(aChannel);
}

// ==== The command ====

TTalkbackForm* TalkbackForm() { return TalkbackFormPanelForm(); }

void TalkbackPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TTalkbackForm* form = TalkbackFormPanelForm();
    const bool visible = form && form->Visible();
    // A negative value becomes the opposite of the current state, so -1 on a visible panel gives
    // 0. A panel that was never made counts as hidden.
    int32_t v = Value < 0 ? (visible ? 0 : 1) : Value;
    if (v == 2) v = 0;
    // Already as asked: nothing happens.
    const bool changes = (v != 0) != visible;
    if (changes) {
        if (v == 0) {
            // The form cannot be null here: a change to 0 means it was visible. Popups and the
            // encoder are let go before hiding, so none of them stays tied to a hidden panel.
            form->ClosePopups();
            TouchTurnerCalls().TouchTurnerRelease(form);
            form->Hide();
        } else {
            tConsole* console = Console();
            if (!form) {
                // The panel is made on first use and needs the talk busses. On failure the command
                // ends here, so it is neither mirrored nor reported as a change of views.
                if (!console || !FillTalkGroup(*console)) {
                    WriteLogLine("Talkback panel: the console has no talk busses", "TalkbackForm");
                    return;
                }
                form = CreateForm<TTalkbackForm>(MainUnit().MainForm);
                // The first talk buss becomes the form's channel, which is why the controls of
                // talk A can use type 0 in their addresses.
                form->SetChannel(console->FindChannelID(FirstTalkBussID));
            }
            form->Show();
            form->BringToFront();
        }
    }
    // The value is passed on as received, not as worked out here, so a toggle reaches the others
    // as a toggle. It is sent even if this panel was already in the state asked for.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(TalkbackCommandSection, TalkbackPanelSubID, Index, false, Value);
    if (changes) ViewsChanged() = true;
}

void RegisterTalkbackPanelCommand() {
    // The list has to exist before an item can be added to it.
    EnsureCommandList();
    CommandList().CreateItem(TalkbackCommandSection, TalkbackPanelSubID, "Talkback panel", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 TalkbackPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
