// How close to the wire the program keeps the line busy: the auto-detection
// of 32 drives and the parameter view's polling, over a simulated line that
// takes each frame's wire time (11 bits a byte), at 9600 and 115200 baud.
// Per run: the time from the first request to the last reply divided by the
// wire time of all requests and replies, and the median host turnaround
// (last reply byte to the next request's first byte); beside the ratio, the
// wire time plus the host's turnarounds over the wire time, which leaves out
// the simulator's own lateness on a busy machine. The polling run counts the
// polling cycles only, not the 100 ms pause between them. BENCH_TRACE=1
// prints every transaction.
#include "../app/AppFixture.h"
#include "CommunicationInterface.h"
#include "NetworkCheckIndicatorForm.h"
#include "ParameterConfigForm.h"
#include "Registry.h"
#include "SimulatedDriveLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int DriveCount = 32;
constexpr quint16 Product = 200, Application = 1, Revision = 3;   // the sample DPF's codes
// A turnaround longer than this is the pause between two polling cycles.
constexpr qint64 CyclePauseNs = 50'000'000;

// The simulated line on a thread of its own, so the drives answer on time
// while the program is busy, as real drives do.
class TLineThread {
public:
    explicit TLineThread(int baud)
    {
        Thread.start();
        Context.moveToThread(&Thread);
        Run([this, baud] {
            Line = new TSimulatedDriveLine;
            Line->BaudRate = baud;
            for (int node = 1; node <= DriveCount; ++node) {
                QList<quint16> zeros(1200, 0);
                Line->SetRegisters(node, 1, zeros);
                Line->SetRegisters(node, 996, {Revision, Application, Product});
            }
        });
    }
    ~TLineThread()
    {
        Run([this] { delete Line; });
        Thread.quit();
        Thread.wait();
    }
    template <typename F> void Run(F f) { QMetaObject::invokeMethod(&Context, f, Qt::BlockingQueuedConnection); }

    TSimulatedDriveLine* Line = nullptr;

private:
    QThread Thread;
    QObject Context;
};

