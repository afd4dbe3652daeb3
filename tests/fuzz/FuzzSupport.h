#pragma once
// What the fuzz targets share: taking typed values off the front of an input,
// a headless application, a responder that answers every modal interaction
// as a user closing it would, and the check that stops a run on a finding.
#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The widget helpers, for targets that link the window libraries.
#if __has_include(<QApplication>)
#define QUILLON_FUZZ_WIDGETS 1
#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#endif

// A broken invariant: reported like a crash, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// The input read from the front; past the end every value is 0.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : Data(data), Size(size) {}

    quint8 Byte() { return Offset < Size ? Data[Offset++] : 0; }
    quint16 Word()
    {
        const quint16 high = Byte();
        return quint16(high << 8 | Byte());
    }
    bool Empty() const { return Offset >= Size; }
    // Up to count bytes (all that is left when count is negative).
    QByteArray Bytes(qsizetype count = -1)
    {
        const size_t left = Size - Offset;
        const size_t n = count < 0 ? left : qMin(left, size_t(count));
        const QByteArray bytes(reinterpret_cast<const char*>(Data + Offset), qsizetype(n));
        Offset += n;
        return bytes;
    }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Offset = 0;
};

#ifdef QUILLON_FUZZ_WIDGETS
// The application of a target that needs widgets, headless; made once.
inline void EnsureFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
}

// Every message box is closed (Cancel, No or OK, whichever it has, in that
// order), every dialog cancelled, every chooser left without a file.
class TClosingResponder : public platform::IModalResponder {
public:
    TClosingResponder() { platform::SetModalResponder(this); }
    ~TClosingResponder() override { platform::SetModalResponder(nullptr); }
    TClosingResponder(const TClosingResponder&) = delete;
    TClosingResponder& operator=(const TClosingResponder&) = delete;

    int Boxes = 0;

    int MessageBox(const QString&, const QString&, platform::TMsgIcon, int buttons) override
    {
        ++Boxes;
        return (buttons & platform::mbCancel) ? platform::mrCancel
             : (buttons & platform::mbNo)     ? platform::mrNo
                                              : platform::mrOk;
    }
    void RunModal(QDialog* dialog) override { dialog->done(platform::mrCancel); }
    QString ChooseFile(const platform::TFileDialogRequest&) override { return {}; }
    bool OpenDocument(const QString&) override { return false; }
    bool ShowHelp(const QString&, int) override { return false; }
};
#endif
