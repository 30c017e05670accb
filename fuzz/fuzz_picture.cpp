// Fuzzes the picture path of the image controls: arbitrary bytes as a picture (PNG, JPEG, BMP, SVG or
// none) are read, drawn into a page both whole and cut to a smaller box, and the page is checked as a
// stored page is when it is loaded again and played. No input may crash, hang or take memory without
// bound; a picture that cannot be used must say why.
#include "controls/picturedata.h"
#include "platform/core/errors.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace folio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static QGuiApplication* App = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int Argc = 1;
        static char Name[] = "fuzz_picture";
        static char* Argv[] = {Name, nullptr};
        return new QGuiApplication(Argc, Argv);
    }();
    Q_UNUSED(App);
    TQRPictureData Picture;
    Picture.Read(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    if (!Picture.Usable()) {
        if (Size > 0 && Picture.Error().isEmpty()) {
            std::fprintf(stderr, "a picture that cannot be used gave no reason\n");
            std::abort();
        }
        return 0;
    }
    TMetafile Page;
    Page.SetWidth(794);
    Page.SetHeight(1123);
    {
        TMetafileCanvas Canvas(&Page);
        const QRect Box(100, 100, 200, 150);
        // Whole and stretched, then at its own size cut to the box.
        Picture.Draw(Canvas, QRectF(Box), Box);
        const QSize S = Picture.PixelSize();
        Picture.Draw(Canvas, QRectF(QPointF(50, 400), QSizeF(S.width(), S.height())),
                     QRect(100, 450, 120, 80));
    }
    TMetafile Loaded;
    try {
        Loaded.LoadFromBytes(Page.SaveToBytes());
    } catch (const EPlatformError& E) {
        std::fprintf(stderr, "a page with a picture fails its own check: %s\n", E.what());
        std::abort();
    }
    QImage Img(397, 562, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    Loaded.Play(P, QRectF(0, 0, Img.width(), Img.height()));
    return 0;
}
