/*
 * Turns the session browser into a save form by hiding the partial-load controls and adding a file
 * name, a session title and a template choice. FilePathReturned checks the name, builds the path
 * and posts the save command to the main thread's queue. If the file exists, it opens a confirm
 * form and returns false; a yes comes back through OverwriteConfirm, which runs it again without
 * that check. Refusals release the Load button, so that it can be pressed again.
 */
#include "session/forms/SaveSessionForm.h"

#include <algorithm>
#include <cctype>

#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "session/ConsoleDrives.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionSave.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr TColor Maroon = 0x000080;
constexpr TColor White = 0xFFFFFF;

// The cast to unsigned char matters: tolower is undefined for negative char values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

TSaveSessionForm::TSaveSessionForm(TComponent* AOwner, uint16_t Command, const std::string& Suffix,
                                   const std::string& Mask, std::string& Path, std::vector<std::string> Folders)
    : tSaveInitialName{ExtractFileName(Path)}, TLoadSessionForm(AOwner, Path, Mask, Suffix, Command, std::move(Folders)) {
    SetName("SaveSessionForm");
    SetTitle(Suffix == ".pre" ? "Save Presets" : "Save Session");
    LoadButton->SetCaption("Save    ");
    // Takes the place of the browser's handler, so that a press can first deal with an open
    // confirm form.
    LoadButton->OnChange = [this](TObject* S) { OKButtonChange(S); };
    for (tPXButton32* b : {PartialLoadButton, KeepPresetsButton}) {
        b->SetVisible(false);
        b->SetEnabled(false);
    }
    // The name and title rows go between the lists and the buttons: the lists give up the room.
    const int32_t top = PartialLoadButton->Top();
    // The 40 given up here hold the label row, which is 30 high and starts 40 above the buttons.
    for (TControl* c : std::initializer_list<TControl*>{Grid, FolderGrid, Scroller})
        c->SetBounds(c->Left(), c->Top(), c->Width(), c->Height() - 40);
    auto label = [&](const std::string& Name, const std::string& Caption, int32_t Left, int32_t Width) {
        auto* l = Make<tPXLabel32>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(Left, top - 40, Width, 30);
        l->SetCaption(Caption);
        return l;
    };
    Label1 = label("Label1", "file name", 2, 90);
    FilenameLabel = label("FilenameLabel", InitialName, 96, 240);
    FilenameLabel->SetColor(White);
    FilenameLabel->SetEditable(true);
    FilenameLabel->OnChange = [this](TObject* S) { FilenameLabelChange(S); };
    Label2 = label("Label2", "session title", 342, 110);
    SessionTitleLabel = label("SessionTitleLabel", Session().SessionTitle, 456, 300);
    SessionTitleLabel->SetEditable(true);
    // The session title is offered for sessions and not for presets.
    if (Suffix == ".pre") {
        Label2->SetVisible(false);
        SessionTitleLabel->SetVisible(false);
        SessionTitleLabel->SetEnabled(false);
    }
    AsTemplateButton = Make<tPXButton32>(this);
    AsTemplateButton->SetName("AsTemplateButton");
    AsTemplateButton->SetParent(this);
    // Takes the place of the hidden partial load button.
    AsTemplateButton->SetBounds(PartialLoadButton->Left(), top, PartialLoadButton->Width(), PartialLoadButton->Height());
    AsTemplateButton->SetLatching(true);
    AsTemplateButton->SetCaption("as template");
    AsTemplateButton->SetActiveColour(Maroon);
    AsTemplateButton->SetVisible(Suffix == ".ses");
    CheckOKEnabled();
}

void TSaveSessionForm::CheckOKEnabled() {
    // Does nothing until the constructor has made the label.
    if (FilenameLabel) LoadButton->SetEnabled(!FilenameLabel->Caption().empty());
}