// Runs the event loop until the condition holds, looking every 20 ms. Unlike
// QTest::qWaitFor it never sleeps, so replies are handled the moment they come.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer look;
    QElapsedTimer clock;
    clock.start();
    look.callOnTimeout([&] {
        if (condition() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    look.start(20);
    if (!condition())
        loop.exec();
    return condition();
}

struct TFigures {
    double Ratio = 0;
    double HostRatio = 0;   // (wire + host turnarounds) / wire: without the simulator's own lateness
    double MedianTurnaroundUs = 0;
    int Transactions = 0;
};

// Requests paired with the replies that follow them; segments split at pauses
// longer than CyclePauseNs, whose time is not counted.
TFigures Measure(const QList<TSimulatedDriveLine::TRequest>& requests,
                 const QList<TSimulatedDriveLine::TReply>& replies, int baud)
{
    TFigures figures;
    const int n = int(std::min(requests.size(), replies.size()));
    if (n == 0)
        return figures;
    qint64 busyNs = 0;
    qint64 wireNs = 0;
    qint64 segmentStart = requests[0].AtNs;
    std::vector<qint64> turnarounds;
    const bool trace = qEnvironmentVariableIsSet("BENCH_TRACE");
    for (int i = 0; i < n; ++i) {
        if (trace)
            std::printf("  %3d  request %10.3f ms  reply %10.3f ms  reply late %7.3f ms  next after %8.3f ms\n", i,
                        requests[i].AtNs / 1e6, replies[i].AtNs / 1e6,
                        (replies[i].AtNs - requests[i].AtNs
                         - (requests[i].Frame.size() + replies[i].Frame.size()) * 11 * 1000000000LL / baud) / 1e6,
                        i + 1 < n ? (requests[i + 1].AtNs - replies[i].AtNs) / 1e6 : 0.0);
        wireNs += (requests[i].Frame.size() + replies[i].Frame.size()) * 11 * 1000000000LL / baud;
        const bool last = i + 1 == n;
        const qint64 gap = last ? 0 : requests[i + 1].AtNs - replies[i].AtNs;
        if (last || gap > CyclePauseNs) {
            busyNs += replies[i].AtNs - segmentStart;
            if (!last)
                segmentStart = requests[i + 1].AtNs;
        } else {
            turnarounds.push_back(gap);
        }
    }
    qint64 turnaroundNs = 0;
    for (const qint64 t : turnarounds)
        turnaroundNs += t;
    std::sort(turnarounds.begin(), turnarounds.end());
    figures.Ratio = double(busyNs) / double(wireNs);
    figures.HostRatio = double(wireNs + turnaroundNs) / double(wireNs);
    figures.MedianTurnaroundUs = turnarounds.empty() ? 0 : turnarounds[turnarounds.size() / 2] / 1000.0;
    figures.Transactions = n;
    return figures;
}

void Print(const char* run, int baud, const TFigures& f)
{
    std::printf("%-22s %6d baud  %4d transactions  total/wire %.3f  (wire+host)/wire %.3f  median turnaround %7.1f us\n",
                run, baud, f.Transactions, f.Ratio, f.HostRatio, f.MedianTurnaroundUs);
    std::fflush(stdout);
}

// The program's windows on the line's pseudo-terminal (COM3), port open.
void OpenLine(TAppFixture& app, TLineThread& line, int baud)
{
    QString slave;
    line.Run([&] { slave = line.Line->SlavePath(); });
    platform::TRegistryStore registry(app.Folder.RegistryPath);
    registry.Load();
    registry.WriteString(QStringLiteral("ComPorts"), QStringLiteral("COM3"), slave);
    registry.Save();
    CommunicationInterface->SetComPort(3);
    CommunicationInterface->SetBaudRate(baud);
    CommunicationInterface->SetTimeoutMs(250);
    CommunicationInterface->OpenPort();
    if (!WaitUntil([] { return !CommunicationInterface->IsEchoProbeRunning(); }, 10000))
        std::printf("warning: the echo probe did not end\n");
    line.Run([&] {
        line.Line->Requests.clear();
        line.Line->Replies.clear();
    });
}

TFigures Results(TLineThread& line, int baud)
{
    QList<TSimulatedDriveLine::TRequest> requests;
    QList<TSimulatedDriveLine::TReply> replies;
    line.Run([&] {
        requests = line.Line->Requests;
        replies = line.Line->Replies;
    });
    return Measure(requests, replies, baud);
}

void DetectionChain(int baud)
{
    TLineThread line(baud);
    TAppFixture app;
    OpenLine(app, line, baud);
    ProjectDB->AppendRegisteredDPF({app.Folder.SampleDPF(), Product, Application, Revision, QStringLiteral("1.02")});
    ProjectDB->NodeAddressLowLimit = 1;
    ProjectDB->NodeAddressHighLimit = DriveCount;
    app.Responder->AnswerBox(platform::mrOk);   // "Auto-Setup Complete: ..."
    TNetworkCheckIndicatorForm* form = NetworkCheckIndicatorForm;
    app.Responder->AnswerDialog([form](QDialog*) {
        if (!WaitUntil([form] { return form->NetworkCheckOKCancelButton->text() == QLatin1String("OK"); }, 120000))
            std::printf("warning: the detection did not end\n");
        form->NetworkCheckOKCancelButton->click();
    });
    form->Mode = ncmAutoDetect;
    form->ShowModal();
    if (ProjectDB->DeviceCount != DriveCount)
        std::printf("warning: %d drives added, not %d\n", ProjectDB->DeviceCount, DriveCount);
    Print("detection chain", baud, Results(line, baud));
}

void ParameterViewPolling(int baud, int cycles)
{
    TLineThread line(baud);
    TAppFixture app;
    OpenLine(app, line, baud);
    for (int node = 1; node <= DriveCount; ++node)
        app.AddDrive(QStringLiteral("Drive") + QString::number(node), qint16(node));
    ProjectDB->Online = true;
    TParameterConfigForm* view = ParameterConfigForm;
    view->ShowFor(ProjectDB->DeviceForms[0], false);
    view->ParameterConfigTreeView->setCurrentItem(view->ParameterConfigTreeView->topLevelItem(0));
    // Cycles end with a pause; wait for that many pauses.
    const auto pauses = [&line] {
        int count = 0;
        line.Run([&] {
            const auto& requests = line.Line->Requests;
            const auto& replies = line.Line->Replies;
            for (qsizetype i = 0; i + 1 < requests.size() && i < replies.size(); ++i)
                count += requests[i + 1].AtNs - replies[i].AtNs > CyclePauseNs;
        });
        return count;
    };
    if (!WaitUntil([&] { return pauses() >= cycles; }, 120000))
        std::printf("warning: fewer than %d polling cycles\n", cycles);
    view->done(platform::mrCancel);
    Print("parameter view polling", baud, Results(line, baud));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    for (const int baud : {9600, 115200}) {
        DetectionChain(baud);
        ParameterViewPolling(baud, 20);
    }
    return 0;
}
