/*
 * Builds the on-screen strip of master section keys and one level pot, and keeps it in step with
 * the controllers of a channel and with the hardware keys of the surface. The constructor makes
 * the controls and gives each a message header; SetChannel finds controllers by those headers and
 * ties them to the controls through tallies; InitialAssignment binds the master section's switches
 * and pot to the same controls. A change on screen goes through ControllerChange to the
 * controller. The surface-offline key takes a longer path, through a timer that measures a press
 * and hold.
 */
#include "surfaces/forms/ControlRoom.h"

#include <cmath>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ControlTally.h"
#include "surfaces/forms/StripTouch.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Red 30, green 32, blue 43.
constexpr TColor PanelColour = 0x2B201E;
// The press-and-hold of the surface-offline key, in timer ticks.
constexpr int32_t OfflineHoldTicks = 2;

bool IsRotary(const tIndicator32& Control) { return dynamic_cast<const tRotary32*>(&Control) != nullptr; }

} // namespace

TControlRoomForm::TControlRoomForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("ControlRoomForm");
    SetCaption("ControlRoomForm");
    SetBorderStyle(bsNone);
    SetClientWidth(410);
    SetClientHeight(50);
    SetColor(PanelColour);

    auto label = [this](int32_t X, int32_t Y, const char* Text) {
        auto* l = Make<TLabel>(this);
        l->SetParent(this);
        l->Font().SetName("Arial");
        l->Font().SetHeight(-9);
        l->Font().SetColor(clWhite);
        l->SetBounds(X, Y, l->Width(), l->Height());
        l->SetCaption(Text);
    };
    // The header is what SetChannel later looks the controller up by: 6213 is 24 x 256 + 69, so
    // module type 24, parameter 69.
    auto button = [this](const char* Name, int32_t X, uint32_t Header) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(X, 12, 25, 25);
        b->SetColor(PanelColour);
        b->SetLatching(false);
        b->MessageHeader = Header;
        return b;
    };
    HeadphoneMuteButton = button("HeadphoneMuteButton", 4, 6213);
    HeadphoneMuteButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    label(2, 1, "mute");
    label(2, 38, "headphones");

    HeadPhoneLevel = Make<tRotary32>(this);
    HeadPhoneLevel->SetName("HeadPhoneLevel");
    HeadPhoneLevel->SetParent(this);
    HeadPhoneLevel->SetBounds(43, 11, 27, 27);
    HeadPhoneLevel->MessageHeader = 6212;
    HeadPhoneLevel->SetCurveMin(-150.0f);
    HeadPhoneLevel->SetCurveValue(-150.0f);
    HeadPhoneLevel->OnChange = [this](TObject* S) { ControllerChange(S); };

    ReturnToAudioButton = button("ReturnToAudioButton", 107, 6215);
    ReturnToAudioButton->OnChange = [this](TObject* S) { ReturnToAudioButtonChange(S); };
    ReturnToAudioButton->OnValueChange = [this](TObject* S) { ReturnToAudioButtonValueChange(S); };
    label(88, 38, "return to audio");

    EngineOfflineButton = button("EngineOfflineButton", 176, 6214);
    EngineOfflineButton->OnTouch = [this](TObject* S) { EngineOfflineButtonTouch(S); };
    EngineOfflineButton->OnRelease = [this](TObject* S) { EngineOfflineButtonRelease(S); };
    label(160, 38, "surface offline");

    AutoRecButton = button("AutoRecButton", 243, 6165);
    AutoRecButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    label(224, 18, "rec");
    label(262, 38, "automation");
    AutoPlayButton = button("AutoPlayButton", 300, 6166);
    AutoPlayButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    label(280, 18, "play");
    AutoOnButton = button("AutoOnButton", 355, 6167);
    AutoOnButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    label(340, 18, "on");

    // FTallies runs parallel to this list by index, so a control added here needs both array sizes
    // in the class raised.
    FControls = {HeadphoneMuteButton, HeadPhoneLevel, ReturnToAudioButton, EngineOfflineButton,
                 AutoRecButton,       AutoPlayButton, AutoOnButton};
    Touches.Install(*this, {FControls.begin(), FControls.end()});

    // Stays off until the surface-offline key is touched. Two ticks of 500 ms make the hold about
    // one second.
    PopupTimer = Make<TTimer>(this);
    PopupTimer->SetEnabled(false);
    PopupTimer->SetInterval(500);
    PopupTimer->OnTimer = [this](TObject* S) { PopupTimerEvent(S); };
}

TControlRoomForm::~TControlRoomForm() = default;

void TControlRoomForm::BeforeDestruction() {
    // The tallies name the controls, which go with the components.
    for (auto& t : FTallies) t.reset();
    TForm::BeforeDestruction();
}

