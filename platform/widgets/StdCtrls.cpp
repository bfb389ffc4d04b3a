/*
 * Gives forms their standard controls in two ways. Labels, panels and frames draw themselves on a
 * TCanvas from their own fields, while edit boxes, memos and check boxes pass their work to a Qt
 * widget reached through TWidgetBridge, which holds the text, caret and tick. Settings Qt has no
 * matching form for, such as a maximum length of 0, are also kept in fields and must be changed
 * through their setters so both sides agree. The rich edit builds formatted paragraphs in the
 * memo's document, reads them back as runs and prints from a copy. Where prints go is one setting
 * shared by the whole program.
 */
#include "platform/widgets/StdCtrls.h"

#include <algorithm>

#include <QCheckBox>
#include <QColor>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QList>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextEdit>

#include "platform/UnitState.h"
#include "platform/widgets/WidgetBridge_p.h"

namespace zx {

// ==== Label ====

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetColor(clBtnFace);
    // Has to follow SetColor, which makes the label opaque; in the other order a new label would
    // start with a filled background.
    FTransparent = true;
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetCaption(const std::string& Value) {
    TGraphicControl::SetCaption(Value);
    AdjustSize();
}

void TLabel::SetColor(uint32_t Value) {
    TGraphicControl::SetColor(Value);
    // Giving a label a colour also makes it opaque, so a caller wanting both must call
    // SetTransparent(true) after SetColor.
    FTransparent = false;
}

void TLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TLabel::SetTransparent(bool Value) {
    FTransparent = Value;
    Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustSize();
}

void TLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustSize();
}

void TLabel::AdjustSize() {
    // An empty caption keeps the last size instead of shrinking the label to nothing.
    if (!FAutoSize || Caption().empty()) return;
    SetBounds(Left(), Top(), TextWidthOf(Font(), Caption()), TextHeightOf(Font()));
}

void TLabel::Paint() {
    TCanvas& c = Canvas();
    // A label has no window, so it draws at its bounds rather than from (0, 0) as the panel does.
    TRect r = BoundsRect();
    if (!FTransparent && Color() != clNone) {
        c.Brush.Color = Color();
        c.Brush.Style = bsSolid;
        c.FillRect(r);
    }
    if (Caption().empty()) return;
    c.Font.Assign(Font());
    c.Brush.Style = bsClear;
    int32_t w = c.TextWidth(Caption());
    int32_t x = r.Left;
    // With r from 10 to 110 and text 40 wide, right alignment starts at 70 and centring at 10 +
    // (100 - 40) / 2 = 40.
    if (FAlignment == taRightJustify) x = r.Right - w;
    else if (FAlignment == taCenter) x = r.Left + (r.Width() - w) / 2;
    c.TextRect(r, x, r.Top, Caption());
}

// ==== Panel ====

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

void TPanel::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    // Light is taken to come from above: a lowered edge is dark at the top and light at the
    // bottom, and other visible cuts are the reverse. r is captured by reference, so both bevels
    // and the caption work on the same rectangle.
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        uint32_t top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        uint32_t bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(c, r, top, bottom, BevelWidth);
    };
    bevel(BevelOuter);
    bevel(BevelInner);
    if (Caption().empty()) return;
    c.Font.Assign(Font());
    c.Brush.Style = bsClear;
    int32_t w = c.TextWidth(Caption()), h = c.TextHeight(Caption());
    int32_t x = r.Left;
    if (Alignment == taCenter) x = r.Left + (r.Width() - w) / 2;
    else if (Alignment == taRightJustify) x = r.Right - w;
    // The caption is centred vertically whatever its Alignment: a height of 41 with text 13 high
    // puts it 14 below the top.
    c.TextRect(r, x, r.Top + (r.Height() - h) / 2, Caption());
}

// ==== Frame ====

TFrame::TFrame(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 320, 240); }

void TFrame::SetColor(uint32_t Value) {
    TWinControl::SetColor(Value);
    // Once a colour is set the frame stops following its parent, even if the two colours are
    // equal.
    FParentColor = false;
}

