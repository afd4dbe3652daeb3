#pragma once
// Network auto-detection (every node address of the configured range is probed
// and identified drives join the workspace) and the communication check of the
// workspace's drives. Both run as a chain of single identification reads with
// requester code 108: each result fills a grid row and sends the next read.
#include "DeviceType.h"
#include "ModalForm.h"

#include <QColor>
#include <QtGlobal>
#include <vector>

struct TRequestIdentity;
class QPushButton;
class QStatusBar;
class QTableWidget;
namespace platform {
class TGridAccess;
}

enum TNetworkCheckMode : int {
    ncmDriveCommunicationCheck = 10,
    ncmAutoDetect = 11,
};

class TNetworkCheckIndicatorForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TNetworkCheckIndicatorForm(QWidget* parent = nullptr);

    QTableWidget* NetworkCheckStringGrid = nullptr;
    QPushButton* NetworkCheckOKCancelButton = nullptr;
    QStatusBar* NetworkCheckStatusBar = nullptr;

    bool Active = false;
    int CurrentRow = 0;
    int WarningCount = 0;
    int ErrorCount = 0;
    int DetectedCount = 0;
    int UnidentifiedCount = 0;
    int Mode = ncmDriveCommunicationCheck;
    int CurrentNode = 0;

    void FormShow();
    void OnReadReply(const TRequestIdentity& Request, const qint16* Values);
    void OnError(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText);
    void NetworkCheckOKCancelButtonClick();

    // The text of a grid cell ("" outside the grid).
    QString Cell(int Column, int Row) const;
    // The background a cell is drawn with.
    QColor CellColor(int Column, int Row) const;
    QString StatusText() const;

    // The identification registers: revision (996), application (997) and
    // product code (998), read in one request.
    static constexpr quint16 IdentificationAddress = 996;
    static constexpr quint16 IdentificationCount = 3;
    // The reply time-out while the window probes, in ms.
    static constexpr int ProbeTimeoutMs = 100;

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    void LayOut();
    int SideShowingWholeTexts() const;
    void PrepareGrid(int rows, int firstColumnTenths);
    void SetCell(int Column, int Row, const QString& Text);
    void SetStatus(const QString& Text);
    void Probe(int Node, const QString& ScanningText);
    // Whether a result belongs to the read this run waits for.
    bool TakesResultOf(const TRequestIdentity& Request);

    void StartAutoDetect();
    void AutoDetectStep(quint16 Node, quint16 Address, quint16 Count, const qint16* Values);
    void AutoDetectError(int ErrorCode);
    // The row text of an identified drive; a drive that can join the
    // workspace is kept for AddDetectedDrives.
    QString AcceptDetectedDrive(int RegisteredIndex, int Row);
    void AddDetectedDrives();
    // Probes the next node; false when the range is done.
    bool ProbeNextNode();
    void EndAutoDetect(bool AfterReply);

    void StartNetworkCheck();
    void ReadCurrentDrive(const QString& ScanningPrefix);
    void NetworkCheckStep(quint16 Node, quint16 Address, quint16 Count, const qint16* Values);
    void NetworkCheckError(int ErrorCode);
    void NextDrive(bool AfterReply);
    QString CheckSummary(bool AfterReply) const;
    void StopOnPortFailure(const QString& StoppedText);
    qint16 DriveNode(int Index) const;

    // The serial of the identification read outstanding, 0 when none: a
    // late result of a read that an earlier run left behind is not this run's.
    quint32 AwaitedSerial = 0;
    int FirstNode = 0;
    int LastNode = 0;

    // Identified drives whose windows are built when the probing is over.
    struct TDetectedDrive {
        TDeviceType Drive;
        int Row = 0;
    };
    std::vector<TDetectedDrive> DrivesToAdd;
    platform::TGridAccess* GridAccess = nullptr;   // child of the grid
};

extern TNetworkCheckIndicatorForm* NetworkCheckIndicatorForm;
