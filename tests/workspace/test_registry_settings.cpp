// The Client and Server keys: reading, the error paths, and the write-back.
#include "../app/AppFixture.h"
#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "Registry.h"

// Checks how the settings travel between the registry file, the store and the communication
// objects. Each test writes a registry text to a temporary program folder, calls LoadSettings or
// SaveSettings on ProjectDB and compares the fields, the message boxes and the bytes on disk.
// Folder, responder and windows are built in that order and taken down in reverse. A failed load
// asks the program to end, which the tests count instead, and blocks later saving, so that an
// incomplete set of values does not overwrite the file.
class TestRegistrySettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsEveryValue();
    void portNumberRule_data();
    void portNumberRule();
    void missingClientValue();
    void missingServerKey();
    void missingRegistryFile();
    void writesBackWhatThePortRunsWith();
    void saveWithoutClientKeyStillWritesServer();

private:
    void WriteRegistry(const QByteArray& text);
    // An unreadable file gives an empty array, the same result as an empty file.
    QByteArray RegistryBytes() const;

    std::unique_ptr<TProgramFolder> Folder;
    std::unique_ptr<TScriptedResponder> Responder;
    std::unique_ptr<TApplicationWindows> Windows;
    // Counts the calls of ProjectDB->RequestTerminate, which init points at it.
    int TerminateRequests = 0;
};

namespace {
// Complete on purpose: the tests take a line or a section out of it to provoke one error at a
// time. The lines end in CR LF, and the replacements rely on that.
const QByteArray FullRegistry = "[Client]\r\n"
                                "Server=srv\r\n"
                                "AutoConnect=1\r\n"
                                "Debug=1\r\n"
                                "ProjectHistory0=/w/a.qws\r\n"
                                "ProjectHistory1=\r\n"
                                "ProjectHistory2=/w/c.qws\r\n"
                                "ProjectHistory3=\r\n"
                                "ProjectHistory4=\r\n"
                                "ProjectHistory5=\r\n"
                                "NodeAddressLowLimit=3\r\n"
                                "NodeAddressHighLimit=40000\r\n"
                                "AdvancedParameterStore=1\r\n"
                                "DisableNetworkCheck=0\r\n"
                                "Timeout=500\r\n"
                                "\r\n"
                                "[Server]\r\n"
                                "Speed=19200\r\n"
                                "DataBits=7\r\n"
                                "Parity=Odd\r\n"
                                "Port=COM12\r\n"
                                "\r\n"
                                "[DPF]\r\n"
                                "NumberOfRegisteredFiles=0\r\n";

// Works on its own copy and removes the line together with its line end. A line that does not
// match exactly leaves the text unchanged, without any error.
QByteArray Without(QByteArray text, const QByteArray& line)
{
    return text.replace(line + "\r\n", "");
}
} // namespace

void TestRegistrySettings::init()
{
    Folder = std::make_unique<TProgramFolder>();
    Responder = std::make_unique<TScriptedResponder>();
    // Built last, because the folder has to hold the registry file and the responder has to be
    // ready before the windows exist.
    Windows = std::make_unique<TApplicationWindows>(QSize(1024, 768));
    TerminateRequests = 0;
    // Replaces the real end of the program by a count, so the test keeps running after a failed
    // load.
    ProjectDB->RequestTerminate = [this] { ++TerminateRequests; };
}

void TestRegistrySettings::cleanup()
{
    QVERIFY(Responder->AllAnswersUsed());
    // The windows go first, while the responder and the folder they may still use are there.
    Windows.reset();
    Responder.reset();
    Folder.reset();
}

