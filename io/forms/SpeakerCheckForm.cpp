// The speaker check panel.
#include "io/forms/SpeakerCheckForm.h"

#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/ViewsChanged.h"
#include "modules/CRModule.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "ui/ControlTally.h"

namespace zx {

namespace {

// Runs a touch panel that solos or mutes single control room speakers. Each speaker button and the
// solos button looks up a controller on the control room channel by its message header; touches
// are written to that controller, and a tally ties it back to the button. Solos and mutes are two
// faces of one controller, so their handlers must keep the pair opposite. Opening and closing go
// through the panel command, which relies on the one form pointer held here, tells the listeners
// and can mirror the change to other consoles.
struct tSpeakerCheckGlobals {
    TSpeakerCheckForm* Form = nullptr;
};
tSpeakerCheckGlobals& Globals_() {
    static tSpeakerCheckGlobals g;
    return g;
}
// Only forgets the pointer; the form itself is not deleted here.
void ResetSpeakerCheck() { Globals_() = tSpeakerCheckGlobals{}; }
[[maybe_unused]] const bool SpeakerCheckFormResetRegistered = RegisterUnitReset("SpeakerCheckForm", &ResetSpeakerCheck);

struct tButtonRow {
    const char* Name;
    const char* Caption;
    uint8_t Parameter;   // 0: not bound
    int32_t Left, Top;
};
// The six speakers in two rows as they stand round the listener, the choice below.
constexpr tButtonRow kButtons[] = {
    {"LeftSpeakerButton", "L", 103, 10, 40},   {"CentreSpeakerButton", "C", 105, 70, 40},
    {"RightSpeakerButton", "R", 107, 130, 40}, {"SLSpeakerButton", "Sl", 108, 10, 100},
    {"SRSpeakerButton", "Sr", 109, 130, 100},  {"SubSpeakerButton", "LFE", 110, 70, 100},
    {"SoloSpeakersButton", "solos", 102, 10, 160}, {"MuteSpeakersButton", "mutes", 0, 100, 160},
};

} // namespace

TSpeakerCheckForm::TSpeakerCheckForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SpeakerCheckForm");
    SetBounds(213, 174, 190, 210);
    // Filled in the order of kButtons, which the member assignments after the loop rely on;
    // reordering the table would swap speakers.
    std::array<tPXButton32*, 8> made{};
    for (size_t i = 0; i < made.size(); ++i) {
        const tButtonRow& r = kButtons[i];
        auto* b = Make<tPXButton32>(this);
        b->SetName(r.Name);
        b->SetParent(this);
        b->SetBounds(r.Left, r.Top, i < 6 ? 50 : 80, 40);
        b->SetLatching(true);
        b->SetCaption(r.Caption);
        b->SetAlignment(taCenter);
        // Message type above the low byte, parameter in it: for C, 105 gives (mtCR << 8) | 0x69.
        // ConnectAudioControls splits it again the same way. The mutes button keeps 0 because it
        // has no controller of its own.
        b->MessageHeader = r.Parameter != 0 ? (uint32_t(mtCR) << 8) | r.Parameter : 0;
        made[i] = b;
    }
    LeftSpeakerButton = made[0];
    CentreSpeakerButton = made[1];
    RightSpeakerButton = made[2];
    SLSpeakerButton = made[3];
    SRSpeakerButton = made[4];
    SubSpeakerButton = made[5];
    SoloSpeakersButton = made[6];
    MuteSpeakersButton = made[7];
    for (tPXButton32* b : SpeakerButtons()) b->OnChange = [this](TObject* S) { AudioControllerChange(S); };
    SoloSpeakersButton->OnChange = [this](TObject* S) { AudioControllerChange(S); };
    SoloSpeakersButton->OnValueChange = [this](TObject* S) { SoloSpeakersButtonValueChange(S); };
    MuteSpeakersButton->OnChange = [this](TObject* S) { MuteSpeakersButtonChange(S); };
    SetTitle("Speaker Check");
    // The close button closes through the command, so that mirrored consoles follow.
    for (tPXButton32* close : {CloseButton, CloseButtonSmall})
        if (close) close->OnChange = [this, close](TObject*) {
                close->SetValue(0);
                BringToFront();
                SpeakerCheckPanelCommand(0, 0, true);
            };
    // The title fits beside the close button.
    const int32_t needed = static_cast<int32_t>(std::string("Speaker Check").size()) * 9 +
                           (CloseButton ? CloseButton->Width() : 0) + 20;
    // The 13 letters need 117, plus 20 and the close button, so a panel 190 wide grows only when
    // that button is wider than 53.
    if (Width() < needed) SetBounds(Left(), Top(), needed, Height());
    Globals_().Form = this;
}

void TSpeakerCheckForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    ExpandButtonTouchAreas(this, 10);
    ConnectAudioControls();
    const tChannel* channel = ControlRoomChannel();
    // Without a control room channel the panel falls back to mono, leaving just the left button
    // enabled, captioned "M".
    SetStereoMode(channel ? channel->DataRec.StereoMode : 1);
    // After the style sheet, which colours every button alike.
    SwitchSoloMute();
}

// The comparison keeps a form that goes late from clearing the pointer to a newer one.
TSpeakerCheckForm::~TSpeakerCheckForm() {
    if (Globals_().Form == this) Globals_().Form = nullptr;
}

void TSpeakerCheckForm::BeforeDestruction() {
    // The tallies refer to the buttons and controllers, so they go first, before the solos are
    // cancelled and the base class tears down.
    DisconnectAudioControls();
    // A speaker left soloed or muted would stay so with nobody to see it.
    if (tCRModule* cr = ControlRoomOf(ControlRoomChannel())) cr->CancelSpeakerSolos();
    if (Globals_().Form == this) Globals_().Form = nullptr;
    TTouchForm::BeforeDestruction();
}

// Binds the seven buttons that have a header. Without a channel, or where a controller is not
// found, a button gets no tally here.
void TSpeakerCheckForm::ConnectAudioControls() {
    tChannel* channel = ControlRoomChannel();
    if (!channel) return;
    size_t k = 0;
    for (tPXButton32* b : {LeftSpeakerButton, CentreSpeakerButton, RightSpeakerButton, SLSpeakerButton,
                           SRSpeakerButton, SubSpeakerButton, SoloSpeakersButton}) {
        tController* c = channel->FindController(static_cast<uint8_t>(b->MessageHeader >> 8), 0,
                                                 static_cast<uint8_t>(b->MessageHeader & 0xFF));
        if (c) {
            FTallies[k] = std::make_unique<tControlTally>(*b, *c, "SpeakerCheckForm");
            FTallies[k]->RefreshValue();
        }
        // Counts on even when no controller was found, so a slot matches its button: a missing
        // centre leaves slot 1 empty and right still uses slot 2.
        ++k;
    }
}

void TSpeakerCheckForm::DisconnectAudioControls() {
    for (auto& t : FTallies) t.reset();
}

// Buttons without a leg in the mode are disabled and blanked. Mode 4, for example, shows L, C, R
// and a single "S", while the right surround and LFE buttons go dark.
void TSpeakerCheckForm::SetStereoMode(int32_t m) {
    const auto show = [](tPXButton32* b, bool On, const char* Caption) {
        b->SetEnabled(On);
        b->SetCaption(On ? Caption : "");
    };
    show(LeftSpeakerButton, true, m == 1 ? "M" : "L");
    show(CentreSpeakerButton, m > 2, "C");
    show(RightSpeakerButton, m > 1, "R");
    show(SLSpeakerButton, m > 3, m < 5 ? "S" : "Sl");
    show(SRSpeakerButton, m > 4, "Sr");
    // Only 5.1 and 7.1 have an LFE leg.
    show(SubSpeakerButton, m == 6 || m == 8, "LFE");
}

