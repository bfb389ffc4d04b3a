#pragma once
// The class library's control model: parents that hold and paint controls, bounds, anchors,
// mouse and touch input, and numbered window messages sent or posted to a window's handlers.
//
// Two kinds of control exist. A window-less control (TControl, TGraphicControl) has no window
// of its own: its container paints it into the container's surface and routes the mouse to it.
// A windowed control (TWinControl) is a window of the window system, inside its parent's.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Components.h"
#include "platform/Graphics.h"

namespace zx {

class TComponent;
class TControl;
class TWinControl;
class TCustomForm;
struct TWidgetBridge;

// ---- Input and messages ----

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

using TShiftState = uint16_t;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
constexpr TShiftState ssLeft = 0x08;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;
constexpr TShiftState ssDouble = 0x40;
constexpr TShiftState ssTouch = 0x80;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

// Key codes.
constexpr uint16_t VK_BACK = 8;
constexpr uint16_t VK_TAB = 9;
constexpr uint16_t VK_RETURN = 13;
constexpr uint16_t VK_SHIFT = 16;
constexpr uint16_t VK_ESCAPE = 27;
constexpr uint16_t VK_SPACE = 32;
constexpr uint16_t VK_LEFT = 37;
constexpr uint16_t VK_UP = 38;
constexpr uint16_t VK_RIGHT = 39;
constexpr uint16_t VK_DOWN = 40;
constexpr uint16_t VK_INSERT = 45;
constexpr uint16_t VK_DELETE = 46;

// True while Shift is held (as the keyboard state says now).
bool ShiftKeyDown();
// True while Ctrl is held: as the keyboard state says now, or as the mouse or touch input being
// handled says.
bool CtrlKeyDown();

// How a control's help is looked up; touch handling also reads it as a mark of a frame.
enum THelpType : uint8_t { htKeyword, htContext };

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

// Zero means no limit.
struct TSizeConstraints {
    int32_t MinWidth = 0;
    int32_t MinHeight = 0;
    int32_t MaxWidth = 0;
    int32_t MaxHeight = 0;
};

struct TMessage {
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};
using TWindowMessageHandler = std::function<void(TMessage& Message)>;

// Message numbers (those of the window system the forms were written for).
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_CONTEXTMENU = 0x007B;
constexpr uint32_t WM_GETDLGCODE = 0x0087;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_POINTERUPDATE = 0x0245;
constexpr uint32_t WM_POINTERDOWN = 0x0246;
constexpr uint32_t WM_POINTERUP = 0x0247;
constexpr uint32_t WM_POINTERACTIVATE = 0x024B;
constexpr uint32_t WM_USER = 0x0400;
constexpr intptr_t PA_NOACTIVATE = 3;
// One notch of a mouse wheel (the turn in the high word of WM_MOUSEWHEEL's WParam).
constexpr int32_t WHEEL_DELTA = 120;
constexpr intptr_t DLGC_WANTARROWS = 1;
constexpr intptr_t DLGC_WANTTAB = 2;
constexpr intptr_t DLGC_WANTALLKEYS = 4;

// Pointer (touch) input: the flags and the information a pointer message refers to.
constexpr uint32_t POINTER_FLAG_INRANGE = 0x00000002;
constexpr uint32_t POINTER_FLAG_INCONTACT = 0x00000004;
constexpr uint32_t POINTER_FLAG_PRIMARY = 0x00002000;
constexpr uint32_t POINTER_FLAG_DOWN = 0x00010000;
constexpr uint32_t POINTER_FLAG_UPDATE = 0x00020000;
constexpr uint32_t POINTER_FLAG_UP = 0x00040000;

struct TPointerInfo {
    uint32_t PointerId = 0;
    uint32_t PointerFlags = 0;
    TPoint PixelLocation;   // screen co-ordinates
};
// The pointer ID of a pointer message's WParam.
constexpr uint32_t PointerIdOf(uintptr_t WParam) { return uint32_t(WParam & 0xFFFF); }
// The latest information of a pointer; false when the pointer is unknown.
bool GetPointerInfo(uint32_t PointerId, TPointerInfo& Info);

// Windows are named by handles so that messages can be posted to them from any thread.
using THandle = uint32_t;
// Queues the message for the window's handlers (dropped when the window is gone by then).
bool PostMessage(THandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
// Main thread: the window's handlers answer now; 0 when there is no such window.
intptr_t SendMessage(THandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
TWinControl* FindControl(THandle Window);
// The top-level window under a screen point (the topmost when several hold it); null when none.
TWinControl* FindTopLevelWindowAt(TPoint Screen);

// The control that receives the mouse until the buttons are released.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// Ends the press that holds the mouse, as if its button went up where it went down. A modal
// dialog or box that opens during a press takes the release, which the pressed control would
// otherwise never get: it would stay held (a button drawn pressed, a grid still selecting).
void CancelMousePress();

// Border of a window: forms use all of them, edit boxes and memos bsNone or bsSingle.
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// ---- Controls ----

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    void BeforeDestruction() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    // The form that holds the control (itself when it is a form), or none.
    TCustomForm* ParentForm() const;

    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    void SetLeft(int32_t Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int32_t Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Width and height are held within Constraints.
    virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    // The bounds as last set by the program (moves made by anchoring leave them).
    int32_t ExplicitLeft() const { return FExplicit.Left; }
    int32_t ExplicitTop() const { return FExplicit.Top; }
    int32_t ExplicitWidth() const { return FExplicit.Width(); }
    int32_t ExplicitHeight() const { return FExplicit.Height(); }

    virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
    int32_t ClientWidth() const { return ClientRect().Width(); }
    int32_t ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int32_t Value);
    void SetClientHeight(int32_t Value);

    // Written directly, the limits reach a top-level window at its next move, size or show;
    // SetConstraints applies them at once (the size is held within them too).
    TSizeConstraints Constraints;
    void SetConstraints(const TSizeConstraints& Value);
    TAnchors Anchors = akLeft | akTop;

    virtual bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    // The class library's own visibility flag, whatever Visible means in a descendant.
    bool VisibleFlag() const { return FVisible; }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // This control and every parent up the chain are visible (by their own flags).
    bool Showing() const;
    virtual bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    uint32_t Color() const { return FColor; }
    virtual void SetColor(uint32_t Value);
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    const std::string& Caption() const { return FCaption; }
    virtual void SetCaption(const std::string& Value);
    TCursor Cursor() const { return FCursor; }
    virtual void SetCursor(TCursor Value) { FCursor = Value; }
    int32_t HelpContext = 0;
    THelpType HelpType = htContext;
    std::string Hint;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Marks the control's area for painting; Repaint paints it now; Update paints whatever
    // is marked in its window now.
    virtual void Invalidate();
    void Repaint();
    void Update();
    void Refresh() { Repaint(); }
    // Z-order among the parent's controls of the same kind.
    void BringToFront();
    void SendToBack();

    // Screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;

    // Sends a message to the control's handlers now.
    intptr_t Perform(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0);
    // The handler of one message number (an empty handler removes it).
    void SetMessageHandler(uint32_t Msg, TWindowMessageHandler Handler);
    bool HasMessageHandler(uint32_t Msg) const;
    // Runs the handler of the message, or DefaultHandler.
    virtual void WndProc(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    bool MouseCapture() const { return GetCaptureControl() == this; }
    void SetMouseCapture(bool Value);

    // Mouse input, in this control's co-ordinates; each fires its event.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void Click();
    virtual void DblClick();

    // Window-less controls: the container paints them with its canvas, in its client
    // co-ordinates and clipped to the control's bounds.
    virtual void PaintControl(TCanvas& ContainerCanvas);
    virtual bool IsWindowed() const { return false; }

protected:
    // After any change of the bounds; fires OnResize.
    virtual void Resize();
    virtual void FontChanged();
    virtual void TextChanged();
    // The window follows the new bounds (windowed controls).
    virtual void UpdateWindowBounds() {}
    virtual void UpdateWindowVisible() {}
    virtual void UpdateWindowEnabled() {}
    // Moves or sizes by an anchor rule without changing the explicit bounds.
    void AnchoredSetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);

private:
    friend class TWinControl;
    friend struct TWidgetBridge;
    void TakeParentFont();

    TWinControl* FParent = nullptr;
    int32_t FLeft = 0;
    int32_t FTop = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    TRect FExplicit;
    bool FAnchoring = false;
    bool FVisible = true;
    bool FEnabled = true;
    uint32_t FColor = clWindow;
    TFont FFont;
    bool FParentFont = true;
    bool FTakingParentFont = false;
    std::string FCaption;
    TCursor FCursor = crDefault;
    std::map<uint32_t, TWindowMessageHandler> FHandlers;
};

// A window-less control with a canvas (its container's) and a Paint to override.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
    // The canvas being painted on; valid during Paint.
    TCanvas& Canvas() { return *FCanvas; }
    void PaintControl(TCanvas& ContainerCanvas) override;

protected:
    // Draws in the container's client co-ordinates (the control is at Left, Top).
    virtual void Paint() {}

private:
    TCanvas* FCanvas = nullptr;
};

// ---- Windowed controls ----

class TWinControl : public TControl {
public:
    // A window that paints itself (and its window-less controls) into its own surface.
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    void BeforeDestruction() override;
    bool IsWindowed() const override { return true; }

