#include "channel_forms/forms/MatrixChannelVantle.h"

#include "channel_forms/forms/MatrixOutputVantleFram.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"

namespace zx {

namespace {
constexpr uint16_t VantleMasterMuteOption = 1u << 9;
} // namespace

TMatrixChannelVantleForm::TMatrixChannelVantleForm(TComponent* AOwner) : TMatrixChannelForm(AOwner, true) {
    SetName("MatrixChannelVantleForm");
}

void TMatrixChannelVantleForm::FormCreate(TObject* Sender) {
    TMatrixChannelForm::FormCreate(Sender);
    DisplayVantleViewFrame();
}

void TMatrixChannelVantleForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    MatrixOutputFrame->HardMuteBevel->SetVisible(SecondFunctionActive(nWS) && HardMuteEnabled());
    tSurface* s = GlobalSurface();
    tSurfaceSwitch* mute = s && Strip >= 1 ? GetMuteSwitch(s->GetFaderSection(Surface), Strip - 1) : nullptr;
    if (!mute) return;
    const bool masterMute = (ConsoleMapGlobals().ConsoleRec.DisableOptions & VantleMasterMuteOption) != 0 && Channel &&
                            IsForMasterMute(*Channel);
    if (masterMute) tSurfaceAssigner::UnassignSwitch(mute);
    else tSurfaceAssigner::AssignSwitch(*mute, FaderMuteFrame->MuteButton1);
}

} // namespace zx
