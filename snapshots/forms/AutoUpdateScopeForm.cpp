// The auto-update scope panel.
#include "snapshots/forms/AutoUpdateScopeForm.h"

#include "foundation/CommandManager.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/RecallScope.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint8_t SnapshotEditingArea = 5;
// SetMiscButtons reads this one channel to show the state of the two group buttons.
constexpr uint16_t FirstInputChannel = 0x0100;

// Holds the one open panel, or null. It returns a reference so that the constructor, the close
// handler and the unit reset can all write to it.
TAutoUpdateScopeForm*& Panel() {
    static TAutoUpdateScopeForm* p = nullptr;
    return p;
}

[[maybe_unused]] const bool AutoUpdateScopeFormResetRegistered = RegisterUnitReset("AutoUpdateScopeForm", [] { Panel() = nullptr; });

std::string Cut(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// The fader module's parameter a button stands for.
uint8_t ButtonParameter(int32_t Tag) { return Tag == 8 ? 4 : Tag == 9 ? 5 : 0; }

} // namespace

TAutoUpdateScopeForm* AutoUpdateScopeForm() { return Panel(); }

TAutoUpdateScopeForm::TAutoUpdateScopeForm(TComponent* AOwner) : TRecallScopeForm(AOwner, scAutoUpdate) {
    Panel() = this;
}

TAutoUpdateScopeForm::~TAutoUpdateScopeForm() {
    // The check protects a newer panel: if one was opened after this one closed, the pointer
    // already belongs to it and must stay.
    if (Panel() == this) Panel() = nullptr;
}

uint16_t TAutoUpdateScopeForm::ScopeSection() const { return UpdateScopeCommandSection; }

void TAutoUpdateScopeForm::FormCreate(TObject* Sender) {
    TRecallScopeForm::FormCreate(Sender);
    WavesScopeButton->SetVisible(false);
    FourierScopeButton->SetVisible(false);
}

// Builds the title in steps with limits of 35, 67 and 99 characters, so a long snapshot word
// cannot push out the number, nor the number the name. The fixed text takes 27, leaving 8 for the
// word. SurfaceSnapshot must be set.
std::string TAutoUpdateScopeForm::TitleText() const {
    std::string title = Cut("Group & Auto-Update Scope: " + Globals().SnapshotWord, 35) + " ";
    title = Cut(Cut(title, 36) + SnapshotNumberToStr(SurfaceSnapshot->Number), 67) + " ";
    return Cut(Cut(title, 68) + SurfaceSnapshot->Name.str(), 99);
}

void TAutoUpdateScopeForm::SetMiscButtons() {
    const int c = SurfaceSnapshot->FindChannelIndex(FirstInputChannel);
    const tChannelSnapshot* input = c < 0 ? nullptr : SurfaceSnapshot->Items(c);
    const int m = input ? input->FindModuleIndex(mtFader) : -1;
    // Without the channel or its fader module there is nothing to read, and the buttons keep their
    // present state.
    if (m < 0) return;
    const tModuleSnapshot& fader = *input->Items(m);
    for (tPXButton32* b : {CGMembersButton, GangsButton}) {
        tControlID id;
        id.Parameter = ButtonParameter(b->Tag);
        id.Module = mtFader;
        id.ChannelType = ctInputs;
        b->SetValue(fader.ControllerInUpdateScope(id, SurfaceSnapshot) ? 1 : 0);
    }
}

void TAutoUpdateScopeForm::MiscButtonChange(TObject* Sender) {
    auto* button = static_cast<tPXButton32*>(Sender);
    // Read before GetValues, since a refresh can put the button back to the stored state and lose
    // what was pressed.
    const int32_t pressed = button->Value();
    // Read again: the list may have been replaced by a load since.
    GetValues();
    if (!SurfaceSnapshot) return;
    // If this check refuses, the refresh above has already been done and no command is sent.
    if (!CheckLiveSecurity(nullptr, SnapshotEditingArea, nScreen)) return;
    // The button state is in the top byte, the module type in the second lowest and the parameter
    // in the lowest. A pressed button with Tag 8 gives parameter 4 and a top byte of 1.
    const uint32_t value = static_cast<uint32_t>(pressed & 0xFF) << 24 | uint32_t{mtFader} << 8 |
                           ButtonParameter(button->Tag);
    for (const int32_t p : TargetPositions())
        CommandList().Execute(UpdateScopeCommandSection, usControllerUpdateScope, p, static_cast<int32_t>(value), true);
    GetValues();
}

void TAutoUpdateScopeForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TRecallScopeForm::FormClose(Sender, Action);
    // Cleared on closing and not only in the destructor, so a command that arrives in between
    // opens a new panel instead of using the closing one.
    if (Panel() == this) Panel() = nullptr;
}

// Value 0 closes the panel and 1 shows it. -1 toggles between open and closed, and 2 closes it
// only if it is on top: a panel lying behind others turns 2 into 1 and comes to the front.
void UpdateScopePanelCommand(int32_t Index, int32_t Value, bool Notify) {
    if (Value > 2) {
        WriteLogLine(FormatText("Update scope panel command refused: value %d", Value), "AutoUpdateScopeForm");
        return;
    }
    // The request is kept as it came, because Value is rewritten below. The broadcast passes on a
    // toggle as a toggle, not as the result found here.
    const int32_t asked = Value;
    TAutoUpdateScopeForm* form = Panel();
    if (Value == -1) Value = form ? 0 : 1;
    if (Value == 2) Value = form && form->IsOnTop() ? 0 : 1;
    if (Value == 0) {
        if (form) form->Close();
    } else if (Value == 1) {
        if (!form) {
            form = CreateForm<TAutoUpdateScopeForm>(MainUnit().MainForm);
            form->Show();
        } else if (!form->IsOnTop()) {
            form->BringToFront();
        }
    }
    SnapshotForms().GetValues();
    if (Notify) LinkCalls().NetBroadcastMirrorCommand(UpdateScopeCommandSection, usUpdateScopePanel, Index, false, asked);
}

void RegisterUpdateScopePanelCommand() {
    EnsureCommandList();
    // Makes a repeated call harmless: the command is created once only. The list itself must exist
    // first, hence the call above.
    if (CommandList().Find(UpdateScopeCommandSection, usUpdateScopePanel)) return;
    CommandList().CreateItem(UpdateScopeCommandSection, usUpdateScopePanel, "Snapshot Update Scope panel", 204,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 UpdateScopePanelCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
