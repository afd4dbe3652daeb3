// The parameter-set dialog's file work: writing a store to a .qps file, and
// reading one for a recall (into the PC buffer or the drive) or for the first
// step of a comparison.
#include "ParameterSetStoreRecallInterface.h"

#include "Clock.h"
#include "DPFDefinition.h"
#include "DPFRegistryType.h"
#include "DeviceType.h"
#include "Dialogs.h"
#include "ErrorBoxes.h"
#include "ParameterData.h"
#include "Paths.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "SafeFile.h"
#include "TextConstants.h"
#include "WorkspaceWindows.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <algorithm>

namespace {

// The texts ending in a line break get the file name appended directly.
const QString StoreWritten = QStringLiteral("Parameters without conflicts have been written to file:\n");
const QString SelectionWritten = QStringLiteral("Selected Parameters have been written to file:\n");
const QString CannotWrite = QStringLiteral("The Parameter Set file could not be written:\n");
const QString NoParameterSet = QStringLiteral("The selected file holds no Parameter Set:\n");
const QString ReadingSelectedFile = QStringLiteral("Reading Selected File");
const QString UpdatingLocalBuffer = QStringLiteral("Updating Local Buffer");
const QString BufferWritten = QStringLiteral("The Selected file has been written to the Local Parameter Buffer");
const QString RegistersLeftOut = QStringLiteral("\n%1 registers could not be read from the drive and are not in the file.");
const QString RecordsWithoutValue = QStringLiteral("\nThese records of the file hold no value and were not written:");

QString SystemDateText()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = platform::CurrentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), QLocale::LongFormat);
}

bool SameCode(qint16 fileCode, quint16 driveCode)
{
    // Compares the 16 bits. Without the cast both sides would widen to int, and -25536 from the
    // file would differ from 40000 in the drive although the bits are equal.
    return quint16(fileCode) == driveCode;
}

} // namespace

// Writes the registers of the current mode to SelectedFileName and ends the dialog with mrOk. It
// returns false, with the dialog still open, when there is no drive or the file cannot be written;
// only the second case shows a message.
bool TParameterSetStoreRecallInterface::WriteParameterSetFile()
{
    if (!DeviceForm || !DeviceForm->Device)
        return false;
    const TDeviceType& drive = *DeviceForm->Device;
    TParameterSetHeader header;
    header.DriveName = drive.Name;
    header.FilePath = SelectedFileName;
    header.DPFFile = drive.DPFFileName;
    header.NodeAddress = drive.NodeAddress;
    // DateText, when set, supplies the date in place of the system clock and locale.
    header.Date = DateText ? DateText() : SystemDateText();
    const QString version = QCoreApplication::applicationVersion();
    header.CreatorRev = version.isEmpty() ? QString() : QStringLiteral("Version ") + version;
    header.ProductCode = drive.ProductIDCode;
    header.ApplCode = drive.ApplIDCode;
    header.RevCode = drive.RevisionCode;

    std::vector<TParameterSetEntry> entries;
    // Cells without a parameter description are passed over silently and do not count as left out.
    auto add = [&](int index) {
        const TPARAMETER_DATA* cell = DeviceForm->Cell(index);
        if (cell && cell->Parameter)
            entries.push_back({LangText(cell->Parameter->Name, LanguageSlot()), cell->Parameter->ModbusAddress,
                               cell->Value});
    };
    // Store mode takes every usable cell of the buffer; any other mode takes just the checked rows
    // of the list.
    const bool store = StoreRecallMode == smStore;
    int leftOut = 0;
    if (store) {
        for (int i = 1; i <= DeviceForm->ParameterCount; ++i) {
            // A register the drive did not answer in this upload holds no drive value.
            if (UploadedOnline && size_t(i) < UploadReads.size() && UploadReads[size_t(i)].Status != 0) {
                // Counted so that the closing message can say how many registers are absent from
                // the file.
                ++leftOut;
                continue;
            }
            add(i);
        }
    } else {
        for (int i = 0; i < StoreRecallCheckListBox->count(); ++i) {
            const QListWidgetItem* item = StoreRecallCheckListBox->item(i);
            // A disabled row is skipped even when its box is checked. CellRole holds the row's
            // cell index, which need not equal the row number.
            if (item->flags().testFlag(Qt::ItemIsEnabled) && item->checkState() == Qt::Checked)
                add(item->data(CellRole).toInt());
        }
    }
    const QByteArray bytes = FormatParameterSetFile(header, entries, store ? TValueForm::Unsigned : TValueForm::Signed);
    if (!platform::WriteFileSafely(SelectedFileName, bytes)) {
        ShowErrorBox(CannotWrite + SelectedFileName);
        return false;
    }
    // The file is incomplete: the message says by how much.
    const QString incomplete = leftOut > 0 ? RegistersLeftOut.arg(leftOut) : QString();
    platform::MessageBox((store ? StoreWritten : SelectionWritten) + SelectedFileName + incomplete, txt::Information,
                         platform::TMsgIcon::Information, platform::mbOK);
    // Comes after the message box, so the dialog stays up until the user has confirmed the
    // message.
    EndShowing(platform::mrOk);
    return true;
}

