// Draws the program's own pictures into a folder (resources/Graphics).
// Built and run by make_pictures.sh; the results are committed.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Steel(0x2B, 0x4C, 0x6F);
const QColor Amber(0xF2, 0xA9, 0x00);
const QColor Panel(0xD8, 0xDE, 0xE6);

QImage Canvas(int w, int h, QColor background = Qt::white)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before anything is
    // drawn.
    image.fill(background);
    return image;
}

// A drive cabinet seen from the front: housing, display, keypad.
void DrawDrive(QPainter& p, QRectF r)
{
    // Measures are shares of r, so one drawing serves every size: the outline is 5 pixels wide at
    // width 150 and about 0.7 at width 20. The painter's pen and brush stay changed afterwards.
    p.setPen(QPen(Steel.darker(140), r.width() / 30));
    p.setBrush(Panel);
    p.drawRoundedRect(r, r.width() / 10, r.width() / 10);
    const QRectF display(r.left() + r.width() * 0.18, r.top() + r.height() * 0.12, r.width() * 0.64, r.height() * 0.22);
    p.setBrush(QColor(0x1E, 0x3A, 0x22));
    p.drawRect(display);
    p.setBrush(Amber);
    // The diameter comes from the width in both directions, which keeps the keys round in a tall
    // cabinet. At width 150 a key is 21 wide and the columns are 33 apart, leaving gaps of 12.
    const qreal key = r.width() * 0.14;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QRectF(r.left() + r.width() * (0.2 + col * 0.22), r.top() + r.height() * (0.48 + row * 0.2), key, key));
}

void Sign(QPainter& p, QRectF r, bool plus, QColor color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(r);
    p.setBrush(Qt::white);
    // Bars are a fifth of the disc thick and stop a fifth short of its edge: at width 14 they are
    // 2.8 thick and 8.4 long.
    const qreal t = r.width() / 5;
    p.drawRect(QRectF(r.left() + t, r.center().y() - t / 2, r.width() - 2 * t, t));
    if (plus)
        p.drawRect(QRectF(r.center().x() - t / 2, r.top() + t, t, r.height() - 2 * t));
}

// Gives the toolbar pictures the same size, grey ground and smoothing, so that draw only has to
// paint within 38 by 34.
QImage Toolbar(const std::function<void(QPainter&)>& draw)
{
    QImage image = Canvas(38, 34, QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// Draws the same body, pins and cable for both states, then a black stroke at the right when
// offline or a socket when online. The colour changes as well.
void Plug(QPainter& p, bool online)
{
    const QColor c = online ? QColor(0x1F, 0x9D, 0x3A) : QColor(0xB0, 0x20, 0x20);
    p.setPen(QPen(c.darker(130), 2));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(6, 10, 14, 14), 3, 3);
    p.drawRect(QRectF(20, 13, 6, 2));
    p.drawRect(QRectF(20, 19, 6, 2));
    p.setPen(QPen(c.darker(130), 3));
    p.drawLine(QPointF(2, 17), QPointF(6, 17));
    if (!online) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(28, 8), QPointF(36, 26));
    } else {
        // The socket is outlined with the 3 wide pen left from the cable.
        p.setBrush(c.lighter(130));
        p.drawRect(QRectF(30, 11, 5, 12));
    }
}

