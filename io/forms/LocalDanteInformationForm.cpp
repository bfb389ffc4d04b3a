// The local Dante information panel.
#include "io/forms/LocalDanteInformationForm.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "io/AudioIOPanelCalls.h"
#include "links/LocalDante.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Shows the device name, mode, sample rate and addresses held in LocalDanteState, and opens or
// closes the panel that displays them. The constructor lays out the labels; FormCreate centres the
// panel over its owner and calls GetValues, which writes captions and colours without changing the
// state. One static pointer names the open panel, and the toggle, FormClose, the destructor and
// the unit reset each clear it. The close button, the rack follower and the registered command all
// go through LocalDanteToggle, which replaces the open panel and passes local calls on to the
// network.
void ResetLocalDanteForm() { LocalDanteInformationForm() = nullptr; }
// The constant exists only so that its initialiser runs at program start and registers the reset;
// nothing reads it afterwards.
[[maybe_unused]] const bool LocalDanteInformationFormResetRegistered = RegisterUnitReset("LocalDanteInformationForm", &ResetLocalDanteForm);

// An empty Caption leaves the caption unset; GetValues fills those value labels later.
tPXLabel32* LocalDanteInformationFormAddLabel(TLocalDanteInformationForm* Form, const std::string& Name, int32_t Left, int32_t Top,
                     int32_t Width, const std::string& Caption = "") {
    auto* l = Make<tPXLabel32>(Form);
    l->SetName(Name);
    l->SetParent(Form);
    l->SetBounds(Left, Top, Width, 22);
    if (!Caption.empty()) l->SetCaption(Caption);
    return l;
}

void Highlight(tPXLabel32* Label, bool On) { Label->SetColor(On ? LocalDanteHighlight : clBlack); }

std::string Octets(const std::array<uint8_t, 4>& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

} // namespace

// Returned by reference so that callers can replace or clear the pointer as well as read it.
TLocalDanteInformationForm*& LocalDanteInformationForm() {
    static TLocalDanteInformationForm* form = nullptr;
    return form;
}

TLocalDanteInformationForm::TLocalDanteInformationForm(TComponent* AOwner, int32_t aRack)
    : TTouchForm(AOwner), nRack(aRack) {
    SetName("LocalDanteInformationForm");
    SetTitle("Local Dante Information");
    SetBounds(0, 0, 560, 300);
    LocalDanteInformationFormAddLabel(this, "DeviceNameTitle", 10, 40, 120, "Device Name");
    DeviceName = LocalDanteInformationFormAddLabel(this, "DeviceName", 130, 40, 300);
    RedundantLabel = LocalDanteInformationFormAddLabel(this, "RedundantLabel", 130, 70, 100, "Redundant");
    SwitchedLabel = LocalDanteInformationFormAddLabel(this, "SwitchedLabel", 240, 70, 100, "Switched");
    LocalDanteInformationFormAddLabel(this, "SampleRateTitle", 10, 100, 120, "Sample Rate");
    Rate48Label = LocalDanteInformationFormAddLabel(this, "Rate48Label", 130, 100, 100, "48 kHz");
    Rate96Label = LocalDanteInformationFormAddLabel(this, "Rate96Label", 240, 100, 100, "96 kHz");
    const char* const titles[] = {"IP Address", "Subnet Mask", "DNS Server", "Gateway"};
    for (int32_t i = 0; i < 4; ++i) LocalDanteInformationFormAddLabel(this, "ValueTitle" + std::to_string(i + 1), 10, 170 + i * 26, 120, titles[i]);
    const char* const names[] = {"Primary", "Secondary"};
    const char* const fields[] = {"IPAddress", "SubnetMask", "DNSServer", "Gateway"};
    for (size_t n = 0; n < 2; ++n) {
        // The primary column starts at 130 and the secondary at 330; the four value rows below run
        // from 170 to 248 in steps of 26, level with their titles.
        const int32_t left = 130 + static_cast<int32_t>(n) * 200;
        LocalDanteInformationFormAddLabel(this, std::string(names[n]) + "Title", left, 130, 190, names[n]);
        AutomaticIPLabels[n] = LocalDanteInformationFormAddLabel(this, std::string(names[n]) + "AutomaticIP", left, 148, 90, "Automatic IP");
        ManualIPLabels[n] = LocalDanteInformationFormAddLabel(this, std::string(names[n]) + "ManualIP", left + 96, 148, 90, "Manual IP");
        for (size_t i = 0; i < 4; ++i)
            Values[n][i] = LocalDanteInformationFormAddLabel(this, std::string(names[n]) + fields[i], left, 170 + static_cast<int32_t>(i) * 26, 190);
    }
    SkyLaneLabel = LocalDanteInformationFormAddLabel(this, "SkyLaneLabel", 10, 276, 400, "Connected Transform Engine is in Skylane mode");
    SkyLaneLabel->SetVisible(false);
    DanteCloseButton = Make<tPXButton32>(this);
    DanteCloseButton->SetName("DanteCloseButton");
    DanteCloseButton->SetParent(this);
    DanteCloseButton->SetBounds(490, 4, 64, 30);
    DanteCloseButton->SetCaption("close");
    DanteCloseButton->OnChange = [this](TObject* S) { DanteCloseButtonChange(S); };
}

