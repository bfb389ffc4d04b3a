/*
 * Shows modal message boxes and a file dialog on Qt, and turns the answers into modal results or
 * file names. MessageBox and Execute both cancel the current mouse press, then let an installed
 * hook answer, and only without one start the application and open a window. MessageDlg,
 * ShowMessage and the attention box all go through MessageBox. Execute builds a window from the
 * TOpenDialog's fields, runs it and moves the chosen names back. Running out of memory inside it
 * travels as a flag, so the window can be closed before the failure is reported.
 */
#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include <sys/mman.h>

#include <memory>
#include <new>

#include "platform/widgets/Forms.h"
#include "platform/MainThread.h"
#include "platform/Memory.h"
#include "platform/MessageProc.h"
#include "platform/widgets/WidgetBridge_p.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// An empty hook means the real window is shown. Both hooks are process-wide and are emptied by the
// unit reset at the end.
TMessageBoxHook gBoxHook;
TFileDialogHook gFileHook;

// Empty parts are kept, so descriptions and masks stay in step: "a||b" gives "a", "", "b". Empty
// text gives one empty part, never an empty vector.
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

// File names are byte strings outside and QString inside. Both directions use QFile's encoding, so
// a name picked in the list goes back in the form the file system functions expect.
QString PathOf(const std::string& Name) { return QFile::decodeName(QByteArray::fromStdString(Name)); }
std::string NameOf(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

} // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook) {
    // After the swap the parameter holds the earlier hook, which the caller can keep and put back
    // later.
    std::swap(gBoxHook, Hook);
    return Hook;
}

int32_t MessageBox(const std::string& Text, const std::string& Caption, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    // The box takes the mouse: a press that opened it ends here.
    CancelMousePress();
    // The hook answers before Initialize, so a hooked box opens no window. Its result is returned
    // as it is, without a check against Buttons.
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
    // mtCustom ends here and keeps the box without an icon.
    default:
        break;
    }
    struct TMap {
        TMsgDlgButtons Button;
        QMessageBox::StandardButton Qt;
        int32_t Result;
    };
    // Read in both directions: from the mask to Qt's buttons before the box opens, and from Qt's
    // answer to the modal result after it. A new button needs one row here.
    static constexpr TMap kButtons[] = {
        {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore},
    };
    QMessageBox::StandardButtons buttons;
    for (auto& b : kButtons)
        if (Buttons & b.Button) buttons |= b.Qt;
    // A mask with no known bit would leave the choice of buttons open, so it becomes a lone OK.
    // mbYes | mbNo, 0x03, gives Yes and No.
    if (!buttons) buttons = QMessageBox::Ok;
    QWidget* parent = nullptr;
    if (TCustomForm* main = Application().MainForm()) parent = TWidgetBridge::WidgetOf(*main);
    QMessageBox box(icon, ToQString(Caption), ToQString(Text), buttons, parent);
    int answer = box.exec();
    // exec returns the value of the standard button that ended the box; an answer outside the
    // table counts as a cancel.
    for (auto& b : kButtons)
        if (answer == b.Qt) return b.Result;
    return mrCancel;
}

int32_t MessageDlg(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    // Indexed by the value of TMsgDlgType, so the order must follow the enum: mtConfirmation is 3
    // and gives "Confirm". The last entry only fills the place of mtCustom, which takes the
    // application's title instead.
    static const char* kCaptions[] = {"Warning", "Error", "Information", "Confirm", ""};
    std::string caption = Type == mtCustom ? Application().Title : kCaptions[Type];
    return MessageBox(Text, caption, Type, Buttons);
}

void ShowMessage(const std::string& Text) { MessageBox(Text, Application().Title, mtCustom, mbOK); }

// TApplication::Initialize calls this. The button pressed is of no interest here, so the result is
// dropped.
void InstallAttentionBox() {
    SetDefaultAttentionBox([](const std::string& Text) { MessageBox(Text, "Attention", mtWarning, mbOK); });
}

TFileDialogHook SetFileDialogHook(TFileDialogHook Hook) {
    std::swap(gFileHook, Hook);
    return Hook;
}

