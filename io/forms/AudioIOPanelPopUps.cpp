#include "io/forms/AudioIOPanelPopUps.h"

#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/CardSelection.h"
#include "io/IOOptocoreCalls.h"
#include "io/ConformAll.h"
#include "io/IOKinds.h"
#include "io/OptocoreCards.h"
#include "io/RackSharing.h"
#include "io/forms/AudioIOPanel.h"
#include "links/KPX.h"
#include "ui/ButtonList.h"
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
    const TChannelForm* s = Panel.AssignedSocketForm;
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

// A choice button: pressed, it opens its list (the lock permitting, else it springs back);
// let go, the list hides. Fill gives the items.
template <class F>
void DropDown(TAudioIOForm& Panel, TObject* Sender, tPXLabel32* Beside, F Fill, TNotifyEvent ItemHandler) {
    tPXButton32* b = ButtonOf(Sender);
    if (!b) return;
    if (b->Value() == 0) return Panel.DropDownReleased(b);
    if (!CheckLiveSecurity(b, AudioIOSection, 0)) {
        b->SetValue(0);
        return;
    }
    Panel.SetSelectList(b, Beside, Fill(), Beside ? Beside->Caption() : std::string(), std::move(ItemHandler));
}

// The item the list reported: its ID when it was chosen, 0 when the current one was let go.
int32_t ChosenID(TObject* Sender) {
    const tPXButton32* item = ButtonOf(Sender);
    const TAudioIOForm* p = AudioIOForm();
    return item && p && item->Value() != 0 ? p->SelectFrame->SelectedID() : 0;
}

// The list's choice is made: the list closes and the panel shows the model again.
void ChoiceDone() {
    if (TAudioIOForm* p = AudioIOForm()) p->CancelActiveDropDown();
    Redisplay();
}

} // namespace

void JoinAudioIOPanelHandlers() {
    tAudioIOPanelHandlers& h = AudioIOPanelHandlers();
    h.LoopsLocked = [] { return IOOptocoreCalls().OptocoreLockWord(0) != 0 || IOOptocoreCalls().OptocoreLockWord(1) != 0; };

    // The choice lists.
    h.CardType = [](TAudioIOForm& P, TObject* S) {
        DropDown(
            P, S, P.CardTypeLabel,
            [&P] {
                const uint16_t id = AssignedSocket(P);
                return CardTypeChoices(Rack(P.nRack).Kind, id, P.Mode96k);
            },
            [](TObject* Item) {
                const int32_t t = ChosenID(Item);
                if (TAudioIOForm* p = AudioIOForm()) {
                    const uint16_t id = AssignedSocket(*p);
                    ChooseCardType(p->nRack, id != 0 ? id : -1, static_cast<uint8_t>(t));
                }
                ChoiceDone();
            });
    };
    // A new kind loses the port's settings: asked at the item; letting go of the current
    // item keeps it.
    h.DeviceType = [](TAudioIOForm& P, TObject* S) {
        if (tPXButton32* b = ButtonOf(S); b && b->Value() == 0) P.CancelConfirm(nullptr);
        DropDown(
            P, S, P.DeviceTypeLabel, [&P] { return DeviceKindChoices(P.nRack, ConformState().ExtendedOptocoreDevices); },
            [](TObject* Item) {
                tPXButton32* item = ButtonOf(Item);
                TAudioIOForm* p = AudioIOForm();
                if (!item || !p) return;
                if (item->Value() == 0) return item->SetValue(1);
                const int32_t nRack = p->nRack;
                const auto kind = static_cast<uint8_t>(p->SelectFrame->SelectedID());
                p->CallConfirm(item, DeviceKindConfirmText, nullptr, [nRack, kind](tConfirmForm*, bool Confirmed) {
                    if (Confirmed) ChangeDeviceKind(nRack, kind);
                    ChoiceDone();
                });
            });
    };
    h.Connection = [](TAudioIOForm& P, TObject* S) {
        DropDown(P, S, P.ConnectionLabel, [&P] { return ConnectionChoices(P.nRack); }, [](TObject* Item) {
            const int32_t code = ChosenID(Item);
            if (TAudioIOForm* p = AudioIOForm()) {
                // The warning only advises: the port moves either way.
                const std::string warning = ChangeConnection(p->nRack, code);
                if (!warning.empty()) ShowWarning(warning, 0);
            }
            ChoiceDone();
        });
    };
    h.CopyTo = [](TAudioIOForm& P, TObject* S) {
        DropDown(P, S, P.CopyToLabel, [&P] { return CopyTargetChoices(P.nRack); }, [](TObject* Item) {
            const int32_t target = ChosenID(Item);
            if (TAudioIOForm* p = AudioIOForm()) Run(aioCopyAudioToPort, p->nRack, target);
            ChoiceDone();
        });
    };
    h.AddPort = [](TAudioIOForm& P, TObject* S) {
        DropDown(P, S, nullptr, [] { return AddPortChoices(ConformState().ExtendedOptocoreDevices, false); },
                 [](TObject* Item) {
                     if (const int32_t kind = ChosenID(Item); kind != 0) AddPort(static_cast<uint8_t>(kind));
                     ChoiceDone();
                 });
    };
    // A Vorna card's network ID goes to the box as its source; a text that is no ID shows
    // the card's own again.
    h.VornaID = [](TAudioIOForm& P, TObject*) {
        uint8_t id = 0;
        if (ChangeVornaNetworkID(P.nRack, P.NetworkIDLabel->Caption(), id)) KPXSelectSource(P.nRack, id);
        else P.GetCardValues();
    };
    h.LockOptocore = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (b && Allowed(P, b)) Run(aioLockOptocore, 0, b->Value() != 0 ? 1 : 0);
        Redisplay();
    };
    h.RemapInputs = [](TAudioIOForm&, TObject*) {
        Run(aioRemapOptocoreInputs, 0, 0);
        Redisplay();
    };
    h.ListenToCopied = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (b && Allowed(P, b)) Run(aioListenToCopiedAudio, 0, b->Value() != 0 ? 1 : 0);
        Redisplay();
    };
    // Every shared port at once; the buttons are commands, shown again from the ports.
    h.GlobalConnectState = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b || b->Tag < rcsIsolate || b->Tag > rcsFullControl) return;
        b->SetValue(0);
        if (!Allowed(P, b)) return Redisplay();
        const auto state = static_cast<uint8_t>(b->Tag);
        const std::string text = RequestGlobalConnectState(state);
        if (text.empty()) return Redisplay();
        Confirm(P, b, text, [state] { SetGlobalConnectState(state); });
    };
    h.RemovePort = [](TAudioIOForm& P, TObject* S) {
        tPXButton32* b = ButtonOf(S);
        if (!b || b->Value() == 0) return;
        if (CheckLiveSecurity(b, AudioIOSection, 0)) RemovePort(P.nRack);
        if (TAudioIOForm* p = AudioIOForm()) p->RemovePortButton->SetValue(0);
    };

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