void TFrame::PaintWindow(TCanvas& Canvas) {
    // The parent's colour is looked up at each paint, not stored, so the frame picks up a new one
    // the next time it is painted.
    uint32_t colour = FParentColor && Parent() ? Parent()->Color() : Color();
    if (colour != clNone) {
        Canvas.Brush.Color = colour;
        Canvas.Brush.Style = bsSolid;
        Canvas.FillRect(ClientRect());
    }
    Paint();
}

// ==== Edit ====

namespace {

// The cast is unchecked, so this is only for windows known to hold a line edit; TCustomEdit
// methods, which serve both kinds, ask qobject_cast first.
QLineEdit* LineEditOf(const TWinControl& C) { return static_cast<QLineEdit*>(TWidgetBridge::WidgetOf(C)); }
QTextEdit* TextEditOf(const TWinControl& C) { return static_cast<QTextEdit*>(TWidgetBridge::WidgetOf(C)); }

} // namespace

// ==== Selection and clipboard ====

int32_t TCustomEdit::SelStart() const {
    if (auto* e = qobject_cast<QLineEdit*>(TWidgetBridge::WidgetOf(*this)))
        return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    return TextEditOf(*this)->textCursor().selectionStart();
}

void TCustomEdit::SetSelStart(int32_t Value) {
    if (auto* e = qobject_cast<QLineEdit*>(TWidgetBridge::WidgetOf(*this))) {
        e->deselect();
        e->setCursorPosition(Value);
        return;
    }
    QTextEdit* t = TextEditOf(*this);
    QTextCursor c = t->textCursor();
    // QTextCursor refuses a position outside the document, so the value is clamped first. A
    // paragraph break counts as one position: two lines of two characters allow 0 to 5.
    c.setPosition(std::clamp(Value, 0, int32_t(t->toPlainText().size())));
    // textCursor() hands out a copy; the move shows only once it is set back.
    t->setTextCursor(c);
}

