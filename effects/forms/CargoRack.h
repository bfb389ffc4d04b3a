#pragma once
// The insert-rack window: the list of rack channels at its left and the view of the selected
// rack (of its rack type) beside it, with the rack's type, the channel it is inserted on and
// its listen destination. The strips' route to a rack opens it on that rack (445/1); a rack
// type change keeps it in step through the rack host calls.
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class TButtonListFrame;
class TCargoRackChannelForm;
class tChannel;
class tController;
class tDrawnControl;

inline constexpr uint16_t CargoRackDisplaySubID = 1;

class TCargoRackForm : public TTouchForm {
public:
    explicit TCargoRackForm(TComponent* AOwner);
    ~TCargoRackForm() override;

    static constexpr int32_t RackListWidth = 180;

    tPXBevel32* TitleBevel = nullptr;
    TButtonListFrame* RackList = nullptr;
    TCargoRackChannelForm* RackForm = nullptr;   // the shown view, owned through the components
    // A second child window the host may hold, and its key (none in this program).
    TTouchForm* ChildForm = nullptr;
    tPXButton32* ChildFormButton = nullptr;
    tPXLabel32* TypeNameLabel = nullptr;
    tPXLabel32* SendChannelLabel = nullptr;       // the inserted-on channel's name
    tPXLabel32* SendChannelCaptionLabel = nullptr;
    // Hidden tallies of the rack module: safe, input route, stereo link, listen destination.
    tPXButton32* SafeTallyButton = nullptr;
    tPXButton32* InputRouteTallyButton = nullptr;
    tPXButton32* StereoLinkTallyButton = nullptr;
    tPXButton32* ListenDestTallyButton = nullptr;
    tPXButton32* Solo1Button = nullptr;
    tPXButton32* Solo2Button = nullptr;
    tPXButton32* DestructiveButton = nullptr;
    // Cleared by a band's listen key when a single-solo bus takes it.
    bool SoloPending = false;
    // The strip's channel ID that opened the window (445/1); 0 none.
    uint16_t OpenedBy = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    void ShowRackChannelForm(tChannel* Channel);
    void SetListSelection();
    void BindChannelLabels();
    void BindListButtonTallies(int32_t RackChannel, bool On);
    void BindTallyButton(tPXButton32* Button, bool On);
    void BandSoloActivated(TObject* Sender);
    void RenameRackButton(int32_t RackChannel);
    void CloseChildForm();
    void ShowListenDestination();

    void RackListChange(TObject* Sender);
    void TallyButtonValueChange(TObject* Sender);

private:
    tController* RackController(const tChannel* Rack, uint8_t Parameter) const;
    std::array<tPXButton32*, 4> TallyButtons() const;
    // The tallies the window holds in controllers' lists, by control and controller.
    std::map<std::pair<const void*, tController*>, std::unique_ptr<tDrawnControl>> FTallies;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    void JoinTally(const void* Key, tController& Controller, std::unique_ptr<tDrawnControl> Tally);
    void LeaveTally(const void* Key, tController& Controller);
    void LeaveAllTallies();
    void LeaveSendChannelTallies();
    tSubscription FGoing;
};

// The open insert-rack window; none.
TCargoRackForm*& CargoRackHostForm();
// The window's view holds screen S's faders: it lets them go unless Except is the view or its
// window; true when it did.
bool ReleaseCargoRackFaders(int32_t S, const TComponent* Except);
bool CargoRackBandsOnFaders(int32_t S);

// 445/1: Index the opening strip's channel ID, Value the rack channel number + 1 (0 closes the
// window, only for the strip that opened it).
void DisplayCargoRackCommand(uint16_t SubID, int32_t Index, bool Send, int32_t Value);
// Registers 445/1 and the window as the rack host.
void RegisterCargoRackHost();

} // namespace zx
