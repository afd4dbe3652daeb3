// The workspace file (*.qws) and the slot operations it uses.
//
// Windows-1252 text, every line ended by CR LF, every field followed by "|":
//   ;DeviceName|NodeAddress|DPFFileName|Left|Top|Description
//   name|node|DPF path|left|top|description line|...|
//   ;@@|DeviceName|NodeAddress|ModbusAddress|ParamDefKey|
//   @@|name|node|register address|parameter number|
#include "ProjectDatabase.h"

#include "Codec.h"
#include "DPFDefinition.h"
#include "DPFError.h"
#include "ErrorBoxes.h"
#include "GuardedApplication.h"
#include "ParameterData.h"
#include "QuillonDeviceForm.h"
#include "WorkspaceWindows.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString FileCannotBeOpened = QStringLiteral("The Selected file cannot be opened");
const QString ErrorSavingWorkspace = QStringLiteral("Error Saving Workspace");
const QString TooManyDrives = QStringLiteral("Error, To many drives for Workspace");
const QString DriveHeader = QStringLiteral(";DeviceName|NodeAddress|DPFFileName|Left|Top|Description");
const QString MonitorHeader = QStringLiteral(";@@|DeviceName|NodeAddress|ModbusAddress|ParamDefKey|");
const QString MonitorMark = QStringLiteral("@@");
const QChar Separator = QLatin1Char('|');

// A workspace file is a few kilobytes; anything near this is not one.
constexpr qint64 MaxWorkspaceFileSize = 16 * 1024 * 1024;

// The fields of a line: the text before each "|". The last character of the
// line (its line end, when it has one) is never taken as a separator.
QStringList SplitFields(const QString& line)
{
    QStringList fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == Separator) {
            fields.append(line.mid(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

QString FieldAt(const QStringList& fields, int index)
{
    return index < fields.size() ? fields[index] : QString();
}

// The lines of a file as the text reader gives them: each with its "\n"
// (a CR LF read as "\n"), the last one without when the file does not end in one.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            lines.append(text.mid(start));
            break;
        }
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(line + QLatin1Char('\n'));
        start = end + 1;
    }
    return lines;
}

// A drive's node address in a drive line: decimal digits naming 1-247. A
// drive at the broadcast address 0, or at none, is not a drive of the line.
int NodeAddressField(const QString& text)
{
    if (text.isEmpty() || text.size() > 3)
        return 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const int node = text.toInt();
    return node >= TProjectDatabase::FirstNodeAddress && node <= TProjectDatabase::LastNodeAddress ? node : 0;
}

} // namespace

// --- Slots and uniqueness ---------------------------------------------------------

int TProjectDatabase::AddDeviceForm(TQuillonDeviceForm* form)
{
    DeviceCount = 0;
    while (DeviceCount < MaxDevices && DeviceForms[size_t(DeviceCount)])
        ++DeviceCount;
    if (DeviceCount == MaxDevices) {
        ShowErrorBox(TooManyDrives);
        return -1;
    }
    const int slot = DeviceCount;
    DeviceForms[size_t(slot)] = form;
    ++DeviceCount;
    ConnectDeviceForm(form);
    return slot;
}

bool TProjectDatabase::IsDeviceNameUnique(const QString& name, int skipSlot) const
{
    for (int slot = 0; slot < DeviceCount; ++slot) {
        const TQuillonDeviceForm* form = DeviceForms[size_t(slot)];
        if (slot != skipSlot && form && form->Device && form->Device->Name == name)
            return false;
    }
    return true;
}

bool TProjectDatabase::IsNodeAddressUnique(const QString& nodeAddress, int skipSlot) const
{
    const int node = StrToIntDef(nodeAddress, 0);
    for (int slot = 0; slot < DeviceCount; ++slot) {
        const TQuillonDeviceForm* form = DeviceForms[size_t(slot)];
        if (slot != skipSlot && form && form->Device && form->Device->NodeAddress == node)
            return false;
    }
    return true;
}

// --- Writing ----------------------------------------------------------------------