void TParameterSetStoreRecallInterface::FreeFileRecords()
{
    // clear() alone would keep the vector's capacity; shrink_to_fit asks for the memory to be
    // given back.
    FileRecords.clear();
    FileRecords.shrink_to_fit();
    // No count without records: nothing walks records that are gone.
    FileRecordCount = 0;
}

// Opens and parses SelectedFileName into File. A true result also means that DeviceForm and its
// Device exist, and since no message box runs on that path, the callers use both without testing
// them again.
bool TParameterSetStoreRecallInterface::ReadFileRecords(TParameterSetFile& File)
{
    if (!DeviceForm || !DeviceForm->Device)
        return false;
    QFile file(SelectedFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::MessageBox(txt::CannotOpenParamSet + SelectedFileName, txt::Error, platform::TMsgIcon::Error,
                             platform::mbOK);
        return false;
    }
    if (file.size() > MaxParameterSetFileBytes)
        File = TParameterSetFile{};
    else
        File = ParseParameterSetFile(file.readAll());
    switch (File.Outcome) {
    case TParameterSetFile::Read: return true;
    case TParameterSetFile::OtherFirstSection: return false;   // not read, and nothing said
    case TParameterSetFile::NoSection: break;
    }
    platform::MessageBox(NoParameterSet + SelectedFileName, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
    return false;
}

// Moves the drive to the DPF file of Entry and then gives it Entry's three codes. It returns
// false, leaving the codes alone, when the window, its device or its DPF definition is missing
// after the change.
bool TParameterSetStoreRecallInterface::SwitchDriveDPF(const DPFRegistryType& Entry)
{
    if (!DeviceForm || !DeviceForm->Device)
        return false;
    // The drive window tells every user of its buffer to let go first; the
    // dialog itself has nothing running that it must stop.
    SwitchingDPF = true;
    // The guard clears the flag on every way out, including the early return below.
    const auto done = qScopeGuard([this] { SwitchingDPF = false; });
    DeviceForm->ChangeDPF(Entry.DPFFile);
    // Tested again because ChangeDPF may have replaced what the window held.
    if (!DeviceForm || !DeviceForm->Device || !DeviceForm->DPFDefinition)
        return false;
    TDeviceType& drive = *DeviceForm->Device;
    drive.ProductIDCode = Entry.ProductIDCode;
    drive.ApplIDCode = Entry.ApplIDCode;
    drive.RevisionCode = Entry.RevisionCode;
    if (ProjectDB) {
        // The new codes belong to the workspace, so it is marked as modified before the caption is
        // updated.
        ProjectDB->Modified = true;
        if (ProjectDB->Windows)
            ProjectDB->Windows->UpdateCaption();
    }
    return true;
}

// Moves the records out of File, whose list must not be used afterwards; its codes and DPFFile are
// untouched. FileRecordCount is set together with the list so that the two agree.
void TParameterSetStoreRecallInterface::TakeRecords(TParameterSetFile& File)
{
    SetStatus(ReadingSelectedFile);
    FileRecords = std::move(File.Records);
    FileRecordCount = int(FileRecords.size());
}

bool TParameterSetStoreRecallInterface::DriveStillThere() const
{
    // A dialog that is cancelled or no longer visible counts as gone too, so that work resumed
    // after a question does not go on behind a closed dialog.
    return DeviceForm && DeviceForm->Device && DeviceForm->DPFDefinition && !Cancelled && isVisible();
}

// The order of the two tests matters: the drive is looked at only after the box has closed. A yes
// is therefore reported as false when the drive has gone meanwhile, and callers simply stop.
bool TParameterSetStoreRecallInterface::AskYes(const QString& Question, const QString& Caption, platform::TMsgIcon Icon)
{
    // The drive window may close, or its buffer be replaced, and the dialog
    // be cancelled, while the question is open.
    return platform::MessageBox(Question, Caption, Icon, platform::mbYesNo | platform::mbDefaultNo) == platform::mrYes
           && DriveStillThere();
}

// Recalls a file in three steps: match its codes to the drive, take its records, then write them
// to the local buffer or start a download. Equal product and application codes need at most a
// question about the revision; otherwise the drive must first be switched to a registered DPF.
void TParameterSetStoreRecallInterface::RecallParameterSetFile()
{
    TParameterSetFile file;
    if (!ReadFileRecords(file))
        return;
    const quint16 productCode = DeviceForm->Device->ProductIDCode;
    const quint16 applCode = DeviceForm->Device->ApplIDCode;
    const quint16 revisionCode = DeviceForm->Device->RevisionCode;
    if (SameCode(file.ProductCode, productCode) && SameCode(file.ApplCode, applCode)) {
        if (!SameCode(file.RevCode, revisionCode) && !AskYes(txt::MismatchContinue, txt::Warning, platform::TMsgIcon::Warning))
            return;
    } else {
        const DPFRegistryType* match = nullptr;
        if (ProjectDB) {
            for (const auto& entry : ProjectDB->RegisteredDPFs) {
                // All three codes must agree here, the revision included; the first match in
                // registry order is taken.
                if (entry && SameCode(file.ProductCode, entry->ProductIDCode) && SameCode(file.ApplCode, entry->ApplIDCode)
                    && SameCode(file.RevCode, entry->RevisionCode)) {
                    match = entry.get();
                    break;
                }
            }
        }
        if (!match) {
            platform::MessageBox(txt::NoMatchingDPF + platform::BareFileName(file.DPFFile), txt::Error,
                                 platform::TMsgIcon::Error, platform::mbOK);
            return;
        }
        const DPFRegistryType entry = *match;   // the registry may change under the question
        if (!AskYes(txt::ChangeDPFQuestion, txt::Error, platform::TMsgIcon::Error))
            return;
        // The second test also covers a dialog that was cancelled or hidden during the switch.
        if (!SwitchDriveDPF(entry) || !DriveStillThere())
            return;
    }

    TakeRecords(file);
    // Reads the code from the device again, since the switch above may have changed it and
    // productCode holds the old one.
    if (DeviceForm->Device->ProductIDCode == 6)
        std::stable_sort(FileRecords.begin(), FileRecords.end(),
                         [](const ReadIniParameterUpdates& a, const ReadIniParameterUpdates& b) {
                             // The stable sort keeps records with the same address in file order.
                             // Addresses are signed here, so one above 32767 has become negative
                             // and sorts to the front.
                             return a.ModbusAddress < b.ModbusAddress;
                         });
    // An empty record list takes this branch even when online, so no download is started with
    // nothing to send.
    if (!IsOnline() || FileRecordCount == 0) {
        SetStatus(UpdatingLocalBuffer);
        QString withoutValue;
        for (const ReadIniParameterUpdates& record : FileRecords) {
            TPARAMETER_DATA* cell = DeviceForm->Cell(DeviceForm->FindParameterByModbusAddress(record.ModbusAddress));
            // A record whose address has no cell in this buffer is skipped and not mentioned in
            // the message.
            if (!cell)
                continue;
            // The cast restores the unsigned register value: a FileValue of -1 is stored as 65535.
            // When an address occurs twice, the later record wins.
            if (record.HasValue)
                cell->Value = quint16(record.FileValue);
            else
                withoutValue += QLatin1Char('\n') + record.Name + QLatin1Char('(')
                                + QString::number(record.ModbusAddress) + QLatin1Char(')');
        }
        platform::MessageBox(BufferWritten + (withoutValue.isEmpty() ? QString() : RecordsWithoutValue + withoutValue),
                             txt::Information, platform::TMsgIcon::Information, platform::mbOK);
        EndShowing(platform::mrOk);
        return;
    }
    StartDownload();
}

// First step of a comparison: checks the codes, takes the records and obtains the values to
// compare with. Unlike a recall it does not switch the DPF; the user may go on despite a mismatch.
void TParameterSetStoreRecallInterface::ReadCompareParameterSetFile()
{
    TParameterSetFile file;
    if (!ReadFileRecords(file))
        return;
    const quint16 revisionCode = DeviceForm->Device->RevisionCode;
    if ((!SameCode(file.ProductCode, DeviceForm->Device->ProductIDCode)
         || !SameCode(file.ApplCode, DeviceForm->Device->ApplIDCode))
        && !AskYes(txt::MismatchContinue, txt::Error, platform::TMsgIcon::Error))
        return;
    // Asked separately, so a file that differs in both product and revision brings up two
    // questions, and each needs a yes.
    if (!SameCode(file.RevCode, revisionCode) && !AskYes(txt::MismatchContinue2, txt::Warning, platform::TMsgIcon::Warning))
        return;
    TakeRecords(file);
    // The drive's values have still to be read, so the dialog stays open; values from the buffer
    // are at hand and the dialog can end at once.
    if (StoreRecallMode == smCompareFileToDrive) {
        StartCompareRead();
    } else {
        LoadCompareValuesFromBuffer();
        EndShowing(platform::mrOk);
    }
}

// Fills CompareValue of each record from the buffer. A record without a cell gets 0, which looks
// the same as a register that holds 0.
void TParameterSetStoreRecallInterface::LoadCompareValuesFromBuffer()
{
    CurrentIndex = 0;
    if (!DeviceForm)
        return;
    for (ReadIniParameterUpdates& record : FileRecords) {
        const int index = DeviceForm->FindParameterByModbusAddress(record.ModbusAddress);
        const TPARAMETER_DATA* cell = DeviceForm->Cell(index);
        record.CompareValue = cell ? qint16(cell->Value) : qint16(0);
        // Ends as the index of the last record that had a cell, or 0 when none had one.
        if (cell)
            CurrentIndex = index;
    }
}
