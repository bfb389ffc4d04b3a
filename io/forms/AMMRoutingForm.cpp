// The AMM routing form.
#include "io/forms/AMMRoutingForm.h"
#include "io/forms/PanelControls.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "io/AMMRouting.h"
#include "platform/UnitState.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"

namespace zx {

namespace {

// Caps every run on the card: a run starting at channel index 60 has room for 4 more, 60 to 63.
constexpr int32_t CardChannels = 64;

} // namespace

TAMMRoutingForm::TAMMRoutingForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("AMMRoutingForm");
    SetTitle("AMM Routing");
    SetBounds(0, 0, 420, 420);
    SelectLabel = MakeControl<tPXLabel32>(this, "SelectLabel", "", 10, 40, 260, 16);
    InsertBLabel = MakeControl<tPXLabel32>(this, "InsertBLabel", "as Post-Fade Insert B", 10, 58, 260, 16);
    ChannelButtonListFrame = Make<TButtonListFrame>(this);
    ChannelButtonListFrame->SetName("ChannelButtonListFrame");
    ChannelButtonListFrame->SetParent(this);
    ChannelButtonListFrame->SetBounds(10, 80, 200, ChannelButtonListFrame->Height());
    if (tConsole* console = Console())
        if (tGroup* inputs = console->FindGroup(ctInputs))
            for (tChannel* ch : *inputs)
                ChannelButtonListFrame->AddToList(
                    std::to_string(ch->DataRec.nLogicalChannel) + ". " + ch->DataRec.Title.str(), ch->DataRec.ID);
    // The rows are added once, here, in the order of the inputs group; later code passes a row's
    // position, not the stored ID, to the routing calls.
    ChannelButtonListFrame->OptimiseHeight(12, 12);
    ChannelButtonListFrame->SetList(-1, [this](TObject* S) { ChannelListSelectChange(S); });
    RippleLabel = MakeControl<tPXLabel32>(this, "RippleLabel", "ripple channels:", 230, 80, 110, 16);
    ChannelCountLabel = MakeControl<tPXLabel32>(this, "ChannelCountLabel", "1", 345, 80, 40, 16);
    ClearOrLabel = MakeControl<tPXLabel32>(this, "ClearOrLabel", "or clear ", 230, 200, 60, 16);
    SocketCountLabel = MakeControl<tPXLabel32>(this, "SocketCountLabel", "1", 292, 200, 40, 16);
    SocketsLabel = MakeControl<tPXLabel32>(this, "SocketsLabel", "AMM sockets", 334, 200, 80, 16);
    ClearButton = MakeControl<tPXButton32>(this, "ClearButton", "CLEAR", 230, 224, 80, 30);
    // Latching keeps CLEAR down while its question is open; a refusal in RoutingConfirm releases
    // it.
    ClearButton->SetLatching(true);
    ClearButton->DownNotify = false;
    ClearButton->OnChange = [this](TObject* S) { ClearButtonChange(S); };
    ClearLabel = MakeControl<tPXLabel32>(this, "ClearLabel", "", 314, 232, 100, 16);
}

TAMMRoutingForm::~TAMMRoutingForm() = default;

int32_t TAMMRoutingForm::SelectedIndex() const { return ChannelButtonListFrame->SelectIndex; }

void TAMMRoutingForm::SetAMMSocket(uint16_t aSocketID) {
    // An open question belongs to the previous socket. RoutingConfirm reads SocketID only when
    // answered, so a question left open would act on the new socket.
    if (ConfirmForm) {
        ConfirmForm->Close();
        ConfirmForm = nullptr;
    }
    SocketID = aSocketID;
    // The low byte is the zero-based card channel and the captions count from one: 0x0105 gives
    // index 5, shown as "AMM 6".
    const int32_t index = aSocketID & 0xFF;
    SelectLabel->SetCaption("Select channel to insert AMM " + std::to_string(index + 1));
    ClearLabel->SetCaption("from AMM " + std::to_string(index + 1));
    MaxSocketCount = std::max(1, CardChannels - index);
    // Channels are limited by the card and by the list: index 60 with 40 inputs allows 4, index 0
    // allows 40. An empty list still gives 1, which keeps the clamp range valid.
    MaxChannelCount = std::max(1, std::min(CardChannels - index, static_cast<int32_t>(ChannelButtonListFrame->SelectList.size())));
    // The counts survive a change of socket, so they are clamped again once the new limits are
    // set: a ripple of 8 becomes 4 at index 60.
    SetChannelCount(ChannelCount);
    SetSocketCount(SocketCount);
    ChannelButtonListFrame->SelectIndex = -1;
    ChannelButtonListFrame->RefreshList();
}

