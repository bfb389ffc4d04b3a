/*
 * Builds a borderless overlay form holding three framed text pictures stacked at the same spot,
 * one for each mode. The constructor makes the pictures and hides the base form's title parts,
 * with only the second-function picture visible at first. FormCreate then fixes the place on the
 * screen and takes its width from one of the pictures, so the constructor's images must exist by
 * then.
 */
#include "ui/AutoUpdateOptionDisplay.h"

#include <memory>
#include <string>

#include "platform/Bitmap32.h"
#include "ui/TouchServices.h"
#include "ui/WindowUtils.h"

namespace zx {

namespace {

constexpr int32_t ImageWidth = 82;
constexpr int32_t ImageHeight = 39;
// The bottom of the owner's client area as the screens are laid out.
constexpr int32_t LayoutBottom = 2049;

// A mode's picture: its name in a lit frame on black.
TGlyphStrip ModePicture(const std::string& Text, TColor32 Colour) {
    auto g = std::make_shared<TBitmap32>(ImageWidth, ImageHeight);
    g->Clear(clBlack32);
    g->FrameRect({0, 0, ImageWidth, ImageHeight}, Colour);
    // The second frame, inset by one pixel, doubles the thickness of the border.
    g->FrameRect({1, 1, ImageWidth - 1, ImageHeight - 1}, Colour);
    g->Font.SetName("Arial");
    g->Font.SetSize(8);
    g->Font.SetStyle(fsBold);
    g->Font.SetColor(clWhite);
    g->Textout(6, 12, Text);
    return g;
}

tPXBevel32* MakeImage(TTouchForm* Form, const char* Name, const std::string& Text, TColor32 Colour, bool Visible) {
    auto* image = Make<tPXBevel32>(Form);
    image->SetName(Name);
    image->SetParent(Form);
    // The three pictures cover each other exactly, so one should be visible at a time.
    image->SetBounds(0, 0, ImageWidth, ImageHeight);
    image->SetBorderSize(0);
    image->SetColor(clBlack);
    image->SetGlyphShared(false);
    image->SetNumGlyphs(1);
    image->SetGlyphs(ModePicture(Text, Colour));
    image->TouchRect = {};
    image->SetVisible(Visible);
    return image;
}

} // namespace

TAutoUpdateOptionDisplayForm::TAutoUpdateOptionDisplayForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("AutoUpdateOptionDisplayForm");
    SetBorderWidth(0);
    SetFormStyle(fsStayOnTop);
    SetNoActivate(true);
    SetColor(clBlack);
    Constraints.MinWidth = ImageWidth;
    Constraints.MinHeight = 38;
    SetClientWidth(106);
    SetClientHeight(41);
    for (TControl* c : std::initializer_list<TControl*>{TitleLabel1, TitleLabel2, Separator_Bevel, CloseButton})
        c->SetVisible(false);
    SecondFunctionImage = MakeImage(this, "SecondFunctionImage", "2nd FUNC", Color32(0xFF, 0xC0, 0x00), true);
    AutoUpdateImage = MakeImage(this, "AutoUpdateImage", "AUTO UPD", Color32(0x00, 0xC0, 0xFF), false);
    PlayerUpdateImage = MakeImage(this, "PlayerUpdateImage", "PLAYER UPD", Color32(0x40, 0xFF, 0x40), false);
}

void TAutoUpdateOptionDisplayForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    EnableFocus = false;
    AutoBorderSize = 0;
    const int32_t height = 41;
    // In the owner's client co-ordinates the top is 2049 - 41 = 2008. Without a control as owner
    // the value is taken as a screen position as it stands.
    TPoint at{0, LayoutBottom - height};
    if (auto* owner = dynamic_cast<TControl*>(Owner())) at = owner->ClientToScreen(at);
    // On a screen 1080 high, 2008 lies below the edge and the top becomes 1080 - 41 + 1 = 1040.
    if (TouchServices().ScreenLayoutFlag == 1 && ScreenResolution().Height < at.Y)
        at.Y = ScreenResolution().Height - height + 1;
    SetBounds(at.X, at.Y, AutoUpdateImage->Width(), height);
    SetColor(clBlack);
}

} // namespace zx