namespace {

constexpr const char* OutOfMemoryText = "Out of memory";

// The file dialog lists its folder itself, on the main thread. The toolkit's own dialog reads
// folders on a thread of its own: memory that runs out there ends the program (nothing catches
// what that thread throws), and a thread that cannot be made leaves the dialog waiting for it.
// Memory that runs out in its handlers closes it as cancelled, and Execute says so.
class TFileDialogWindow : public QDialog {
public:
    // FMulti is computed from FSave, so FSave must stay declared before it: members are
    // initialised in declaration order. Nothing here runs under Guarded; memory that runs out
    // while building is caught in Execute.
    explicit TFileDialogWindow(const TOpenDialog& D)
        : QDialog(nullptr), FSave(D.IsSaveDialog()), FMulti(!FSave && (D.Options & ofAllowMultiSelect)),
          FOverwritePrompt(D.Options & ofOverwritePrompt), FDefaultExt(ToQString(D.DefaultExt)) {
        setWindowTitle(ToQString(D.Title.empty() ? (FSave ? std::string("Save As") : std::string("Open")) : D.Title));
        setObjectName("FileDialog");
        FFolder = QDir(D.InitialDir.empty() ? QDir::currentPath() : PathOf(D.InitialDir)).absolutePath();
        auto* grid = new QGridLayout(this);
        FFolderLabel = new QLabel(this);
        grid->addWidget(FFolderLabel, 0, 0, 1, 3);
        FList = new QListWidget(this);
        FList->setSelectionMode(FMulti ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        grid->addWidget(FList, 1, 0, 1, 3);
        grid->addWidget(new QLabel("File name:", this), 2, 0);
        FName = new QLineEdit(this);
        FName->setObjectName("FileNameEdit");
        grid->addWidget(FName, 2, 1);
        auto* accept = new QPushButton(FSave ? "Save" : "Open", this);
        accept->setDefault(true);
        grid->addWidget(accept, 2, 2);
        grid->addWidget(new QLabel("Files of type:", this), 3, 0);
        FTypes = new QComboBox(this);
        auto parts = SplitBar(D.Filter);
        // Takes the parts two at a time, and a last description without masks is dropped.
        // "Sessions (*.ses)|*.ses|All files|*.*" gives two entries, and a mask part such as
        // "*.a;*.b" becomes a list of two.
        for (size_t i = 0; i + 1 < parts.size(); i += 2) {
            FTypes->addItem(ToQString(parts[i]));
            FMasks.push_back(ToQString(parts[i + 1]).split(';', Qt::SkipEmptyParts));
        }
        // FMasks runs parallel to the entries of FTypes and must never be empty, since Fill
        // indexes it without a further check.
        if (FMasks.empty()) {
            FTypes->addItem("All files");
            FMasks.push_back({"*"});
        }
        // FilterIndex counts from 1: 2 selects the combo box's entry 1. A value out of range
        // leaves the first entry selected.
        if (D.FilterIndex >= 1 && D.FilterIndex <= FTypes->count()) FTypes->setCurrentIndex(D.FilterIndex - 1);
        grid->addWidget(FTypes, 3, 1);
        auto* cancel = new QPushButton("Cancel", this);
        grid->addWidget(cancel, 3, 2);
        resize(560, 400);
        // A name with a folder of its own overrides InitialDir when that folder exists:
        // "/data/a.ses" opens /data with "a.ses" in the name box. A relative name is taken from
        // the starting folder.
        if (!D.FileName.empty()) {
            const QFileInfo chosen(QDir(FFolder).absoluteFilePath(PathOf(D.FileName)));
            if (chosen.absoluteDir().exists()) FFolder = chosen.absolutePath();
            FName->setText(chosen.fileName());
        }
        // The first listing comes before the connections, so neither it nor the filter choice
        // above runs a handler on a half-built dialog.
        Fill();
        QObject::connect(accept, &QPushButton::clicked, this, [this] { Guarded([this] { TryAccept(); }); });
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
        QObject::connect(FList, &QListWidget::itemActivated, this,
                         [this](QListWidgetItem* Item) { Guarded([this, Item] { Activated(Item); }); });
        QObject::connect(FList, &QListWidget::itemSelectionChanged, this, [this] { Guarded([this] { Selected(); }); });
        QObject::connect(FTypes, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { Fill(); }); });
    }

