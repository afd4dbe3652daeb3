/*
 * Builds the HTML reports of the parameter-set dialog in two layers. A Save function opens the
 * report, writes head, heading and project information, lets its body function fill the tables,
 * then closes and saves. The bodies read the drive window's cells, the values a comparison's read
 * got, or the saved set's records, and change none of them. Values go through TParameterRegisters,
 * so one that spans several registers is formatted as one text. In the two comparisons the loop
 * then steps over the registers that a row has covered.
 */
#include "ParameterSetHtmlReports.h"

#include "Clock.h"
#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterRegisters.h"
#include "ParameterSetFile.h"
#include "QuillonDeviceForm.h"

#include <algorithm>
#include <array>

namespace {

// Both comparison reports hand this heading and the rule below to WriteComparisonHeading(), so a
// change here alters the two alike.
const QString ComparisonHeading = QStringLiteral("Quillon Comparison Report");
constexpr int ComparisonRule = 79;

// Picks the language slot's text and passes it through THtmlReport::Text, as the other parameter
// and file texts below are before they go into a row.
QString Name(const PARAMETER& parameter, int slot)
{
    return THtmlReport::Text(LangText(parameter.Name, slot));
}

// The cell of a parameter number in the drive window's PC buffer, or null.
TCellOfNumber CellOfNumber(const TQuillonDeviceForm& drive)
{
    // The lambda keeps a reference to the drive window, not a copy, so it must not be kept longer
    // than that window lives.
    return [&drive](int number) { return drive.Cell(drive.FindParameterByNumber(number)); };
}

// The error of the first register of a value whose last read from the drive
// failed, or 0: such a value was never read, and no comparison may take the
// buffer's old value for the drive's. A value that is not joined is its own
// register alone.
int FailedReadStatus(const TParameterRegisters& registers)
{
    // Null cells are passed over and the first error wins: with statuses 0, 5 and 7 the result is
    // 5. Callers show that one error in place of the whole value, since a text joined from partly
    // failed registers would mix new and old contents.
    for (int j = 0; j < registers.WrittenCount(); ++j)
        if (const TPARAMETER_DATA* cell = registers.Cells[size_t(j)]; cell && cell->Status != 0)
            return cell->Status;
    return 0;
}

} // namespace

void WriteParameterSetReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive, int LanguageSlot)
{
    // Without a DPF there are no groups to list. The body then stays empty, while the Save
    // function still writes the frame around it.
    const TDPFDefinition* dpf = Drive.DPFDefinition;
    if (!dpf)
        return;
    // Groups count from 1 and both limits must hold: with GroupCount 5 but a vector of 4 elements
    // the loop ends after group 3, the last valid index.
    for (int g = 1; g <= dpf->GroupCount && size_t(g) < dpf->Groups.size(); ++g) {
        const PARAMETER_GROUP* group = dpf->Groups[size_t(g)].get();
        Report.Line(QStringLiteral("  <font face=\"Arial\" size=\"4\" color=\"black\">"));
        // A null group still gets its place, as an empty name over a table with only its heading
        // row.
        Report.Line(QStringLiteral("  <b>") + THtmlReport::Text(group ? LangText(group->Name, LanguageSlot) : QString())
                    + QStringLiteral("</b><br/>"));
        Report.Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=6 >"));
        Report.Line(QStringLiteral(
            "  <TR><TH>Param#<TH>Name <TH>Current Value <TH>Units <TH>Min Value <TH>Max Value</TR>"));
        // The smaller of the stated count and the real vector size, so neither can lead the loop
        // past the end; a null group has no members.
        const int members = group ? std::min<int>(group->ParameterCount, int(group->Parameters.size())) : 0;
        for (int m = 0; m < members; ++m) {
            const PARAMETER* member = group->Parameters[size_t(m)];
            // The group member serves only to find the cell by its number. Text, units and range
            // below come from the parameter the cell itself points to.
            TPARAMETER_DATA* cell = member ? Drive.Cell(dpf->FindParameterIndex(member->Number)) : nullptr;
            // A member the PC buffer has no cell for has nothing to show.
            if (!cell || !cell->Parameter)
                continue;
            const PARAMETER& p = *cell->Parameter;
            // The later registers of a joined value are looked up by parameter number. This loop
            // still moves one member at a time, so a register that is a group member itself also
            // gets its own row.
            const TParameterRegisters registers = FindParameterRegisters(cell, CellOfNumber(Drive));
            QString current = RegistersValueText(registers, LanguageSlot);
            const TValueRangeTexts range = ParameterRangeTexts(p, registers, LanguageSlot);
            // An error takes the place of the value only. The range was worked out before and is
            // shown as it is.
            if (cell->Status != 0)
                current = GetErrorText(cell->Status);
            // Empty units and an empty minimum are shown as "_", so that their table cells are not
            // blank.
            const QString units = LangText(p.Units, LanguageSlot);
            Report.Line(THtmlReport::Row(
                {QString::number(p.ModbusAddress), Name(p, LanguageSlot), THtmlReport::Text(current),
                 units.isEmpty() ? QStringLiteral("_") : THtmlReport::Text(units),
                 range.Minimum.isEmpty() ? QStringLiteral("_") : THtmlReport::Text(range.Minimum),
                 THtmlReport::Text(range.Maximum)}));
        }
        Report.WriteTableClose();
    }
}

void WriteCompareDefaultReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive, const TCellReads& Reads,
                                   int LanguageSlot)
{
    Report.Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=6 >"));
    Report.Line(QStringLiteral("  <TR><TH>Param# <TH>Name <TH>Value from Drive <TH>Factory Default Value</TR>"));
    // The buffer as the read left it: each cell with the value or error the
    // read got, whatever polling has written into the drive window's since.
    std::vector<TPARAMETER_DATA> cells(size_t(std::max(Drive.ParameterCount, 0)) + 1);
    // Cells count from 1 like the drive window's, which is why the vector has one element more
    // than ParameterCount: 3 parameters need 4 elements, and element 0 stays unused.
    for (int i = 1; i <= Drive.ParameterCount; ++i) {
        // The whole cell is copied and only then overlaid with the read's result, so the drive
        // window's own cell is left untouched.
        if (const TPARAMETER_DATA* own = Drive.Cell(i))
            cells[size_t(i)] = *own;
        // Where Reads is shorter than the buffer, or empty, the copied value and status stand.
        if (size_t(i) < Reads.size()) {
            cells[size_t(i)].Value = Reads[size_t(i)].Value;
            cells[size_t(i)].Status = Reads[size_t(i)].Status;
        }
    }
    // Returns null outside 1 to the last cell, which ends the collecting of registers at the
    // buffer's end. The pointers stay valid because the vector is not resized after this point.
    auto cellAt = [&cells](int i) { return i >= 1 && size_t(i) < cells.size() ? &cells[size_t(i)] : nullptr; };
    for (int i = 1; i <= Drive.ParameterCount;) {
        TPARAMETER_DATA* cell = cellAt(i);
        // The tests apply to the cell a value starts at. A cell passed over here moves the loop on
        // by one, so the next cell is judged on its own.
        if (!cell || !cell->Parameter || !cell->InGroup || cell->Parameter->Access == paReadOnly) {
            ++i;
            continue;
        }
        const PARAMETER& p = *cell->Parameter;
        // A joined value takes the cells after it in the buffer; a value that
        // is not joined is its own cell alone, and the cells after it are
        // compared on their own.
        const TParameterRegisters registers =
            CollectParameterRegisters(cell, [&cellAt, i](int j) { return cellAt(i + j); });
        const int used = registers.WrittenCount();
        QString value = RegistersValueText(registers, LanguageSlot);
        // Both columns must read alike, so the default of a joined value is put together from each
        // register's own default, just as the value is from the registers' contents.
        const QString fallback = registers.Joined()
                                     ? registers.JoinedText([](const TPARAMETER_DATA& c) { return c.Parameter->Default; })
                                     : p.FormatValue(p.Default, LanguageSlot);
        // One failed register is enough to replace the whole value by the error text, and below it
        // also forces the row, even if the value left in the cell equals the default.
        const int failed = FailedReadStatus(registers);
        if (failed != 0)
            value = GetErrorText(failed);
        const QString number = QString::number(p.ModbusAddress);
        // Tested before the comparison, so such a parameter is listed whether or not it equals its
        // default. If its read failed, the error text stands beside the red note.
        if (p.ModelDependent) {
            Report.Line(QStringLiteral("  <TR><TD>") + number + QStringLiteral(" <TD>") + Name(p, LanguageSlot)
                        + QStringLiteral(" <TD>") + THtmlReport::Text(value)
                        + QStringLiteral(" <TD> <font color=\"RED\"> Model Dependent </font> </TD></TR>"));
        } else if (failed != 0 || cell->Value != p.Default) {
            // Only the parameter's own register is compared.
            Report.Line(
                THtmlReport::Row({number, Name(p, LanguageSlot), THtmlReport::Text(value), THtmlReport::Text(fallback)}));
        }
        // Goes on behind the registers just handled: a value at cell 10 with a WrittenCount() of 3
        // is followed by cell 13.
        i += used;
    }
    Report.WriteTableClose();
}

void WriteCompareFileReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive,
                                const std::vector<ReadIniParameterUpdates>& Records, int RecordCount,
                                TCompareTarget Target, int LanguageSlot)
{
    // Chooses the four-column or the five-column table. The heading row here and the rows written
    // below must agree on that number.
    const bool toDrive = Target == TCompareTarget::Drive;
    Report.Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=6 >"));
    Report.Line(toDrive ? QStringLiteral("  <TR><TH>Param# <TH>Name <TH>Value from File <TH>Value from Drive</TR>")
                        : QStringLiteral("  <TR><TH>Param# <TH>Name <TH>Value from File <TH>Value from PC Buffer"
                                         "<TH>Model Dependent </TR>"));
    // The smaller of the two counts guards the indexing below. With a RecordCount of 0 the report
    // has the heading row alone.
    const int count = std::min<int>(RecordCount, int(Records.size()));
    // Null stands both for an address the drive window does not find and for a cell without a
    // parameter; either is reported as not existing.
    auto cellOf = [&Drive](const ReadIniParameterUpdates& record) -> TPARAMETER_DATA* {
        TPARAMETER_DATA* cell = Drive.Cell(Drive.FindParameterByModbusAddress(record.ModbusAddress));
        return cell && cell->Parameter ? cell : nullptr;
    };
    for (int i = 0; i < count;) {
        const ReadIniParameterUpdates& record = Records[size_t(i)];
        TPARAMETER_DATA* first = cellOf(record);
        // A record without a value is never taken for equal to anything.
        auto recordDiffers = [](const ReadIniParameterUpdates& r) {
            return !r.HasValue || r.FileValue != r.CompareValue;
        };
        bool differs = false;
        // Records the row stands for: all registers of a joined value, else
        // the record alone, so the records after it are compared on their own.
        int used = 1;
        TParameterRegisters registers;
        QString fileText;
        QString compareText;
        // Without a parameter there is no format to apply, so the file's number is shown plain.
        // The row is listed in both kinds of comparison and stands for this one record.
        if (!first) {
            differs = true;
            fileText = record.HasValue ? QString::number(record.FileValue) : NoValueInFile;
            compareText = QStringLiteral("Does not exist");
        } else {
            const PARAMETER& p = *first->Parameter;
            // The registers of a text or time value are the records from i on,
            // as long as each has a cell of the first one's type.
            registers = CollectParameterRegisters(
                first, [&](int j) { return i + j < count ? cellOf(Records[size_t(i + j)]) : nullptr; });
            if (registers.Joined()) {
                // The row now stands for all registers of the value, and the loop's step at the
                // end must use the same number.
                used = registers.Count;
                // Both arrays start as zeros, so the places behind the registers actually used
                // hold 0 when JoinedValueText() gets them.
                std::array<quint16, TParameterRegisters::MaxRegisters> fileRaws{};
                std::array<quint16, TParameterRegisters::MaxRegisters> compareRaws{};
                bool allValues = true;
                for (int k = 0; k < used; ++k) {
                    const ReadIniParameterUpdates& part = Records[size_t(i + k)];
                    fileRaws[size_t(k)] = quint16(part.FileValue);
                    compareRaws[size_t(k)] = quint16(part.CompareValue);
                    // One record without a value spoils the whole text: if the second of three has
                    // none, the file column shows NoValueInFile, and recordDiffers() makes the row
                    // appear.
                    allValues = allValues && part.HasValue;
                    differs = differs || recordDiffers(part);
                }
                fileText = allValues ? p.JoinedValueText(fileRaws) : NoValueInFile;
                compareText = p.JoinedValueText(compareRaws);
            } else {
                differs = recordDiffers(record);
                fileText = record.HasValue ? p.FormatValue(quint16(record.FileValue), LanguageSlot) : NoValueInFile;
                compareText = p.FormatValue(quint16(record.CompareValue), LanguageSlot);
            }
        }
        // Only a comparison with the drive looks at CompareStatus; for the PC buffer no read of
        // the drive stands behind the values.
        if (toDrive && first) {
            // A register whose read failed holds no value from the drive: the
            // record is listed with the read's error, whatever it left behind.
            int failed = 0;
            // Stops at the first error among the row's records, so one failed register of a joined
            // value marks the whole row.
            for (int k = 0; k < used && failed == 0; ++k)
                failed = Records[size_t(i + k)].CompareStatus;
            if (failed != 0) {
                differs = true;
                compareText = GetErrorText(failed);
            }
        }
        if (differs) {
            const QString number = QString::number(record.ModbusAddress);
            if (toDrive) {
                Report.Line(THtmlReport::Row({number, THtmlReport::Text(record.Name), THtmlReport::Text(fileText),
                                              THtmlReport::Text(compareText)}));
            } else {
                // Only the PC buffer table has this fifth column. Without a cell the answer cannot
                // be known, hence the third word.
                const QString modelDependent = !first                            ? QStringLiteral("Unknown")
                                               : first->Parameter->ModelDependent ? QStringLiteral("Yes")
                                                                                  : QStringLiteral("No");
                Report.Line(THtmlReport::Row({number, THtmlReport::Text(record.Name), THtmlReport::Text(fileText),
                                              THtmlReport::Text(compareText), modelDependent}));
            }
        }
        // Steps over the records the row covered, listed or not: a joined value of 4 records at
        // index 10 is followed by index 14, so its later registers get no rows of their own.
        i += used;
    }
    Report.WriteTableClose();
}

