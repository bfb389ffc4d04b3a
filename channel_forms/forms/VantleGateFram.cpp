/*
 * Rebinds the inherited gate section to the Tamblor modules at construction: it shrinks the frame,
 * rewrites the message headers of the standard controls and adds the position key at the foot. A
 * control is tied to its module only by its header, so no handler is set here.
 */
#include "channel_forms/forms/VantleGateFram.h"

#include <memory>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

namespace {

constexpr int32_t VantleGateHeight = 74;
constexpr uint8_t ParPosition = 225;

} // namespace

TVantleGateFrame::TVantleGateFrame(TComponent* AOwner) : TGateFrame(AOwner) {
    SetName("VantleGateFrame");
    SetHeight(VantleGateHeight);
    BackgroundBevel->SetHeight(VantleGateHeight);
    HelpContext = mtTamblorDyn2;
    GateOnButton->MessageHeader = SectionHeader(2, mtTamblorDyn2);
    GateThreshold->MessageHeader = SectionHeader(14, mtTamblorDyn2);
    GateThreshReadout->MessageHeader = SectionHeader(14, mtTamblorDyn2);
    GateRedInd->MessageHeader = SectionHeader(13, mtTamblorDyn2);
    ExtKeyLabel->MessageHeader = SectionHeader(55, mtTamblorDyn2);
    GateModeTallyButton->MessageHeader = SectionHeader(11, mtTamblorDyn2);
    DynamicsSafeTallyButton->MessageHeader = SectionHeader(245, mtTamblorDyn1);
    // The top follows from the frame height: 74 - 21 = 53, in the strip of space left below the
    // gate controls.
    VantlePositionButton = PlaceKey(*this, "VantlePositionButton", 1, VantleGateHeight - 21, 82, 20,
                                    SectionHeader(ParPosition, mtTamblorPreAmp),
                                    "post-fader|pre-fader|pre-fader|mid-EQ/dyn|pre-EQ/dyn|pre-proc", 0x00D0FF);
    VantlePositionButton->SetNumGlyphs(6);
    VantlePositionButton->SetCurveMax(5);
    // The slider's touch area stops two pixels above the key, so the two do not compete for a
    // touch.
    GateThreshold->TouchRect.Bottom = VantlePositionButton->Top() - 2;
    GateThreshold->SetCurvedTrack(true);
    // The Tamblor gate has no side-chain compressor knob.
    SCCompThreshold->Free();
    // The inherited pointer would otherwise still refer to the freed control.
    SCCompThreshold = nullptr;
    if (const tBackgroundImage* image = BackgroundsForm().Template("VantleGate"))
        BackgroundBevel->SetGlyphs(std::make_shared<TBitmap32>(image->Bitmap));
}

} // namespace zx
