#pragma once
// The recorder link's settings: whether recalled snapshots leave markers on the recorder,
// beside the console's own address for setting up the recorder's side.
#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class TMurrenIntegrationForm : public TTouchForm {
public:
    explicit TMurrenIntegrationForm(TComponent* AOwner);
    ~TMurrenIntegrationForm() override;

    tPXButton32* SendSnapshotMarkersButton = nullptr;
    tPXLabel32* SendSnapshotMarkersLabel = nullptr;
    tPXLabel32* LocalAddressLabel = nullptr;
    tPXLabel32* LocalSubnetLabel = nullptr;
    tPXLabel32* LocalAddressTitle = nullptr;
    tPXLabel32* LocalSubnetTitle = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SendSnapshotMarkersButtonChange(TObject* Sender);

private:
    void ShowMarkersOption();
    bool fShowing = false;   // the button set from the option, not by the user
    tSubscription fMarkers;
};

// The open form (null when closed).
TMurrenIntegrationForm*& MurrenIntegrationForm();
// The external-control panel's recorder button: opens the form, or brings the open one forward.
TMurrenIntegrationForm* ShowMurrenIntegrationForm();

} // namespace zx
