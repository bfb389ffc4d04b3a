/*
 * Lays out the object-panning section at its designed size, then swaps the plain joystick and
 * width slider for strip-specific ones and hooks up their events. Properties set on a designed
 * control have to come before its replacement, and the right-hand width slider is built from the
 * replaced left one. After construction, the stereo link button decides whether the joystick's
 * right object can be used.
 */
#include "channel_forms/forms/DnBExternalFrame.h"

#include "foundation/Controller.h"

namespace zx {

TDnBExternalFrame::TDnBExternalFrame(TComponent* AOwner) : TStripExternalFrame(AOwner) {
    SetName("DnBExternalFrame");
    SetBounds(0, 0, 140, 76);
    BackgroundBevel = AddControl<tPXBevel32>("BackgroundBevel", 0, 0, 85, 76, 0);
    BackgroundBevel->SetColor(0x3A3A3A);
    DnBJoystick = AddControl<tJoystick32>("DnBJoystick", 4, 4, 55, 45, ExternalHeader(10));
    DnBJoystick->SetKnobWidth(15);
    DnBJoystick->SetKnobHeight(15);
    DnBJoystick->SetValue(127);
    DnBJoystick->SetValueFB(127);
    WidthSlider_border = AddControl<tPXBevel32>("WidthSlider_border", 3, 53, 57, 11, 0);
    WidthSlider_border->SetColor(0x202020);
    WidthSlider = AddControl<tHSlider32>("WidthSlider", 4, 54, 55, 9, ExternalHeader(14));
    WidthSlider->SetColor(0x505050);
    WidthSlider->SetActiveColour(0x4CB122);
    WidthSlider->SetCaption("width");
    EnSpaceSlider_border = AddControl<tPXBevel32>("EnSpaceSlider_border", 63, 3, 11, 47, 0);
    EnSpaceSlider_border->SetColor(0x202020);
    EnSpaceSlider = AddControl<tVSlider32>("EnSpaceSlider", 64, 4, 9, 45, ExternalHeader(18));
    StereoLinkButton = AddControl<tPXButton32>("StereoLinkButton", 62, 54, 21, 11, ExternalHeader(6));
    StereoLinkButton->SetCaption("link");
    StereoLinkButton->SetAlignment(taCenter);
    StereoLinkButton->Font().SetSize(6);
    StereoLinkButton->SetColor(0x6A6A6A);
    StereoLinkButton->SetActiveColour(clYellow);
    // Beyond the strip's visible width: the sliders the joystick's other values reach.
    ExtJoystickFBSlider = AddControl<tVSlider32>("ExtJoystickFBSlider", 90, 4, 9, 40, ExternalHeader(12));
    SubLevelSlider = AddControl<tVSlider32>("SubLevelSlider", 100, 4, 9, 40, ExternalHeader(18));
    RightPanSlider = AddControl<tVSlider32>("RightPanSlider", 110, 4, 9, 40, ExternalHeader(20));
    RightDistanceSlider = AddControl<tVSlider32>("RightDistanceSlider", 120, 4, 9, 40, ExternalHeader(22));
    RightSubLevelSlider = AddControl<tVSlider32>("RightSubLevelSlider", 130, 4, 9, 40, ExternalHeader(28));
    LeftKnob15Button = AddControl<tPXButton32>("LeftKnob15Button", 90, 50, 15, 15, 0);
    RightKnob15Button = AddControl<tPXButton32>("RightKnob15Button", 110, 50, 15, 15, 0);
    for (tIndicator32* c : {static_cast<tIndicator32*>(LeftKnob15Button), static_cast<tIndicator32*>(RightKnob15Button)})
        c->SetVisible(false);

    // The joystick's range, knob size and start values must be set above this line, because
    // DnBJoystick is null afterwards and the handler below goes through Joystick.
    ReplaceJoystick(DnBJoystick, Make<tDnBJoystick>(this), "DnBExternalFrameJoystick");
    tStripWidthSlider* width = ReplaceWidthSlider(WidthSlider, "DnBExternalFrameWidthSlider", WidthSlider->Width() - 1);
    width->SetActiveColour(0x4CB122);
    RightWidthSlider = Make<tStripWidthSlider>(this);
    RightWidthSlider->SetName("DnBExternalFrameRightWidthSlider");
    // Copying the template first lets the name-independent settings below, such as bounds, track,
    // visibility and header, have the last word.
    RightWidthSlider->CopyTemplate(*width);
    // The right slider takes the lower part of the left one's area: with a top of 54 it starts at
    // 58 and is 5 high.
    RightWidthSlider->SetBounds(width->Left(), width->Top() + 4, width->Width(), 5);
    RightWidthSlider->TouchRect = RightWidthSlider->BoundsRect();
    RightWidthSlider->TrackLength = width->Width() - 1;
    RightWidthSlider->SetVisible(false);
    // The right object's width is addressed 10 above the left one's header.
    RightWidthSlider->MessageHeader = width->MessageHeader + 10;
    EnSpaceSlider->TrackLength = EnSpaceSlider->Height();
    WireCommonEvents();
    StereoLinkButton->OnValueChange = [this](TObject* S) { StereoLinkButtonValueChange(S); };
}

void TDnBExternalFrame::StereoLinkButtonValueChange(TObject* /*Sender*/) {
    // Link values 0 and 1 enable the right object and 2 disables it. Without a controller the
    // joystick keeps its present state.
    if (const tController* link = StereoLinkButton->TagController) Joystick->SetRightEnabled(link->OutputValue < 2);
}

} // namespace zx
