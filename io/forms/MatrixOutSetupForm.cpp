/*
 * Adds a fold-out list to the buss channel setup form, from which the send settings of another
 * channel can be picked for the matrix output on show. The constructor builds the button, bevel
 * and list hidden, and FormCreate sizes the list from the console's matrix outputs. SetChannel
 * refills it for the new channel, and a pick passes both channel IDs to SetSendLevels.
 */
#include "io/forms/MatrixOutSetupForm.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "io/MatrixOutSetup.h"
#include "ui/ButtonList.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"

namespace zx {

TMatrixOutSetupForm::TMatrixOutSetupForm(TComponent* AOwner) : TBussChannelSetupForm(AOwner) {
    SetName("MatrixOutSetupForm");
    CopyLevelsButton = MakeButton(this, "CopyLevelsButton", "copy settings|copy settings from", 4, 316, 154, 28, false);
    CopyLevelsButton->OnChange = [this](TObject* S) { CopyLevelsButtonChange(S); };
    tCTBevel323 = MakeControl<tPXBevel32>(this, "tCTBevel323", "", 4, 348, 154, 150);
    tCTBevel323->SetVisible(false);
    CopyButtonListFrame = Make<TButtonListFrame>(this);
    CopyButtonListFrame->SetName("CopyButtonListFrame");
    CopyButtonListFrame->SetParent(this);
    CopyButtonListFrame->SetBounds(4, 348, 154, CopyButtonListFrame->Height());
    CopyButtonListFrame->SetVisible(false);
}

TMatrixOutSetupForm::~TMatrixOutSetupForm() = default;

void TMatrixOutSetupForm::FormCreate(TObject* Sender) {
    CreateCopyLevelButtons();
    TBussChannelSetupForm::FormCreate(Sender);
    TubeBackImage->SetBounds(TubeBackImage->Left(), TubeBackImage->Top(), TubeBackImage->Width(), DelayImage->Height());
}

void TMatrixOutSetupForm::CreateCopyLevelButtons() {
    tConsole* console = Console();
    tGroup* outputs = console ? console->FindGroup(ctMatrixOutputs) : nullptr;
    const int32_t items = (outputs ? outputs->Count() : 0) + 1;
    // Rows that fit between the list's top and the form's bottom, capped at MaxCopyRows. With 12
    // outputs items is 13; if room is 10, ten rows show and the scroller reaches the rest. The
    // outer max keeps one row when the form is too short.
    const int32_t room = std::min((Height() - CopyButtonListFrame->Top()) / CopyRowPitch, MaxCopyRows);
    const int32_t rows = std::max(1, std::min(room, items));
    TButtonListFrame& list = *CopyButtonListFrame;
    list.SetBounds(list.Left(), list.Top(), list.Width(), rows * CopyRowPitch + 6);
    tCTBevel323->SetBounds(tCTBevel323->Left(), list.Top(), tCTBevel323->Width(), list.Height());
    tVScroller32& scroller = *list.SelectScroller;
    scroller.SetBounds(scroller.Left(), scroller.Top(), scroller.Width(), list.Height() - 9);
    // Has to follow SetBounds, as it copies the resized bounds.
    scroller.TouchRect = scroller.BoundsRect();
    scroller.SetPageSize(rows);
}

void TMatrixOutSetupForm::SetChannel(tChannel* aChannel) {
    // Goes first because the refill reads the Channel member, not aChannel.
    TBussChannelSetupForm::SetChannel(aChannel);
    AssignCopyLevelButtons();
}

void TMatrixOutSetupForm::AssignCopyLevelButtons() {
    TButtonListFrame& list = *CopyButtonListFrame;
    // Drops the previous channel's choices; without a channel the list stays empty.
    list.ClearList();
    if (Channel)
        for (const tIOChoice& item : MatrixOutCopyChoices(Channel->DataRec.ID)) list.AddToList(item.Caption, item.ID);
    list.SelectScroller->SetValue(0);
    list.SetList(-1, [this](TObject* S) { CopyLevelButtonChange(S); });
}

void TMatrixOutSetupForm::CopyLevelsButtonChange(TObject*) {
    const bool show = CopyLevelsButton->Value() != 0;
    CopyButtonListFrame->SetVisible(show);
    tCTBevel323->SetVisible(show);
    if (show) {
        // Bevel first, then list, so the buttons end up above their background.
        tCTBevel323->BringToFront();
        CopyButtonListFrame->BringToFront();
    }
}

void TMatrixOutSetupForm::CopyLevelButtonChange(TObject*) {
    const int32_t id = CopyButtonListFrame->SelectedID();
    // An ID of 0 counts as nothing picked.
    if (!Channel || id == 0) return;
    SetSendLevels(Channel->DataRec.ID, id, nWS);
}

} // namespace zx
