#pragma once
// Message boxes and the open and save dialogs. Tests answer them through hooks instead of
// waiting for a person.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/Controls.h"

namespace zx {

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons mbYes = 0x01;
constexpr TMsgDlgButtons mbNo = 0x02;
constexpr TMsgDlgButtons mbOK = 0x04;
constexpr TMsgDlgButtons mbCancel = 0x08;
constexpr TMsgDlgButtons mbAbort = 0x10;
constexpr TMsgDlgButtons mbRetry = 0x20;
constexpr TMsgDlgButtons mbIgnore = 0x40;

struct TMessageBoxRequest {
    std::string Text;      // 8-bit
    std::string Caption;   // 8-bit
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons = mbOK;
};
// Answers every box instead of showing it (returns a modal result); empty = show the box.
// Returns the hook before.
using TMessageBoxHook = std::function<int32_t(const TMessageBoxRequest& Request)>;
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook);

// A modal box; returns the modal result of the button pressed (mrOk, mrYes, ...).
int32_t MessageBox(const std::string& Text, const std::string& Caption, TMsgDlgType Type, TMsgDlgButtons Buttons);
// The same with the caption of its type ("Warning", "Error", "Information", "Confirm").
int32_t MessageDlg(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons);
void ShowMessage(const std::string& Text);
// From now on the default attention box is a modal warning box captioned "Attention".
void InstallAttentionBox();

// Open dialog options.
constexpr uint32_t ofOverwritePrompt = 0x01;
constexpr uint32_t ofFileMustExist = 0x02;
constexpr uint32_t ofAllowMultiSelect = 0x04;
constexpr uint32_t ofPathMustExist = 0x08;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

    std::string FileName;
    // Pairs of description and masks separated by "|": "Sessions (*.ses)|*.ses|All files|*.*".
    std::string Filter;
    int32_t FilterIndex = 1;
    std::string InitialDir;
    std::string DefaultExt;
    std::string Title;
    uint32_t Options = 0;
    std::vector<std::string> Files;

    // True when a file was chosen (FileName and Files then hold it).
    virtual bool Execute();
    bool IsSaveDialog() const { return FSave; }

protected:
    bool FSave = false;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) { FSave = true; }
};

// Answers every file dialog instead of showing it; empty = show the dialog. Returns the hook
// before.
using TFileDialogHook = std::function<bool(TOpenDialog& Dialog)>;
TFileDialogHook SetFileDialogHook(TFileDialogHook Hook);

// For tests: types Name into the name box of the file dialog on screen and presses Enter, with
// key events, as a person would. Called before the dialog is up, it waits for it on the main
// thread's queue. False when no dialog came.
bool AnswerShownFileDialog(const std::string& Name);

} // namespace zx
