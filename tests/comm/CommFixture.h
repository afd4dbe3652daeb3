#pragma once
// A communication interface on a serial line in memory, with handlers for
// every requester code that log what they receive.
#include "ComPortRegistry.h"
#include "CommunicationInterface.h"
#include "FakeSerialLine.h"
#include "Modbus.h"
#include "SimulatedDriveLine.h"

#include <QStringList>
#include <memory>

struct TCommFixture {
    TFakeSerialLine* Line;
    std::unique_ptr<TCommunicationInterface> Comm;
    QStringList Log;

    TCommFixture() : TCommFixture(std::make_unique<TFakeSerialLine>()) {}

    // On another line (the real serial component); Line is then null.
    explicit TCommFixture(std::unique_ptr<platform::TSerialLine> port)
    {
        Line = qobject_cast<TFakeSerialLine*>(port.get());
        Comm = std::make_unique<TCommunicationInterface>(std::move(port));
        Comm->SetTimeoutMs(100);
        for (int rid = 101; rid <= 113; ++rid)
            Comm->RegisterRequester(rid, nullptr, LoggingHandlers(rid));
    }

    // The real serial component on COMn = device (a registry file at
    // registryPath says so), port opened and its echo probe over.
    static std::unique_ptr<TCommFixture> OnDevice(const QString& registryPath, int com, const QString& device)
    {
        if (!UseComPortRegistry(registryPath, {{com, device}}))
            return nullptr;
        auto f = std::make_unique<TCommFixture>(std::make_unique<platform::TSerialPort>());
        f->Comm->SetComPort(quint16(com));
        f->Comm->SetBaudRate(19200);
        f->Comm->SetParity(QStringLiteral("Even"));
        f->Comm->OpenPort();
        return f;
    }

    TRequesterHandlers LoggingHandlers(int rid)
    {
        TRequesterHandlers h;
        h.ReadReply = [this, rid](quint16 node, quint16 address, quint16 count, const qint16* values) {
            QStringList v;
            for (int i = 0; i < count; ++i)
                v << QString::number(values[i]);
            Log << QStringLiteral("%1 read %2 %3 %4: %5").arg(rid).arg(node).arg(address).arg(count).arg(v.join(' '));
        };
        h.Error = [this, rid](quint16 node, quint16 address, quint16 count, int code, const QString&) {
            Log << QStringLiteral("%1 error %2 %3 %4: %5").arg(rid).arg(node).arg(address).arg(count).arg(code);
        };
        h.WriteReply = [this, rid] { Log << QStringLiteral("%1 write").arg(rid); };
        return h;
    }

    // Opens the port on a line without echo: the four probes time out.
    void OpenWithoutEcho()
    {
        Comm->OpenPort();
        for (int probe = 0; probe < TCommunicationInterface::MaxEchoProbes; ++probe)
            Line->FireTimer();
        Line->Sent.clear();
    }

    static QByteArray ReadFrame(int node, int address, int count)
    {
        const TRequestFrame f = BuildRequestFrame(mfReadHoldingRegisters, quint8(node), quint16(address), quint16(count), nullptr);
        return QByteArray(reinterpret_cast<const char*>(f.Bytes.data()), f.Length);
    }

    // A read reply of node with the values, CRC computed independently.
    static QByteArray ReadReply(int node, const QList<quint16>& values)
    {
        QByteArray r;
        r.append(char(node));
        r.append(char(3));
        r.append(char(2 * values.size()));
        for (quint16 v : values) {
            r.append(char(v >> 8));
            r.append(char(v & 0xFF));
        }
        return TSimulatedDriveLine::WithCrc(r);
    }

    // Answers the last frame sent as a read with these values.
    void AnswerRead(const QList<quint16>& values)
    {
        Line->Receive(ReadReply(quint8(Line->Sent.last()[0]), values));
    }
};