void TSaveSessionForm::SelectRow(int32_t ACol, int32_t ARow) {
    // Only in browse mode does a row lend its name to the label; other modes keep the browser's
    // own handling.
    if (Action != lsBrowse) return TLoadSessionForm::SelectRow(ACol, ARow);
    const tFileDisplayRec* r = RowRec(ARow);
    if (!r) return;
    ActiveRow = ARow;
    FilenameLabel->SetCaption(r->FileName);
    CheckOKEnabled();
}

void TSaveSessionForm::FilenameLabelChange(TObject*) {
    if (ValidFileName(FilenameLabel->Caption())) CheckOKEnabled();
    else ShowInformation(InvalidFileNameMessage, nScreen);
}

void TSaveSessionForm::ApplyTitle() {
    // Avoids a rename when the title is unchanged, and leaves the session's title alone for other
    // file kinds.
    if (AutoSuffix == ".ses" && SessionTitleLabel->Caption() != Session().SessionTitle)
        SessionNameCommand(0, SessionTitleLabel->Caption(), true);
}

// True means the save was posted. False covers refusals and also the wait for an overwrite answer.
bool TSaveSessionForm::FilePathReturned(bool CheckOverwrite) {
    std::string name = FilenameLabel->Caption();
    if (!ValidFileName(name)) {
        ShowInformation(InvalidFileNameMessage, nScreen);
        LoadButton->SetValue(0);
        return false;
    }
    if (SessionExternalCalls().PluginRackActive() && SessionExternalCalls().WavesNotReady()) {
        LoadButton->SetValue(0);
        return false;
    }
    // Everything from the first dot goes: "Show.v2" with the suffix ".ses" becomes "show.ses",
    // while ".ses" leaves nothing and is refused.
    name = name.substr(0, name.find('.'));
    if (name.empty()) {
        LoadButton->SetValue(0);
        return false;
    }
    name = Lower(name + AutoSuffix);
    uint16_t command = ReturnedCommand;
    std::string path;
    // A template goes to a fixed folder on the internal drive under its own command, whatever
    // folder is being browsed.
    if (AsTemplateButton->Value() != 0) {
        path = InternalDriveRoot() + "templates\\" + name;
        command = cmSaveTemplateFile;
    } else {
        path = ConsolePathOf(CurrentFolder()) + name;
    }
    // The resolved path serves the checks here; the command is given the unresolved one.
    const std::string file = ResolveSessionPath(path);
    if (file.empty()) {
        ShowInformation(OutsideFolderMessage, nScreen);
        LoadButton->SetValue(0);
        return false;
    }
    if (CheckOverwrite && FileExists(file)) {
        OverwriteConfirmForm = ShowConfirmForm(this, LoadButton->BoundsRect(), path + " already exists. Overwrite?",
                                               nullptr, [this](tConfirmForm*, bool Confirmed) {
                                                   // Cleared before the answer is handled, so that
                                                   // OKButtonChange does not take the form for one
                                                   // still open.
                                                   OverwriteConfirmForm = nullptr;
                                                   OverwriteConfirm(Confirmed);
                                               });
        return false;
    }
    ApplyTitle();
    ReturnedPath = path;
    // Captures copies, because this form may be gone when the queue runs the command. The title
    // has been applied by then.
    MainThreadQueue().Post([command, path] { CommandList().ExecuteText(command, 0, 0, path, true); });
    return true;
}

void TSaveSessionForm::OverwriteConfirm(bool Confirmed) {
    if (!Confirmed) {
        LoadButton->SetValue(0);
        return;
    }
    // The first call has long returned false, so the form is closed here once the save is posted.
    if (FilePathReturned(false)) Close();
}

void TSaveSessionForm::OKButtonChange(TObject* Sender) {
    if (OverwriteConfirmForm) {
        tConfirmForm* open = OverwriteConfirmForm;
        OverwriteConfirmForm = nullptr;
        // Detached before Close, so that dismissing the question does not count as an answer. This
        // press saves nothing; another one is needed.
        open->ConfirmEvent = nullptr;
        open->Close();
        return;
    }
    LoadButtonChange(Sender);
}

} // namespace zx