void Text(QPainter& p, QRectF r, const QString& text, int pixelSize, QColor color, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the lettering in proportion to the picture, whatever the screen
    // resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

bool Save(const QImage& image, const QString& path, const char* format)
{
    // The format is passed explicitly; the quality of 90 matters for the JPG pictures.
    if (!image.save(path, format, 90)) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before Text runs, because Qt needs the application object for fonts.
    QGuiApplication app(argc, argv);
    // The folder must already exist, as saving an image does not create it.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // Each result is joined with &=, which still evaluates the right side, so one failed picture
    // does not stop the others.
    bool ok = true;

    ok &= Save(Toolbar([](QPainter& p) {
        p.setPen(QPen(Steel, 1.5));
        p.setBrush(Qt::white);
        QPainterPath page;
        page.moveTo(11, 4); page.lineTo(23, 4); page.lineTo(28, 9); page.lineTo(28, 30); page.lineTo(11, 30); page.closeSubpath();
        p.drawPath(page);
        // Drawn last so that it lies over the lower right corner of the page.
        Sign(p, QRectF(22, 18, 13, 13), true, Amber);
    }), out.filePath(QStringLiteral("New.bmp")), "BMP");
    ok &= Save(Toolbar([](QPainter& p) {
        p.setPen(QPen(Amber.darker(150), 1.5));
        p.setBrush(Amber);
        p.drawRect(QRectF(5, 10, 26, 18));
        p.setBrush(Amber.lighter(130));
        QPainterPath lid;
        // The lid shares its lower edge with the folder behind it, from 5 to 31, and its top edge
        // is shifted 4 to the right, so the folder looks open.
        lid.moveTo(9, 15); lid.lineTo(35, 15); lid.lineTo(31, 28); lid.lineTo(5, 28); lid.closeSubpath();
        p.drawPath(lid);
    }), out.filePath(QStringLiteral("Open.bmp")), "BMP");
    ok &= Save(Toolbar([](QPainter& p) {
        p.setPen(QPen(Steel.darker(130), 1.5));
        p.setBrush(Steel);
        p.drawRoundedRect(QRectF(7, 4, 24, 26), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 6, 16, 9));
        p.setBrush(Panel);
        p.drawRect(QRectF(12, 20, 14, 10));
    }), out.filePath(QStringLiteral("Save.bmp")), "BMP");
    ok &= Save(Toolbar([](QPainter& p) {
        DrawDrive(p, QRectF(5, 3, 20, 28));
        Sign(p, QRectF(21, 17, 14, 14), true, QColor(0x1F, 0x9D, 0x3A));
    }), out.filePath(QStringLiteral("KPXadd.bmp")), "BMP");
    ok &= Save(Toolbar([](QPainter& p) {
        DrawDrive(p, QRectF(5, 3, 20, 28));
        Sign(p, QRectF(21, 17, 14, 14), false, QColor(0xB0, 0x20, 0x20));
    }), out.filePath(QStringLiteral("KPXsub.bmp")), "BMP");
    ok &= Save(Toolbar([](QPainter& p) {
        DrawDrive(p, QRectF(5, 3, 20, 28));
        p.setPen(QPen(Steel, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 30), QPointF(33, 19));
        // DrawDrive leaves the amber brush set; without this the ring would be filled.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(30, 12, 7, 7));
    }), out.filePath(QStringLiteral("KPX_DeviceProperties.bmp")), "BMP");
    ok &= Save(Toolbar([](QPainter& p) { Plug(p, false); }), out.filePath(QStringLiteral("Offlinebutton.bmp")), "BMP");
    ok &= Save(Toolbar([](QPainter& p) { Plug(p, true); }), out.filePath(QStringLiteral("Onlinebutton.bmp")), "BMP");

    {
        QImage icon(32, 32, QImage::Format_ARGB32);
        // The corners outside the rounded square stay transparent, which is why the icon has an
        // alpha format and does not use Canvas.
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Steel);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        Text(p, QRectF(0, 0, 32, 32), QStringLiteral("Q"), 24, Amber);
        // The painter is finished before the image is saved.
        p.end();
        ok &= Save(icon, out.filePath(QStringLiteral("HelmarkIcon.ico")), "ICO");
    }
    {
        QImage logo = Canvas(320, 240);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Steel);
        p.drawRect(QRectF(0, 170, 320, 70));
        p.setBrush(Amber);
        // The stripe ends at 164 + 6 = 170, exactly where the band begins.
        p.drawRect(QRectF(0, 164, 320, 6));
        Text(p, QRectF(0, 40, 320, 90), QStringLiteral("HELMARK"), 54, Steel);
        Text(p, QRectF(0, 170, 320, 70), QStringLiteral("AC Drives"), 26, Qt::white, false);
        p.end();
        ok &= Save(logo, out.filePath(QStringLiteral("HelmarkLogo.jpg")), "JPG");
    }
    {
        QImage splash = Canvas(600, 400);
        QPainter p(&splash);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs over the full height of 400, light at the top and dark at the bottom.
        QLinearGradient sky(0, 0, 0, 400);
        sky.setColorAt(0, Steel.lighter(140));
        sky.setColorAt(1, Steel.darker(160));
        p.fillRect(splash.rect(), sky);
        DrawDrive(p, QRectF(60, 90, 150, 220));
        // The drive ends at 60 + 150 = 210, so the texts start at 220 to stay clear of it.
        Text(p, QRectF(220, 110, 360, 100), QStringLiteral("Quillon Pro"), 58, Qt::white);
        Text(p, QRectF(220, 200, 360, 40), QStringLiteral("Drive set-up and diagnostics"), 22, Amber, false);
        Text(p, QRectF(220, 330, 360, 40), QStringLiteral("Helmark"), 20, Qt::white, false);
        p.end();
        ok &= Save(splash, out.filePath(QStringLiteral("QuillonSplash.jpg")), "JPG");
    }
    {
        QImage drive = Canvas(300, 300);
        QPainter p(&drive);
        p.setRenderHint(QPainter::Antialiasing);
        // Margins of 75 on both sides centre the drive in 300; it ends at 260, just above the
        // caption at 262.
        DrawDrive(p, QRectF(75, 20, 150, 240));
        Text(p, QRectF(0, 262, 300, 34), QStringLiteral("HX200"), 24, Steel);
        p.end();
        ok &= Save(drive, out.filePath(QStringLiteral("HX200.jpg")), "JPG");
    }
    // A non-zero exit code tells the calling script that at least one picture was not written.
    return ok ? 0 : 1;
}
