#pragma once
// The save dialog: the session file browser turned round. The user picks a folder and a file
// (or types a name), may edit the session title, and confirms; the dialog posts the save
// command with the chosen console path to the main thread. It saves nothing itself.
#include <cstdint>
#include <string>

#include "session/forms/LoadSessionForm.h"

namespace zx {

// The file name of the path the dialog opens with, taken before the browser cuts the path to
// its folder.
struct tSaveInitialName {
    std::string InitialName;
};

class TSaveSessionForm : private tSaveInitialName, public TLoadSessionForm {
public:
    // Command: the save command to post (421 sessions, 436 presets); Suffix ".ses" or ".pre";
    // Path: the caller's path variable, which the dialog opens in.
    TSaveSessionForm(TComponent* AOwner, uint16_t Command, const std::string& Suffix, const std::string& Mask,
                     std::string& Path, std::vector<std::string> ProjectsFolders);

    tPXLabel32* Label1 = nullptr;              // "file name"
    tPXLabel32* FilenameLabel = nullptr;
    tPXLabel32* Label2 = nullptr;              // "session title"
    tPXLabel32* SessionTitleLabel = nullptr;
    tPXButton32* AsTemplateButton = nullptr;   // "as template"
    tConfirmForm* OverwriteConfirmForm = nullptr;

    void CheckOKEnabled() override;
    bool FilePathReturned(bool CheckOverwrite) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void FilenameLabelChange(TObject* Sender);
    void OverwriteConfirm(bool Confirmed);
    void OKButtonChange(TObject* Sender);

private:
    void ApplyTitle();
};

} // namespace zx
