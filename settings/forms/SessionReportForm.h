#pragma once
// The "Session Report" panel: the report of the loaded session in a rich-text editor, its
// optional sections chosen by the include buttons, saved as rich text beside the session or on
// a removable drive, and printed on an offline single-screen console.
#include <cstdint>
#include <string>

#include "platform/widgets/StdCtrls.h"
#include "settings/SessionReport.h"
#include "ui/TouchForms.h"

namespace zx {

inline constexpr uint16_t SessionReportCommandSection = 426;
inline constexpr uint16_t srPanel = 0;

class TSessionReportForm : public TTouchForm {
public:
    explicit TSessionReportForm(TComponent* AOwner);
    ~TSessionReportForm() override;

    tPXButton32* RefreshButton = nullptr;
    tPXLabel32* tPXLabel321 = nullptr;   // "include:"
    tPXButton32* IncludeChannelsButton = nullptr;
    tPXButton32* IncludeAudioIOButton = nullptr;
    tPXButton32* IncludeSnapshotsButton = nullptr;
    tPXButton32* IncludeDiagnosticsButton = nullptr;
    tPXButton32* PrintButton = nullptr;
    tPXButton32* SaveInternalButton = nullptr;
    tPXButton32* SaveRemovableButton = nullptr;
    TRichEdit* Editor = nullptr;
    int32_t LastScrollTouchY = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Rebuilds the whole report.
    void GetValues() override;
    // An include button stores its state; any of them and REFRESH rebuild the report.
    void RefreshButtonChange(TObject* Sender);
    void SaveButtonChange(TObject* Sender);
    void SaveButtonRelease(TObject* Sender);
    void PrintButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    void CheckRemovable();
    // A slide on the editor scrolls it.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    // The editor's text as it is now (typed changes included), as a report.
    tSessionReport EditorReport() const;
};

// The open panel; null when none.
TSessionReportForm* SessionReportForm();
// 426/0: below 0 toggles; 0 closes, 1 opens, 2 closes the panel on top or brings it to the front.
void SessionReportCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSessionReportCommand();

} // namespace zx
