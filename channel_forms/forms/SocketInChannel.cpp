/*
 * Shows the state of one input socket and keeps it current. SetChannel moves the strip to another
 * socket: it switches the old socket module's meter off, lets the base class take the new channel,
 * switches the new meter on and then redraws through RefreshSocket. After that the value handlers
 * set up in the constructor update single parts when a controller reports a value. What is visible
 * depends on the socket's type, the controls it has and whether its module's meter is active. The
 * two free functions turn a socket ID into its rack kind and its displayed number, and the output
 * strip uses them too.
 */
#include "channel_forms/forms/SocketInChannel.h"

#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/RTControls.h"
#include "foundation/SocketMap.h"
#include "modules/InputSocketModule.h"
#include "platform/widgets/Controls.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

constexpr TColor InOlive = 0x008080, InYellow = 0x00FFFF, NumberColour = 0xE1C2B9;
// The racks whose sockets are counted within their eight-socket cards.
constexpr uint8_t CardCountedKinds[] = {1, 2, 3, 5, 6};
// The rack kind whose socket meters stay on when a strip moves on.
constexpr uint8_t MetersKeptKind = 53;
constexpr uint8_t CtlGain = 134, CtlSRC = 132;

} // namespace

// Returns 0 as well for ports below LocalInputPort and for a rack index outside 0 to RackCount -
// 1, so Rack() is only asked for racks within range.
uint8_t SocketRackKind(uint16_t SocketID) {
    const uint8_t port = SocketPort(SocketID);
    if (port == InternalInputPort || port == InternalOutputPort || port < LocalInputPort) return 0;
    const int32_t r = RackOfPort(port);
    return r >= 0 && r < RackCount ? Rack(r).Kind : 0;
}

// The low byte of the ID is the socket within its port, counted from 0. For a low byte of 13, a
// card-counted rack gives (13 & 7) + 1 = 6, while other kinds give 13 + 1 = 14.
int32_t SocketStripNumber(uint16_t SocketID) {
    const uint8_t kind = SocketRackKind(SocketID);
    for (uint8_t k : CardCountedKinds)
        if (k == kind) return (SocketID & 7) + 1;
    return (SocketID & 255) + 1;
}

TSocketInChannelForm::TSocketInChannelForm(TComponent* AOwner) : TSocketChannelForm(AOwner, "SocketInChannelForm") {
    NumberLabel->Font().SetColor(NumberColour);
    SRCLabel = SocketPart<tPXLabel32>("SRCLabel", "SRC off|SRC on", 11, 0, 27, 9, SectionHeader(CtlSRC, mtInputSocket));
    SRCLabel->SetAlignment(taRightJustify);
    SRCLabel->OnValueChange = [this](TObject* S) { SRCLabelValueChange(S); };
    Phantom48darkButton = SocketPart<tPXButton32>("Phantom48darkButton", "", 29, 2, 10, 7, SectionHeader(131, mtInputSocket));
    Phantom48darkButton->SetColor(0x202020);
    Phantom48darkButton->SetActiveColour(clRed);
    Phantom48darkButton->SetVisible(false);
    Phantom48darkButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    InputPad20Button = SocketPart<tPXButton32>("InputPad20Button", "", 13, 2, 13, 7, SectionHeader(137, mtInputSocket));
    InputPad20Button->SetColor(0x202020);
    InputPad20Button->SetActiveColour(clYellow);
    InputPad20Button->SetVisible(false);
    InputPad20Button->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Stands between the marks and the tally on purpose: the order of creation is the order of
    // overlap.
    MakeNameAndMeter(mtInputSocket, 32);
    RouteTallyLabel = SocketPart<tPXLabel32>("RouteTallyLabel", "", 9, 23, 31, 10, SectionHeader(253, mtInputSocket));
    RouteTallyLabel->Font().SetColor(clSilver);
    RouteTallyLabel->OnValueChange = [this](TObject* S) { RouteTallyLabelValueChange(S); };
    InputGainReadout = SocketPart<tPXLabel32>("InputGainReadout", "", 10, 33, 19, 9, SectionHeader(CtlGain, mtInputSocket));
    InputGainReadout->SetAlignment(taRightJustify);
    InputGainReadout->Font().SetColor(clWhite);
    InputGainReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    GainUnitLabel = SocketPart<tPXLabel32>("GainUnitLabel", "dB", 30, 33, 10, 9);
    GainUnitLabel->Font().SetColor(clSilver);
    // Placed at 72, beyond the strip's width of 42, and hidden. It serves to receive the line-mic
    // value, which changes which buttons apply.
    LineMicButton = SocketPart<tPXButton32>("LineMicButton", "Line|Mic", 72, 0, 32, 17, SectionHeader(129, mtInputSocket));
    LineMicButton->SetLatching(true);
    LineMicButton->SetVisible(false);
    LineMicButton->OnValueChange = [this](TObject* S) { LineMicButtonValueChange(S); };
}

