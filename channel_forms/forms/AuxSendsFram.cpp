/*
 * Lays out one aux send row at fixed pixel positions and gives each working control the header of
 * the parameter it shows or sets. The constructor does all the work in two passes: it places the
 * controls with their basic settings, then finishes the pan slider and redirects two headers to
 * the first aux. Later steps read what earlier ones set, so their order matters.
 */
#include "channel_forms/forms/AuxSendsFram.h"

#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/ResponseSeeds.h"

namespace zx {

namespace {

// Six times 42, the step at which the AuxSends background gets its separator lines.
constexpr int32_t SendsFrameHeight = 252;
constexpr TColor SendsPanTrack = 5263440;
constexpr TColor SendsReadoutFace = 0x202020;
// Header byte 3: the absolute channel's type (byte 2 its number).
constexpr uint32_t SendsAbsoluteChannelMask = 0xFFFF0000u;

// Makes one 13 by 13 tally lamp; the rows of tallies differ just in name, place and header.
tPXButton32* PlaceSendTally(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, uint32_t Header) {
    auto* b = PlaceControl<tPXButton32>(Frame, Name, L, T_, 13, 13, Header, false);
    b->ValueAltersText = false;
    return b;
}

// Keeps the header's parameter and module and points it at the first channel of the type.
uint32_t FirstChannelOf(uint32_t Header, uint8_t ChannelType) {
    // Clears bytes 3 and 2, then writes the type into byte 3, which leaves channel number 0. With
    // type 5, 0x03001234 becomes 0x05001234. The type is widened to unsigned first so that the
    // shift can't reach a sign bit.
    return (Header & ~SendsAbsoluteChannelMask) | uint32_t{ChannelType} << 24;
}

} // namespace

TAuxSendsFrame::TAuxSendsFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("AuxSendsFrame");
    SetBounds(0, 0, SectionFrameWidth, SendsFrameHeight);
    HelpContext = mtAuxSend;
    AuxSendGain = PlaceRotary(*this, "AuxSendGain", 2, 1, 27, SectionHeader(1, mtAuxSend), -150, 10);
    AuxSendGain->SetCurveType(cv_Log10);
    AuxSendGain->SetNumGlyphs(3);
    // The type 3 in the top byte does not last: FirstChannelOf replaces it at the end of this
    // constructor.
    AuxSendLabel = PlaceLabel(*this, "AuxSendLabel", 32, 0, 51, 12, "Aux", SectionHeader(255, mtBussTrim) | 3u << 24);
    AuxSendLabel->SetAlignment(taRightJustify);
    AuxSendLabel->Font().SetColor(FrameTitleColour);
    AuxPrePostButton = PlaceKey(*this, "AuxPrePostButton", 29, 13, 31, 14, SectionHeader(4, mtAuxSend),
                                "POST_FADE|PRE_FADE|PRE_MUTE|MID_EQ/DYN|PRE_EQ/DYN|PRE_PROC");
    // One glyph for each of the six captions in the list above; keep the two in step.
    AuxPrePostButton->SetNumGlyphs(6);
    AuxPrePostButton->Font().SetSize(5);
    AuxSendReadout = PlaceLabel(*this, "AuxSendReadout", 60, 14, 21, 12, "0.0", SectionHeader(1, mtAuxSend));
    AuxSendReadout->SetAlignment(taRightJustify);
    AuxSendReadout->SetNumeric(true);
    AuxOnButton = PlaceKey(*this, "AuxOnButton", 9, 28, 13, 13, SectionHeader(2, mtAuxSend), "", 0x00D0FF);
    AuxOnButton->SetNumGlyphs(4);
    AuxNodalProcessingIndicator =
        PlaceControl<tIndicator32>(*this, "AuxNodalProcessingIndicator", 23, 28, 13, 13, SectionHeader(8, mtAuxSend));
    AuxNodalProcessingIndicator->SetNumGlyphs(4);
    AuxNodalProcessingIndicator->SetColor(clNone);
    AuxSendPan = PlaceControl<tHSlider32>(*this, "AuxSendPan", 36, 29, 47, 10, SectionHeader(3, mtAuxSend));
    AuxSendPan->SetCurveMin(-1);
    AuxSendPan->SetCurveMax(1);
    AuxSendPan->SetValue(127);
    KlangIndicatorButton =
        PlaceKey(*this, "KlangIndicatorButton", 37, 27, 13, 13, SectionHeader(11, mtAuxSend), "", 0x00D0FF, false);
    KlangIndicatorButton->SetNumGlyphs(5);
    ReadoutdB = PlaceLabel(*this, "ReadoutdB", 70, 29, 12, 10, "dB");
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, SendsFrameHeight);
    // The bevel is created after the controls above, so it has to be sent behind them.
    BackgroundBevel->SendToBack();
    AuxSafeTallyButton = PlaceSendTally(*this, "AuxSafeTallyButton", 88, 0, SectionHeader(242, mtFader));
    AuxLinkPanTallyButton = PlaceSendTally(*this, "AuxLinkPanTallyButton", 88, 14, SectionHeader(5, mtAuxSend));
    AuxMixSafeTallyButton =
        PlaceSendTally(*this, "AuxMixSafeTallyButton", 88, 28, SectionHeader(242, mtFader) | 3u << 24);
    AuxNodeSoloTallyButton = PlaceSendTally(*this, "AuxNodeSoloTallyButton", 116, 28, SectionHeader(10, mtAuxSend));
    KlangSoloTallyButton = PlaceSendTally(*this, "KlangSoloTallyButton", 116, 15, SectionHeader(17, mtAuxSend));
    AuxNodeSafeTallyButton = PlaceSendTally(*this, "AuxNodeSafeTallyButton", 116, 0, SectionHeader(242, mtAuxSend));

    // Read after the title colour was set on the label, so it holds that colour and not the
    // label's default.
    LabelColour = AuxSendLabel->Font().Color();
    AuxSendPan->AutoSize = false;
    AuxSendPan->SetCurveType(cv_Custom);
    // The seed is dereferenced without a test, so the pan curve must exist before a frame is
    // built.
    AuxSendPan->SetResponseCurve(*ResponseSeedOf(rsPan));
    AuxSendPan->TrackColour = SendsPanTrack;
    // The string is a list of positions, one per character; its single mark sits at 127, the value
    // the slider was given above.
    AuxSendPan->SetGradPositions(tNumberString(1, char(127)));
    AuxSendPan->TrackEndMark = 0;
    AuxSendPan->SetTrackWidth(4);
    AuxSendPan->Mark1Pos = 3;
    AuxSendPan->Mark2Pos = 7;
    AuxSendPan->FlashPos = 0;
    AuxSendPan->SetColor(clNone);
    AuxSendPan->SetBounds(36, 29, 47, 10);
    // Taken from the final bounds; a later move of the slider would leave its touch area behind.
    AuxSendPan->TouchRect = AuxSendPan->BoundsRect();
    // Both address the first aux (channel type 5) until the strip points them at their send.
    AuxSendLabel->MessageHeader = FirstChannelOf(AuxSendLabel->MessageHeader, ctAuxOutputs);
    AuxMixSafeTallyButton->MessageHeader = FirstChannelOf(AuxMixSafeTallyButton->MessageHeader, ctAuxOutputs);
    AuxSendReadout->SetColor(SendsReadoutFace);
}

} // namespace zx
