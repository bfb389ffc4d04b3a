#pragma once
// Forms, the application object with its message loop, and the screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/Controls.h"

namespace zx {

enum TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum TPosition : uint8_t { poDesigned, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

using TBorderIcons = uint8_t;
constexpr TBorderIcons biSystemMenu = 1;
constexpr TBorderIcons biMinimize = 2;
constexpr TBorderIcons biMaximize = 4;

// Modal results.
constexpr int32_t mrNone = 0;
constexpr int32_t mrOk = 1;
constexpr int32_t mrCancel = 2;
constexpr int32_t mrAbort = 3;
constexpr int32_t mrRetry = 4;
constexpr int32_t mrIgnore = 5;
constexpr int32_t mrYes = 6;
constexpr int32_t mrNo = 7;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A form: a top-level window, or a window inside another when it is given a parent.
// Forms are made with CreateForm so that OnCreate runs once the derived form has built its
// components.
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;
    void BeforeDestruction() override;

    void SetParent(TWinControl* AParent) override;
    void SetCaption(const std::string& Value) override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    // Written directly, the icons reach the window when it is next shown; SetBorderIcons
    // applies them at once.
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    void SetBorderIcons(TBorderIcons Value);
    // The control that takes the focus when the form is shown or focused (none: the form).
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* Control);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    // A window that never takes the activation or the keyboard focus, also when shown.
    bool NoActivate() const { return FNoActivate; }
    void SetNoActivate(bool Value);
    TPosition Position = poDesigned;
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool Value);
    uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(uint8_t Value);
    bool KeyPreview = false;
    bool Scaled = true;
    int32_t PixelsPerInch = 96;

    void SetVisible(bool Value) override;
    // Shows the form and waits until ModalResult is set; returns it.
    int32_t ShowModal();
    bool Modal() const { return FModalLevel > 0; }
    int32_t ModalResult() const { return FModalResult; }
    void SetModalResult(int32_t Value);
    // Asks OnCloseQuery, then OnClose decides: hide (default), free (later), or nothing.
    void Close();
    bool CloseQuery();
    // Frees the form once the current message has been handled.
    void Release() { FreeLater(); }
    // Scales the positions, sizes and fonts of the form's controls by M / D.
    void ScaleBy(int32_t M, int32_t D);
    // Active window of the application.
    bool Active() const;
    // The monitor whose area holds the form's centre.
    int32_t MonitorIndex() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Runs Loaded for every component and then OnCreate (CreateForm calls it).
    void FinishCreate();

protected:
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    void Paint() override;

private:
    friend struct TWidgetBridge;
    void ApplyWindowFlags();
    void PlaceOnFirstShow();

    TFormBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    bool FNoActivate = false;
    bool FAlphaBlend = false;
    uint8_t FAlphaBlendValue = 255;
    int32_t FModalResult = mrNone;
    int32_t FModalLevel = 0;
    bool FShownOnce = false;
    bool FDestroyed = false;
    uint32_t FAppliedFlags = 0;
    bool FFlagsApplied = false;
    TWinControl* FActiveControl = nullptr;
    std::weak_ptr<bool> FActiveControlAlive;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

class TApplication;
// The application of the running program: the one its owner made (the program's composition
// root, a test executable's main). Code run without one gets one made on first use that
// lasts until the process ends.
TApplication& Application();

// Makes a form owned by Owner (the application when none), then runs its OnCreate.
template <class T, class... A>
T* CreateForm(TComponent* Owner, A&&... Args);

class TApplication : public TComponent {
public:
    // From now on Application() answers this one, until it is destroyed; applications end in
    // the reverse order of their making.
    TApplication();
    // Frees its forms, while the unit state they use is still there.
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the window system, the main-thread queue's wake-up and the message box behind
    // the attention box. Safe to call more than once.
    void Initialize();
    bool Initialized() const { return FInitialized; }
    // The message loop: runs until Terminate (or the main form closes).
    void Run();
    // Handles every waiting window event and queued call, then returns.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // True while one of the application's windows is the active window.
    bool Active() const;

    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
    std::string Title = "ZXconvert";

private:
    bool FInitialized = false;
    bool FTerminated = false;
    TCustomForm* FMainForm = nullptr;
    TApplication* FPrevious = nullptr;
};

template <class T, class... A>
T* CreateForm(TComponent* Owner, A&&... Args) {
    Application().Initialize();
    T* form = Make<T>(Owner ? Owner : &Application(), std::forward<A>(Args)...);
    if (!Application().MainForm()) Application().SetMainForm(form);
    form->FinishCreate();
    return form;
}

// ---- The window system's side of a top-level form ----

// What the window system holds for a form's window. A limit of 0 means none.
struct TWindowSystemState {
    TRect Bounds;
    int32_t MinWidth = 0;
    int32_t MinHeight = 0;
    int32_t MaxWidth = 0;
    int32_t MaxHeight = 0;
    bool SystemMenu = false;
    bool MinimizeButton = false;
    bool MaximizeButton = false;
};
TWindowSystemState WindowSystemState(const TCustomForm& Form);
// Sizes the form's window the way the window system does when the user drags its border.
void WindowSystemResize(TCustomForm& Form, int32_t Width, int32_t Height);

// ---- The screen ----

struct TMonitorInfo {
    TRect Bounds;
    TRect WorkArea;
    bool Primary = false;
};
int32_t MonitorCount();
TMonitorInfo Monitor(int32_t Index);
// The monitor holding a screen point (the primary one when none does).
int32_t MonitorIndexAt(TPoint P);
TRect DesktopRect();
int32_t ScreenWidth();
int32_t ScreenHeight();
int32_t ScreenColourDepth();
int32_t ScreenPixelsPerInch();
// The mouse pointer's screen position.
TPoint GetCursorPos();
void SetCursorPos(TPoint P);
// The cursor shown over every window (crDefault: each control's own).
void SetScreenCursor(TCursor Cursor);
TCursor ScreenCursor();

} // namespace zx