// Null when the strip has no channel or the channel has no input socket module, so callers must
// test the result.
tInputSocketModule* TSocketInChannelForm::SocketModule() const {
    return Channel ? dynamic_cast<tInputSocketModule*>(Channel->FindModule(mtInputSocket, 0)) : nullptr;
}

void TSocketInChannelForm::SetChannel(tChannel* aChannel) {
    // Has to happen before the base call, since SocketModule() looks the module up through
    // Channel, which still names the old socket here. Later the old module could no longer be
    // reached and its meter would stay on.
    if (Channel && SocketRackKind(Channel->DataRec.ID) != MetersKeptKind)
        if (tInputSocketModule* m = SocketModule()) m->ActivateMeter(false);
    TChannelForm::SetChannel(aChannel);
    if (Channel) {
        NumberLabel->SetCaption(std::to_string(SocketStripNumber(Channel->DataRec.ID)));
        if (tInputSocketModule* m = SocketModule()) m->ActivateMeter(true);
    }
    SwitchAssignHighlight(false);
    RefreshSocket();
    // Run by hand so that the caption and colour follow the controller the label has now, without
    // waiting for its next value change.
    SRCLabelValueChange(SRCLabel);
}

bool TSocketInChannelForm::SocketMeterActive() const {
    const tInputSocketModule* m = SocketModule();
    return m && m->IsMeterActive();
}

void TSocketInChannelForm::RefreshSocket() {
    // Without a channel the type stays 0, which hides the name, number and meter. The control
    // tests are guarded by Channel as well, so the placeholder ID 0 is never looked up as a
    // socket.
    const uint16_t id = Channel ? Channel->DataRec.ID : 0;
    const uint8_t t = Channel ? SocketType(id) : 0;
    SocketName->SetVisible(t != 0);
    NumberLabel->SetVisible(t != 0);
    const bool gain = Channel && SocketHasControl(id, CtlGain);
    InputGainReadout->SetVisible(gain);
    GainUnitLabel->SetVisible(gain);
    // The socket ID travels in the upper 16 bits: 0x0105 becomes 0x01050000. It is widened to
    // uint32_t first because a uint16_t would be promoted to a signed int, which large IDs would
    // overflow when shifted.
    SetSocketButtons(Channel ? uint32_t{id} << 16 : 0, Phantom48darkButton, InputPad20Button, nullptr, nullptr);
    if (Channel) RouteTallyLabel->SetCaption(GetStatus(*Channel));
    SRCLabel->SetVisible(Channel && SocketHasControl(id, CtlSRC));
    InMeter17->SetVisible(t != 0 && SocketMeterActive());
}

void TSocketInChannelForm::SRCLabelValueChange(TObject*) {
    tController* k = SRCLabel->TagController;
    if (!k) return;
    // Clears just the echo flag and leaves the controller's other change bits alone. The cast is
    // needed because ~ works on a promoted int.
    k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
    const bool on = k->OutputValue != 0;
    // From here on the handler writes the text itself, replacing the two-part caption given in the
    // constructor, so the value must no longer choose a part of it.
    SRCLabel->ValueAltersText = false;
    SRCLabel->SetCaption(on ? "SRC on" : "SRC off");
    SRCLabel->Font().SetColor(on ? InOlive : InYellow);
    SRCLabel->Invalidate();
}

void TSocketInChannelForm::LineMicButtonValueChange(TObject*) {
    SetSocketButtons(Channel ? uint32_t{Channel->DataRec.ID} << 16 : 0, Phantom48darkButton, InputPad20Button, nullptr,
                     nullptr);
    // Can only bring the meter into view, never hide it; hiding is left to RefreshSocket and the
    // tally handler.
    if (SocketMeterActive()) InMeter17->SetVisible(true);
}

void TSocketInChannelForm::RouteTallyLabelValueChange(TObject*) {
    // The tally is also the moment to look at the meter again: it is shown or hidden to match the
    // module's present state, even without a channel, when it is hidden.
    InMeter17->SetVisible(SocketMeterActive());
    if (Channel) RouteTallyLabel->SetCaption(GetStatus(*Channel));
}

} // namespace zx
