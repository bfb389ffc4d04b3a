// The socket strips' shared frame.
#include "channel_forms/forms/SocketChannel.h"

#include "channel_forms/forms/SectionFrameParts.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

namespace zx {

namespace {
constexpr int32_t SocketWidth = 42, SocketHeight = 45;
} // namespace

// Builds only what both kinds of strip need at the bottom of the overlap order: the bevel first,
// then the number. SocketName and InMeter17 stay null until a derived constructor calls
// MakeNameAndMeter.
TSocketChannelForm::TSocketChannelForm(TComponent* AOwner, const std::string& Name) : TChannelForm(AOwner) {
    SetName(Name);
    MakeTitlelessStrip();
    SetBounds(0, 0, SocketWidth, SocketHeight);

    BackgroundBevel = MakeControl<tPXBevel32>(this, "BackgroundBevel", "", 0, 0, SocketWidth, SocketHeight);
    BackgroundBevel->SetBorderSize(0);
    BackgroundBevel->SetColor(0x3A3A3A);
    BackgroundBevel->SetGlyphShared(false);
    BackgroundBevel->SetNumGlyphs(1);
    NumberLabel = SocketPart<tPXLabel32>("NumberLabel", "", 2, 1, 9, 10);
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

// A derived constructor has to call this before FormCreate runs, because FormCreate hands
// SocketName on as the ChannelLabel. The module type goes into both headers, so the same two
// controls bind to an input or an output socket module.
void TSocketChannelForm::MakeNameAndMeter(uint8_t ModuleType, uint8_t MeterParameter) {
    SocketName = SocketPart<tPXLabel32>("SocketName", "", 2, 11, 37, 12, SectionHeader(255, ModuleType));
    SocketName->Font().SetSize(7);
    SocketName->Font().SetColor(clWhite);
    SocketName->SetAlignment(taCenter);
    InMeter17 = MakeControl<tVMeter32>(this, "InMeter17", "", 2, 23, 5, 19);
    InMeter17->MessageHeader = SectionHeader(MeterParameter, ModuleType);
    InMeter17->SetGradPositions({});
    InMeter17->SetCurveMin(0);
    InMeter17->SetCurveMax(255);
}

void TSocketChannelForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // Puts the small size back after the base class has run, keeping the position the strip has by
    // then.
    SetBounds(Left(), Top(), SocketWidth, SocketHeight);
    ChannelLabel = SocketName;
    LeftButtonTouch = true;
}

void TSocketChannelForm::SetMeterStandard(int32_t aStandard) { SetMeterColourPositions(InMeter17, aStandard); }

void TSocketChannelForm::SwitchAssignHighlight(bool On) {
    TChannelForm::SwitchAssignHighlight(On);
    // The base call comes first, as the bevel copies whatever Background() holds afterwards. With
    // no background the bevel keeps its former picture.
    if (BackgroundBevel->Background()) BackgroundBevel->SetGlyphs(BackgroundBevel->Background());
}

void TSocketChannelForm::SwitchDisabled(bool Disabled, bool Assigned) {
    TChannelForm::SwitchDisabled(Disabled, Assigned);
    if (BackgroundBevel->Background()) BackgroundBevel->SetGlyphs(BackgroundBevel->Background());
}

void TSocketChannelForm::umTouchScreen(TMessage& Message) {
    // Other touch messages, such as a release, are dropped here.
    if (Message.WParam == tsTouch && OnChannelTouched) OnChannelTouched(*this);
}

} // namespace zx