int32_t TCustomEdit::SelLength() const {
    if (auto* e = qobject_cast<QLineEdit*>(TWidgetBridge::WidgetOf(*this))) return int32_t(e->selectedText().size());
    QTextCursor c = TextEditOf(*this)->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TCustomEdit::SetSelLength(int32_t Value) {
    const int32_t start = SelStart();
    if (auto* e = qobject_cast<QLineEdit*>(TWidgetBridge::WidgetOf(*this))) {
        if (Value > 0) e->setSelection(start, Value);
        else SetSelStart(start);
        return;
    }
    QTextEdit* t = TextEditOf(*this);
    const int32_t size = int32_t(t->toPlainText().size());
    QTextCursor c = t->textCursor();
    c.setPosition(std::clamp(start, 0, size));
    // The first setPosition places the anchor and this one stretches the selection from it. With
    // start 3, Value 10 and 8 characters, positions 3 to 8 are selected.
    if (Value > 0) c.setPosition(std::clamp(start + Value, 0, size), QTextCursor::KeepAnchor);
    t->setTextCursor(c);
}

void TCustomEdit::ClearSelection() {
    if (auto* e = qobject_cast<QLineEdit*>(TWidgetBridge::WidgetOf(*this))) {
        // QLineEdit::insert replaces the selection, so inserting nothing deletes it.
        if (e->hasSelectedText()) e->insert(QString());
        return;
    }
    QTextEdit* t = TextEditOf(*this);
    QTextCursor c = t->textCursor();
    c.removeSelectedText();
    t->setTextCursor(c);
}

void TCustomEdit::CutToClipboard() {
    if (auto* e = qobject_cast<QLineEdit*>(TWidgetBridge::WidgetOf(*this))) e->cut();
    else TextEditOf(*this)->cut();
}

void TCustomEdit::CopyToClipboard() {
    if (auto* e = qobject_cast<QLineEdit*>(TWidgetBridge::WidgetOf(*this))) e->copy();
    else TextEditOf(*this)->copy();
}

void TCustomEdit::PasteFromClipboard() {
    if (auto* e = qobject_cast<QLineEdit*>(TWidgetBridge::WidgetOf(*this))) e->paste();
    else TextEditOf(*this)->paste();
}

std::string ClipboardText() {
    // Qt's clipboard needs an application object, which may not exist yet when this is the first
    // use of Qt.
    EnsureQtApplication();
    return FromQString(QGuiApplication::clipboard()->text());
}

void SetClipboardText(const std::string& Text) {
    EnsureQtApplication();
    QGuiApplication::clipboard()->setText(ToQString(Text));
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner, TWindowKind::Edit) {
    SetBounds(0, 0, 121, 21);
    FontChanged();
}

std::string TEdit::Text() const { return FromQString(LineEditOf(*this)->text()); }

void TEdit::SetText(const std::string& Value) {
    QLineEdit* e = LineEditOf(*this);
    QString text = ToQString(Value);
    // Setting equal text again would still move the caret to the end and lose the undo history, so
    // it is skipped.
    if (e->text() != text) e->setText(text);
    // Needed for the skipped case too: text set by the program counts as unmodified even when it
    // did not change.
    e->setModified(false);
}

void TEdit::SetMaxLength(int32_t Value) {
    FMaxLength = Value;
    // 32767 is QLineEdit's own default limit and stands for no limit, while FMaxLength keeps the
    // caller's value. A limit shorter than the present text cuts the text.
    LineEditOf(*this)->setMaxLength(Value > 0 ? Value : 32767);
}

void TEdit::SetPasswordChar(char Value) {
    FPasswordChar = Value;
    QLineEdit* e = LineEditOf(*this);
    e->setEchoMode(Value != 0 ? QLineEdit::Password : QLineEdit::Normal);
    // The style sheet takes the character as a number, so '*' becomes 42. Going through unsigned
    // char keeps characters above 127 from turning negative.
    e->setStyleSheet(Value != 0 ? QString("lineedit-password-character: %1").arg(int(static_cast<unsigned char>(Value)))
                                : QString());
}

bool TEdit::Modified() const { return LineEditOf(*this)->isModified(); }

void TEdit::SetModified(bool Value) { LineEditOf(*this)->setModified(Value); }

bool TEdit::ReadOnly() const { return LineEditOf(*this)->isReadOnly(); }

void TEdit::SetReadOnly(bool Value) { LineEditOf(*this)->setReadOnly(Value); }

void TEdit::SetBorderStyle(TFormBorderStyle Value) {
    FBorderStyle = Value;
    LineEditOf(*this)->setFrame(Value != bsNone);
}

void TEdit::SelectAll() { LineEditOf(*this)->selectAll(); }

void TEdit::Change() {
    if (OnChange) OnChange(this);
}

void TWidgetBridge::TextEdited(TWinControl& C) {
    // Only a TEdit has a Change to call; edits in other kinds of window end here.
    if (auto* e = dynamic_cast<TEdit*>(&C)) e->Change();
}

// ==== Memo ====

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner, TWindowKind::Memo) {
    SetBounds(0, 0, 185, 89);
    FontChanged();
    // This already reaches the Qt widget, so the base constructor must have created it for the
    // Memo kind.
    SetWordWrap(true);
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> lines;
    QTextDocument* doc = TextEditOf(*this)->document();
    // An empty document still holds one empty block, which would otherwise come back as one empty
    // line.
    if (doc->isEmpty()) return lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines.push_back(FromQString(b.text()));
    return lines;
}

void TMemo::SetLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (size_t i = 0; i < Lines.size(); ++i) {
        // Breaks go between lines only; one after the last would show as an extra empty line.
        if (i) text += '\n';
        text += Lines[i];
    }
    TextEditOf(*this)->setPlainText(ToQString(text));
    // Replacing the text replaces its blocks, so the alignment has to be put on the new ones.
    ApplyAlignment();
}

int32_t TMemo::LineCount() const { return int32_t(Lines().size()); }

