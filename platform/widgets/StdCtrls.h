#pragma once
// The standard controls the forms use: labels, panels, frames, edit boxes and memos.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/widgets/Controls.h"

namespace zx {

// A window-less text label.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    void SetCaption(const std::string& Value) override;
    void SetColor(uint32_t Value) override;
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Without a background of its own the label shows its container's.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The label takes the size of its caption.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

protected:
    void Paint() override;
    void FontChanged() override;

private:
    void AdjustSize();
    TAlignment FAlignment = taLeftJustify;
    bool FTransparent = true;
    bool FAutoSize = true;
};

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// A window holding controls, with an optional bevel and a centred caption.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
    int32_t BevelWidth = 1;
    TAlignment Alignment = taCenter;

protected:
    void Paint() override;
};

// A window grouping controls inside a form; it shows its parent's colour unless given one.
class TFrame : public TWinControl {
public:
    explicit TFrame(TComponent* AOwner);
    void SetColor(uint32_t Value) override;
    bool ParentColor() const { return FParentColor; }

protected:
    void PaintWindow(TCanvas& Canvas) override;

private:
    bool FParentColor = true;
};

// What edit boxes and memos share: the caret, the selection and the clipboard.
class TCustomEdit : public TWinControl {
public:
    // Where the selection starts, or the caret's position when nothing is selected.
    int32_t SelStart() const;
    // Moves the caret there; nothing is selected afterwards.
    void SetSelStart(int32_t Value);
    int32_t SelLength() const;
    // Selects Value characters from SelStart (0: none).
    void SetSelLength(int32_t Value);
    // Deletes the selected text.
    void ClearSelection();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

protected:
    TCustomEdit(TComponent* AOwner, TWindowKind Kind) : TWinControl(AOwner, Kind) {}
};

// The text on the clipboard (8-bit), and setting it.
std::string ClipboardText();
void SetClipboardText(const std::string& Text);

// A one-line edit box.
class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner);

    std::string Text() const;
    void SetText(const std::string& Value);
    int32_t MaxLength() const { return FMaxLength; }
    void SetMaxLength(int32_t Value);   // 0 = no limit
    // Shown for every character instead of it (0: the text itself); Text() is unchanged.
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    // Set when the person changed the text since the last SetModified(false).
    bool Modified() const;
    void SetModified(bool Value);
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    bool AutoSize = true;
    void SelectAll();

    TNotifyEvent OnChange;
    virtual void Change();

private:
    int32_t FMaxLength = 0;
    char FPasswordChar = 0;
    TFormBorderStyle FBorderStyle = bsSingle;
};

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text box; its lines are 8-bit texts.
class TMemo : public TCustomEdit {
public:
    explicit TMemo(TComponent* AOwner);

    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& Lines);
    int32_t LineCount() const;
    // Adds a line at the end; its cost does not grow with the lines already there.
    void AddLine(const std::string& Line);
    void Clear();
    // Lines joined with CR LF; setting splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& Value);

    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    // The first line shown (lines as laid out, wrapped parts counting).
    int32_t TopLine() const;
    // Scrolls by whole lines, towards the end for positive counts, stopping at either end.
    void ScrollLines(int32_t Count);
    // The character position under a client point.
    int32_t CharAtPoint(TPoint P) const;

private:
    void ApplyAlignment();
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
    TAlignment FAlignment = taLeftJustify;
    TFormBorderStyle FBorderStyle = bsSingle;
};

// A box the person ticks and unticks, its caption beside it. A click on it changes the tick
// and then fires OnClick; setting Checked fires nothing.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const;
    void SetChecked(bool Value);

protected:
    void TextChanged() override;
};

// A memo whose lines can carry font styles (bold, underlined, ...).
// A stretch of text in one style; Size in points, 0 for the editor's own font size.
struct TRichRun {
    std::string Text;
    TFontStyles Style = 0;
    int32_t Size = 0;
    uint32_t Colour = clNone;   // clNone: the editor's font colour
};

// Page margins of a print, in inches, inside the printer's printable area.
struct TPrintMargins {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TRichEdit : public TMemo {
public:
    explicit TRichEdit(TComponent* AOwner);
    // Gives the whole line (0-based) the style; nothing happens outside the text.
    void SetLineStyle(int32_t Line, TFontStyles Style);
    // The style of the line's first character; 0 outside the text.
    TFontStyles LineStyle(int32_t Line) const;
    // Appends a paragraph made of the runs, with tab stops at the given points from the left
    // edge (an empty run list gives an empty line).
    void AddParagraph(const std::vector<TRichRun>& Runs, const std::vector<int32_t>& TabStops);
    // Empties the text; the next paragraph is the first line again.
    void Clear();
    // Appends the run at the end of the text; its line breaks begin new paragraphs.
    void AppendRun(const TRichRun& Run);
    // The runs of a line (0-based) as shown; empty outside the text.
    std::vector<TRichRun> LineRuns(int32_t Line) const;
    // The tab stops of a line, in points.
    std::vector<int32_t> LineTabStops(int32_t Line) const;
    // While a long text is built the editor is not repainted.
    void BeginUpdate();
    void EndUpdate();
    // The first line at the top, the caret on it.
    void ScrollToTop();
    // Prints the text with the margins, the title naming the print job; the number of pages
    // printed, 0 when there is no printer or printing failed.
    int32_t Print(const std::string& Title, const TPrintMargins& Margins) const;

private:
    // The first paragraph goes into the empty block a new document holds.
    bool FirstParagraphFree = true;
};

// Where prints go: empty sends them to the system's default printer, a file name makes a PDF
// file of that name (a file printer).
struct TPrintSettings {
    std::string OutputFile;
};
TPrintSettings& PrintSettings();
// A file printer is set or the system has a default printer.
bool PrinterAvailable();

} // namespace zx