    // The result for Execute: full names in the file system's encoding, filled just before the
    // dialog accepts.
    std::vector<std::string> Files;
    bool OutOfMemory = false;

private:
    // What a handler throws must not reach the toolkit's event loop.
    template <typename F> void Guarded(F&& Call) {
        try {
            Call();
        } catch (const std::bad_alloc&) {
            // The reserve goes back first, because rejecting and closing the dialog need memory
            // themselves. Files is emptied so that no partial choice survives.
            ReleaseMemoryReserve();
            OutOfMemory = true;
            Files.clear();
            reject();
        }
    }

    // Rebuilds the list from FFolder and the chosen masks. Masks filter files only; folders stay
    // listed, with ".." among them as the way up.
    void Fill() {
        FList->clear();
        FFolderLabel->setText("Look in: " + QDir::toNativeSeparators(FFolder));
        const QDir dir(FFolder);
        // A combo box without a selection reports -1, which is read as the first set of masks.
        const QStringList& masks = FMasks[size_t(std::max(0, FTypes->currentIndex()))];
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDot, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& e : entries) {
            if (!e.isDir() && !QDir::match(masks, e.fileName())) continue;
            auto* item = new QListWidgetItem(e.isDir() ? e.fileName() + "/" : e.fileName(), FList);
            // The text shown carries a "/" for folders, so the real path and the folder flag are
            // stored beside it.
            item->setData(Qt::UserRole, e.absoluteFilePath());
            item->setData(Qt::UserRole + 1, e.isDir());
        }
    }

    void EnterFolder(const QString& Folder) {
        // absolutePath also resolves "..": entering "/a/b/.." makes the folder "/a".
        FFolder = QDir(Folder).absolutePath();
        FName->clear();
        Fill();
    }

    void Activated(QListWidgetItem* Item) {
        if (!Item) return;
        if (Item->data(Qt::UserRole + 1).toBool()) {
            // toString makes a copy of the path before Fill clears the list, which deletes Item.
            // Item must not be used after this call.
            EnterFolder(Item->data(Qt::UserRole).toString());
            return;
        }
        FName->setText(Item->text());
        TryAccept();
    }

    // Several files are written as "a.ses" "b.ses", the quoted form that TryAccept takes apart.
    // With only folders selected, or nothing, the name box keeps its text.
    void Selected() {
        QStringList names;
        for (QListWidgetItem* item : FList->selectedItems())
            if (!item->data(Qt::UserRole + 1).toBool()) names << item->text();
        if (names.size() == 1) FName->setText(names.front());
        else if (names.size() > 1) FName->setText("\"" + names.join("\" \"") + "\"");
    }

    // Ends in one of three ways: a folder is entered, a refusal leaves the dialog open, or Files
    // is filled and the dialog accepts. Empty text does nothing.
    void TryAccept() {
        const QString text = FName->text().trimmed();
        if (text.isEmpty()) return;
        const QDir dir(FFolder);
        if (FMulti && text.startsWith('"')) {
            std::vector<std::string> files;
            // Splitting at the quotes also yields the blanks between names, which are skipped.
            // Collecting into a local list keeps Files unchanged until all names are converted.
            for (const QString& n : text.split('"', Qt::SkipEmptyParts))
                if (!n.trimmed().isEmpty()) files.push_back(NameOf(dir.absoluteFilePath(n)));
            Files = std::move(files);
            if (!Files.empty()) accept();
            return;
        }
        // An absolute name is used as typed, a relative one from the folder shown: "../x" in /a/b
        // becomes /a/x.
        QString path = QDir::cleanPath(dir.absoluteFilePath(text));
        QFileInfo info(path);
        if (info.isDir()) {
            EnterFolder(path);
            return;
        }
        if (FSave) {
            // With the default extension "ses", "report" becomes "report.ses". setFile points info
            // at the new name, so the checks below test the file that will really be written.
            if (info.suffix().isEmpty() && !FDefaultExt.isEmpty()) info.setFile(path += "." + FDefaultExt);
            if (!info.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(), QDir::toNativeSeparators(info.absolutePath()) + "\nPath not found.");
                return;
            }
            if (FOverwritePrompt && info.exists() &&
                QMessageBox::question(this, windowTitle(),
                                      QDir::toNativeSeparators(path) + " already exists.\nDo you want to replace it?") !=
                    QMessageBox::Yes)
                return;
        } else if (!info.exists()) {
            QMessageBox::warning(this, windowTitle(), QDir::toNativeSeparators(path) + "\nFile not found.");
            return;
        }
        Files = {NameOf(path)};
        accept();
    }

    const bool FSave;
    const bool FMulti;
    const bool FOverwritePrompt;
    const QString FDefaultExt;
    QString FFolder;
    std::vector<QStringList> FMasks;
    QLabel* FFolderLabel = nullptr;
    QListWidget* FList = nullptr;
    QLineEdit* FName = nullptr;
    QComboBox* FTypes = nullptr;
};

} // namespace