// Takes the choice from the controller's output, not from the buttons, so it also puts both right
// after a refused touch. Without a controller the panel shows mutes.
void TSpeakerCheckForm::SwitchSoloMute() {
    const tController* choice = SoloSpeakersButton->TagController;
    const bool solos = choice && choice->OutputValue != 0;
    SoloSpeakersButton->SetValue(solos ? 1 : 0);
    MuteSpeakersButton->SetValue(solos ? 0 : 1);
    for (tPXButton32* b : SpeakerButtons()) b->SetActiveColour(solos ? SpeakerSoloColour : SpeakerMuteColour);
}

// Shared by the speaker buttons and the solos button; a button without a controller is ignored.
void TSpeakerCheckForm::AudioControllerChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    tController* c = b ? b->TagController : nullptr;
    if (!c) return;
    if (c->SecurityCheck(0)) {
        c->SetFromSurface(false, static_cast<float>(b->Value()));
    } else {
        // Refused: the button shows the controller again.
        b->SetValue(c->OutputValue != 0 ? 1 : 0);
    }
    if (b == SoloSpeakersButton) SwitchSoloMute();
}

void TSpeakerCheckForm::SoloSpeakersButtonValueChange(TObject*) {
    // During a mutes touch the controller still holds the old choice. Switching then would set the
    // solos button back to 1, and that 1 would be written instead of the wanted 0.
    if (!Toggling) SwitchSoloMute();
}

// Works by setting the solos button to the opposite value and handling it as if it had been
// touched: mutes going to 1 writes 0 to the solos controller. AudioControllerChange then refreshes
// both buttons itself, whatever Toggling says.
void TSpeakerCheckForm::MuteSpeakersButtonChange(TObject*) {
    Toggling = true;
    SoloSpeakersButton->SetValue(MuteSpeakersButton->Value() != 0 ? 0 : 1);
    AudioControllerChange(SoloSpeakersButton);
    Toggling = false;
}

void TSpeakerCheckForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    // Once the pointer is cleared a repeated close stops here, so listeners are not told twice.
    if (Globals_().Form != this) return;
    // Cleared before the announcement, so a listener asking for the form already gets null.
    Globals_().Form = nullptr;
    SpeakerCheckPanelShown().Announce(false);
}

TSpeakerCheckForm* SpeakerCheckForm() { return Globals_().Form; }

tListenerList<bool>& SpeakerCheckPanelShown() {
    static tListenerList<bool> list{"Speaker check panel shown"};
    return list;
}

// Below 0 toggles, 1 opens, 0 and 2 close, and anything above 2 leaves the panel as it is.
void SpeakerCheckPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TSpeakerCheckForm* form = Globals_().Form;
    const bool open = form != nullptr;
    bool want = Value < 0 ? !open : Value == 1;
    if (Value > 2) want = open;   // outside the command's values: nothing
    // Already in the wanted state: nothing is announced or broadcast.
    if (want == open) return;
    if (open) {
        // FormClose clears the pointer and announces the closing, so this branch does neither.
        form->Close();
    } else {
        // The constructor stores the form pointer itself. The owner is the main unit's form if
        // there is one, otherwise the application's main form.
        form = CreateForm<TSpeakerCheckForm>(MainUnit().MainForm ? static_cast<TComponent*>(MainUnit().MainForm)
                                                                  : static_cast<TComponent*>(Application().MainForm()));
        form->Show();
        SpeakerCheckPanelShown().Announce(true);
    }
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(SpeakerCheckCommandSection, SpeakerCheckPanelSubID, Index, false, Value);
    ViewsChanged() = true;
}

// Makes sure the command list exists before adding to it.
void RegisterSpeakerCheckPanelCommand() {
    EnsureCommandList();
    CommandList().CreateItem(SpeakerCheckCommandSection, SpeakerCheckPanelSubID, "Speaker Check panel", 0,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 SpeakerCheckPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
