#pragma once
// The on-screen keypads: an alphanumeric keyboard and a numeric pad that type into the edit
// box being edited, open beside it, serve the next edit box of the same form and close shortly
// after the edit box lets them go.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "ui/TouchForms.h"

namespace zx {

// DataType of a keypad.
constexpr uint8_t kpInteger = 0;
constexpr uint8_t kpDecimal = 1;
constexpr uint8_t kpAlphanumeric = 4;

// Key codes of the keypad's own keys (the button tags' low byte).
constexpr uint8_t kcBackspace = 8;
constexpr uint8_t kcTab = 9;
constexpr uint8_t kcEnter = 13;
constexpr uint8_t kcShift = 16;
constexpr uint8_t kcCaps = 17;
constexpr uint8_t kcCut = 20;
constexpr uint8_t kcCopy = 21;
constexpr uint8_t kcPaste = 22;
constexpr uint8_t kcSelect = 23;
constexpr uint8_t kcLeft = 24;
constexpr uint8_t kcRight = 25;
constexpr uint8_t kcEscape = 27;
constexpr uint8_t kcDelete = 127;

class TKeyPadForm : public TTouchForm {
public:
    TKeyPadForm(TComponent* AOwner, bool ARestrict, uint8_t ADataType, TCustomEdit* AEdit, int32_t ATop,
                int32_t ALeft);
    ~TKeyPadForm() override;

    // Designed keys (tag = key code).
    tPXButton32* CanButton = nullptr;
    tPXButton32* NextButton = nullptr;
    tPXButton32* CapsButton = nullptr;
    tPXButton32* ShiftLButton = nullptr;
    tPXButton32* CutButton = nullptr;
    tPXButton32* CopyButton = nullptr;
    tPXButton32* PasteButton = nullptr;
    tPXButton32* SpaceButton = nullptr;
    tPXButton32* LeftButton = nullptr;
    tPXButton32* RightButton = nullptr;
    tPXButton32* SelectButton = nullptr;
    tPXButton32* ShiftRButton = nullptr;
    tPXButton32* ReturnButton = nullptr;
    tPXButton32* DelLeftButton = nullptr;
    tPXButton32* DelRightButton = nullptr;
    tPXButton32* NumReturnButton = nullptr;
    tPXButton32* SecondsButton = nullptr;
    tPXButton32* FeetButton = nullptr;
    tPXButton32* MetresButton = nullptr;
    tPXButton32* FramesButton = nullptr;
    tPXButton32* BPMButton = nullptr;
    tPXLabel32* BPBReadout = nullptr;
    tPXLabel32* BPBLabel = nullptr;
    tPXButton32* DecBPBButton = nullptr;
    tPXButton32* IncBPBButton = nullptr;
    TTimer* RepeatTimer = nullptr;
    // The character keys built from the layout (owned by the form, as components).
    std::vector<tPXButton32*> CharacterKeys;

    // The edit box that receives the keys, or none.
    TCustomEdit* Editor() const;
    tPXButton32* RepeatKey = nullptr;
    // The button that opened the keypad; none once editing ends.
    tPXButton32* CallingButton = nullptr;
    uint32_t DelayCount = 0;
    uint8_t DataType = kpAlphanumeric;
    TPoint RequestedPos;
    bool Restrict = false;   // the left edge stays at 96 or more

    void FormCreate(TObject* Sender) override;
    // Takes the next edit box; the close countdown stops.
    void EditorEnter(TCustomEdit* Edit);
    // The current edit box lets the keypad go: it closes shortly unless another one takes it.
    void EditorExit(TCustomEdit* Edit);
    bool IsShifted(uint8_t Code) const;
    void ProcessKeyPress(uint8_t Code);
    void ButtonTouch(TObject* Sender);
    void ButtonRelease(TObject* Sender);
    void RepeatTimerEvent(TObject* Sender);
    // The "-" key takes the place of "Can".
    void AllowNegative();
    // Goes to (Left, Top) of its parent (or the screen); with Restrict never left of 96.
    void MoveTo(int32_t ALeft, int32_t ATop);

private:
    tPXButton32* AddKey(const char* Name, int32_t Tag, const std::string& Caption, int32_t Left, int32_t Top,
                        int32_t Width, int32_t Height, TColor Colour);
    void BuildCharacterKeys();
    void BuildNumericLayout();
    tPXButton32* CloneKey(int32_t Tag, const std::string& Caption, int32_t Left, int32_t Top);
    // The grid whose in-place editor the current editor is, or none.
    TWinControl* EditorGrid() const;

    TCustomEdit* fEditor = nullptr;
    std::weak_ptr<bool> fEditorAlive;
};

// The unit's data.
struct tKeyPadGlobals {
    // Every open keypad (not owned: each belongs to its owner form).
    std::vector<TKeyPadForm*> KeyPads;
    // 0 no keypad, 1 any keypad, 2 numeric keypads only, 3 numeric only with the unit column.
    uint8_t KeyPadMode = 1;
};
tKeyPadGlobals& KeyPadGlobals();
void ResetKeyPadGlobals();

// Opens (or moves) the keypad of the edit's top-level form beside Area (the edited field in the
// edit's parent's client co-ordinates), above it when asked; the edit takes the focus.
void ShowKeyPadForEdit(TCustomEdit* Edit, const TRect& Area, bool Above);
// The keypad serving the edit ends its editing.
void HideKeyPadForEdit(TCustomEdit* Edit);
// An alphanumeric keypad of its own, below the form (or above it near the monitor's bottom).
TKeyPadForm* ShowKeyPadForm(TCustomForm* Form, TCustomEdit* Edit);
// Whether the keypad is still open (each one leaves the list when it is freed).
bool KeyPadExists(const TKeyPadForm* Pad);
// Closes the keypad a form keeps in Pad, which is cleared: it serves no edit from now on, though
// it is freed only later. Nothing happens for a keypad that is gone already.
void CloseHeldKeyPad(TKeyPadForm*& Pad);
// Keypads serving edits of the form (or of its components) end their editing.
void KeyPadCloseFormEdits(TComponent* Form);
void KeyPadSetEnterButton(tPXButton32* Button);
void KeyPadAllowNegative(TCustomEdit* Edit);
// The PC's Shift key is held, or the keypad serving the edit has a Shift button down.
bool KeyPadIsShifted(TCustomEdit* Edit);
// The unit column of the keypad serving the edit: Unit (0 seconds, 1 feet, 2 metres, 3 bpm,
// 4 frames) pressed, every unit and beats-per-bar control reporting to OnUnitChange.
void KeyPadShowUnitButtons(TCustomEdit* Edit, int32_t Unit, int32_t BeatsPerBar, TNotifyEvent OnUnitChange);
// The keypad serving the edit, or none.
TKeyPadForm* KeyPadForEdit(const TCustomEdit* Edit);

// The label and grid editors open and close the keypads (registered by the program's wiring).
void RegisterKeyPads();

} // namespace zx