    THandle Handle() const { return FHandle; }
    void SetParent(TWinControl* AParent) override;

    // Window-less controls first, then windowed ones; each group bottom-most first.
    int32_t ControlCount() const { return int32_t(FControls.size() + FWinControls.size()); }
    TControl* Controls(int32_t Index) const;
    // The top-most window-less control at a client point (windowed ones too when asked).
    TControl* ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls = false) const;

    // The client area's canvas.
    TCanvas& Canvas();
    int32_t BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int32_t Value);
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;

    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    // Fire the events; a key set to 0 is consumed.
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void DoEnter();
    virtual void DoExit();

    void SetColor(uint32_t Value) override;
    void Invalidate() override;
    // Marks a part of the client area for painting.
    void InvalidateRect(const TRect& R);
    // Paints what is marked, now.
    void PaintNow();
    // Paints a part of the client area now.
    void RepaintRect(const TRect& R);
    // The window with its child windows as they look now.
    TBitmap32 Snapshot();
    bool SaveSnapshot(const std::string& FileName);

protected:
    enum class TWindowKind : uint8_t { Custom, Edit, Memo, CheckBox };
    TWinControl(TComponent* AOwner, TWindowKind Kind);
    // The window's own content in client co-ordinates: the background in Color, then Paint.
    // The window-less controls are painted after it.
    virtual void PaintWindow(TCanvas& Canvas);
    virtual void Paint() {}
    void UpdateWindowBounds() override;
    void UpdateWindowVisible() override;
    void UpdateWindowEnabled() override;
    void FontChanged() override;
    void SetCursor(TCursor Value) override;
    // The client area's size changed from (OldWidth, OldHeight): anchored children follow.
    void AnchorChildren(int32_t OldWidth, int32_t OldHeight);
    bool IsTopLevel() const;
    void MakeTopLevel(bool Value);

private:
    friend class TControl;
    friend class TCustomForm;
    friend struct TWidgetBridge;
    struct TWinImpl;
    void InsertControl(TControl* C);
    void RemoveControl(TControl* C);
    void PaintRegion(const TRect& SurfaceRect);

    std::unique_ptr<TWinImpl> FImpl;
    THandle FHandle = 0;
    int32_t FBorderWidth = 0;
    // Non-owning: children belong to their owners.
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
};

// The top-most parent window of a control that is no child of another window.
TWinControl* TopLevelOf(TControl* C);
// The windowed control that holds the keyboard focus, or none.
TWinControl* FocusedControl();

} // namespace zx
