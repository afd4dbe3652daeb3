#include "QuillonMainForm.h"

#include "DeviceType.h"
#include "ErrorBoxes.h"
#include "Dialogs.h"
#include "MainWindowToolHost.h"
#include "Paths.h"
#include "ProjectDatabase.h"
#include "QuillonAboutBox.h"
#include "QuillonDeviceForm.h"
#include "TextConstants.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

TQuillonMainForm* QuillonMainForm = nullptr;

namespace {
const char* const ImageIndexProperty = "ImageIndex";
const QString NotEnoughResources = QStringLiteral("System does not have enough Resources to run application");
const QString CannotLoadToolbarBitmaps = QStringLiteral("Cannot load toolbar bitmaps!");
// The margin the drive-window grid keeps inside the client area.
constexpr int GridMargin = 16;
} // namespace

TQuillonMainForm::TQuillonMainForm(QWidget* parent, std::optional<QSize> screenSize) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("QuillonMainForm"));
    QuillonMainForm = this;
    ToolHost = new TMainWindowToolHost(*this);

    MDIClient = new QMdiArea(this);
    MDIClient->setObjectName(QStringLiteral("MDIClient"));
    // Drives beyond the visible grid lie below it; the client area scrolls to them.
    MDIClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIClient->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MDIClient);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The grip would take the room the port settings need in panel 2; the
    // window frame resizes as well.
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setTextFormat(Qt::PlainText);
        // The last panel reaches to the right edge, as status bars draw their
        // last panel, so the port settings are never cut off.
        const bool last = i == 2;
        if (last)
            StatusPanels[i]->setMinimumWidth(50);
        else
            StatusPanels[i]->setFixedWidth(50);
        StatusBar->addWidget(StatusPanels[i], last ? 1 : 0);
    }
    setStatusBar(StatusBar);

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setFixedHeight(ToolBarHeight);
    ToolBar2->setIconSize(ImageSize);
    NewProjToolButton = AddToolButton("NewProjToolButton", 0);
    OpenProjToolButton = AddToolButton("OpenProjToolButton", 1);
    SaveProjToolButton = AddToolButton("SaveProjToolButton", 2);
    ToolBar2->addSeparator();
    AddDeviceToolButton = AddToolButton("AddDeviceToolButton", 3);
    RemoveDeviceToolButton = AddToolButton("RemoveDeviceToolButton", 4);
    DevicePropToolButton = AddToolButton("DevicePropToolButton", 5);
    ToolBar2->addSeparator();
    OnlineProgToolButton = AddToolButton("OnlineProgToolButton", 6);
    addToolBar(Qt::TopToolBarArea, ToolBar2);
    CreateMenus();
    InstallDriveCommands();
    ReadDPFRegistryStep = [] {
        if (ProjectDB)
            ProjectDB->ReadDPFRegistry();
    };

    resize(DesignWidth, DesignHeight);
    FormCreate(screenSize);
}

TQuillonMainForm::~TQuillonMainForm()
{
    FormDestroy();
    if (QuillonMainForm == this)
        QuillonMainForm = nullptr;
}

QToolButton* TQuillonMainForm::AddToolButton(const char* name, int designImageIndex)
{
    auto* button = new QToolButton(ToolBar2);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(45, 40);
    button->setProperty(ImageIndexProperty, designImageIndex);
    ToolBar2->addWidget(button);
    return button;
}

int TQuillonMainForm::ImageIndex(const QToolButton* button)
{
    return button->property(ImageIndexProperty).toInt();
}

void TQuillonMainForm::SetImageIndex(QToolButton* button, int index)
{
    button->setProperty(ImageIndexProperty, index);
    if (index >= 0 && index < int(ToolBarImageList.size()))
        button->setIcon(QIcon(ToolBarImageList[size_t(index)]));
}

void TQuillonMainForm::FormCreate(std::optional<QSize> screenSize)
{
    GraphicsPath = platform::FolderPath(platform::ProgramFolder(), txt::GraphicsFolder);
    WorkspacePath = platform::FolderPath(platform::ProgramFolder(), txt::WorkspaceFolder);
    DPFPath = platform::FolderPath(platform::ProgramFolder(), txt::DPFFolder);
    ParameterSetsPath = platform::FolderPath(platform::ProgramFolder(), txt::ParameterSetsFolder);
    HelpFilesPath = platform::FolderPath(platform::ProgramFolder(), txt::HelpFilesFolder);
    HTMLReportsPath = platform::FolderPath(platform::ProgramFolder(), txt::HTMLReportsFolder);

    try {
        ProjectDB = new TProjectDatabase;
        ProjectDB->Windows = this;
    } catch (const std::bad_alloc&) {
        ShowErrorBox(NotEnoughResources);
        QCoreApplication::exit(1);
    }

    // The window still has its design size here, so the panels always get 509 and 72.
    StatusPanels[0]->setFixedWidth(width() * 7 / 10);
    StatusPanels[1]->setFixedWidth(width() / 10);

    QSize screen = screenSize.value_or(QSize());
    if (!screenSize) {
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            screen = primary->size();
    }
    InitLayout(screen);
}

