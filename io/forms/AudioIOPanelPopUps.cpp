#include "io/forms/AudioIOPanelPopUps.h"

#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/IOServices.h"
#include "io/AudioIOCommands.h"
#include "io/IOOptocoreCalls.h"
#include "io/ConformAll.h"
#include "io/IOKinds.h"
#include "io/OptocoreCards.h"
#include "io/RackSharing.h"
#include "io/forms/AudioIOPanel.h"
#include "ui/Indicators32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The console lock section of the panel's settings.
constexpr uint8_t AudioIOSection = 9;

tPXButton32* ButtonOf(TObject* Sender) { return dynamic_cast<tPXButton32*>(Sender); }

// The lock asked for the pressed button; a refusal shows the settings as they are again.
bool Allowed(TAudioIOForm& Panel, tPXButton32* Button) {
    if (CheckLiveSecurity(Button, AudioIOSection, 0)) return true;
    Panel.GetValues();
    return false;
}

// The assigned socket's ID, 0 for none.
uint16_t AssignedSocket(const TAudioIOForm& Panel) {
    const TSocketStrip* s = Panel.AssignedSocketForm;
    return s && s->Channel ? s->Channel->DataRec.ID : 0;
}

// The open panel shows the model again once a confirmation is answered; the panel may have
// closed meanwhile, so it is looked up then.
void Redisplay() {
    if (TAudioIOForm* p = AudioIOForm()) {
        p->GetPortValues();
        p->GetCardValues();
        p->GetValues();
    }
}

// Asks Text beside Button; Apply runs only when confirmed. Either way the panel shows the
// model again, which puts the button back as the setting stands.
template <class F> void Confirm(TAudioIOForm& Panel, tPXButton32* Button, const std::string& Text, F Apply) {
    Panel.CallConfirm(Button, Text, nullptr, [Apply](tConfirmForm*, bool Confirmed) {
        if (Confirmed) Apply();
        Redisplay();
    });
}

// A setting whose command the panel issues itself.
void Run(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, true);
}

} // namespace

