#pragma once
// One drive of the workspace: its identity and the identification codes of its DPF file.
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TDeviceType {
public:
    QStringList Description;     // free description lines, any number
    QString Name;                // unique within the workspace
    qint16 NodeAddress = 0;      // Modbus node, unique within the workspace
    QString DPFFileName;         // full path of the DPF file
    quint16 ProductIDCode = 0;
    quint16 ApplIDCode = 0;
    quint16 RevisionCode = 0;

    const QStringList& GetDescription() const { return Description; }
    void SetDescription(const QStringList& lines) { Description = lines; }
    void AddDescriptionLine(const QString& line) { Description.append(line); }

    // Empty name and path, node and codes 0, no description.
    void Clear();
    // Name, node, path and description; the codes stay as they are.
    void Set(const QString& name, qint16 nodeAddress, const QString& dpfFileName, const QStringList& description);
};
