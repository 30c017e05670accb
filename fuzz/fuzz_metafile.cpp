// Loads arbitrary bytes as a metafile picture and, when they pass the checks, plays them and lists
// their records.
#include "platform/graphics/emfdump.h"
#include "platform/core/errors.h"
#include "platform/graphics/metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>

using namespace folio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static QGuiApplication* App = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int Argc = 1;
        static char Name[] = "fuzz_metafile";
        static char* Argv[] = {Name, nullptr};
        return new QGuiApplication(Argc, Argv);
    }();
    Q_UNUSED(App);
    TMetafile M;
    try {
        M.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    } catch (const EPlatformError&) {
        return 0;
    }
    EmfDump(M);
    // A small fixed target keeps each run fast whatever size the picture claims.
    QImage Img(64, 64, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    M.Play(P, QRectF(0, 0, 64, 64));
    return 0;
}