bool TOpenDialog::Execute() {
    // The dialog takes the mouse: a press that opened it ends here.
    CancelMousePress();
    // The hook gets the dialog object itself, so it can fill in FileName and Files as a person's
    // choice would.
    if (gFileHook) return gFileHook(*this);
    Application().Initialize();
    // Room for the dialog, and for the load or save it leads to, when memory runs out. Without
    // it the dialog is not opened: a failure inside the toolkit's frames could not be unwound.
    if (!HoldMemoryReserve()) {
        ReturnFreedMemory();
        if (!HoldMemoryReserve()) {
            CallMessageProc(OutOfMemoryText);
            return false;
        }
    }
    // Room for closing the dialog when memory ran out inside it: its destructor allocates
    // inside the toolkit, where a failure cannot be unwound.
    struct tClosingRoom {
        // 4 << 20 is 4194304 bytes of address space, mapped without access, so it costs no memory
        // pages. Unmapping it leaves room for the allocator to grow into.
        const std::size_t Size = std::size_t(4) << 20;
        void* At = mmap(nullptr, Size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ~tClosingRoom() { Give(); }
        void Give() {
            // MAP_FAILED marks the room as gone or never obtained, which lets Give run again from
            // the destructor. closingRoom is declared before dialog, so on an early return the
            // dialog is destroyed first.
            if (At != MAP_FAILED) munmap(At, Size);
            At = MAP_FAILED;
        }
    } closingRoom;
    bool outOfMemory = false;
    std::unique_ptr<TFileDialogWindow> dialog;
    try {
        dialog = std::make_unique<TFileDialogWindow>(*this);
        const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->Files.empty();
        // Read while the dialog still exists: a handler that ran out of memory has closed it as
        // cancelled, and only this flag tells the two apart.
        outOfMemory = dialog->OutOfMemory;
        if (chosen) {
            Files = std::move(dialog->Files);
            FileName = Files.front();
            return true;
        }
    } catch (const std::bad_alloc&) {
        // A failure in the constructor leaves dialog null; one after that leaves it to the reset
        // below.
        outOfMemory = true;
    }
    // Closing the dialog takes memory too: the reserve goes first.
    if (outOfMemory) {
        ReleaseMemoryReserve();
        closingRoom.Give();
    }
    // Destroyed before the message is reported, so that its memory is free again by then.
    dialog.reset();
    closingRoom.Give();
    if (outOfMemory) {
        // Taken again once the dialog's memory is back.
        ReturnFreedMemory();
        CallMessageProc(OutOfMemoryText);
        HoldMemoryReserve();
    }
    return false;
}

namespace {

// Finds the dialog by its name box. While none is up it posts itself again with one wait less, and
// true then says only that the retry was queued; at 0 waits it gives up.
bool AnswerFileDialog(const std::string& Name, int32_t Waits) {
    QWidget* dialog = QApplication::activeModalWidget();
    QLineEdit* edit = dialog ? dialog->findChild<QLineEdit*>("FileNameEdit") : nullptr;
    if (!edit) {
        // Not up yet: its loop runs the queue again.
        return Waits > 0 && MainThreadQueue().Post([Name, Waits] { AnswerFileDialog(Name, Waits - 1); });
    }
    edit->setFocus();
    edit->clear();
    // Sent as one key press per character, with no key code: the line edit inserts the text the
    // event carries.
    for (const QChar c : PathOf(Name)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    // Return in the name box reaches the dialog's default button, which runs TryAccept. sendEvent
    // delivers directly, so that has happened when it returns.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    return true;
}

} // namespace

bool AnswerShownFileDialog(const std::string& Name) { return AnswerFileDialog(Name, 1000); }

[[maybe_unused]] const bool DialogsResetRegistered = RegisterUnitReset("Dialogs", [] {
    SetMessageBoxHook(nullptr);
    SetFileDialogHook(nullptr);
});

} // namespace zx