void TAMMRoutingForm::SetChannelCount(int32_t Count) {
    ChannelCount = std::clamp(Count, 1, MaxChannelCount);
    ChannelCountLabel->SetCaption(std::to_string(ChannelCount));
}

void TAMMRoutingForm::SetSocketCount(int32_t Count) {
    SocketCount = std::clamp(Count, 1, MaxSocketCount);
    SocketCountLabel->SetCaption(std::to_string(SocketCount));
}

bool TAMMRoutingForm::TypeCount(tPXLabel32* Counter, const std::string& Text) {
    const char* s = Text.c_str();
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // The whole text must be a decimal number: "" and "12a" are refused and leave the count alone,
    // while "-5" is accepted and ends up as 1.
    if (end == s || *end != '\0') return false;
    // Clamping before the cast keeps a huge typed value from wrapping in 32 bits; the setter then
    // applies the real range.
    const auto n = static_cast<int32_t>(std::clamp<long>(v, -1000000, 1000000));
    if (Counter == ChannelCountLabel) SetChannelCount(n);
    else SetSocketCount(n);
    return true;
}

void TAMMRoutingForm::Ask(const std::string& Message) {
    ConfirmForm = ShowConfirmForm(this, BoundsRect(), Message, nullptr, [this](tConfirmForm*, bool Confirmed) {
        // Cleared before the answer is handled, because RoutingConfirm may close this form.
        ConfirmForm = nullptr;
        RoutingConfirm(Confirmed);
    });
}

void TAMMRoutingForm::ChannelListSelectChange(TObject*) {
    const int32_t i = SelectedIndex();
    const auto size = static_cast<int32_t>(ChannelButtonListFrame->SelectList.size());
    if (i < 0 || i >= size) return;
    // A run may not pass the end of the list: row 38 of 40 with a ripple of 4 is cut to 2, and the
    // counter shows it.
    if (i + ChannelCount > size) SetChannelCount(size - i);
    if (ConfirmForm) return;
    // Card sockets are checked by the signal count of the channels, inserts by the number of
    // channels, so the two ranges can differ.
    const int32_t n = InputChannelSignalCount(i, ChannelCount);
    const bool socketsFree = SocketsUnused(SocketID, n);
    if (socketsFree && InsertsUnused(i, ChannelCount)) {
        RouteInserts(SocketID, i, ChannelCount);
        Close();
        return;
    }
    // Tells RoutingConfirm that the answer is for routing, not for CLEAR.
    ConfirmingClear = false;
    std::string message;
    // Occupied card sockets take precedence in the wording; insert B is named only when the
    // sockets are free.
    if (socketsFree)
        message = ChannelCount == 1 ? "Insert B on this channel is already in use"
                                    : "Insert B is already in use on some channels in this range";
    else
        message = ChannelCount == 1 ? "This AMM channel is already in use" : "Some AMM channels in this range are already in use";
    Ask(message + ".\nContinue and overwrite existing routes?");
}

void TAMMRoutingForm::ClearButtonChange(TObject*) {
    if (ClearButton->Value() == 0) return;
    // A single socket is cleared without asking even when in use; a longer run asks only if
    // something in it is routed.
    if (SocketCount < 2 || SocketsUnused(SocketID, SocketCount)) {
        UnrouteSockets(SocketID, 1);
        Close();
        return;
    }
    ConfirmingClear = true;
    Ask("Confirm remove all routing to and from these AMM sockets?");
}

void TAMMRoutingForm::RoutingConfirm(bool Confirmed) {
    // A refusal keeps the form open and the counts as they are, with no row selected and CLEAR
    // released.
    if (!Confirmed) {
        ChannelButtonListFrame->SelectIndex = -1;
        ChannelButtonListFrame->RefreshList();
        ClearButton->SetValue(0);
        return;
    }
    if (ConfirmingClear) {
        UnrouteSockets(SocketID, SocketCount);
    } else {
        const int32_t i = SelectedIndex();
        // The old routes of the target sockets go first, then the new run is laid over them; the
        // reverse order would remove what was just routed.
        UnrouteSockets(SocketID, InputChannelSignalCount(i, ChannelCount));
        RouteInserts(SocketID, i, ChannelCount);
    }
    Close();
}

void TAMMRoutingForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Listeners are told first, while the form has not yet gone through the base class's closing.
    if (fOnNotifyClose) fOnNotifyClose(this);
    TTouchForm::FormClose(Sender, Action);
}

} // namespace zx
