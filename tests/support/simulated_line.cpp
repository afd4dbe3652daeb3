// A simulated drive line to try the program by hand: every NODE=DPF argument
// puts a drive at that node that answers with its DPF file's identification
// codes and every parameter's default value; NODE:ADDRESS=VALUE sets one
// register. Prints the pseudo-terminal's path, which a line
// "COMn=<path>" in the [ComPorts] section of Registry.ini hands to Quillon.
#include "DPFDefinition.h"
#include "Parameter.h"
#include "SimulatedDriveLine.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

namespace {

bool AddDrive(TSimulatedDriveLine& line, int node, const QString& dpfPath, QTextStream& err)
{
    TDPFDefinition dpf;
    dpf.FileName = dpfPath;
    bool loaded = false;
    try {
        loaded = dpf.Load();
    } catch (const std::exception& e) {
        err << dpfPath << ": " << e.what() << Qt::endl;
        return false;
    }
    if (!loaded) {
        err << dpfPath << ": " << dpf.ErrorText << Qt::endl;
        return false;
    }
    line.SetRegisters(node, 996, {dpf.Revision.RevisionCode, dpf.Revision.ApplIDCode, dpf.Revision.ProductIDCode});
    for (int i = 1; i <= dpf.ParameterCount; ++i) {
        const PARAMETER* parameter = dpf.Parameters[size_t(i)].get();
        if (!parameter)
            continue;
        QList<quint16> values{parameter->Default};
        for (int k = 1; k < parameter->RegisterCount(); ++k)
            values << 0;
        line.SetRegisters(node, parameter->ModbusAddress, values);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        err << "usage: simulated_line NODE=DPF-FILE ... [NODE:ADDRESS=VALUE ...]" << Qt::endl;
        return 2;
    }
    TSimulatedDriveLine line;
    if (!line.IsValid()) {
        err << "no pseudo-terminal" << Qt::endl;
        return 1;
    }
    static const QRegularExpression drive(QStringLiteral("^(\\d+)=(.+)$"));
    static const QRegularExpression value(QStringLiteral("^(\\d+):(\\d+)=(\\d+)$"));
    for (const QString& argument : arguments) {
        if (const auto m = value.match(argument); m.hasMatch()) {
            line.SetRegisters(m.captured(1).toInt(), m.captured(2).toInt(), {quint16(m.captured(3).toUInt())});
        } else if (const auto d = drive.match(argument); d.hasMatch()) {
            if (!AddDrive(line, d.captured(1).toInt(), d.captured(2), err))
                return 1;
        } else {
            err << "not understood: " << argument << Qt::endl;
            return 2;
        }
    }
    out << line.SlavePath() << Qt::endl;
    QObject::connect(&line, &TSimulatedDriveLine::RequestReceived, &line, [&err](const QByteArray& frame) {
        err << frame.toHex(' ') << Qt::endl;
    });
    return app.exec();
}
