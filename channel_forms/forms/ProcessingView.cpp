/*
 * Free functions that work on a strip passed in, keeping no state of their own. For a rebuild of
 * the processing frames, the surface rows are released while the old controls still exist, the new
 * frame is then placed, and the returned row numbers let the caller bind them again. A view change
 * goes out as a bank command or directly to the partner strip. The insert picker works from the
 * gate key's controller: opening it bars occupied positions, and a pick writes to that controller
 * and is copied to other channels.
 */
#include "channel_forms/forms/ProcessingView.h"

#include <cmath>

#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/VantleFrames.h"
#include "channel_forms/forms/VantleGateFram.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ButtonList.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

constexpr int32_t ProcessingFrameWidth = 85;
constexpr TColor PositionKeyTouched = 12931121, PositionKeyIdle = 4210752;
constexpr uint8_t ParInsertPosition = 225;
constexpr size_t InsertPositions = 5;

bool ProcessingRowModule(uint8_t Module) {
    return Module == mtDynamics || Module == mtInputFilters || Module == mtTamblorDyn1 || Module == mtTamblorDyn2;
}

// The control belongs to the strip: it is the strip's or one of its frames'.
bool OwnedBy(const TComponent* Control, const TComponent& Strip) {
    // Ownership is followed two levels up, strip or frame then strip; a control nested deeper
    // counts as foreign and its row is left alone. A null control belongs to nobody.
    return Control && (Control->Owner() == &Strip || (Control->Owner() && Control->Owner()->Owner() == &Strip));
}

// The position insert A (band 0) or B (band 1) takes; -1 without its controller.
int32_t InsertPosition(const tChannel* Channel, uint8_t Band) {
    // The -1 for a missing channel or controller equals no picker button's position, so that
    // insert blocks nothing.
    const tController* k = Channel ? Channel->FindController(mtInsert, Band, ParInsertPosition) : nullptr;
    return k ? static_cast<int32_t>(k->OutputValue) : -1;
}

} // namespace

// Call this before the old frames are freed, since it reads the owner of the control bound to each
// row. Without a surface or section the result is empty, though the screen's processing assignment
// has been dropped by then.
std::vector<int32_t> ReleaseProcessingRows(TChannelForm& Strip) {
    std::vector<int32_t> rows;
    tSurfaceAssigner::UnassignChannelProcessing(Strip.nWS);
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Strip.nWS) : nullptr;
    for (int32_t row = 1; row <= 3 && section; ++row) {
        // The module is the second lowest byte of the row's ID: 0x120503 shifted by 8 is 0x1205,
        // and the cast keeps 0x05.
        const auto module = static_cast<uint8_t>(static_cast<uint32_t>(Strip.AssignedRowIDs[static_cast<size_t>(row)]) >> 8);
        if (!ProcessingRowModule(module)) continue;
        tSurfaceRotary* rotary = section->GetChannelRotary(row, Strip.nStrip);
        tSurfaceSwitch* key = section->GetChannelSwitch(row, Strip.nStrip);
        const TComponent* bound = rotary ? rotary->BoundComponent() : key ? key->BoundComponent() : nullptr;
        // A rotary that exists but is unbound gives null above, so the key gets its turn here.
        if (!bound && key) bound = key->BoundComponent();
        if (!OwnedBy(bound, Strip)) continue;
        rows.push_back(row);
        tSurfaceAssigner::UnassignSwitch(key);
        tSurfaceAssigner::AssignRotary(rotary, nullptr);
    }
    return rows;
}

void PlaceProcessingFrame(TChannelForm& Strip, TTouchFrame& Frame, int32_t Top) {
    Frame.SetParent(&Strip);
    Frame.SetBounds(0, Top, ProcessingFrameWidth, Frame.Height());
    for (int32_t i = 0; i < Frame.ComponentCount(); ++i) {
        auto* c = dynamic_cast<tIndicator32*>(Frame.Components(i));
        if (!c) continue;
        // The handler holds the strip by reference, so the strip must outlive the frame. Controls
        // with header 0 get no handler here.
        if (c->MessageHeader != 0) c->OnChange = [&Strip](TObject* S) { Strip.ControllerChange(S); };
        if (Strip.LeftButtonTouch && c->ControlType == ctlRotary) c->UseMouse = false;
    }
    Strip.AssignMouseHandlerAndVisualProperties(Frame);
    Frame.SetColor(clNone);
    // The background is set from the strip's present state, so a frame built while the strip is
    // assigned shows as assigned at once.
    Strip.SwitchFrameBackground(Frame, 1, false, Strip.IsAssigned());
}

bool RequestBankProcessingView(const TChannelForm& Strip, bool ViewVantle) {
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(Strip.nWS);
    // The layer indexes CurrentBank below, so one outside the list ends the request.
    if (!layout || layout->CurrentLayer >= layout->CurrentBank.size()) return false;
    // Screen, layer and bank are packed as bytes: screen 2, layer 1, bank 3 give 0x020103. The
    // layer and bank must each stay below 256 or they spill into the next field.
    const int32_t address = Strip.nWS << 16 | layout->CurrentLayer << 8 | layout->CurrentBank[layout->CurrentLayer];
    CommandList().Execute(FaderBanksCommandSection, fbSwitchProcessingView, address,
                          Strip.nStrip << 16 | (ViewVantle ? 1 : 0), true);
    return true;
}

