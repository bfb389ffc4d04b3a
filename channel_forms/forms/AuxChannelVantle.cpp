/*
 * Adapts the aux strip to the branded layout and to other surface hardware by overriding the
 * points where the base picks keys, knobs and displays. The base still decides which row is a talk
 * row and when its LCD is written; this class supplies the channel keys and knobs, the fader
 * section's mute key and the slot-by-slot LCD texts. Touch messages come here first and go on to
 * the base unless they hit a talk knob on screen 0.
 */
#include "channel_forms/forms/AuxChannelVantle.h"

#include <cstdint>

#include "channel_forms/forms/AuxOutputVantleFram.h"
#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/widgets/Controls.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// These must stay equal to the talk parameters in AuxChannel.cpp, where TalkRow tests for the same
// 30 and 32.
constexpr uint8_t VantleParTalkLevel = 30, VantleParTalkDim = 32;
constexpr uint8_t VantleRowContext = 5, VantlePannerRowContext = 11;
// The link key of a leg strip, beside the unfold key.
constexpr int32_t LegLinkLeft = 35, LegLinkTop = 40;

} // namespace

TAuxChannelVantleForm::TAuxChannelVantleForm(TComponent* AOwner) : TAuxChannelForm(AOwner, true) {
    SetName("AuxChannelVantleForm");
    // The message constant needs its namespace because the member function of the same name hides
    // it inside the class.
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TAuxChannelVantleForm::FormCreate(TObject* Sender) {
    TAuxChannelForm::FormCreate(Sender);
    DisplayVantleViewFrame();
}

void TAuxChannelVantleForm::SetChannel(tChannel* aChannel) {
    TAuxChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    // A leg strip is either a buss channel by the type in its ID, or shows another width than its
    // channel has, such as one leg of a stereo output.
    const bool member = (aChannel->DataRec.ID >> 8) == ctBusses || DisplayStereoMode != aChannel->DataRec.StereoMode;
    int32_t leg = 0;
    tPXButton32& link = *AuxOutputFrame->MultiLinkButton;
    // Testing the top edge makes the move happen once, not at every channel change.
    if (member && MainChannel(leg) && link.Top() != LegLinkTop) {
        link.SetBounds(LegLinkLeft, LegLinkTop, link.Width(), link.Height());
        // The touch area is held apart from the bounds, so it has to follow the move or touches
        // would still count at the old place.
        link.TouchRect = link.BoundsRect();
    }
}

void TAuxChannelVantleForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    tSurface* s = GlobalSurface();
    if (tSurfaceSwitch* mute = s && Strip >= 1 ? GetMuteSwitch(s->GetFaderSection(Surface), Strip - 1) : nullptr)
        tSurfaceAssigner::AssignSwitch(*mute, FaderMuteFrame->MuteButton1);
    AuxOutputFrame->HardMuteBevel->SetVisible(SecondFunctionActive(nWS) && HardMuteEnabled());
}

tSurfaceSwitch* TAuxChannelVantleForm::TalkRowSwitch(tChannelSection& Section, int32_t Row) const {
    // Row and strip go in unshifted here, unlike the aux row of the base: row 1 on strip 1 is 1,
    // 1, and row 0 is valid.
    return Section.GetChannelSwitch(Row, nStrip);
}

tSurfaceRotary* TAuxChannelVantleForm::TalkRowRotary(tChannelSection& Section, int32_t Row) const {
    return Section.GetChannelRotary(Row, nStrip);
}

void TAuxChannelVantleForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                                 uint32_t& Colour) {
    if (static_cast<uint8_t>(ControlID >> 8) != mtFader) {
        TAuxChannelForm::GetControllerLCDText(ControlID, Texts, Colour);
        return;
    }
    const auto parameter = static_cast<uint8_t>(ControlID);
    // Name, parameter, key, as every row names its control; the colour stays the knob's.
    Texts = {"TALK", parameter == VantleParTalkLevel ? "LEVEL" : parameter == VantleParTalkDim ? "DIM" : "",
             "TALK ON/OFF"};
}

void TAuxChannelVantleForm::WriteRowLCD(int32_t Surface, std::string Name, std::string Parameter, std::string Switch,
                                        uint8_t Colour, int32_t Row) {
    tSurface* s = GlobalSurface();
    tChannelSection* section = s ? s->GetChannelSection(Surface) : nullptr;
    tSurfaceLCD* lcd = section && Row >= 1 ? section->GetAuxRowLCD(Row - 1) : nullptr;
    if (!lcd) return;
    Name = Name.substr(0, 31);
    Parameter = Parameter.substr(0, 31);
    Switch = Switch.substr(0, 31);
    if (Row <= 3 && AssignedRowLocked[static_cast<size_t>(Row)]) Name = "*" + Name;
    if (GetUserObject(lcd) && Channel) Parameter = Channel->DataRec.Title.str();
    // Rows above 3 have no assigned ID, so they fall back to 0 and do not read past the array.
    const uint32_t id = Row <= 3 ? static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(Row)]) : 0;
    lcd->SetContext(static_cast<uint8_t>(id >> 8) == mtPanner ? VantlePannerRowContext : VantleRowContext);
    SetLCDBorderColourIndex(lcd, Colour, true);
    SetLCDBackgroundColourIndex(lcd, 0, true);
    lcd->SendText(6, 1, Name);
    lcd->SendText(7, 6, Parameter);
    lcd->SendText(9, 1, Switch);
    // Sending an empty text clears whatever this slot showed before.
    lcd->SendText(12, 1, "");
}

void TAuxChannelVantleForm::umTouchScreen(TMessage& Message) {
    if (nWS == 0) {
        TAuxOutputFrame& out = *AuxOutputFrame;
        // The message packs x in the low and y in the high 16 bits. Going through int16_t keeps
        // the sign, so 0xFFF6 becomes -10; taking off the frame's corner then gives the frame
        // coordinates that TouchRect uses.
        const TPoint p{int16_t(uint16_t(Message.LParam & 0xFFFF)) - out.Left(),
                       int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF)) - out.Top()};
        for (tRotary32* knob : {out.TalkSendGain, out.TalkDimGain})
            if (knob->TouchRect.Contains(p)) {
                // A hit ends the handling, so the base does not see this touch. Level is tested
                // before dim and wins if the areas overlap.
                AssignTouchTurn(knob, out.TalkToAuxButton);
                return;
            }
    }
    TAuxChannelForm::umTouchScreen(Message);
}

} // namespace zx
