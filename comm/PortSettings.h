#pragma once
// The five port settings as one value: the dialog holds them, the registry
// stores them, the communication interface applies them.
#include <QString>

struct TPortSettings {
    int BaudRate = 9600;
    QString Parity = QStringLiteral("None");  // "None", "Odd" or "Even"
    int DataBits = 8;
    int TimeoutMs = 250;
    int ComPort = 1;

    // The same serial line: everything but the reply time-out, which an open
    // port takes without being opened again.
    bool SameLine(const TPortSettings& other) const
    {
        return BaudRate == other.BaudRate && Parity == other.Parity && DataBits == other.DataBits
            && ComPort == other.ComPort;
    }
    bool operator==(const TPortSettings&) const = default;
};
