#include "QuillonAboutBox.h"

#include "Dialogs.h"
#include "ErrorBoxes.h"
#include "PictureFile.h"
#include "TextConstants.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

TQuillonAboutBox* QuillonAboutBox = nullptr;

namespace {

const QString UnableToOpenBrowser = QStringLiteral("Unable to open web browser.");

// Layout of the design: the panel fills the client area above the OK button.
constexpr int Margin = 8;
// The panel spans 8 to 264 from the top, so the OK button starts at 8 + 256 + 12 = 276.
constexpr int PanelHeight = 256;
constexpr int IconSize = 96;

QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps Qt from guessing at rich text, so markup characters in a string appear as
    // typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// QUILLON_VERSION has to be a string literal, because QStringLiteral accepts nothing else.
TQuillonAboutBox::TQuillonAboutBox(QWidget* parent)
    : platform::TModalForm(parent), FileVersion(QStringLiteral(QUILLON_VERSION))
{
    setObjectName(QStringLiteral("QuillonAboutBox"));
    setFixedSize(DesignClientWidth, DesignClientHeight);

    AboutPanel = new QFrame(this);
    AboutPanel->setObjectName(QStringLiteral("AboutPanel"));
    AboutPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    AboutPanel->setGeometry(Margin, Margin, DesignClientWidth - 2 * Margin, PanelHeight);

    ProgramIcon = new QLabel(AboutPanel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // The logo is stretched to the 96 pixel square whatever its own size or proportions.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setGeometry((AboutPanel->width() - IconSize) / 2, 12, IconSize, IconSize);

    ProductName = MakeLabel(AboutPanel, "ProductName");
    Version = MakeLabel(AboutPanel, "Version");
    QFont bold = Version->font();
    bold.setBold(true);
    Version->setFont(bold);
    Copyright = MakeLabel(AboutPanel, "Copyright");
    ProductURL = MakeLabel(AboutPanel, "ProductURL");
    // One line, one link: reached with Tab and opened with Enter or Space too.
    ProductURL->setWordWrap(false);
    ProductURL->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    ProductURL->setCursor(Qt::PointingHandCursor);
    ProductURL->setFocusPolicy(Qt::StrongFocus);
    // QLabel has no clicked signal, so its mouse and key events are caught in eventFilter.
    ProductURL->installEventFilter(this);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry((DesignClientWidth - 75) / 2, Margin + PanelHeight + 12, 75, 25);
    BindButton(OKButton, platform::mrOk);
}

// "2.1" gives "Version 2.1"; an empty version gives an empty text instead of a bare prefix.
QString TQuillonAboutBox::VersionText(const QString& fileVersion)
{
    return fileVersion.isEmpty() ? QString() : QStringLiteral("Version ") + fileVersion;
}

void TQuillonAboutBox::showEvent(QShowEvent* event)
{
    FormShow();
    platform::TModalForm::showEvent(event);
}

void TQuillonAboutBox::FormShow()
{
    setWindowTitle(QStringLiteral("About ") + txt::MainCaption);
    CentreOnScreen();

    // A picture that cannot be read leaves the one shown before.
    const QPixmap logo = LoadPictureOrReport(GraphicsPath + txt::LogoFile);
    if (!logo.isNull())
        ProgramIcon->setPixmap(logo);

    ProductName->setText(txt::MainCaption);
    // Tops are pixels within the panel; the icon ends at 12 + 96 = 108, above this first label.
    CentreInPanel(ProductName, 124);
    Version->setText(VersionText(FileVersion));
    CentreInPanel(Version, 150);
    Copyright->setText(txt::MakerNotice);
    CentreInPanel(Copyright, 180);
    ProductURL->setText(txt::MakerWebAddress);
    ProductURL->setAccessibleName(txt::MakerWebAddress);
    ProductURL->setAccessibleDescription(QStringLiteral("Link"));
    CentreInPanel(ProductURL, 210);
}

// Call after the text and font are set, since the label's size is taken from them. With a panel
// 300 wide, a 100 wide label lands at x = 100. Only a word-wrapping label is narrowed to the room
// between the margins and grows in height instead.
void TQuillonAboutBox::CentreInPanel(QLabel* label, int top)
{
    label->adjustSize();
    const int room = AboutPanel->width() - 2 * Margin;
    if (label->width() > room && label->wordWrap())
        label->resize(room, label->heightForWidth(room));
    label->move((AboutPanel->width() - label->width()) / 2, top);
}

void TQuillonAboutBox::ProductURLClick()
{
    if (!platform::OpenWebAddress(ProductURL->text()))
        ShowErrorBox(UnableToOpenBrowser);
}

// Returning true ends the handling of a left release or an opening key; other events, Tab among
// them, go on to the base class.
bool TQuillonAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ProductURL && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ProductURLClick();
        return true;
    }
    if (watched == ProductURL && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            ProductURLClick();
            return true;
        }
    }
    return platform::TModalForm::eventFilter(watched, event);
}
