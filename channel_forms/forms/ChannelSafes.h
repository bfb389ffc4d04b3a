#pragma once
// The pop-up panel of a channel's safes: which sections a snapshot recall leaves alone, one key
// per section of the fader module and of the Tamblor processing.
#include "channel_forms/forms/Channel.h"

namespace zx {

class TChannelSafesForm : public TChannelForm {
public:
    explicit TChannelSafesForm(TComponent* AOwner);

    tPXBevel32* PanelBevel = nullptr;
    tPXLabel32* TitleLabel = nullptr;               // "channel safes"
    tPXButton32* InputSafeButton = nullptr;         // 241/12/0 "input safe"
    tPXButton32* EQsafeButton = nullptr;            // 244/12/0 "eq safe"
    tPXButton32* DynamicsSafeButton = nullptr;      // 245/12/0 "dynamics safe"
    tPXButton32* ExternalSafeButton = nullptr;      // 250/12/0 "external safe"
    tPXButton32* SendSafeButton = nullptr;          // 242/12/0 "aux safe"
    tPXButton32* PanSafeButton = nullptr;           // 247/12/0 "pan safe"
    tPXButton32* FaderMuteSafeButton = nullptr;     // 246/12/0 "fade-mute safe"
    tPXButton32* InsertSafeButton = nullptr;        // 248/12/0 "inserts safe"
    tPXButton32* BussRouteSafeButton = nullptr;     // 243/12/0 "buss safe"
    tPXButton32* OutputSafeButton = nullptr;        // 249/12/0 "output safe"
    tPXButton32* TamblorEQSafeButton = nullptr;     // 244/28/0
    tPXButton32* TamblorDynamicsSafeButton = nullptr;   // 245/29/0
    tPXButton32* TamblorTubesSafeButton = nullptr;  // 241/26/0
    tPXLabel32* TamblorSafesLabel = nullptr;        // "tamblor safes"

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
};

} // namespace zx
