#pragma once
// The "Session Templates" panel: the templates of the internal drive's templates folder with
// their layout details. A chosen template is posted to the main thread as the template load
// command; the panel loads nothing itself.
#include <cstdint>
#include <string>

#include "session/FileDisplayList.h"
#include "ui/Indicators32.h"
#include "ui/ListForms.h"

namespace zx {

class TTemplatesForm : public TListForm {
public:
    explicit TTemplatesForm(TComponent* AOwner);
    ~TTemplatesForm() override;

    tFileDisplayList DisplayList;
    tPXButton32* OKButton = nullptr;       // "Load    ": enabled while a template is chosen
    tPXButton32* CancelButton = nullptr;   // "Cancel  "

    // The record of a grid row; null outside the list.
    tFileDisplayRec* RowRec(int32_t ARow) const;

    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

    // ---- Handlers ----
    void OKButtonChange(TObject* Sender);
    void CancelButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    void CheckOKEnabled();
};

// The open panel; null when none.
TTemplatesForm* TemplatesForm();
// 417/0: -1 toggles; 0 closes; 1 opens (closing the structure editor and the browsers); 2
// closes the panel when it is on top, else brings it to the front.
void TemplatesPanelCommand(int32_t Value);
void RegisterTemplatesPanelCommand();

} // namespace zx
