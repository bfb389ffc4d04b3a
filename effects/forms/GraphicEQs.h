#pragma once
// The window of all graphic EQs: the graphic EQ form at its bottom edits the selected one; when
// expanded, a grid of mini graphic EQs above it shows up to 24 (or 32) at once, and a scroller
// picks the one to edit. Three commands of section 2500 open, point and expand it, so that
// macros, the surface and mirrored consoles drive it.
#include <array>
#include <cstdint>

#include "ui/TouchForms.h"

namespace zx {

class TGraphicEQForm;
class TMiniGraphicEQForm;
class TTimer;
class tVScroller32;

inline constexpr uint16_t GraphicEQsCommandSection = 2500;
inline constexpr uint16_t geqView = 0, geqDisplay = 1, geqExpand = 2;

class TGraphicEQsForm : public TTouchForm {
public:
    explicit TGraphicEQsForm(TComponent* AOwner);
    ~TGraphicEQsForm() override;

    static constexpr int32_t DesignedClientWidth = 1998, DesignedClientHeight = 885;

    tVScroller32* Scroller = nullptr;
    tPXButton32* ScrollerUpButton = nullptr;
    tPXButton32* ScrollerDnButton = nullptr;
    TTimer* ScrollTimer = nullptr;
    // Where the minis start; the grid fills the rows below it.
    tPXBevel32* MiniBackgroundImage = nullptr;
    std::array<TMiniGraphicEQForm*, 32> MiniEQForms{};
    int32_t MiniEQCount = 0;
    int32_t ExpandedHeight = 0;
    int32_t ScrollCount = 0;
    int32_t HighlightedIndex = -1;
    uint16_t SoloedChannelOpened = 0;
    TGraphicEQForm* EQForm = nullptr;   // owned through the component list

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDestroy(TObject* Sender) override;

    void CreateMiniEQForms();
    void ExpandView(int32_t Page, bool Send);
    void SetChannels();
    void SetMainChannel();
    void Scroll();
    void HighlightMini(int32_t ChannelNumber, bool IsCurrent);
    void ShowAssignedMini(int32_t ChannelNumber, int32_t FirstBand);
    // Surface switch 109 (up) or 110 (down) pressed.
    void SurfaceSwitchPressed(int32_t Switch);

    void ScrollerChange(TObject* Sender);
    void ScrollerRelease(TObject* Sender);
    void ScrollerButtonTouch(TObject* Sender);
    void ScrollTimerEvent(TObject* Sender);
    void ScrollerButtonRelease(TObject* Sender);
    void GEQsCloseButtonChange(TObject* Sender);

    // The minis' first channel number; -1 without minis.
    int32_t FirstMiniChannel() const;

private:
    bool FDownTouched = false;
};

// The open overview window; none.
TGraphicEQsForm*& GraphicEQsForm();
// 0 collapsed, 1 the first (or all) minis, 2 the minis from 25.
int32_t& GraphicEQsExpandedPage();
int32_t& GraphicEQsScrollPosition();

void ViewGraphicEQsCommand(uint16_t SubID, int32_t Index, bool Send, int32_t Value);
void DisplayGraphicEQCommand(uint16_t SubID, int32_t Index, bool Send, int32_t Value);
void ExpandGraphicEQsCommand(uint16_t SubID, int32_t Index, bool Send, int32_t Value);
// Registers 2500/0-2 (the display command's range from the console record now).
void RegisterGraphicEQCommands();

} // namespace zx
