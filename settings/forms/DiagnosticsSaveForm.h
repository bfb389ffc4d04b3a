#pragma once
// The "Diagnostic Report" save form: the session browser turned into the place where the
// diagnostics archive goes (a folder of the internal drive or of a USB stick), with the choice
// of the session file; "Start" writes the archive and the form returns its path as command 561,
// which tells the user how it went.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Timers.h"
#include "session/forms/LoadSessionForm.h"

namespace zx {

class DiagnosticCollector;
class tHMeter32;

inline constexpr uint16_t DiagnosticSavedSection = 561;
inline constexpr const char* DiagnosticSuffix = ".vdr";
inline constexpr const char* NoUSBDriveMessage = "To save to a USB drive, insert one now.";

// The file name of the path the form opens with, taken before the browser cuts the path to its
// folder.
struct tDiagnosticsInitialName {
    std::string InitialName;
};

class TDiagnosticsSaveForm : private tDiagnosticsInitialName, public TLoadSessionForm {
public:
    TDiagnosticsSaveForm(TComponent* AOwner, std::string& Path);
    ~TDiagnosticsSaveForm() override;

    tPXLabel32* Label1 = nullptr;               // "file name"
    tPXLabel32* FilenameLabel = nullptr;
    tPXLabel32* Label2 = nullptr;               // "session title"
    tPXLabel32* SessionTitleLabel = nullptr;    // empty
    tPXLabel32* IncludeSessionLabel = nullptr;  // "Include session file?"
    tPXButton32* IncludeSessionButton = nullptr;   // "Yes" (1) / "No"
    tPXLabel32* MessageLabel = nullptr;
    tHMeter32* ProgressMeter = nullptr;
    std::unique_ptr<TBitmap32> ProgressMeterBitmap;
    // Looks for a USB drive arriving or leaving.
    TTimer* DriveTimer = nullptr;
    bool USBDrivePresent = false;

    void FormShow(TObject* Sender);
    void CheckOKEnabled() override;
    void FillRow(int32_t ARow) override;
    // Posts command 561 with the archive's path, exactly as written.
    bool FilePathReturned(bool CheckOverwrite) override;
    void OKButtonChange(TObject* Sender);
    void ButtonIncludeSessionChange(TObject* Sender);
    void OnProgressUpdate(DiagnosticCollector* Sender, int32_t aPosition);
    void OnListFill(const std::string& Suffix, tFileDisplayRec* FileRec);
    void RemovableDriveChanged(bool Present, char DriveLetter) override;
    // The first removable drive of the system's mount list; without one, the console's.
    std::string RemovableRoot() const override;
    std::string RemovableCaption() const override;
    bool RemovableRootHolds(const std::string& Path) const override;

private:
    std::string FArchivePath;
};

// Opens the form on Path (the folder and the proposed file name) when none is open; an open
// one closes when it is on top, else comes to the front. Path is the caller's variable, which
// must outlive the form: the form cuts it to the folder and writes the archive's path back.
void ShowDiagnosticsSaveForm(std::string& Path);
// The open form, or null.
TDiagnosticsSaveForm* DiagnosticsSaveForm();

// Command 561: tells whether the archive at Path was saved.
void DiagnosticSavedCommand(const std::string& Path);
// Registers command 561 (called by the program's wiring).
void RegisterDiagnosticSavedCommand();

} // namespace zx
