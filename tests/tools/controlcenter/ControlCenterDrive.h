#pragma once
// The drive the control center runs on in its tests, at node 5 of simulated
// drives: the registers of the sample drive's [Operate] parameters, the
// frames of the window's chains as the drives received them, and a drive
// window's buffer held by the drives. The tools' suite and the application's
// share it.
#include "Parameter.h"
#include "ParameterData.h"
#include "ProgramFolder.h"
#include "QuillonDeviceForm.h"
#include "ScriptedResponder.h"
#include "SimulatedDrives.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace controlcenter {

constexpr int Node = 5;
constexpr int Patience = 10000;   // ms a result may take on a loaded machine

// Registers of the sample drive's [Operate] parameters.
constexpr int RegMaxFreq = 405, RegNomCurrent = 506, RegCommand = 601, RegStatus = 602, RegFreq1 = 603,
              RegFreq2 = 604, RegIni1 = 605, RegIni2 = 606;

// Register addresses and the values the drive at node 5 holds in them.
using TRegisters = QList<QPair<int, int>>;

inline QString Word(int value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Frames as hex without their CRC; the wire carries the address minus one.
inline QString Read(int address)
{
    return QStringLiteral("0503") + Word(address - 1) + QStringLiteral("0001");
}

inline QString Write(int address, int value)
{
    return QStringLiteral("0506") + Word(address - 1) + Word(value);
}

// The frames of the chains and commands since frame From, without the
// polling runs of the [Operate] registers (201-202, 210, 601-604); with
// Retransmissions false a repeated frame counts once.
inline QStringList ChainFrames(const TSimulatedDrives& drives, qsizetype from, bool retransmissions)
{
    static const QStringList pollFrames = {QStringLiteral("050300c80002"), QStringLiteral("050300d10001"),
                                           QStringLiteral("050302580004")};
    QStringList frames;
    for (qsizetype k = from; k < drives.Requests.size(); ++k) {
        const QString frame = QString::fromLatin1(drives.Requests[k].Frame.chopped(2).toHex());
        if (!pollFrames.contains(frame) && (retransmissions || frames.isEmpty() || frames.last() != frame))
            frames.append(frame);
    }
    return frames;
}

inline QStringList BoxTexts(const TScriptedResponder& responder)
{
    QStringList texts;
    for (const auto& box : responder.Boxes)
        texts.append(box.Text);
    return texts;
}

inline void SetRegisters(TSimulatedDrives& drives, const TRegisters& registers)
{
    for (const auto& [address, value] : registers)
        drives.Drive(Node).Registers[address] = quint16(value);
}

// The DPF file of a drive window: the fixture copied into the program's DPF
// folder, or, without a fixture, an empty path, which stands for the sample.
inline QString DPFFile(const TProgramFolder& folder, const QString& fixture)
{
    if (fixture.isEmpty())
        return QString();
    const QString dpf = folder.Path(QStringLiteral("DPF/") + fixture);
    QFile::copy(QStringLiteral(QUILLON_FIXTURES "/dpf/") + fixture, dpf);
    return dpf;
}

// Every register of the drive window's buffer on the drive with its default.
inline void HoldDefaults(TSimulatedDrives& drives, TQuillonDeviceForm* form, int node)
{
    for (int i = 1; i <= form->ParameterCount; ++i)
        if (const TPARAMETER_DATA* cell = form->Cell(i))
            drives.Drive(node).Registers[cell->Parameter->ModbusAddress] = cell->Parameter->Default;
}

} // namespace controlcenter
