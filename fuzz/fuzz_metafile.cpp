// Loads arbitrary bytes as a metafile picture and, when they pass the checks, plays them and lists
// their records.
#include "platform/core/errors.h"
#include "platform/graphics/emfdump.h"
#include "platform/graphics/metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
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
    // Played onto a page-sized target, as a report page is shown at 96 pixels per inch, so that a picture
    // that costs too much to play shows up as a slow input under libFuzzer's time limit.
    constexpr int PageW = 794, PageH = 1123;
    if (M.Width() <= 0 || M.Height() <= 0)
        return 0;
    const double Scale = std::min({1.0, double(PageW) / M.Width(), double(PageH) / M.Height()});
    const int W = std::max(1, int(M.Width() * Scale)), H = std::max(1, int(M.Height() * Scale));
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    M.Play(P, QRectF(0, 0, W, H));
    return 0;
}