void TestRegistrySettings::WriteRegistry(const QByteArray& text)
{
    // Closed on return by the destructor, so the text is on disk before LoadSettings reads it.
    QFile file(Folder->RegistryPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray TestRegistrySettings::RegistryBytes() const
{
    QFile file(Folder->RegistryPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestRegistrySettings::readsEveryValue()
{
    WriteRegistry(FullRegistry);
    ProjectDB->LoadSettings();
    QCOMPARE(ProjectDB->ServerName, QStringLiteral("srv"));
    QVERIFY(ProjectDB->AutoConnect);
    QCOMPARE(ProjectDB->DebugLevel, 1);
    QCOMPARE(ProjectDB->ProjectHistory[0], QStringLiteral("/w/a.qws"));
    QCOMPARE(ProjectDB->ProjectHistory[2], QStringLiteral("/w/c.qws"));
    QCOMPARE(ProjectDB->NodeAddressLowLimit, qint16(3));
    // A 16-bit setting: 40000 is -25536.
    QCOMPARE(ProjectDB->NodeAddressHighLimit, qint16(-25536));
    QVERIFY(ProjectDB->AdvancedParameterStore);
    QVERIFY(!ProjectDB->DisableNetworkCheck);
    QCOMPARE(CommunicationProperties->TimeoutMs, 500);
    QCOMPARE(CommunicationProperties->BaudRate, 19200);
    QCOMPARE(CommunicationProperties->DataBits, 7);
    QCOMPARE(CommunicationProperties->Parity, QStringLiteral("Odd"));
    QCOMPARE(CommunicationProperties->ComPort, 12);
    QCOMPARE(TerminateRequests, 0);
    QVERIFY(!ProjectDB->SettingsLoadFailed);
    QVERIFY(Responder->Boxes.isEmpty());

    // The limits, used, keep to the node addresses a drive can have.
    QVERIFY(!ProjectDB->IsNodeAddressAccepted(3));   // high limit below the low one: nothing
    // The raw limits may lie outside the node range; the functions narrow them when asked. -5 to
    // 300 becomes 1 to 247, so 0 and 248 are refused although the raw limits would admit them.
    ProjectDB->NodeAddressLowLimit = -5;
    ProjectDB->NodeAddressHighLimit = 300;
    QCOMPARE(ProjectDB->FirstNodeToProbe(), 1);
    QCOMPARE(ProjectDB->LastNodeToProbe(), 247);
    QVERIFY(!ProjectDB->IsNodeAddressAccepted(0));
    QVERIFY(ProjectDB->IsNodeAddressAccepted(247));
    QVERIFY(!ProjectDB->IsNodeAddressAccepted(248));
}

// The port number comes from at most two characters after "COM", trimmed: "COM123" gives "12", and
// "COM 7" gives " 7" and so 7. Whatever yields no number falls back to port 1.
void TestRegistrySettings::portNumberRule_data()
{
    QTest::addColumn<QByteArray>("portLine");
    QTest::addColumn<int>("port");
    QTest::newRow("COM3") << QByteArray("Port=COM3") << 3;
    QTest::newRow("COM12") << QByteArray("Port=COM12") << 12;
    QTest::newRow("COM123 takes two digits") << QByteArray("Port=COM123") << 12;
    QTest::newRow("COM 7, blank trimmed") << QByteArray("Port=COM 7") << 7;
    QTest::newRow("COMX") << QByteArray("Port=COMX") << 1;
    QTest::newRow("COM alone") << QByteArray("Port=COM") << 1;
    QTest::newRow("empty") << QByteArray("Port=") << 1;
    // Unlike a missing Client value, a missing Port is no error: the port is 1 and no box appears.
    QTest::newRow("missing") << QByteArray() << 1;
}

void TestRegistrySettings::portNumberRule()
{
    QFETCH(QByteArray, portLine);
    QByteArray text = FullRegistry;
    // An empty portLine takes the whole line out, which is the "missing" row; the "empty" row
    // keeps "Port=" with nothing behind it.
    text.replace("Port=COM12\r\n", portLine.isEmpty() ? QByteArray() : portLine + "\r\n");
    WriteRegistry(text);
    ProjectDB->LoadSettings();
    QTEST(CommunicationProperties->ComPort, "port");
    QVERIFY(Responder->Boxes.isEmpty());
}

void TestRegistrySettings::missingClientValue()
{
    // AutoConnect is the second value read. Server before it arrives, and the missing line ends
    // the reading of the Client key there.
    WriteRegistry(Without(FullRegistry, "AutoConnect=1"));
    const QByteArray before = RegistryBytes();
    Responder->AnswerBox(platform::mrOk);
    ProjectDB->LoadSettings();

    QCOMPARE(Responder->Boxes.size(), 1);
    QCOMPARE(Responder->Boxes[0].Text, QStringLiteral("Error Opening Registry Key or Reading Registry"));
    QCOMPARE(Responder->Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(Responder->Boxes[0].Icon, platform::TMsgIcon::Error);
    QCOMPARE(TerminateRequests, 1);
    // What comes after the missing value keeps its start value; the Server key is still read.
    QCOMPARE(ProjectDB->ServerName, QStringLiteral("srv"));
    // The file says Debug=1, so 0 shows that the value was not read at all.
    QCOMPARE(ProjectDB->DebugLevel, 0);
    QCOMPARE(ProjectDB->ProjectHistory[0], QString());
    QCOMPARE(ProjectDB->NodeAddressHighLimit, qint16(0));
    QVERIFY(!ProjectDB->AdvancedParameterStore);
    QCOMPARE(CommunicationProperties->BaudRate, 19200);

    // The program ends without writing anything back.
    ProjectDB->SaveSettings();
    QCOMPARE(RegistryBytes(), before);
}

void TestRegistrySettings::missingServerKey()
{
    QByteArray text = FullRegistry;
    // Header and values go together, so the key itself cannot be opened. That brings two boxes,
    // one for the key and one for the failed read, where a missing value brings one.
    text.replace("[Server]\r\nSpeed=19200\r\nDataBits=7\r\nParity=Odd\r\nPort=COM12\r\n", "");
    WriteRegistry(text);
    const QByteArray before = RegistryBytes();
    Responder->AnswerBox(platform::mrOk);
    Responder->AnswerBox(platform::mrOk);
    ProjectDB->LoadSettings();

    QCOMPARE(Responder->Boxes.size(), 2);
    QCOMPARE(Responder->Boxes[0].Caption, QStringLiteral("Quillon+"));
    QCOMPARE(Responder->Boxes[0].Icon, platform::TMsgIcon::None);
    QCOMPARE(Responder->Boxes[1].Caption, QStringLiteral("Error"));
    QCOMPARE(Responder->Boxes[1].Icon, platform::TMsgIcon::Error);
    QCOMPARE(Responder->Boxes[1].Text, QStringLiteral("Error Opening Registry Key or Reading Registry"));
    // The Client key was read in full before the Server key failed.
    QCOMPARE(ProjectDB->DebugLevel, 1);
    QCOMPARE(TerminateRequests, 1);
    ProjectDB->SaveSettings();
    QCOMPARE(RegistryBytes(), before);
}

void TestRegistrySettings::missingRegistryFile()
{
    QVERIFY(QFile::remove(Folder->RegistryPath));
    // With no file at all both keys fail: three boxes have to be answered, and the end of the
    // program is requested twice.
    for (int i = 0; i < 3; ++i)
        Responder->AnswerBox(platform::mrOk);
    ProjectDB->LoadSettings();
    QCOMPARE(Responder->Boxes.size(), 3);
    QCOMPARE(TerminateRequests, 2);
    ProjectDB->SaveSettings();
    // The program never creates its registry.
    QVERIFY(!QFile::exists(Folder->RegistryPath));
}

void TestRegistrySettings::writesBackWhatThePortRunsWith()
{
    WriteRegistry(FullRegistry);
    ProjectDB->LoadSettings();
    // ServerName and DebugLevel are changed here but are not among the values written back; the
    // file keeps "srv" and 1.
    ProjectDB->ServerName = QStringLiteral("other");
    ProjectDB->DebugLevel = 0;
    ProjectDB->AutoConnect = false;
    // The loaded history is a, empty, c, then empties. The new path pushes each down by one, so a
    // is expected at index 1 and c at index 3.
    ProjectDB->AddToProjectHistory(QStringLiteral("/w/new.qws"));
    ProjectDB->NodeAddressLowLimit = -2;
    ProjectDB->DisableNetworkCheck = true;
    // The dialog's fields hold port and time-out; the port itself its line settings.
    CommunicationProperties->ComPort = 4;
    CommunicationProperties->TimeoutMs = 2000;
    // A decoy: the speed saved must be the 38400 set on the port below, not this field.
    CommunicationProperties->BaudRate = 1200;
    CommunicationInterface->SetBaudRate(38400);
    CommunicationInterface->SetDataBits(8);
    CommunicationInterface->SetParity(QStringLiteral("None"));
    ProjectDB->SaveSettings();

    // A fresh store reads the file again, so the checks see what was written and not values held
    // in memory.
    platform::TRegistryStore registry(Folder->RegistryPath);
    QVERIFY(registry.Load());
    QCOMPARE(registry.ReadString("Client", "Server"), QStringLiteral("srv"));
    QCOMPARE(registry.ReadInteger("Client", "Debug"), 1);
    QCOMPARE(registry.ReadInteger("Client", "AutoConnect"), 0);
    QCOMPARE(registry.ReadString("Client", "ProjectHistory0"), QStringLiteral("/w/new.qws"));
    QCOMPARE(registry.ReadString("Client", "ProjectHistory1"), QStringLiteral("/w/a.qws"));
    QCOMPARE(registry.ReadString("Client", "ProjectHistory3"), QStringLiteral("/w/c.qws"));
    // Limits are saved as they are held, without narrowing to the node range. 40000, read as a
    // signed 16-bit value, therefore comes back as -25536.
    QCOMPARE(registry.ReadInteger("Client", "NodeAddressLowLimit"), -2);
    QCOMPARE(registry.ReadInteger("Client", "NodeAddressHighLimit"), -25536);
    QCOMPARE(registry.ReadInteger("Client", "DisableNetworkCheck"), 1);
    QCOMPARE(registry.ReadInteger("Client", "Timeout"), 2000);
    QCOMPARE(registry.ReadInteger("Server", "Speed"), 38400);
    QCOMPARE(registry.ReadInteger("Server", "DataBits"), 8);
    QCOMPARE(registry.ReadString("Server", "Parity"), QStringLiteral("None"));
    QCOMPARE(registry.ReadString("Server", "Port"), QStringLiteral("COM4"));
    // The DPF key takes no part in saving and must survive the rewrite of the file.
    QCOMPARE(registry.ReadInteger("DPF", "NumberOfRegisteredFiles"), 0);
    QVERIFY(Responder->Boxes.isEmpty());
}

void TestRegistrySettings::saveWithoutClientKeyStillWritesServer()
{
    WriteRegistry(FullRegistry);
    ProjectDB->LoadSettings();
    QByteArray text = FullRegistry;
    const qsizetype server = text.indexOf("[Server]");
    // The Client key disappears after a successful load, so saving is allowed but finds one of its
    // two keys gone.
    WriteRegistry(text.mid(server));
    CommunicationProperties->ComPort = 9;
    Responder->AnswerBox(platform::mrOk);
    Responder->AnswerBox(platform::mrOk);
    ProjectDB->SaveSettings();

    QCOMPARE(Responder->Boxes.size(), 2);
    QCOMPARE(Responder->Boxes[0].Caption, QStringLiteral("Quillon+"));
    QCOMPARE(Responder->Boxes[1].Caption, QStringLiteral("Error"));
    platform::TRegistryStore registry(Folder->RegistryPath);
    QVERIFY(registry.Load());
    // Saving reports the missing key and does not create it; the Server key is still written, with
    // the port set above.
    QVERIFY(!registry.HasSection("Client"));
    QCOMPARE(registry.ReadString("Server", "Port"), QStringLiteral("COM9"));
}

QTEST_MAIN(TestRegistrySettings)
#include "test_registry_settings.moc"
