#pragma once
// One registered DPF file of the registry's DPF key.
#include <QString>
#include <QtGlobal>

struct DPFRegistryType {
    QString DPFFile;             // full path
    quint16 ProductIDCode = 0;   // compared with identification register 998
    quint16 ApplIDCode = 0;      // register 997
    quint16 RevisionCode = 0;    // register 996
    QString DPFRevision;
};
