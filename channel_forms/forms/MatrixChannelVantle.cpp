/*
 * Ties the strip's mute and fader to a surface's fader section. Both overrides count the strip
 * from 1 and cope with a missing surface. The mute override does the whole job itself, while the
 * fader override first rebinds the on-screen fader and then hands on to the base class.
 */
#include "channel_forms/forms/MatrixChannelVantle.h"

#include "channel_forms/forms/MatrixOutputVantleFram.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"

namespace zx {

namespace {
constexpr uint16_t VantleMasterMuteOption = 1u << 9;
constexpr uint8_t VantleParFader = 33;
} // namespace

TMatrixChannelVantleForm::TMatrixChannelVantleForm(TComponent* AOwner) : TMatrixChannelForm(AOwner, true) {
    SetName("MatrixChannelVantleForm");
}

void TMatrixChannelVantleForm::FormCreate(TObject* Sender) {
    TMatrixChannelForm::FormCreate(Sender);
    DisplayVantleViewFrame();
}

void TMatrixChannelVantleForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    // Set before the key is looked up, so the bevel follows the second function even where the
    // section has no mute key.
    MatrixOutputFrame->HardMuteBevel->SetVisible(SecondFunctionActive(nWS) && HardMuteEnabled());
    tSurface* s = GlobalSurface();
    tSurfaceSwitch* mute = s && Strip >= 1 ? GetMuteSwitch(s->GetFaderSection(Surface), Strip - 1) : nullptr;
    if (!mute) return;
    const bool masterMute = (ConsoleMapGlobals().ConsoleRec.DisableOptions & VantleMasterMuteOption) != 0 && Channel &&
                            IsForMasterMute(*Channel);
    if (masterMute) tSurfaceAssigner::UnassignSwitch(mute);
    else tSurfaceAssigner::AssignSwitch(*mute, FaderMuteFrame->MuteButton1);
}

void TMatrixChannelVantleForm::AssignChannelFader(int32_t Surface, int32_t Strip) {
    const uint8_t group = Channel ? Channel->ChannelGroup() : 0;
    if (group == ctGroupOutputs || group == ctBusses) {
        if (!MainFaderFrame) return;
        tSurface* s = GlobalSurface();
        if (tSurfaceSection* faders = s ? s->GetFaderSection(Surface) : nullptr; faders && Strip >= 1)
            tSurfaceAssigner::AssignFader(faders->GetFader(Strip - 1), false, nullptr);
        // The module sits in bits 8 to 15 and the parameter in the low byte. The channel's own
        // fader module, when it has one, replaces the default.
        uint32_t header = uint32_t{mtFader} << 8 | VantleParFader;
        if (Channel->FaderModule) header = uint32_t{Channel->FaderModule->ID.Module} << 8 | VantleParFader;
        const tController* auxOnFaders = ActiveAuxToFadersControl();
        const tChannel* aux = auxOnFaders ? auxOnFaders->GetChannel() : nullptr;
        if (aux && IsAuxToFadersEnabled(*Channel)) {
            // The low byte is left zero so that the send's parameter can be added to it: an aux
            // with ID byte 3 puts 3 into bits 16 to 23.
            const uint32_t send = uint32_t{static_cast<uint8_t>(aux->DataRec.ID)} << 16 | uint32_t{mtAuxSend} << 8;
            header = send + static_cast<uint32_t>(GetAuxParameterID(*Channel, send, 0));
        }
        ReconnectControl(*MainFaderFrame->Fader, header);
    }
    TMatrixChannelForm::AssignChannelFader(Surface, Strip);
}

} // namespace zx