TLocalDanteInformationForm::~TLocalDanteInformationForm() {
    // The pointer may already name a newer panel, because the toggle can open one after closing
    // this one, so only the panel's own entry is cleared.
    if (LocalDanteInformationForm() == this) LocalDanteInformationForm() = nullptr;
}

void TLocalDanteInformationForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // A panel 560 wide over an owner 1000 wide at left 0 lands at 220. Without a control as owner
    // it keeps the constructor's position.
    if (TControl* owner = dynamic_cast<TControl*>(Owner()))
        SetBounds(owner->Left() + (owner->Width() - Width()) / 2, owner->Top() + (owner->Height() - Height()) / 2,
                  Width(), Height());
    GetValues();
}

void TLocalDanteInformationForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    if (LocalDanteInformationForm() == this) LocalDanteInformationForm() = nullptr;
}

void TLocalDanteInformationForm::GetValues() {
    const tLocalDanteState& s = LocalDanteState();
    // With neither interface present the name is blank and no mode or rate is lit, whatever
    // General still holds.
    const bool any = s.Primary.Present || s.Secondary.Present;
    DeviceName->SetCaption(any ? s.General.DeviceName : "");
    Highlight(RedundantLabel, any && s.General.Redundant);
    Highlight(SwitchedLabel, any && !s.General.Redundant);
    Highlight(Rate48Label, any && s.General.SampleRate == 48000);
    Highlight(Rate96Label, any && s.General.SampleRate != 48000);
    const std::array<const tDanteInterfaceInfo*, 2> interfaces{&s.Primary, &s.Secondary};
    for (size_t n = 0; n < 2; ++n) {
        const tDanteInterfaceInfo& i = *interfaces[n];
        // The secondary interface counts only on a redundant device.
        const bool shown = i.Present && (n == 0 || s.General.Redundant);
        AutomaticIPLabels[n]->SetEnabled(shown);
        ManualIPLabels[n]->SetEnabled(shown);
        for (tPXLabel32* l : Values[n]) l->SetEnabled(shown);
        Highlight(AutomaticIPLabels[n], shown && i.AutomaticIP);
        Highlight(ManualIPLabels[n], shown && !i.AutomaticIP);
        // The order must match the field names and row titles in the constructor, since position
        // alone decides which label shows which value.
        const std::array<const std::array<uint8_t, 4>*, 4> values{&i.IPAddress, &i.SubnetMask, &i.DNSServer, &i.Gateway};
        // Blanking the caption keeps an earlier address from staying on a disabled label.
        for (size_t v = 0; v < 4; ++v) Values[n][v]->SetCaption(shown ? Octets(*values[v]) : "");
    }
}

void TLocalDanteInformationForm::DanteCloseButtonChange(TObject*) { LocalDanteToggle(0, 0, true); }

// Closing does not end the call: a value other than 0 goes on to open a fresh panel, so a call
// with 1 moves an open panel to another rack.
void LocalDanteToggle(int32_t nRack, int32_t Value, bool Local) {
    if (TLocalDanteInformationForm* open = LocalDanteInformationForm()) {
        open->SavePosition();
        // Cleared before Close, so FormClose finds another value there and leaves the pointer
        // alone.
        LocalDanteInformationForm() = nullptr;
        open->Close();
    }
    // Zeroing Value here also makes the broadcast below carry 0.
    if (!AudioIOFormCalls().PanelExists()) Value = 0;
    // The range is tested before Rack is indexed.
    if (Value != 0 && nRack >= 0 && nRack < RackCount && Rack(nRack).Kind == LocalDanteKind) {
        auto* f = CreateForm<TLocalDanteInformationForm>(Application().MainForm(), nRack);
        LocalDanteInformationForm() = f;
        f->Show();
    }
    if (Local) LinkCalls().NetBroadcastCommand(LocalDanteCommandSection, LocalDantePanelSubID, nRack, Value);
    ViewsChanged() = true;
}

void LocalDanteFollowRack(int32_t CurrentRack, bool ButtonVisible) {
    if (!LocalDanteInformationForm()) return;
    // The panel is open at this point, so the toggle closes it and reopens it for CurrentRack.
    if (ButtonVisible) LocalDanteToggle(CurrentRack, 1, true);
    else LocalDanteToggle(0, 0, true);
}

void RegisterLocalDanteInformationForm() {
    tCommandList& L = CommandList();
    // The lookup makes a repeated registration harmless: an existing command is kept.
    if (!L.Find(LocalDanteCommandSection, LocalDantePanelSubID))
        L.CreateItem(LocalDanteCommandSection, LocalDantePanelSubID, "Local Dante Information panel", 0,
                     [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                         LocalDanteToggle(Index, Value, ToNetwork);
                     },
                     0, 1);
}

} // namespace zx
