/*
 * Points the controls that the standard filter section has built at the Tamblor filters module,
 * then swaps its marks and background, all at construction. Both filters use parameter 3 for the
 * button and 5 for the frequency; only the extra argument 1 in the headers tells the low filter
 * from the high one.
 */
#include "channel_forms/forms/VantleFiltersFram.h"

#include <memory>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

TVantleFiltersFrame::TVantleFiltersFrame(TComponent* AOwner) : TFiltersFrame(AOwner) {
    SetName("VantleFiltersFrame");
    HelpContext = mtTamblorFilters;
    LoFilterButton->MessageHeader = SectionHeader(3, mtTamblorFilters, 1);
    LoFilterFreq->MessageHeader = SectionHeader(5, mtTamblorFilters, 1);
    // The same header as the knob, so knob and readout stand for one value.
    LoFilterReadout->MessageHeader = SectionHeader(5, mtTamblorFilters, 1);
    HiFilterButton->MessageHeader = SectionHeader(3, mtTamblorFilters);
    HiFilterFreq->MessageHeader = SectionHeader(5, mtTamblorFilters);
    HiFilterReadout->MessageHeader = SectionHeader(5, mtTamblorFilters);
    for (tRotary32* r : {HiFilterFreq, LoFilterFreq}) r->SetCurvedTrack(true);
    for (tIndicator32* c : {LoFilterIndicator, HiFilterIndicator}) c->SetVisible(false);
    // The white marks replace the pair hidden above, so the two loops have to change together.
    for (tIndicator32* c : {LoFilterWhiteIndicator, HiFilterWhiteIndicator}) c->SetVisible(true);
    // Without the picture the standard section's background stays.
    if (const tBackgroundImage* image = BackgroundsForm().Template("VantleFilters"))
        BackgroundBevel->SetGlyphs(std::make_shared<TBitmap32>(image->Bitmap));
}

} // namespace zx