QString TProjectDatabase::WorkspaceFieldProblem(const QString& text, bool isName)
{
    if (text.contains(Separator))
        return QStringLiteral("it contains \"|\"");
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QStringLiteral("it contains a line break");
    if (isName && text.isEmpty())
        return QStringLiteral("it is empty");
    if (isName && (text.startsWith(QLatin1Char(';')) || text.startsWith(MonitorMark)))
        return QStringLiteral("it begins with \";\" or \"@@\"");
    // The file stays in its 8-bit code page (other installations read it);
    // a character it cannot hold would come back as "?".
    const QString outside = platform::CharactersOutsideAnsi(text);
    if (!outside.isEmpty()) {
        QStringList quoted;
        for (const char32_t u : outside.toUcs4())
            quoted << u'"' + QString::fromUcs4(&u, 1) + u'"';
        return QStringLiteral("it contains characters that a workspace file cannot hold: ")
               + quoted.join(QStringLiteral(", "));
    }
    return {};
}

bool TProjectDatabase::WriteWorkspaceFile(const QString& path)
{
    // A field the reader would split or take for another kind of line is
    // refused before anything is written.
    for (int slot = 0; slot < DeviceCount; ++slot) {
        const TQuillonDeviceForm* form = DeviceForms[size_t(slot)];
        if (!form || !form->Device)
            continue;
        const TDeviceType& drive = *form->Device;
        QString problem = WorkspaceFieldProblem(drive.Name, true);
        QString what = QStringLiteral("The drive name \"%1\"").arg(drive.Name);
        if (problem.isEmpty()) {
            problem = WorkspaceFieldProblem(drive.DPFFileName, false);
            what = QStringLiteral("The DPF file name of drive \"%1\"").arg(drive.Name);
        }
        for (const QString& line : drive.Description) {
            if (!problem.isEmpty())
                break;
            problem = WorkspaceFieldProblem(line, false);
            what = QStringLiteral("A description line of drive \"%1\"").arg(drive.Name);
        }
        if (!problem.isEmpty()) {
            ShowErrorBox(ErrorSavingWorkspace + QStringLiteral("\n") + what + QStringLiteral(" cannot be stored in a workspace file: ")
                      + problem + QLatin1Char('.'));
            return false;
        }
    }

    QByteArray content;
    auto addLine = [&content](const QString& line) { content += platform::ToAnsi(line) + "\r\n"; };
    addLine(DriveHeader);
    for (int slot = 0; slot < DeviceCount; ++slot) {
        const TQuillonDeviceForm* form = DeviceForms[size_t(slot)];
        if (!form || !form->Device)
            continue;
        const TDeviceType& drive = *form->Device;
        QStringList fields{drive.Name, QString::number(drive.NodeAddress), drive.DPFFileName,
                           QString::number(form->Left()), QString::number(form->Top())};
        fields += drive.Description;
        addLine(fields.join(Separator) + Separator);
    }
    addLine(MonitorHeader);
    // One line per monitored register; the reader takes the lines after a
    // parameter's first one as that parameter's further registers.
    for (const auto& entry : MonitorEntries) {
        if (!entry->Device || !entry->Data || !entry->Data->Parameter)
            continue;
        addLine(QStringList{MonitorMark, entry->Device->Name, QString::number(entry->Device->NodeAddress),
                            QString::number(entry->Data->Parameter->ModbusAddress), ParamDefKey(entry->ParameterNumber)}
                    .join(Separator)
                + Separator);
    }

    if (!platform::WriteFileSafely(path, content)) {
        ShowErrorBox(ErrorSavingWorkspace);
        return false;
    }
    return true;
}

bool TProjectDatabase::SaveWorkspace(const QString& path)
{
    if (!WriteWorkspaceFile(path))
        return false;
    Modified = false;
    SetWorkspaceFileName(path);
    AddToProjectHistory(path);
    return true;
}

// --- Reading ----------------------------------------------------------------------

