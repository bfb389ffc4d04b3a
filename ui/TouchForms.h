#pragma once
// The base of every touch-screen form: a drawn title bar that drags the form, a close button,
// optional resize grips, a drawn border, styling of all components from "stylesheet.ini",
// saved placement, confinement to the parent's client area, and pointer (touch) input routed
// to the drawn control under the finger.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "foundation/Utils.h"
#include "platform/widgets/Forms.h"
#include "ui/Indicators32.h"

namespace zx {

// Sent by the pointer handlers to the form itself: WParam the touch state, LParam Y * 65536 + X.
constexpr uint32_t umTouchScreen = WM_USER + 291;

// Touch states of umTouchScreen and TouchForm.
constexpr uint8_t tsRelease = 0;
constexpr uint8_t tsTouch = 1;
constexpr uint8_t tsSlide = 3;

class TTouchForm : public TForm {
public:
    explicit TTouchForm(TComponent* AOwner);

    // Designed components.
    tPXButton32* CloseButton = nullptr;
    tPXLabel32* TitleLabel2 = nullptr;   // the shadow of the title text
    tPXLabel32* TitleLabel1 = nullptr;
    tPXButton32* ResizeButton = nullptr;
    tPXButton32* ResizeLeftButton = nullptr;
    tPXBevel32* Separator_Bevel = nullptr;
    tPXButton32* CloseButtonSmall = nullptr;   // holds the small close button's glyph

    // Style sheet values.
    TColor FormColour = 0;
    TColor FormBorderColour = 0;
    TColor DefaultFormBorderColour = 0;
    TColor TitleButtonColour = 0;
    int32_t OrigTitleHeight = 0;   // designed height of the title label
    int32_t TitleHeight = 0;
    TColor GridColour = 0;
    TColor ButtonFontColour = 0;
    TColor ButtonColour = 0;
    TColor ButtonActiveColour = 0;
    TColor CloseButtonColour = 0;
    TColor TitleColour = 0;
    TColor TitleFontColour = 0;
    TColor BackgroundColour = 0;
    TColor SeparatorColour = 0;
    int32_t TitleFontSize = 0;
    int32_t ButtonFontSize = 0;
    int32_t RotaryStyle = 0;   // 1: rotaries get a curved track
    TColor RotaryBackgroundColour = 0;
    TColor PanelColour = 0;
    TColor PanelFontColour = 0;
    int32_t GridRowHeight = 0;
    int32_t GridFontSize = 0;
    int32_t MinGridCellWidth = 0;

    // Set by a derived form before FormCreate.
    bool KeepDesignedStyle = false;     // only placement, close button size and border applied
    bool DontRescale = false;           // designed fonts and button widths kept
    bool IgnoreSv8AutoStyling = false;  // designed title height kept, content not moved

    bool GotTitle = false;
    // Designed left, top, width and height (Right and Bottom hold width and height).
    TRect DefaultPosition;
    // Confines the form, in the parent's client co-ordinates; empty = not confined.
    TRect ParentRect;
    bool EnableFocus = true;
    bool FloatOnDesktop = false;
    uint8_t AutoBorderSize = 0;
    TPoint TouchPoint;   // last touch, client co-ordinates
    bool TouchMoving = false;
    bool TouchSizing = false;
    TControl* LastControlPressed = nullptr;   // not owned
    int32_t IniParameter = 0;   // fifth value of the saved placement

    // The variable in which the creator keeps this form; cleared when the form closes.
    template <class T>
    void SetVarPointer(T** Var) {
        fVarPointer = Var;
        fClearVar = Var ? std::function<void()>([Var] { *Var = nullptr; }) : nullptr;
    }
    const void* VarPointer() const { return fVarPointer; }

    virtual bool IsTitleButtonComponent(int32_t Index);
    virtual void FormResize(TObject* Sender);
    // A touch that no control took: 0 release, 1 touch, 3 slide; client co-ordinates.
    virtual void TouchForm(uint8_t State, int32_t X, int32_t Y);
    virtual void GetValues() {}
    virtual void SetParentRect();
    virtual void SetTitle(const std::string& Title);

    // Derived forms call this first from their own FormCreate.
    virtual void FormCreate(TObject* Sender);
    virtual void FormClose(TObject* Sender, TCloseAction& Action);
    virtual void FormDestroy(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

    void ReadStyleSheet(const std::string& Section);
    bool UpdateTitleButtonComponent(int32_t Index);
    bool Resizable() const { return fResizable; }
    void SetResizable(bool Value);
    void RestrictPosition();
    bool IsOnTop() const;
    void CentreTitle(int32_t LeftMargin, int32_t RightMargin);
    void SavePosition();
    void CloseButtonChange(TObject* Sender);
    void CommandButtonChange(TObject* Sender);
    TControl* FindTouched(int32_t X, int32_t Y);
    void PassToMouse(uint8_t State, int32_t X, int32_t Y);
    static std::string StandardButtonTextCase(const std::string& Text);
    static std::string StripSpaces(const std::string& Text);
    void AlignTextAndLeftArrowInButton(tPXButton32* Button, int32_t TextPosition);

    void TitleLabel1Touch(TObject* Sender);
    void TitleLabel1Release(TObject* Sender);
    void TitleLabel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void TitleLabel1MouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void ResizeButtonTouch(TObject* Sender);
    void ResizeButtonRelease(TObject* Sender);
    void ResizeButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void ResizeButtonMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);

    void umTouchScreenMessage(TMessage& Message);
    void wmPointer(TMessage& Message);

protected:
    void DoShow() override;
    // LastControlPressed while that control still exists.
    TControl* PressedControl() const;
    void SetPressedControl(TControl* Control);

    bool fResizable = false;

private:
    std::function<void()> fClearVar;
    const void* fVarPointer = nullptr;
    std::weak_ptr<bool> fPressedAlive;
};

// Unit switches.
struct tTouchFormsGlobals {
    // Saved placements are restored (the converter's main form clears it).
    bool RestoreFormPlacements = true;
    // Width of the strip at the left of the main screen that parented forms must not cover.
    int32_t MainScreenLeftMargin = 96;
};
tTouchFormsGlobals& TouchFormsGlobals();
void ResetTouchFormsGlobals();

// Grows the touch rectangle of every button of the form or frame (and of the frames and
// forms among its components) by N - 1 at the left and top and by N at the right and bottom.
void ExpandButtonTouchAreas(TComponent* Component, int32_t N);
// Up to three nested frames inside the client rectangle: the outer one in Colour, the others
// in lightened and darkened form colour.
void DrawTouchFormBorder(TCustomForm& Form, int32_t Width, TColor Colour);
// Left-button mouse input at a screen point for a touch: 0 up, 1 move and down, 3 move.
void PostTouchAsMouse(uint8_t State, int32_t X, int32_t Y, int32_t Monitor);

// A style sheet value: one of the sixteen colour names, or a decimal or "$"-hexadecimal
// integer; false when the text is neither.
bool StyleSheetValue(const std::string& Text, int32_t& Value);

// Closes the pop-up a form holds in Held. The field is cleared first, so that what the close
// runs (the pop-up's own handlers, the holder's) finds it gone; nothing for none.
inline void CloseHeldForm(TTouchForm*& Held) {
    if (TTouchForm* f = std::exchange(Held, nullptr)) f->Close();
}

} // namespace zx