bool SaveParameterSetReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                            int LanguageSlot)
{
    // The calls below follow the order of the finished page, and the time is taken once, before
    // the body is formatted.
    THtmlReport report(Path, platform::CurrentDateTime());
    report.WriteHead();
    report.WriteSettingsHeading();
    report.WriteProjectInfo(Drive, WorkspaceFileName);
    WriteParameterSetReportBody(report, Drive, LanguageSlot);
    report.WriteClosing();
    return report.Save();
}

bool SaveCompareDefaultReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                              const TCellReads& Reads, int LanguageSlot)
{
    THtmlReport report(Path, platform::CurrentDateTime());
    report.WriteHead();
    report.WriteComparisonHeading(ComparisonHeading, ComparisonRule,
                                  QStringLiteral("Current Drive Settings vs. Factory Defaults:"));
    report.WriteProjectInfo(Drive, WorkspaceFileName);
    // Reads goes through unchanged; left empty, it makes the body compare the cells as the buffer
    // holds them.
    WriteCompareDefaultReportBody(report, Drive, Reads, LanguageSlot);
    report.WriteClosing();
    return report.Save();
}

bool SaveCompareFileReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                           const QString& ParameterSetName, const std::vector<ReadIniParameterUpdates>& Records,
                           int RecordCount, TCompareTarget Target, int LanguageSlot)
{
    const bool toDrive = Target == TCompareTarget::Drive;
    THtmlReport report(Path, platform::CurrentDateTime());
    report.WriteHead();
    // The heading's wording and the body's columns both follow Target, so the two cannot name
    // different sides of the comparison.
    report.WriteComparisonHeading(ComparisonHeading, ComparisonRule,
                                  toDrive ? QStringLiteral("Saved Parameter Set vs. Current Drive Settings:")
                                          : QStringLiteral("Saved Parameter Set vs. PC Buffer Settings:"));
    // The extra line names the saved set, since the heading only says that one was compared.
    report.WriteProjectInfo(Drive, WorkspaceFileName, {{QStringLiteral("Parameter Set Filename:"), ParameterSetName}});
    WriteCompareFileReportBody(report, Drive, Records, RecordCount, Target, LanguageSlot);
    report.WriteClosing();
    return report.Save();
}
