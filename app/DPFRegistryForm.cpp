/*
 * Lets the user add DPF files to the registered ones and remove them, changing the store in memory
 * first and the registry after it. Both commands work on the path in the edit box; a click in the
 * list or the file chooser merely fills it. Adding checks the file before anything is stored, and
 * a file from another folder is first brought into the DPF folder. When the registry cannot be
 * written the user is told, but the change in memory stays.
 */
#include "DPFRegistryForm.h"

#include "DPFDefinition.h"
#include "DPFRegistry.h"
#include "ProjectDatabase.h"
#include "Dialogs.h"
#include "Paths.h"
#include "Registry.h"
#include "ErrorBoxes.h"
#include "RegistryErrorBoxes.h"
#include "SafeFile.h"
#include "TextConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TDPFRegistryForm* DPFRegistryForm = nullptr;

namespace {
// Gives the content in bytes, or false with the reason in error. readAll returns what it got even
// when reading fails half-way, so the error state is asked afterwards; without that, a truncated
// content would pass for the whole file in the comparisons of CopyIntoDPFFolder.
bool ReadWholeFile(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}
} // namespace

TDPFRegistryForm::TDPFRegistryForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("DPFRegistryForm"));
    setWindowTitle(QStringLiteral("Update Registered Drive Personality Files (DPF) ..."));

    DPFRegistryListBox = new QListWidget(this);
    DPFRegistryListBox->setObjectName(QStringLiteral("DPFRegistryListBox"));
    DPFRegistryEditbox = new QLineEdit(this);
    DPFRegistryEditbox->setObjectName(QStringLiteral("DPFRegistryEditbox"));
    DPFRegistryBrowseCmd = new QPushButton(QStringLiteral("Browse"), this);
    DPFRegistryBrowseCmd->setObjectName(QStringLiteral("DPFRegistryBrowseCmd"));
    RegisterDPFFileCmd = new QPushButton(QStringLiteral("Add DPF File"), this);
    RegisterDPFFileCmd->setObjectName(QStringLiteral("RegisterDPFFileCmd"));
    UnregisterDPFFileCmd = new QPushButton(QStringLiteral("Remove DPF File"), this);
    UnregisterDPFFileCmd->setObjectName(QStringLiteral("UnregisterDPFFileCmd"));
    Label1 = new QLabel(QStringLiteral("Registered DPF Files:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(DPFRegistryListBox);
    DPFRegistryListBox->setAccessibleName(QStringLiteral("Registered DPF Files"));
    DPFRegistryEditbox->setAccessibleName(QStringLiteral("DPF File to Register"));
    // Qt makes push buttons in a dialog auto-default, and Enter in the edit box would then press
    // one of these.
    for (QPushButton* button : {DPFRegistryBrowseCmd, RegisterDPFFileCmd, UnregisterDPFFileCmd})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(DPFRegistryListBox, 1, 0, 1, 2);
    layout->addWidget(DPFRegistryEditbox, 2, 0);
    layout->addWidget(DPFRegistryBrowseCmd, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RegisterDPFFileCmd);
    buttons->addWidget(UnregisterDPFFileCmd);
    buttons->addStretch();
    layout->addLayout(buttons, 3, 0, 1, 2);
    resize(460, 320);

    connect(DPFRegistryListBox, &QListWidget::itemClicked, this, &TDPFRegistryForm::DPFRegistryListBoxClick);
    connect(DPFRegistryBrowseCmd, &QPushButton::clicked, this, &TDPFRegistryForm::DPFRegistryBrowseCmdClick);
    connect(RegisterDPFFileCmd, &QPushButton::clicked, this, &TDPFRegistryForm::RegisterDPFFileCmdClick);
    connect(UnregisterDPFFileCmd, &QPushButton::clicked, this, &TDPFRegistryForm::UnregisterDPFFileCmdClick);
}

// Either Database or ProjectDB must be set before the first call, since the pointer is followed
// without a test.
TProjectDatabase& TDPFRegistryForm::DB() const
{
    return Database ? *Database : *ProjectDB;
}

// DPFRegistryListBoxClick cuts the name back out of this text, so a change of the format here
// needs the same change there.
QString TDPFRegistryForm::ItemText(const DPFRegistryType& Record)
{
    return platform::BareFileName(Record.DPFFile) + QStringLiteral("{Rev ") + Record.DPFRevision + QLatin1Char('}');
}

void TDPFRegistryForm::showEvent(QShowEvent* event)
{
    platform::TModalForm::showEvent(event);
    if (ShownByProgram(event))
        FormShow();
}

void TDPFRegistryForm::FormShow()
{
    CentreOnScreen();
    FillList();
}

void TDPFRegistryForm::FillList()
{
    DPFRegistryListBox->clear();
    for (const auto& record : DB().RegisteredDPFs)
        DPFRegistryListBox->addItem(ItemText(*record));
}

void TDPFRegistryForm::DPFRegistryListBoxClick()
{
    // Finds the record from the shown text: in "abc.dpf{Rev 1.2}" the last brace is at index 7,
    // and left(7) gives "abc.dpf". The last one is taken because a file name may contain a brace
    // itself. The bare name is enough here, as RegisterDPFFileCmdClick refuses a second file of
    // the same name.
    const QListWidgetItem* item = DPFRegistryListBox->currentItem();
    if (!item)
        return;
    const QString text = item->text();
    const QString name = text.left(text.lastIndexOf(QLatin1Char('{')));
    for (const auto& record : DB().RegisteredDPFs)
        if (platform::BareFileName(record->DPFFile) == name)
            DPFRegistryEditbox->setText(record->DPFFile);
}

void TDPFRegistryForm::DPFRegistryBrowseCmdClick()
{
    platform::TFileDialogRequest request;
    request.Kind = platform::TFileDialogRequest::Open;
    request.DefaultExt = txt::DPFExt;
    request.Filter = txt::DPFFilter;
    request.InitialDir = DPFPath;
    request.Title = txt::BrowseDPFTitle;
    const QString chosen = platform::ChooseFile(request);
    if (!chosen.isEmpty())
        DPFRegistryEditbox->setText(chosen);
}

QString TDPFRegistryForm::CopyIntoDPFFolder(const QString& Path)
{
    // DPFPath must end with a separator, because the bare name is appended directly.
    const QString target = DPFPath + platform::BareFileName(Path);
    QByteArray source;
    QString error;
    if (!ReadWholeFile(Path, source, error)) {
        ShowErrorBox(txt::DPFNotFound);
        return {};
    }
    if (QFileInfo(target).exists()) {
        // A file of that name may still serve drives of saved workspaces even
        // though it is no longer registered: never replace it with another.
        QByteArray existing;
        // A file already there with the same bytes is used as it is and not written again. One
        // that cannot be read counts as different, since its content is unknown.
        if (!ReadWholeFile(target, existing, error) || existing != source) {
            ShowErrorBox(QStringLiteral("Cannot register the selected DPF file,\n because a different file named ")
                      + platform::BareFileName(Path) + QStringLiteral(" already exists in the DPF folder:\n")
                      + target);
            return {};
        }
    } else {
        QByteArray written;
        // The copy is read back and compared, so a write that reported success but left other
        // bytes is noticed before the file is registered.
        if (!platform::WriteFileSafely(target, source, &error) || !ReadWholeFile(target, written, error)
            || written != source) {
            ShowErrorBox(QStringLiteral("The DPF file, ") + Path + QStringLiteral(",\ncould not be copied to the file,\n")
                      + target + QStringLiteral("\n") + error);
            return {};
        }
    }
    platform::MessageBox(QStringLiteral("The DPF file, ") + Path + QStringLiteral(",\nwas copied to the file,\n")
                             + target + QStringLiteral("\n, before registering."),
                         txt::Information, platform::TMsgIcon::Information, platform::mbOK);
    return target;
}

void TDPFRegistryForm::RegisterDPFFileCmdClick()
{
    QString path = DPFRegistryEditbox->text();
    // Also false for an empty text and for a folder, which get the same box as a missing file.
    if (!QFileInfo(path).isFile()) {
        ShowErrorBox(txt::DPFNotFound);
        return;
    }
    if (DB().FindRegisteredDPFByName(platform::BareFileName(path)) >= 0) {
        ShowErrorBox(txt::DPFAlreadyRegistered);
        return;
    }

    // The whole file is loaded first: a file that would not load for a drive
    // is not registered, and its codes (0 when unread) never stand for it.
    DPFRegistryType record;
    {
        TDPFDefinition definition;
        definition.FileName = path;
        if (definition.ReadDPFFile(path) == -1) {
            ShowErrorBox(txt::DPFNotFound);
            return;
        }
        QString problem;
        try {
            // Load reports trouble by its return value or by an EDPFError; both texts go into
            // problem, so one box serves both. With fewer than three revision lines a code could
            // be left unread, and the file could not be matched to a drive by its codes.
            if (!definition.Load())
                problem = definition.ErrorText;
            else if (definition.RevisionLineCount < 3)
                problem = QStringLiteral("DPF file ") + path
                          + QStringLiteral(":\nIt has no [Revision] section with the product, application and "
                                           "revision codes.");
        } catch (const EDPFError& e) {
            problem = QString::fromUtf8(e.what());
        }
        if (!problem.isEmpty()) {
            ShowErrorBox(QStringLiteral("Cannot register the selected DPF file, because it does not load:\n") + problem);
            return;
        }
        record.ProductIDCode = definition.Revision.ProductIDCode;
        record.ApplIDCode = definition.Revision.ApplIDCode;
        record.RevisionCode = definition.Revision.RevisionCode;
        record.DPFRevision = definition.Revision.DPFRevision;
    }
    // The scan in the drive properties finds a file by these three codes. Two files with the same
    // codes would make that match ambiguous, so the second is refused even under another name.
    if (DB().FindRegisteredDPF(record.ProductIDCode, record.ApplIDCode, record.RevisionCode) >= 0) {
        ShowErrorBox(txt::DPFAlreadyRegistered);
        return;
    }

    // Compared as the folders they are, not as texts: another spelling of the
    // DPF folder must not make the file its own copy.
    const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
    // canonicalPath gives an empty string for a folder that does not exist, so a missing DPF
    // folder also counts as different and leads to the copy.
    if (folder != QDir(DPFPath).canonicalPath()) {
        path = CopyIntoDPFFolder(path);
        if (path.isEmpty())
            return;
    }

    record.DPFFile = path;
    TProjectDatabase& db = DB();
    // Appended first, because the registry entries follow from the new count: with four files
    // registered the count becomes 5 and the new record goes to index 4. The earlier records keep
    // their indices and are not written again.
    db.AppendRegisteredDPF(record);
    const bool written = TDPFRegistryKey::Edit(platform::TRegistryStore::DefaultPath(),
                                               [&db, &record](platform::TRegistryStore& store) {
        store.WriteInteger(TDPFRegistryKey::Section, TDPFRegistryKey::CountName, db.RegisteredDPFCount);
        TDPFRegistryKey::WriteRecord(store, db.RegisteredDPFCount - 1, record);
    });
    if (!written)
        ShowRegistryErrorBoxes();
    DPFRegistryListBox->addItem(ItemText(record));
}

void TDPFRegistryForm::UnregisterDPFFileCmdClick()
{
    const QString path = DPFRegistryEditbox->text();
    if (!QFileInfo(path).isFile()) {
        ShowErrorBox(txt::DPFNotFound);
        return;
    }
    const int index = DB().FindRegisteredDPFByPath(path);
    if (index < 0) {
        ShowErrorBox(txt::DPFNotRegistered);
        return;
    }
    TProjectDatabase& db = DB();
    db.RemoveRegisteredDPF(index);
    const bool written = TDPFRegistryKey::Edit(platform::TRegistryStore::DefaultPath(),
                                               [&db](platform::TRegistryStore& store) {
        // Removal moves the later records down by one, so the whole list is written again. With
        // records 0 to 3 and index 1 removed, count is 3: indices 0 to 2 are rewritten and the
        // values of index 3 are deleted.
        const int count = db.RegisteredDPFCount;
        store.WriteInteger(TDPFRegistryKey::Section, TDPFRegistryKey::CountName, count);
        for (int i = 0; i < count; ++i)
            TDPFRegistryKey::WriteRecord(store, i, *db.RegisteredDPFs[static_cast<size_t>(i)]);
        // The former last index is no longer used.
        TDPFRegistryKey::DeleteRecordValues(store, count);
    });
    if (!written)
        ShowRegistryErrorBoxes();
    // Only the registration is gone; the file itself stays on the disk.
    FillList();
    DPFRegistryEditbox->clear();
}
