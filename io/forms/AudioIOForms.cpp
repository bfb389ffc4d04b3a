// The audio I/O commands' calls into the windows that show the ports.
#include "io/forms/AudioIOForms.h"

#include "channel_forms/forms/Channel.h"
#include "foundation/Upward.h"
#include "io/AudioIOPanelCalls.h"
#include "io/ConformAll.h"
#include "io/forms/AMMControlForm.h"
#include "io/forms/AudioIOPanel.h"
#include "io/forms/ConformOptocoreForm.h"
#include "io/forms/RoutingForm.h"
#include "links/KPX.h"
#include "links/ServiceLinkCalls.h"
#include "session/forms/MainUnit.h"

namespace zx {

namespace {

class tAudioIOForms : public tAudioIOFormCalls {
public:
    bool PanelExists() override { return AudioIOForm() != nullptr; }
    bool PanelOnTop() override { return AudioIOForm() && AudioIOForm()->IsOnTop(); }
    void CreatePanel() override {
        if (AudioIOForm()) return;
        auto* f = CreateForm<TAudioIOForm>(MainUnit().MainForm);
        f->Show();
        f->BringToFront();
    }
    void ClosePanel() override {
        if (TAudioIOForm* f = AudioIOForm()) f->Close();
    }
    void CloseChannelSetupForms() override {
        // Every screen's setup and outputs panels: what they show may have gone.
        for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
            for (TTouchForm* panel : {screen.SetupForm, screen.FeedsForm})
                if (panel) panel->Close();
    }
    void BringPanelToFront() override {
        if (TAudioIOForm* f = AudioIOForm()) {
            f->Show();
            f->BringToFront();
        } else {
            CreatePanel();
        }
    }
    void RefreshPanel(uint32_t What) override {
        TAudioIOForm* f = AudioIOForm();
        if (!f || !f->PanelReady) return;
        if (What & prPortValues) f->GetPortValues();
        if (What & prCardValues) f->GetCardValues();
        if (What & (prValues | prRemapButtons)) f->GetValues();
        if (What & prRemapButtons) f->CheckRemapOptocoreEnabled();
    }
    // The loop limits were exceeded: the details come to the front; an open panel lights its
    // button and drops its pending remaps.
    void ShowOptocoreDetails() override {
        ShowConformOptocoreForm();
        if (TAudioIOForm* f = AudioIOForm()) {
            f->OptocoreDetailsButton->SetValue(1);
            tConformState& conform = ConformState();
            f->ConformOptocoreActive = conform.ConformOptocoreActive = false;
            f->ConformRemapAllActive = conform.ConformRemapAllActive = false;
        }
    }
    void RefreshOptocoreDetails() override {
        if (TConformOptocoreForm* details = ConformOptocoreForm()) details->GetValues();
    }
    // The rack's automatic mic mixer panel closes (its card is gone or changed).
    void CloseDeviceForms(int32_t nRack) override {
        if (TAMMControlForm* f = AMMControlForm(); f && f->nRack == nRack) f->Close();
    }
    // The panel's "Line Check" button: usable while shown; the detail area follows it.
    bool LineCheckEnabled() override { return AudioIOForm() && AudioIOForm()->LineCheckButton->Visible(); }
    bool LineCheckOn() override { return AudioIOForm() && AudioIOForm()->LineCheckButton->Value() != 0; }
    void SetLineCheck(bool On) override {
        if (TAudioIOForm* f = AudioIOForm()) f->SetLineCheck(On);
    }
    tChannel* AssignedSocketChannel() override {
        TAudioIOForm* f = AudioIOForm();
        return f && f->AssignedSocketForm ? f->AssignedSocketForm->Channel : nullptr;
    }
    void SetZurozuButton(bool Down) override {
        if (TAudioIOForm* f = AudioIOForm()) f->SetZurozuButton(Down);
    }
    int32_t ShownRack() override { return AudioIOForm() ? AudioIOForm()->nRack : -1; }
    void ShowRack(int32_t nRack) override {
        if (TAudioIOForm* f = AudioIOForm()) {
            f->ChangePort(nRack);
            f->SetPortButtons(true);
        }
    }
    // A rack added, removed, moved or renamed: the port columns list the ports again, and a
    // form whose port is gone shows no group of it.
    void RefreshPortLists() override {
        if (TAudioIOForm* f = AudioIOForm()) {
            f->SetPortButtons(false);
            f->GetPortValues();
        }
        zx::RefreshRoutingForms();
        RefreshChatConsoleButtons();
        RefreshVideoLinkLists();
        RefreshOptocoreDetails();
    }
    void RefreshRoutingForms() override { zx::RefreshRoutingForms(); }
    void RefreshChatConsoleButtons() override { ServiceLinkCalls().BuildChatConsoleButtons(); }
    void RefreshVideoLinkLists() override { ServiceLinkCalls().FillVideoLinkButtonList(); }
    // A socket group renamed: the group columns show the new names.
    void RefreshGroupButtons() override {
        for (TRoutingForm* f : RoutingFormsState().RoutingForms) f->SetGroupButtons();
    }
};

// A KPX card's values changed: the open panel shows the card again.
class tAudioIOPanel : public tAudioIOPanelCalls {
public:
    void GetCardValues() override {
        if (TAudioIOForm* f = AudioIOForm()) f->GetCardValues();
    }
};

} // namespace

void RegisterAudioIOFormCalls() {
    static tAudioIOForms forms;
    tUpward<tAudioIOFormCalls>::Register(&forms);
    static tAudioIOPanel panel;
    tUpward<tAudioIOPanelCalls>::Register(&panel);
}

} // namespace zx
