#include "surfaces/forms/GroupCellGrids.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "ui/TouchServices.h"

namespace zx {

void tGridRefreshTally::Attach(tController* Control) {
    if (!Control) return;
    Control->Tallys->AddObject(this);
    FControls.push_back(Control);
}

void tGridRefreshTally::DetachAll() {
    for (tRTControl* c : FControls)
        if (c->Tallys) c->Tallys->RemoveObject(this);
    FControls.clear();
}

void tGridRefreshTally::ControlDestroyed(tRTControl& Control) {
    std::erase(FControls, &Control);
}

std::string CellStatusText(const tChannel& Channel) {
    const std::string status = GetStatus(Channel);
    std::string text = status.size() > 1 ? status.substr(1, 30) : std::string();
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) > 127) ch = ' ';
    return text;
}

void DrawCellTitle(TCanvas& Canvas, const TRect& Cell, const TRect& Clip, const std::string& Title, int32_t Size,
                   int32_t Top) {
    Canvas.Font.SetSize(ScaleForDPI(Size));
    Canvas.Font.SetStyle(TFontStyles(fsBold));
    Canvas.Brush.Style = bsClear;
    const int32_t w = Canvas.TextWidth(Title);
    const int32_t room = Cell.Width() - 4;
    const int32_t x = w > room ? Cell.Left + 2 : Cell.Left + (Cell.Width() - w) / 2;
    Canvas.TextRect(Clip, x, Top, Title);
    Canvas.Font.SetStyle(TFontStyles(0));
}

} // namespace zx
