// The recorder link's settings form.
#include "macros/forms/MurrenIntegrationForm.h"

#include <string>

#include "foundation/CommandManager.h"
#include "macros/MurrenIntegration.h"
#include "platform/HostAddress.h"
#include "platform/UnitState.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// Only the pointer is cleared here; the form itself is not deleted.
void ResetMurrenIntegrationForm() { MurrenIntegrationForm() = nullptr; }
[[maybe_unused]] const bool MurrenIntegrationFormResetRegistered =
    RegisterUnitReset("MurrenIntegrationForm", &ResetMurrenIntegrationForm);

constexpr const char* AddressPlaceholder = "xxx.xxx.xxx.xxx";

} // namespace

// Returned by reference, so the reset, the destructor, FormClose and SetVarPointer all work on the
// one static pointer.
TMurrenIntegrationForm*& MurrenIntegrationForm() {
    static TMurrenIntegrationForm* form = nullptr;
    return form;
}

TMurrenIntegrationForm::TMurrenIntegrationForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MurrenIntegrationForm");
    SetTitle("Murren");
    SetBounds(0, 0, 380, 170);
    SendSnapshotMarkersLabel =
        MakeControl<tPXLabel32>(this, "SendSnapshotMarkersLabel", "Send Snapshot Markers", 16, 50, 220, 24);
    SendSnapshotMarkersButton = MakeButton(this, "SendSnapshotMarkersButton", "NO|YES", 280, 44, 70, 36, true);
    SendSnapshotMarkersButton->OnChange = [this](TObject* S) { SendSnapshotMarkersButtonChange(S); };
    LocalAddressTitle = MakeControl<tPXLabel32>(this, "LocalAddressTitle", "Console IP address", 16, 96, 160, 24);
    LocalAddressLabel = MakeControl<tPXLabel32>(this, "LocalAddressLabel", AddressPlaceholder, 200, 96, 160, 24);
    LocalSubnetTitle = MakeControl<tPXLabel32>(this, "LocalSubnetTitle", "Subnet Mask", 16, 126, 160, 24);
    LocalSubnetLabel = MakeControl<tPXLabel32>(this, "LocalSubnetLabel", AddressPlaceholder, 200, 126, 160, 24);
    // The open form's button follows the option, whoever changes it (macro, OSC, a peer).
    fMarkers = MurrenMarkersChanged().Subscribe([this] { ShowMarkersOption(); });
}

TMurrenIntegrationForm::~TMurrenIntegrationForm() {
    // The pointer is cleared only if it still names this form; a form opened since then stays
    // registered.
    if (MurrenIntegrationForm() == this) MurrenIntegrationForm() = nullptr;
}

void TMurrenIntegrationForm::FormCreate(TObject* Sender) {
    std::string address, mask;
    // Without a host address the labels keep the placeholder set in the constructor.
    if (HostNetworkAddress(address, mask)) {
        LocalAddressLabel->SetCaption(address);
        LocalSubnetLabel->SetCaption(mask);
    }
    ShowMarkersOption();
    TTouchForm::FormCreate(Sender);
}

void TMurrenIntegrationForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    // Ends the subscription at close, so a later change of the option no longer calls
    // ShowMarkersOption on a closed form.
    fMarkers = {};
    if (MurrenIntegrationForm() == this) MurrenIntegrationForm() = nullptr;
}

void TMurrenIntegrationForm::ShowMarkersOption() {
    // Setting the button's value can fire its OnChange. The flag makes
    // SendSnapshotMarkersButtonChange ignore that, otherwise showing the option would execute the
    // command again.
    fShowing = true;
    SendSnapshotMarkersButton->SetValue(MurrenSendSnapshotMarkers() ? 1 : 0);
    fShowing = false;
}

void TMurrenIntegrationForm::SendSnapshotMarkersButtonChange(TObject*) {
    if (fShowing) return;
    // The option is not written here: the press goes out as a command, and the subscription made
    // in the constructor brings the button in line with the option.
    CommandList().Execute(MurrenCommandSection, mrcSnapshotMarkers, 0, SendSnapshotMarkersButton->Value(), true);
}

TMurrenIntegrationForm* ShowMurrenIntegrationForm() {
    // A reference to the static pointer, so the assignment below registers the new form and a
    // second call finds it and only brings it forward.
    TMurrenIntegrationForm*& form = MurrenIntegrationForm();
    if (!form) {
        form = CreateForm<TMurrenIntegrationForm>(Application().MainForm());
        form->SetVarPointer(&form);
    }
    form->Show();
    form->BringToFront();
    return form;
}

} // namespace zx
