#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "platform/widgets/Forms.h"
#include "platform/MessageProc.h"
#include "platform/widgets/WidgetBridge_p.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

TMessageBoxHook gBoxHook;
TFileDialogHook gFileHook;

std::vector<std::string> SplitBar(const std::string& Text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = Text.find('|', start);
        parts.push_back(Text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

QString NameFilters(const std::string& Filter) {
    auto parts = SplitBar(Filter);
    QStringList filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = ToQString(parts[i + 1]).replace(';', ' ');
        filters << ToQString(parts[i]) + " (" + masks + ")";
    }
    return filters.join(";;");
}

QString PathOf(const std::string& Name) { return QFile::decodeName(QByteArray::fromStdString(Name)); }
std::string NameOf(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

} // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook) {
    std::swap(gBoxHook, Hook);
    return Hook;
}

int32_t MessageBox(const std::string& Text, const std::string& Caption, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    // The box takes the mouse: a press that opened it ends here.
    CancelMousePress();
    if (gBoxHook) return gBoxHook({Text, Caption, Type, Buttons});
    Application().Initialize();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (Type) {
    case mtWarning:
        icon = QMessageBox::Warning;
        break;
    case mtError:
        icon = QMessageBox::Critical;
        break;
    case mtInformation:
        icon = QMessageBox::Information;
        break;
    case mtConfirmation:
        icon = QMessageBox::Question;
        break;
    default:
        break;
    }
    struct TMap {
        TMsgDlgButtons Button;
        QMessageBox::StandardButton Qt;
        int32_t Result;
    };
    static constexpr TMap kButtons[] = {
        {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore},
    };
    QMessageBox::StandardButtons buttons;
    for (auto& b : kButtons)
        if (Buttons & b.Button) buttons |= b.Qt;
    if (!buttons) buttons = QMessageBox::Ok;
    QWidget* parent = nullptr;
    if (TCustomForm* main = Application().MainForm()) parent = TWidgetBridge::WidgetOf(*main);
    QMessageBox box(icon, ToQString(Caption), ToQString(Text), buttons, parent);
    int answer = box.exec();
    for (auto& b : kButtons)
        if (answer == b.Qt) return b.Result;
    return mrCancel;
}

int32_t MessageDlg(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    static const char* kCaptions[] = {"Warning", "Error", "Information", "Confirm", ""};
    std::string caption = Type == mtCustom ? Application().Title : kCaptions[Type];
    return MessageBox(Text, caption, Type, Buttons);
}

void ShowMessage(const std::string& Text) { MessageBox(Text, Application().Title, mtCustom, mbOK); }

void InstallAttentionBox() {
    SetDefaultAttentionBox([](const std::string& Text) { MessageBox(Text, "Attention", mtWarning, mbOK); });
}

TFileDialogHook SetFileDialogHook(TFileDialogHook Hook) {
    std::swap(gFileHook, Hook);
    return Hook;
}

bool TOpenDialog::Execute() {
    // The dialog takes the mouse: a press that opened it ends here.
    CancelMousePress();
    if (gFileHook) return gFileHook(*this);
    Application().Initialize();
    QFileDialog dialog(nullptr, ToQString(Title), PathOf(InitialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(FSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (FSave) {
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!(Options & ofOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setFileMode((Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    QString filters = NameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilter(filters);
        QStringList list = filters.split(";;");
        if (FilterIndex >= 1 && FilterIndex <= list.size()) dialog.selectNameFilter(list[FilterIndex - 1]);
    }
    if (!DefaultExt.empty()) dialog.setDefaultSuffix(ToQString(DefaultExt));
    if (!FileName.empty()) dialog.selectFile(PathOf(FileName));
    if (dialog.exec() != QDialog::Accepted) return false;
    Files.clear();
    for (const QString& f : dialog.selectedFiles()) Files.push_back(NameOf(f));
    if (Files.empty()) return false;
    FileName = Files.front();
    return true;
}

[[maybe_unused]] const bool DialogsResetRegistered = RegisterUnitReset("Dialogs", [] {
    SetMessageBoxHook(nullptr);
    SetFileDialogHook(nullptr);
});

} // namespace zx
