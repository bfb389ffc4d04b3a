/*
 * Places the shared compressor layout and the side-chain filter section on one form, on band 3 of
 * the dynamics controllers. The constructor makes the controls, FormCreate adds the curve graphs,
 * and SetChannel builds a filter graph for the channel, whose drags return through GraphChanged to
 * the filter knobs.
 */
#include "expanded_forms/forms/CompressorSCGraphics.h"

#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/Meters32.h"

namespace zx {

tCompressorSCGraphicsForm::tCompressorSCGraphicsForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetUpGraphicsForm(*this, "CompressorSCGraphicsForm", DesignedClientWidth, DesignedClientHeight);
    tCompressorBindings b;
    b.Band = 3;
    b.OnBand = 3;
    b.PointColour = 0xFF64D148;
    CreateLayout(*this, b, "Comp");
    DynInputHMeter->SetName("DynInputHMeter194");
    MakeGraphicsLabel(*this, "", "side chain", 409, 30, 60, 12, GraphicsHeader(58, 0), false);
    // "gate HP freq" and "gate LP freq", as on the gate form.
    tGraphicsFilters::Create(*this, 3, 2);
    LowIsBand0 = false;
}

void tCompressorSCGraphicsForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    CreateGraphs();
}

void tCompressorSCGraphicsForm::SetChannel(tChannel* aChannel) {
    // The old graph was built over the previous channel's module, so it goes before the base class
    // changes channel.
    FreeGraph(*this);
    TChannelForm::SetChannel(aChannel);
    ReadoutsActive = false;
    if (aChannel) CreateGraph(aChannel->FindModule(mtDynamics, 1), [this](TObject* S) { FiltersGraphChanged(S); });
}

void tCompressorSCGraphicsForm::FiltersGraphChanged(TObject*) { GraphChanged(*this); }

} // namespace zx