void TMemo::AddLine(const std::string& Line) {
    // Appended where the text ends, not the whole text set again: logs add thousands of lines.
    QTextEdit* e = TextEditOf(*this);
    // A separate cursor on the document leaves the person's caret and selection out of the append.
    QTextCursor cursor(e->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has a block to write in; a break there would leave a blank first
    // line.
    if (!e->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(ToQString(Line));
    // Aligning goes over the whole document, so left-aligned memos, the default, skip it.
    if (FAlignment != taLeftJustify) ApplyAlignment();
}

void TMemo::Clear() { SetLines({}); }

std::string TMemo::Text() const {
    std::string text;
    // The last line gets a CR LF as well: lines a and b give "a\r\nb\r\n", which SetText turns
    // back into the same two lines.
    for (const auto& l : Lines()) text += l + "\r\n";
    return text;
}

void TMemo::SetText(const std::string& Value) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < Value.size(); ++i) {
        char c = Value[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Steps over the LF of a CR LF pair so it counts as one break; two LFs in a row still
            // give an empty line between them.
            if (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Only an unfinished last line is added here, so text ending in a break gains no empty line.
    if (!line.empty()) lines.push_back(line);
    SetLines(lines);
}

bool TMemo::ReadOnly() const { return TextEditOf(*this)->isReadOnly(); }

void TMemo::SetReadOnly(bool Value) { TextEditOf(*this)->setReadOnly(Value); }

void TMemo::SetWordWrap(bool Value) {
    FWordWrap = Value;
    TextEditOf(*this)->setLineWrapMode(Value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    QTextEdit* e = TextEditOf(*this);
    bool h = Value == ssHorizontal || Value == ssBoth, v = Value == ssVertical || Value == ssBoth;
    // Each bar is either always shown or always hidden, whether or not the text overflows.
    e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    ApplyAlignment();
}

void TMemo::ApplyAlignment() {
    QTextEdit* e = TextEditOf(*this);
    Qt::Alignment a = FAlignment == taCenter ? Qt::AlignHCenter : FAlignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    QTextCursor cursor(e->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(a);
    // Merging changes the alignment alone and leaves other block settings, such as a rich edit's
    // tab stops, in place.
    cursor.mergeBlockFormat(f);
}

void TMemo::SetBorderStyle(TFormBorderStyle Value) {
    FBorderStyle = Value;
    TextEditOf(*this)->setFrameStyle(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

namespace {

// At least 1, because TopLine divides by it.
int32_t LineStep(const QTextEdit& E) { return std::max(1, E.fontMetrics().lineSpacing()); }

} // namespace

int32_t TMemo::TopLine() const {
    const QTextEdit* e = TextEditOf(*this);
    return e->verticalScrollBar()->value() / LineStep(*e);
}

void TMemo::ScrollLines(int32_t Count) {
    QTextEdit* e = TextEditOf(*this);
    QScrollBar* bar = e->verticalScrollBar();
    // The scroll bar keeps the value within its range, which is what stops the scroll at either
    // end.
    bar->setValue(bar->value() + Count * LineStep(*e));
}

int32_t TMemo::CharAtPoint(TPoint P) const {
    const QTextEdit* e = TextEditOf(*this);
    // P is measured from the widget's corner, but cursorForPosition expects viewport co-ordinates,
    // which begin inside the frame.
    return e->cursorForPosition(e->viewport()->mapFrom(e, QPoint(P.X, P.Y))).position();
}

// ==== Check box ====

namespace {

QCheckBox* CheckBoxOf(const TWinControl& C) { return static_cast<QCheckBox*>(TWidgetBridge::WidgetOf(C)); }

} // namespace

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, TWindowKind::CheckBox) {
    SetBounds(0, 0, 97, 17);
    FontChanged();
}

bool TCheckBox::Checked() const { return CheckBoxOf(*this)->isChecked(); }

void TCheckBox::SetChecked(bool Value) { CheckBoxOf(*this)->setChecked(Value); }

void TCheckBox::TextChanged() {
    CheckBoxOf(*this)->setText(ToQString(Caption()));
    TWinControl::TextChanged();
}

// ==== Rich edit ====

TRichEdit::TRichEdit(TComponent* AOwner) : TMemo(AOwner) {}

void TRichEdit::SetLineStyle(int32_t Line, TFontStyles Style) {
    QTextBlock b = TextEditOf(*this)->document()->findBlockByNumber(Line);
    if (Line < 0 || !b.isValid()) return;
    QTextCursor cursor(b);
    // The selection stops before the paragraph break, so the next line is untouched.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontWeight(Style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(Style & fsItalic);
    f.setFontUnderline(Style & fsUnderline);
    f.setFontStrikeOut(Style & fsStrikeOut);
    // All four styles are set on or off, so styles missing from Style are removed, while size and
    // colour survive the merge.
    cursor.mergeCharFormat(f);
}

TFontStyles TRichEdit::LineStyle(int32_t Line) const {
    QTextBlock b = TextEditOf(*this)->document()->findBlockByNumber(Line);
    // A block's length includes its break, so 1 means an empty line with no character to ask.
    if (Line < 0 || !b.isValid() || b.length() <= 1) return 0;
    QTextCursor cursor(b);
    // charFormat describes the character before the cursor, so the cursor first steps over the
    // line's first one.
    cursor.movePosition(QTextCursor::NextCharacter);
    QTextCharFormat f = cursor.charFormat();
    TFontStyles s = 0;
    if (f.fontWeight() >= QFont::Bold) s |= fsBold;
    if (f.fontItalic()) s |= fsItalic;
    if (f.fontUnderline()) s |= fsUnderline;
    if (f.fontStrikeOut()) s |= fsStrikeOut;
    return s;
}

namespace {

// Tab stops are kept in points; the document lays out in screen pixels.
constexpr double PixelsPerPoint = 96.0 / 72.0;

QTextCharFormat RunFormat(const TRichRun& Run) {
    QTextCharFormat f;
    f.setFontWeight(Run.Style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(Run.Style & fsItalic);
    f.setFontUnderline(Run.Style & fsUnderline);
    f.setFontStrikeOut(Run.Style & fsStrikeOut);
    if (Run.Size > 0) f.setFontPointSize(Run.Size);
    // Colours hold red in the lowest byte, then green, then blue: 0x0000FF is pure red. A clNone
    // colour or zero size is left unset, so the editor's own applies.
    if (Run.Colour != clNone) f.setForeground(QColor(Run.Colour & 0xFF, (Run.Colour >> 8) & 0xFF, (Run.Colour >> 16) & 0xFF));
    return f;
}

TFontStyles StylesOf(const QTextCharFormat& f) {
    TFontStyles s = 0;
    if (f.fontWeight() >= QFont::Bold) s |= fsBold;
    if (f.fontItalic()) s |= fsItalic;
    if (f.fontUnderline()) s |= fsUnderline;
    if (f.fontStrikeOut()) s |= fsStrikeOut;
    return s;
}

TPrintSettings& PrintSettingsState() {
    // Built on first use, so it is ready for callers during program start in whatever order that
    // runs.
    static TPrintSettings s;
    return s;
}

// The constant exists for its initialiser, which registers the reset at program start; the reset
// empties OutputFile again.
[[maybe_unused]] const bool PrintSettingsResetRegistered =
    RegisterUnitReset("Printing", [] { PrintSettingsState() = TPrintSettings{}; });

} // namespace

void TRichEdit::AddParagraph(const std::vector<TRichRun>& Runs, const std::vector<int32_t>& TabStops) {
    QTextEdit* e = TextEditOf(*this);
    QTextDocument* doc = e->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // An empty document already has its first, empty block.
    const bool first = doc->isEmpty() && doc->blockCount() == 1 && FirstParagraphFree;
    QTextBlockFormat block;
    QList<QTextOption::Tab> tabs;
    // A stop at 72 points lands at 96 pixels.
    for (int32_t stop : TabStops) tabs.append(QTextOption::Tab(stop * PixelsPerPoint, QTextOption::LeftTab));
    block.setTabPositions(tabs);
    // The document alone cannot tell: after one empty paragraph it still looks empty, and only
    // FirstParagraphFree makes the next paragraph start a second line.
    if (first) {
        cursor.setBlockFormat(block);
    } else {
        // Fresh formats keep the previous paragraph's tab stops and character style from carrying
        // over.
        cursor.insertBlock(block, QTextCharFormat());
    }
    FirstParagraphFree = false;
    for (const TRichRun& run : Runs)
        if (!run.Text.empty()) cursor.insertText(ToQString(run.Text), RunFormat(run));
}

void TRichEdit::AppendRun(const TRichRun& Run) {
    QTextCursor cursor(TextEditOf(*this)->document());
    cursor.movePosition(QTextCursor::End);
    std::string text;
    for (size_t i = 0; i < Run.Text.size(); ++i) {
        const char c = Run.Text[i];
        // The CR of a CR LF pair is dropped and a lone CR becomes LF, so "a\r\nb\rc" is inserted
        // as three paragraphs with no blank ones.
        if (c == '\r' && i + 1 < Run.Text.size() && Run.Text[i + 1] == '\n') continue;
        text += c == '\r' ? '\n' : c;
    }
    cursor.insertText(ToQString(text), RunFormat(Run));
    FirstParagraphFree = false;
}

void TRichEdit::Clear() {
    TMemo::Clear();
    // Without this the next AddParagraph would leave the empty block as a blank line above it.
    FirstParagraphFree = true;
}

std::vector<TRichRun> TRichEdit::LineRuns(int32_t Line) const {
    std::vector<TRichRun> runs;
    QTextBlock b = TextEditOf(*this)->document()->findBlockByNumber(Line);
    if (Line < 0 || !b.isValid()) return runs;
    // Qt joins neighbouring text of equal format, so two runs added alike may come back as one.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.isValid()) continue;
        const QTextCharFormat format = f.charFormat();
        const double size = format.fontPointSize();
        uint32_t colour = clNone;
        if (format.hasProperty(QTextFormat::ForegroundBrush)) {
            const QColor c = format.foreground().color();
            colour = static_cast<uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
        }
        // Sizes are rounded to whole points, 10.5 becoming 11; a size that was never set reads as
        // 0, matching what RunFormat leaves out.
        runs.push_back(
            {FromQString(f.text()), StylesOf(format), size > 0 ? static_cast<int32_t>(size + 0.5) : 0, colour});
    }
    return runs;
}

std::vector<int32_t> TRichEdit::LineTabStops(int32_t Line) const {
    std::vector<int32_t> stops;
    QTextBlock b = TextEditOf(*this)->document()->findBlockByNumber(Line);
    if (Line < 0 || !b.isValid()) return stops;
    // Undoes the scaling of AddParagraph, rounding to whole points: a stop of 10 is stored as
    // about 13.33 pixels and read back as 10.
    for (const QTextOption::Tab& t : b.blockFormat().tabPositions())
        stops.push_back(static_cast<int32_t>(t.position / PixelsPerPoint + 0.5));
    return stops;
}

// This is a switch, not a count: in nested pairs the first EndUpdate turns painting on again.
void TRichEdit::BeginUpdate() { TextEditOf(*this)->setUpdatesEnabled(false); }

void TRichEdit::EndUpdate() { TextEditOf(*this)->setUpdatesEnabled(true); }

void TRichEdit::ScrollToTop() {
    QTextEdit* e = TextEditOf(*this);
    QTextCursor cursor(e->document());
    cursor.movePosition(QTextCursor::Start);
    e->setTextCursor(cursor);
    // Comes after the caret move, since setting the cursor can itself scroll the view.
    e->verticalScrollBar()->setValue(0);
}

int32_t TRichEdit::Print(const std::string& Title, const TPrintMargins& Margins) const {
    if (!PrinterAvailable()) return 0;
    QPrinter printer(QPrinter::HighResolution);
    const std::string& file = PrintSettingsState().OutputFile;
    if (!file.empty()) {
        // PDF output needs no system printer, which is why a file name alone makes printing
        // available.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FileNameToQString(file));
    }
    printer.setDocName(ToQString(Title));
    // Margins the printer cannot reach are left as its own.
    printer.setPageMargins(QMarginsF(Margins.Left, Margins.Top, Margins.Right, Margins.Bottom), QPageLayout::Inch);
    if (!printer.isValid()) return 0;
    // Paging is done on a copy, so the editor's own layout on screen does not change.
    std::unique_ptr<QTextDocument> doc(TextEditOf(*this)->document()->clone());
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
    // The printable area inside the margins, in layout pixels: 468 by 648 points becomes 624 by
    // 864. Without a page size the document would be one endless page and the count would mean
    // nothing.
    doc->setPageSize(paint.size() * PixelsPerPoint);
    const int32_t pages = doc->pageCount();
    doc->print(&printer);
    return printer.printerState() == QPrinter::Error ? 0 : pages;
}

TPrintSettings& PrintSettings() { return PrintSettingsState(); }

bool PrinterAvailable() { return !PrintSettingsState().OutputFile.empty() || !QPrinterInfo::defaultPrinter().isNull(); }

} // namespace zx