bool TProjectDatabase::ReadWorkspaceFile(const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    bool readable = file.open(QIODevice::ReadOnly) && file.size() <= MaxWorkspaceFileSize;
    if (readable) {
        bytes = file.readAll();
        readable = file.error() == QFileDevice::NoError;
    }
    if (!readable) {
        ShowErrorBox(FileCannotBeOpened);
        return false;
    }
    file.close();

    auto fail = [] {
        ShowErrorBox(FileCannotBeOpened);
        return false;
    };
    QStringList monitorLines;
    TDeviceType drive;
    for (const QString& line : SplitLines(platform::FromAnsi(bytes))) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(MonitorMark)) {
            monitorLines.append(line);
            continue;
        }
        drive.Clear();
        const QStringList fields = SplitFields(line);
        drive.Name = FieldAt(fields, 0);
        const int node = NodeAddressField(FieldAt(fields, 1));
        drive.NodeAddress = qint16(node);
        drive.DPFFileName = FieldAt(fields, 2);
        const int left = StrToIntDef(FieldAt(fields, 3), -1);
        const int top = StrToIntDef(FieldAt(fields, 4), -1);
        for (qsizetype i = 5; i < fields.size(); ++i)
            drive.AddDescriptionLine(fields[i]);

        if (!IsDeviceNameUnique(drive.Name, -1) || drive.Name.isEmpty() || node == 0
            || !IsNodeAddressUnique(QString::number(node), -1) || !QFileInfo(drive.DPFFileName).isFile())
            return fail();

        if (!Windows)
            return fail();
        TQuillonDeviceForm* form = nullptr;
        try {
            form = Windows->CreateDeviceWindow(drive);
        } catch (const std::exception& error) {
            // A DPF file that cannot be read ends the reading like a bad line,
            // so the caller empties the workspace instead of keeping half of it.
            platform::ShowException(error);
            return fail();
        }
        const int slot = AddDeviceForm(form);
        if (slot < 0) {
            form->CloseWindow();
            return fail();
        }
        if (left == -1 || top == -1)
            Windows->PositionDeviceWindow(slot);
        else
            form->MoveTo(left, top);
    }
    LoadMonitorEntries(monitorLines);
    return true;
}

void TProjectDatabase::LoadMonitorEntries(const QStringList& lines)
{
    // The lines of a restored parameter's further registers follow its first
    // line: they are taken as part of it, not as parameters of their own.
    const TQuillonDeviceForm* lastForm = nullptr;
    int nextContinuation = 0;
    int continuationsLeft = 0;

    for (const QString& line : lines) {
        const QStringList fields = SplitFields(line);
        const QString name = FieldAt(fields, 1);
        const qint16 node = qint16(StrToIntDef(FieldAt(fields, 2), 0));
        const int address = StrToIntDef(FieldAt(fields, 3), -1);
        const int number = StrToIntDef(FieldAt(fields, 4), 0);
        if (number <= 0)
            continue;

        TQuillonDeviceForm* form = nullptr;
        for (int slot = 0; slot < DeviceCount && !form; ++slot) {
            TQuillonDeviceForm* candidate = DeviceForms[size_t(slot)];
            if (candidate && candidate->Device && candidate->Device->Name == name
                && candidate->Device->NodeAddress == node)
                form = candidate;
        }
        if (form && form == lastForm && continuationsLeft > 0 && number == nextContinuation) {
            ++nextContinuation;
            --continuationsLeft;
            continue;
        }
        continuationsLeft = 0;
        if (!form)
            continue;
        const TPARAMETER_DATA* first = form->Cell(form->FindParameterByNumber(number));
        if (!first || !first->Parameter || int(first->Parameter->ModbusAddress) != address
            || !AddMonitorParameter(form, number))
            continue;
        lastForm = form;
        nextContinuation = number + 1;
        continuationsLeft = MonitorRowLength(FindFirstEntryOfRow(MonitorParameterCount)) - 1;
    }
    if (!MonitorEntries.empty())
        NotifyMonitor(nullptr, TMonitorChange::ListReplaced);
}