void TControlRoomForm::SetChannel(tChannel* aChannel) {
    Channel = aChannel;
    for (size_t i = 0; i < FControls.size(); ++i) {
        tIndicator32& c = *FControls[i];
        // The old tally goes first, so a null channel or a controller that is not found leaves the
        // control unbound instead of tied to the previous channel.
        FTallies[i].reset();
        if (!Channel) continue;
        tController* controller = Channel->FindController(static_cast<uint8_t>(c.MessageHeader >> 8), 0,
                                                          static_cast<uint8_t>(c.MessageHeader & 0xFF));
        if (!controller) continue;
        FTallies[i] = std::make_unique<tControlTally>(c, *controller, "ControlRoomForm");
        FTallies[i]->RefreshValue();
    }
}

tMasterSection* TControlRoomForm::MasterSection() const {
    tSurface* s = GlobalSurface();
    return s ? s->MasterSection() : nullptr;
}

void TControlRoomForm::InitialAssignment() {
    // Without a surface or a master section the bindings are skipped, but the automation write
    // times are still shown.
    if (tMasterSection* m = MasterSection()) {
        tSurfaceAssigner::AssignSwitch(m->GetHeadphoneMuteSwitch(0), HeadphoneMuteButton);
        tSurfaceAssigner::AssignPot(m->GetHeadphoneLevelPot(0), HeadPhoneLevel);
        tSurfaceAssigner::AssignSwitch(m->GetSurfaceOfflineSwitch(), EngineOfflineButton);
        tSurfaceAssigner::AssignSwitch(m->GetReturnToAudioSwitch(), ReturnToAudioButton);
        tSurfaceAssigner::AssignSwitch(m->GetAutomationRecSwitch(), AutoRecButton);
        tSurfaceAssigner::AssignSwitch(m->GetAutomationPlaySwitch(), AutoPlayButton);
        tSurfaceAssigner::AssignSwitch(m->GetAutomationOnSwitch(), AutoOnButton);
    }
    DisplayAutomationWriteTimes();
}

void TControlRoomForm::ControllerChange(TObject* Sender) {
    auto* c = dynamic_cast<tIndicator32*>(Sender);
    // A control with no controller attached is ignored. The rotary sends its curve value, a key
    // its integer value as a float.
    if (!c || !c->TagController) return;
    c->TagController->SetFromSurface(false, IsRotary(*c) ? c->CurveValue() : static_cast<float>(c->Value()));
}

// The lamp copies the value of the on-screen key, so both the change and the value-change handlers
// call this to keep the hardware level with the screen.
void TControlRoomForm::SendReturnToAudioLED() {
    tMasterSection* m = MasterSection();
    if (tSurfaceLed* led = m ? m->GetReturnToAudioLed() : nullptr) led->SetOn(ReturnToAudioButton->Value() != 0);
}

void TControlRoomForm::ReturnToAudioButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    SendReturnToAudioLED();
}

void TControlRoomForm::ReturnToAudioButtonValueChange(TObject*) { SendReturnToAudioLED(); }

void TControlRoomForm::EngineOfflineButtonTouch(TObject*) {
    tController* c = EngineOfflineButton->TagController;
    // While offline the controller flashes, and a touch brings the surface back at once.
    if (c && c->FlashLevel != 0) {
        ControllerChange(EngineOfflineButton);
        return;
    }
    // On the way to offline the key is put at 0 and nothing is sent yet. Every such touch starts
    // the count again at 2.
    EngineOfflineButton->SetValue(0);
    EngineOfflineTimeCount = OfflineHoldTicks;
    PopupTimer->SetEnabled(true);
}

void TControlRoomForm::EngineOfflineButtonRelease(TObject*) {
    // A running timer means the finger left before the hold was complete, so the switch is
    // abandoned and the hint shown. After a full hold, or a touch that brought the surface back,
    // the timer is already off and nothing happens here.
    if (!PopupTimer->Enabled()) return;
    PopupTimer->SetEnabled(false);
    ShowInformation(SurfaceOfflineHoldText, 0);
}

void TControlRoomForm::PopupTimerEvent(TObject*) {
    // The first tick takes the count from 2 to 1 and waits; the second takes it to 0 and goes on.
    if (--EngineOfflineTimeCount > 0) return;
    PopupTimer->SetEnabled(false);
    if (EngineOfflineButton->TouchCount < 1) return;
    // The value has to be set before the call, since ControllerChange sends whatever the key
    // holds.
    EngineOfflineButton->SetValue(1);
    ControllerChange(EngineOfflineButton);
}

} // namespace zx
