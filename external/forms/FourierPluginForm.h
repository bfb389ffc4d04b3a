#pragma once
// The transform.engine plug-in window: for one console channel, the plug-ins of its routed
// chain with their states, and the opened plug-in's user interface as live video from the
// engine, fed with the mouse and touches on the picture.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "external/FourierPlugin.h"
#include "platform/Bitmap32.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;

// The picture of the plug-in window: the decoded frame, the rocket or the blank picture.
class TFourierRenderImage : public TGraphicControl {
public:
    explicit TFourierRenderImage(TComponent* AOwner) : TGraphicControl(AOwner) {}
    TBitmap32 Picture;

protected:
    void Paint() override;
};

class TFourierPluginForm : public TListForm {
public:
    explicit TFourierPluginForm(TComponent* AOwner);
    ~TFourierPluginForm() override;

    static constexpr int32_t FormWidth = 1236, FormHeight = 709;
    static constexpr int32_t PluginWindowWidth = 752, PluginWindowHeight = 615;
    static constexpr int32_t RenderWidth = 738, RenderHeight = 600;
    static constexpr int32_t RowHeight = 36, LargeGrid = 454, SmallGrid = 90;

    TListGrid* GroupsGrid = nullptr;
    tPXLabel32* SideChainLabel = nullptr;
    tPXLabel32* SideChainActiveLabel = nullptr;
    tPXLabel32* ChannelChainLabel = nullptr;
    tPXLabel32* ChannelLabel = nullptr;
    tPXLabel32* ChainNameLabel = nullptr;
    tPXLabel32* ChainLabel = nullptr;
    tPXLabel32* StatusLabel = nullptr;
    tPXButton32* SettingsButton = nullptr;
    tPXButton32* CollapseButton = nullptr;
    tPXButton32* RecallSafeButton = nullptr;
    tPXButton32* BypassButton = nullptr;
    tPXButton32* SmiteButton = nullptr;
    tPXButton32* TempoConnectButton = nullptr;
    tPXLabel32* FourierNetworkIndicator = nullptr;
    tPXLabel32* AudioRendererStatus = nullptr;
    tPXLabel32* TouchTurnAvailableLabel = nullptr;
    tPXLabel32* SessionIntegWarning = nullptr;
    TPanel* PluginWindow = nullptr;
    TFourierRenderImage* FourierRenderImage = nullptr;
    tPXLabel32* TeleporterStatus = nullptr;
    // Pictures.
    TBitmap32 TransformRocket, BlankImage;
    TBitmap32 PluginReady, NotReady, FailedToStart, RestartingAfterFailure, ByPassed, NotAvailable, Smited,
        RecallSafe, MiniRecallSafe, SideChain, TempoConnect;

    int32_t CurrentTeleportStatus = tsTeleporterIdle;
    bool CurrentPluginSupportsFindParam = false;
    // The touch-turn encoder's display shows this window's plug-in.
    bool TouchTurnEngaged = false;
    bool Collapsed = false;
    std::atomic<bool> ClosingForm{false};
    uint16_t SoloedChannelOpened = 0;
    int32_t GroupsGridActiveRow = 1;
    std::vector<std::string> GroupsList;
    int32_t OpenedValue = 0;
    int32_t SendIndex = 0, ReturnIndex = 0;
    tChannel* Channel = nullptr;
    TUuid CurrentPluginId;
    // A touch that went down on the picture and has not lifted.
    bool PictureTouchMoving = false;

    // Rendering: written on the process thread only while Busy, read on the main thread.
    std::mutex ImageLock;
    std::vector<uint8_t> BitmapBuffer;
    std::vector<uint8_t> MemoryStream;
    std::atomic<float> DisplayScale{1.0f};
    std::atomic<int32_t> OutWidth{0}, OutHeight{0}, OutBufferSize{0};
    std::atomic<int32_t> LastVideoWidth{-1}, LastVideoHeight{-1};
    std::atomic<bool> SizeChanged{false}, CollapseChanged{false}, Busy{false};
    std::atomic<int32_t> RenderAreaWidth{PluginWindowWidth - 20};

    void SetChannelType(uint16_t ChannelID, int32_t Value);
    void SetChannel(tChannel* AChannel);
    // Fills the plug-in rows from the routed chains and opens the plug-in last used on the channel.
    void UpdatePluginInstanceChange();
    // The routed chains changed: their names, the active one's plug-ins.
    void UpdateRoutedChainChange();
    // A plug-in's details changed: its row and the state buttons again.
    void UpdatePluginDetails();
    // The warning line, as a status listener: control off, or a synchronisation error.
    void ShowSessionIntegWarning();
    // The lamps take the link's state (0 off, 1 connected, 2 connecting).
    void SetNetworkLamp(int32_t State);
    void SetRendererLamp(int32_t State);
    // The engine was lost while streaming: the video goes and the window says so.
    void NetworkLost();
    // The settings form, owned by this window when it opens it.
    void ShowSettings();
    int32_t NetworkLampState = 0, RendererLampState = 0;
    void SetGroup();
    void SelectChain(int32_t Row);
    void RefreshStateButtons();
    // The engine asks for the plug-ins again (Request) or only renames the chain.
    void RefreshPluginInstances(bool Request);
    void OnTouchAndTurnChange(int32_t Value);
    void StateButtonChange(TObject* Sender);
    void SelectPluginRow(int32_t Row);
    void HandleNoPlugins();
    // Blanks the touch-turn encoder's display and ring when this window wrote them.
    void LeaveTouchTurnDisplay();
    // The scroller's range and visibility after the plug-in rows changed.
    void UpdatePluginScroller();
    void DisplayTeleporterStatus(int32_t Status);
    void NotifyStatusUpdate();
    void DisplayTransformRocket();
    void DisplayBlank();
    void ClearFourierVideoData();
    void AdjustRenderImagePosition(int32_t Width, int32_t Height);
    TPoint FindPosition(int32_t X, int32_t Y) const;
    // The frame-ready procedure (process thread) and its task (main thread).
    void FrameHandler(const uint8_t* PayLoad, int32_t Size);
    void FrameTask(const std::vector<uint8_t>& PayLoad);
    void OnImageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void OnImageMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void OnImageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void CollapseButtonRelease(TObject* Sender);
    int32_t PluginCount() const;

protected:
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FillGrid() override;
    // A press on a plug-in row starts its session through 4061/2.
    void SelectRow(int32_t ACol, int32_t ARow) override;

private:
    void StartSession(int32_t Row);
    void PluginGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void ShowPicture(const TBitmap32& Picture, int32_t Width, int32_t Height);
    bool InPicture(int32_t X, int32_t Y) const;
    void GroupsGridTouched(int32_t X, int32_t Y);
    std::vector<TUuid> FRowInstances;
    std::vector<TUuid> FRowTemplates;
};

// A plug-in's name as its row draws it in Room pixels: cut, with "...", when wider (in a
// flagged row, when at least as wide). TextWidth measures a text as the grid's font does.
std::string FourierTruncatedName(const std::string& Name, int32_t Room, bool Flagged,
                                 const std::function<int32_t(const std::string&)>& TextWidth);

// The open window, null when closed.
TFourierPluginForm* FourierPluginForm();
// The commands' calls into the window.
void RegisterFourierPluginFormCalls();
// The pictures the window draws, by name ("TransformRocket", "BlankImage", "Smited", ...).
const TBitmap32* FourierPluginPicture(const TFourierPluginForm& Form, const std::string& Name);

} // namespace zx
