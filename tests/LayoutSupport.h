#pragma once
// Checks of a drawn window's text that a picture comparison only catches once someone looks:
// a caption wider than its control, or one that runs into a neighbouring control.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/widgets/Controls.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Sliders32.h"

namespace testsupport {

struct tPlacedControl {
    const zx::TControl* Control = nullptr;
    zx::TRect Bounds;   // in the coordinates of the window checked
};

// Every visible control under Root, with its place in Root's coordinates.
inline void PlacedControls(const zx::TWinControl& Root, zx::TPoint Offset, std::vector<tPlacedControl>& Out) {
    for (int32_t i = 0; i < Root.ControlCount(); ++i) {
        const zx::TControl* c = Root.Controls(i);
        if (!c || !c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
        const zx::TRect r = zx::Bounds(Offset.X + c->Left(), Offset.Y + c->Top(), c->Width(), c->Height());
        Out.push_back({c, r});
        if (const auto* w = dynamic_cast<const zx::TWinControl*>(c)) PlacedControls(*w, {r.Left, r.Top}, Out);
    }
}

// The lines a label or key shows now: its caption's alternative for its value, split at its line break.
inline std::vector<std::string> ShownLines(const zx::tIndicator32& C) {
    std::string text = C.Caption();
    auto split = [](const std::string& s, char at) {
        std::vector<std::string> parts{""};
        for (char ch : s)
            if (ch == at) parts.emplace_back();
            else parts.back() += ch;
        return parts;
    };
    if (C.ValueAltersText) {
        const auto alternatives = split(text, '|');
        text = alternatives[size_t(std::clamp<int32_t>(C.Value(), 0, int32_t(alternatives.size()) - 1))];
    }
    if (text.empty()) return {};
    return C.CRchar == zx::NoLineBreak ? std::vector<std::string>{text} : split(text, C.CRchar);
}

// The rectangle the shown text covers, placed as the indicator draws it (Bounds: the control's).
inline zx::TRect ShownTextRect(const zx::tIndicator32& C, const zx::TRect& Bounds) {
    const std::vector<std::string> lines = ShownLines(C);
    int32_t w = 0;
    for (const std::string& l : lines) w = std::max(w, zx::TextWidthOf(C.Font(), l));
    const int32_t h = zx::TextHeightOf(C.Font()) * int32_t(lines.size());
    const int32_t border = C.BorderSize(), inner = C.Width() - 2 * border;
    int32_t x = border + C.TextLeft();
    if (C.Alignment() == zx::taRightJustify && inner - C.TextLeft() >= w) x = C.Width() + C.TextLeft() - w - border - 1;
    if (C.Alignment() == zx::taCenter && inner - C.TextLeft() >= w) x = border + C.TextLeft() + (inner - w) / 2;
    const int32_t a = C.Height() - 2 * border;
    const int32_t y = border + C.TextTop() + (h < a ? (a - h) / 2 : 0);
    return zx::Bounds(Bounds.Left + x, Bounds.Top + y, w, h);
}

// A control that shows only its text: a label without a face or a border.
inline bool TextOnly(const zx::TControl& C) {
    const auto* l = dynamic_cast<const zx::tPXLabel32*>(&C);
    return l && !dynamic_cast<const zx::tPXButton32*>(&C) && l->Color() == zx::clNone && l->BorderSize() == 0;
}

// What is wrong with the text of the window: a caption on a face (a key, a boxed readout) that does
// not fit inside its border with FitMargin pixels to spare on either side, and a caption that keeps
// no pixel across from another visible control, or less than NearMargin pixels from a knob or a key
// (one that lies wholly under it, a background or a frame, does not count).
inline std::vector<std::string> TextFaults(const zx::TWinControl& Root, int32_t FitMargin = 1, int32_t NearMargin = 2) {
    std::vector<tPlacedControl> placed;
    PlacedControls(Root, {0, 0}, placed);
    auto contains = [](const zx::TRect& Outer, const zx::TRect& Inner) {
        return Outer.Left <= Inner.Left && Outer.Top <= Inner.Top && Outer.Right >= Inner.Right &&
               Outer.Bottom >= Inner.Bottom;
    };
    auto meets = [](const zx::TRect& A, const zx::TRect& B) {
        return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
    };
    // What each control puts on the screen: its text alone, or its whole face.
    std::vector<zx::TRect> ink;
    for (const tPlacedControl& p : placed) {
        const auto* c = dynamic_cast<const zx::tIndicator32*>(p.Control);
        if (c && TextOnly(*c)) ink.push_back(ShownLines(*c).empty() ? zx::TRect{} : ShownTextRect(*c, p.Bounds));
        // A meter scale's box runs past its marks, which lie beside its meter.
        else if (dynamic_cast<const zx::tMeterScale*>(p.Control)) ink.push_back({});
        else ink.push_back(p.Bounds);
    }
    // A control is out of sight where a panel placed after it, and not holding it, lies over it.
    auto ancestor = [](const zx::TControl* Of, const zx::TControl* C) {
        for (const zx::TControl* p = C->Parent(); p; p = p->Parent())
            if (p == Of) return true;
        return false;
    };
    std::vector<bool> hidden(placed.size(), false);
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size() && !hidden[i]; ++j)
            if (dynamic_cast<const zx::TWinControl*>(placed[j].Control) && !ancestor(placed[j].Control, placed[i].Control) &&
                !ancestor(placed[i].Control, placed[j].Control) && meets(placed[j].Bounds, placed[i].Bounds))
                hidden[i] = true;
    std::vector<std::string> faults;
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto* c = dynamic_cast<const zx::tIndicator32*>(placed[i].Control);
        if (!c || hidden[i] || ShownLines(*c).empty()) continue;
        const zx::TRect text = ShownTextRect(*c, placed[i].Bounds);
        const std::string name = c->Name() + " \"" + ShownLines(*c).front() + "\"";
        if (!TextOnly(*c) && text.Width() + 2 * FitMargin > c->Width() - 2 * c->BorderSize())
            faults.push_back(name + " is " + std::to_string(text.Width()) + " wide in " + std::to_string(c->Width()));
        for (size_t j = 0; j < placed.size(); ++j) {
            const bool caption = TextOnly(*placed[j].Control);
            // A pair of captions is one fault, not two.
            if (j == i || (caption && j < i && !ShownLines(dynamic_cast<const zx::tIndicator32&>(*placed[j].Control)).empty()))
                continue;
            zx::TRect near = text;
            // A knob or a key needs air around it; a caption, a meter or a picture may sit a pixel away.
            const bool faced = dynamic_cast<const zx::tPXButton32*>(placed[j].Control) ||
                               dynamic_cast<const zx::tRotary32*>(placed[j].Control);
            near.Left -= faced ? NearMargin : 1;
            near.Right += faced ? NearMargin : 1;
            const zx::TRect& other = ink[j];
            if (hidden[j] || other.IsEmpty() || !meets(near, other)) continue;
            if (contains(placed[j].Bounds, text) || contains(placed[j].Bounds, placed[i].Bounds)) continue;
            const std::string other_name = placed[j].Control->Name().empty() ? "an unnamed control" : placed[j].Control->Name();
            faults.push_back(name + " runs into " + other_name + " at " + std::to_string(placed[j].Bounds.Left) + "," +
                             std::to_string(placed[j].Bounds.Top));
        }
    }
    return faults;
}

} // namespace testsupport