void TQuillonMainForm::InitLayout(const QSize& screenSize)
{
    // Single-precision factors, the product in extended precision, truncated.
    const int w = int(static_cast<long double>(screenSize.width()) * txt::MainWidthRatio);
    const int h = int(static_cast<long double>(screenSize.height()) * txt::MainHeightRatio);
    resize(w, h);
    move((screenSize.width() - w) / 2, (screenSize.height() - h) / 2);

    // The client area is the window below its menu bar; the grid of three
    // columns and two rows lies between the tool bar and the status bar.
    const QWidget* menu = menuWidget();
    const int clientHeight = h - (menu && !menu->isHidden() ? menu->sizeHint().height() : 0);
    DeviceWindowWidth = (w - GridMargin) / 3;
    DeviceWindowHeight = (clientHeight - ToolBarHeight - StatusBar->sizeHint().height() - GridMargin) / 2;

    const QString iconPath = GraphicsPath + txt::IconFile;
    if (QFileInfo(iconPath).isFile()) {
        const QIcon icon(iconPath);
        QApplication::setWindowIcon(icon);
        setWindowIcon(icon);
    } else {
        ShowErrorBox(txt::CannotOpenFile + iconPath);
    }
    LoadToolbarBitmaps();
}

void TQuillonMainForm::LoadToolbarBitmaps()
{
    enum class TTarget { Button, Offline, Online };
    struct TRow {
        const QString& File;
        QToolButton* Button;
        TTarget Target;
    };
    const TRow rows[] = {
        {txt::NewBitmap, NewProjToolButton, TTarget::Button},
        {txt::OpenBitmap, OpenProjToolButton, TTarget::Button},
        {txt::SaveBitmap, SaveProjToolButton, TTarget::Button},
        {txt::AddDriveBitmap, AddDeviceToolButton, TTarget::Button},
        {txt::RemoveDriveBitmap, RemoveDeviceToolButton, TTarget::Button},
        {txt::DevicePropertiesBitmap, DevicePropToolButton, TTarget::Button},
        {txt::OfflineBitmap, OnlineProgToolButton, TTarget::Offline},
        {txt::OnlineBitmap, nullptr, TTarget::Online},
    };
    for (const TRow& row : rows) {
        const QString path = GraphicsPath + row.File;
        // A missing file leaves its button as it is; the next files get the
        // following indexes.
        if (!QFileInfo(path).isFile()) {
            ShowErrorBox(txt::CannotOpenFile + path);
            continue;
        }
        QPixmap bitmap;
        if (!bitmap.load(path)) {
            ShowErrorBox(CannotLoadToolbarBitmaps);
            return;
        }
        ToolBarImageList.push_back(bitmap);
        const int index = int(ToolBarImageList.size()) - 1;
        switch (row.Target) {
        case TTarget::Button: SetImageIndex(row.Button, index); break;
        case TTarget::Offline:
            OfflineImageIndex = index;
            SetImageIndex(row.Button, index);   // the program starts offline
            break;
        case TTarget::Online: OnlineImageIndex = index; break;
        }
    }
}

bool TQuillonMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

void TQuillonMainForm::FormActivate()
{
    if (FirstActivationDone || !ProjectDB)
        return;
    // Set first: the modal windows of the start-up sequence hand the
    // activation back to this window when they close, which must not start
    // the sequence a second time.
    FirstActivationDone = true;
    ProjectDB->LoadSettings();
    if (ReadDPFRegistryStep)
        ReadDPFRegistryStep();
    ProjectDB->Connected = true;
    UpdateCaption();
    UpdateMenuState();
    if (StartupSequenceStep)
        StartupSequenceStep();
}

void TQuillonMainForm::FormDestroy()
{
    // Drive windows go before the store: their closing takes them out of its
    // slots and drops the monitor entries that point into them.
    if (MDIClient) {
        const QList<QMdiSubWindow*> windows = MDIClient->subWindowList();
        for (QMdiSubWindow* window : windows)
            delete window;
    }
    delete ProjectDB;
    ProjectDB = nullptr;
}

void TQuillonMainForm::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery()) {
        if (ToolWindows.ProgramEnding)
            ToolWindows.ProgramEnding();
        event->accept();
    } else
        event->ignore();
}

TQuillonDeviceForm* TQuillonMainForm::CreateDeviceWindow(const TDeviceType& Drive)
{
    // Loaded before the window exists: a file that raises leaves no window behind.
    ProjectDB->EnsureDPFLoaded(Drive.DPFFileName);

    auto* form = new TQuillonDeviceForm;
    // Single border with only the minimise button: no close box, no system menu.
    MDIClient->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                      | Qt::WindowMinimizeButtonHint);
    form->FormCreate(QSize(DeviceWindowWidth, DeviceWindowHeight));
    form->Device->Set(Drive.Name, Drive.NodeAddress, Drive.DPFFileName, Drive.Description);
    form->UpdateCaption();
    form->UpdateDescription();
    // Label, definition, the definition's codes (not the caller's), a buffer
    // of defaults and the picture, as for a drive whose DPF file changes.
    ChangeDeviceDPF(form, Drive.DPFFileName);
    return form;
}

void TQuillonMainForm::PositionDeviceWindow(int Slot)
{
    if (!ProjectDB || Slot < 0 || Slot >= ProjectDB->DeviceCount)
        return;
    TQuillonDeviceForm* form = ProjectDB->DeviceForms[size_t(Slot)];
    if (form)
        form->MoveTo((Slot % 3) * DeviceWindowWidth, (Slot / 3) * DeviceWindowHeight);
}

void TQuillonMainForm::SetStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 3)
        StatusPanels[panel]->setText(text);
}

QString TQuillonMainForm::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? StatusPanels[panel]->text() : QString();
}

void TQuillonMainForm::HelpAboutExecute()
{
    if (QuillonAboutBox)
        QuillonAboutBox->ShowModal();
}