// Only the linked screen passes the switch on. A partner strip that calls this in turn stops at
// the test, so the two don't call each other endlessly.
void SwitchPartnerProcessingView(const TChannelForm& Strip, bool ViewVantle) {
    const tFaderBanksState& pair = FaderBanksState();
    if (pair.LinkedSurface == NoSurfacePair || pair.PartnerSurface == NoSurfacePair || Strip.nWS != pair.LinkedSurface)
        return;
    if (TChannelForm* partner = StripFormOn(pair.PartnerSurface, Strip.nStrip)) partner->SwitchProcessingView(ViewVantle);
}

void ViewKeyChange(TChannelForm& Strip, TVantleViewFrame* Frame, bool VantleKey,
                   const std::function<void(bool)>& CallSwitch) {
    if (!Frame) return;
    tPXButton32& key = VantleKey ? *Frame->VantleProcViewButton : *Frame->ZXProcViewButton;
    // On while the other view shows: that view goes.
    if (key.Value() != 0 && Strip.ViewingVantle != VantleKey) {
        // With the branded view showing, the standard key turned on arrives as VantleKey false
        // against ViewingVantle true, and false is passed on.
        CallSwitch(VantleKey);
        return;
    }
    // Pressing the key of the current view would turn it off; it is set back on so that one key
    // stays lit.
    key.SetValue(1);
    Strip.ManualAssignment();
}

void ShowActiveProcessing(TVantleViewFrame* Frame, bool ZXActive, bool VantleActive) {
    if (!Frame) return;
    Frame->ZXProcActiveLabel->SetVisible(ZXActive);
    Frame->VantleProcActiveLabel->SetVisible(VantleActive);
}

void FormatQuietReadout(TChannelForm& Strip, TObject* Sender) {
    const bool active = Strip.ReadoutsActive;
    // The flag is put back to its earlier value, not simply to true, so a caller that had readouts
    // off keeps them off.
    Strip.ReadoutsActive = false;
    Strip.ReadoutValueChange(Sender);
    Strip.ReadoutsActive = active;
}

void ToggleInsertPositionPicker(TChannelForm& Strip, TButtonListFrame& Picker, TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    if (const tController* k = button->TagController)
        button->SetValue(static_cast<int32_t>(std::nearbyint(k->OutputValue)));
    Picker.SetVisible(!Picker.Visible());
    const int32_t parentWidth = Picker.Parent() ? Picker.Parent()->Width() : Strip.Width();
    // The left edge is half the parent's width less 42.5, rounded: a parent 170 wide gives 42.5,
    // which rounds to the even 42 in the default rounding mode.
    Picker.SetBounds(static_cast<int32_t>(std::nearbyint(parentWidth / 2.0 - ProcessingFrameWidth / 2.0)), Picker.Top(),
                     ProcessingFrameWidth, Picker.Height());
    if (Picker.Bevel) Picker.Bevel->SetBounds(0, Picker.Bevel->Top(), ProcessingFrameWidth, Picker.Bevel->Height());
    // Six buttons are aligned, while the position functions below treat just the first five as
    // positions.
    for (size_t i = 0; i < 6; ++i)
        if (tPXButton32* b = Picker.SelectButtons[i]) b->SetLeft(4);
    if (Picker.Visible()) {
        Picker.BringToFront();
        button->SetColor(PositionKeyTouched);
        // Checked at each opening, because the inserts may have moved since the last one.
        DisableInsertPositionsInUse(Strip.Channel, Picker);
    } else {
        button->SetColor(PositionKeyIdle);
    }
    button->SetActiveColour(button->Color());
}

void DisableInsertPositionsInUse(const tChannel* Channel, TButtonListFrame& Picker) {
    const int32_t a = InsertPosition(Channel, 0), b = InsertPosition(Channel, 1);
    for (size_t i = 0; i < InsertPositions; ++i)
        if (tPXButton32* p = Picker.SelectButtons[i]) {
            // A picker button's MessageHeader holds its position number. With insert A at 2 and B
            // absent, the button with header 2 is disabled and the others are enabled again.
            const auto position = static_cast<int32_t>(p->MessageHeader);
            p->SetEnabled(position != a && position != b);
        }
}

void MarkInsertPosition(TButtonListFrame& Picker, TGateFrame* Gate) {
    auto* gate = dynamic_cast<TVantleGateFrame*>(Gate);
    // Without a branded gate section the marks stay as they were.
    if (!gate) return;
    const int32_t value = gate->VantlePositionButton->Value();
    for (size_t i = 0; i < InsertPositions; ++i)
        if (tPXButton32* p = Picker.SelectButtons[i]) p->SetValue(static_cast<int32_t>(p->MessageHeader) == value ? 1 : 0);
}

void PickInsertPosition(TChannelForm& Strip, TButtonListFrame& Picker, TGateFrame* Gate, TObject* Sender) {
    const auto* chosen = dynamic_cast<const tIndicator32*>(Sender);
    auto* gate = dynamic_cast<TVantleGateFrame*>(Gate);
    if (chosen && gate && Strip.Channel) {
        tPXButton32& button = *gate->VantlePositionButton;
        const auto position = static_cast<int32_t>(chosen->MessageHeader);
        // Picking the position already shown sends nothing, and neither does a key without a
        // controller.
        if (position != button.Value() && button.TagController) {
            tController& k = *button.TagController;
            // The option state is read once, so the controller and the copy to other channels use
            // the same one.
            const bool option = OptionActive(Strip.nWS);
            k.SetFromSurface(option, static_cast<float>(position));
            CopyControllerUpdate(*Strip.Channel, k.ID, false, Strip.CopyToFolded, false, option, false, false,
                                 static_cast<float>(position));
            button.SetColor(PositionKeyIdle);
            button.SetActiveColour(PositionKeyIdle);
        }
    }
    Picker.SetVisible(false);
}

} // namespace zx