void JoinAudioIOPanelHandlers() {
    tAudioIOPanelHandlers& h = AudioIOPanelHandlers();

    h.Share = [](TAudioIOForm& P, TObject* S) {
        if (Allowed(P, ButtonOf(S))) ShareRackPort(P.nRack, !RackShared(P.nRack));
    };
    h.ConnectState = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b || !Allowed(P, b) || b->Tag < rcsIsolate || b->Tag > rcsFullControl) return;
        const int32_t nRack = P.nRack;
        const auto state = static_cast<uint8_t>(b->Tag);
        const std::string text = RequestRackConnectState(nRack, state);
        if (text.empty()) return P.GetValues();
        Confirm(P, b, text, [nRack, state] { SetRackConnectStateCommand(nRack, state); });
    };

    // Card ownership on an Optocore loop: the button's own state is the choice.
    h.SlotEnable = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (b && Allowed(P, b)) SetSlotEnabled(P.nRack, b->Tag, b->Value() != 0);
    };
    h.EnableAllInputs = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (b && Allowed(P, b)) EnableAllInputs(P.nRack, b->Value() != 0);
    };
    h.EnableAllOutputs = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (b && Allowed(P, b)) EnableAllOutputs(P.nRack, b->Value() != 0);
    };

    // A touch turns a button's value over, so the value is the choice. A split changes what
    // the outputs carry: asked first, the button showing the split as it stands until then.
    h.SlotSplit = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        const uint16_t id = AssignedSocket(P);
        if (!b || id == 0 || !Allowed(P, b)) return;
        const int32_t slot = CardSlotOfSocketID(id);
        if (slot < 1 || slot > 8) return;
        const bool on = b->Value() != 0;
        P.GetCardValues();
        Confirm(P, b, SlotSplitConfirmText(P.nRack, on), [id, on] { SetSlotSplit(id, on); });
    };
    h.AllSlotsSplit = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b || !Allowed(P, b)) return;
        const int32_t nRack = P.nRack;
        const bool split = b->Value() != 0;
        P.GetPortValues();
        Confirm(P, b, AllSlotsSplitConfirmText(nRack, split), [nRack, split] { AllSlotsSplit(nRack, split); });
    };
    h.AllSlotsGainTrack = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (b && Allowed(P, b)) AllSlotsGainTrack(P.nRack, b->Value() != 0);
    };

    // TDIF word length and clock skew of the assigned socket's card, numbered by Tag.
    h.TDIFWord = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        const uint16_t id = AssignedSocket(P);
        if (!b || id == 0 || !Allowed(P, b)) return P.GetCardValues();
        SetTDIFWordLength(id, b->Tag);
    };
    h.TDIFSkew = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        const uint16_t id = AssignedSocket(P);
        if (!b || id == 0 || !Allowed(P, b)) return P.GetCardValues();
        SetTDIFSkew(id, b->Tag);
    };

    // Split gain tracking of the assigned socket's card, and of the MADI splits (Tag 0 main,
    // 1 aux).
    h.SlotGainTrack = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        const uint16_t id = AssignedSocket(P);
        if (b && id != 0) Run(aioRackCardSplitGainTracking, id, b->Value() != 0 ? 1 : 0);
    };
    // Resetting split gain offsets asks first; the button is let go either way.
    h.SlotGainTrackReset = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b) return;
        P.CancelConfirm(b);
        const uint16_t id = AssignedSocket(P);
        if (id == 0 || !Allowed(P, b) || b->Value() == 0) return Redisplay();
        Confirm(P, b, SlotGainTrackResetConfirmText, [id] { RackCardSplitGainTrackReset(id); });
    };
    h.AllSlotsGainTrackReset = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b) return;
        P.CancelConfirm(b);
        const int32_t nRack = P.nRack;
        if (!Allowed(P, b) || b->Value() == 0) return Redisplay();
        Confirm(P, b, AllSlotsGainTrackResetConfirmText, [nRack] { AllSlotsGainTrackReset(nRack); });
    };
    h.MadiGainTrack = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b || b->Tag < 0 || b->Tag > 1 || !Allowed(P, b)) return;
        Run(static_cast<uint16_t>(aioMADIMainGainTracking + b->Tag), P.nRack, b->Value() != 0 ? 1 : 0);
        // The reset buttons follow the tracking.
        Redisplay();
    };
    h.MadiGainTrackReset = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b || b->Tag < 0 || b->Tag > 1) return;
        P.CancelConfirm(b);
        if (!Allowed(P, b) || b->Value() == 0) return P.GetValues();
        const int32_t nRack = P.nRack;
        const auto sub = static_cast<uint16_t>(aioMADIMainGainTrackReset + b->Tag);
        Confirm(P, b,
                std::string("This clears all gain offsets on the MADI Split ") + (b->Tag == 0 ? "Main" : "Aux") +
                    " outputs\r\nfor this rack, and may affect audio levels. Continue?",
                [nRack, sub] { Run(sub, nRack, 0); });
    };

    // The MADI transmit mode: "48kHz", "smux", "hispeed" (Tag 0..2) are the command's values
    // of the modes in that order; a button touched while down shows its mode again.
    h.MADI96kMode = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b || b->Tag < 0 || b->Tag > 2 || !Allowed(P, b)) return;
        if (b->Value() == 0) return Redisplay();
        Run(aioMADITransmitMode, P.nRack, b->Tag);
    };
    h.LineCheck = [](TAudioIOForm&, TObject* S) {
        if (tPXButton32* b = ButtonOf(S)) Run(aioLineCheckMode, 0, b->Value() != 0 ? 1 : 0);
    };
    // Asks only when something is copied into the port's outputs.
    h.ClearAllCopies = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b) return;
        P.CancelConfirm(b);
        const int32_t nRack = P.nRack;
        if (!Allowed(P, b) || b->Value() == 0 || !RackOutputsCopied(nRack)) return b->SetValue(0);
        Confirm(P, b, ClearAllCopiesConfirmText, [nRack] { ClearAllCopies(nRack); });
    };

    // Conforming every port asks first; letting go of the button withdraws the question.
    h.ConformAllPorts = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b) return;
        P.CancelConfirm(b);
        if (b->Value() == 0 || !Allowed(P, b)) return;
        P.CallConfirm(b, RequestConformAll(false), nullptr, [](tConfirmForm*, bool Confirmed) {
            ConformRemapAllConfirm(Confirmed);
            if (!Confirmed) Redisplay();
        });
    };
    // The Optocore remaps: a touch while a question is open withdraws it.
    h.SingleConsole = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b) return;
        if (P.ConfirmForm) return Redisplay();
        if (!Allowed(P, b)) return;
        P.CallConfirm(b, RequestConformAll(true), nullptr, [](tConfirmForm*, bool Confirmed) {
            ConformRemapAllConfirm(Confirmed);
            if (!Confirmed) Redisplay();
        });
    };
    h.RemapAllOptocore = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b) return;
        if (P.ConfirmForm) return Redisplay();
        if (!Allowed(P, b)) return;
        P.CallConfirm(b, RequestRemapAllOptocore(), nullptr, [](tConfirmForm*, bool Confirmed) {
            ConformOptocoreConfirm(Confirmed);
            Redisplay();
        });
    };

    h.DefaultRack = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b || !Allowed(P, b)) return;
        const int32_t nRack = P.nRack;
        Confirm(P, b, DefaultRackConfirmText, [nRack] { DefaultRack(nRack); });
    };
    // The other engines on the loop are asked for the rack too, so that its owners follow.
    h.ConformRack = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        const int32_t nRack = P.nRack;
        if (b && Allowed(P, b)) {
            AutoConformRack(nRack);
            const uint8_t port = Rack(nRack).PortCode;
            if (IsOptocorePort(port)) IOOptocoreCalls().SendOptocoreRackRequest(static_cast<uint8_t>(OptocoreIDLoop(port)), nRack);
        }
        if (TAudioIOForm* p = AudioIOForm()) p->ConformRackButton->SetValue(0);
    };
    h.ConformCard = [](TAudioIOForm& P, TObject* S) {
        const uint16_t id = AssignedSocket(P);
        if (id != 0 && Allowed(P, ButtonOf(S))) ConformCard(id);
    };
}

} // namespace zx
