#pragma once
// The snapshot notes panel: the notes of the selected (next to fire) snapshot with their style,
// the selected and the next snapshot by number and name with their scope icons, and a duration
// meter. Every change goes through command 1760, so that the networked consoles follow.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Listeners.h"
#include "snapshots/SnapshotForms.h"
#include "ui/TouchForms.h"

namespace zx {

class TKeyPadForm;
class TMemo;
class TNotesStyleForm;
class tConsoleSnapshot;
class tHMeter32;

// The console lock's section of the snapshots.
inline constexpr uint8_t SnapshotsSecuritySection = 5;

class TSnapshotNotesForm : public TTouchForm, public tSnapshotDisplay {
public:
    explicit TSnapshotNotesForm(TComponent* AOwner);
    ~TSnapshotNotesForm() override;

    static constexpr int32_t StripIcons = 8;
    static constexpr int32_t IconSize = 11;

    // The selected snapshot shown and the one after it (not owned; null when none).
    tConsoleSnapshot* ThisSnapshot = nullptr;
    tConsoleSnapshot* NextSnapshot = nullptr;
    int32_t LastScrollTouchY = 0;
    TKeyPadForm* KeyPad = nullptr;
    // The open style panel (owned by the main window; cleared when it closes).
    TNotesStyleForm* StylePanel = nullptr;

    TMemo* Memo = nullptr;
    tPXLabel32* SelectedLabel = nullptr;
    tPXLabel32* NextLabel = nullptr;
    tPXLabel32* CurrentSnapshotLabel = nullptr;
    tPXLabel32* NextSnapshotLabel = nullptr;
    tPXBevel32* DurationBevel = nullptr;
    tHMeter32* DurationMeter = nullptr;
    tPXButton32* ClearNotesButton = nullptr;
    tPXButton32* StyleButton = nullptr;
    tPXButton32* KeyboardButton = nullptr;
    tPXButton32* KeyboardButtonDark = nullptr;
    // Row 0 the selected snapshot, row 1 the next: the eight icon places of the overview (CG,
    // gang, layout, relay, MIDI, crossfade, timed, skip), then the transport, lock, plug-in rack
    // and cue engine indicators.
    std::array<std::array<tPXBevel32*, StripIcons>, 2> ScopeIcons{};
    std::array<tPXBevel32*, 2> TransportScopeIndicator{}, LockScopeIndicator{}, WavesScopeIndicator{},
        FourierScopeIndicator{};

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void GetValues() override;
    // Typed notes go to the snapshot (1760/1) when the console lock allows it.
    void CheckNotesStored();
    void DrawScopeIndicators(int32_t Row);
    // The duration meter's level (0..255).
    void DrawDuration(uint8_t Progress);
    // 1760/SubID with Value for every snapshot of a range edit, else the one shown.
    void ChangeStyle(uint16_t SubID, int32_t Value);
    void ResizeDurationMeter();
    void AdjustFormToMatchTitle();
    void CloseKeyPad();

    void CloseButtonChange(TObject* Sender);
    void StyleButtonChange(TObject* Sender);
    void KeyboardButtonChange(TObject* Sender);
    void ClearNotesButtonChange(TObject* Sender);
    void MemoKeyPress(TObject* Sender, char& Key);
    // The style panel's events.
    void TextChange(TObject* Sender);
    void TextColourChange(TObject* Sender);
    void BackgroundChange(TObject* Sender);
    void CustomColourChange(TObject* Sender);

    // As a snapshot view: the panel follows the selected snapshot.
    void RepaintGrid() override;
    void RepaintItem(int32_t Index) override;
    void RefreshRow(int32_t Row) override;
    int32_t TopRow() const override { return 1; }
    int32_t VisibleRowCount() const override { return 1; }
    void SetTopRow(int32_t) override {}

private:
    // The position the style panel copies from: the setlist entry, or the list position.
    int32_t SourceIndex(const tConsoleSnapshot* S) const;
    void SetTitleAndFit(const std::string& Title);
    std::string FStoredText;
    bool FForceStore = false;
    bool FScrolling = false;
    tSubscription FNotesChanged;
    std::unique_ptr<tSnapshotDurationMeter> FMeter;
};

// The open panel; null when none.
TSnapshotNotesForm* SnapshotNotesForm();
// 1760/0: -1 toggles, 0 and 2 close, other values open; nothing happens (nothing is sent) when
// the panel is already so. The list's NotesVisible and the snapshots panel's button follow.
void SnapshotNotesViewCommand(int32_t Index, int32_t Value, bool ToNetwork);
// Registers 1760/0 and reopens the panel after a session load when the list says so.
void RegisterSnapshotNotesViewCommand();

} // namespace zx
