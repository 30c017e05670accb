// TPictureDecoder: PNG through libpng's collecting error handlers, JPEG and BMP through Qt (JPEG's plugin
// quiet).
#include "platform/graphics/picturedecoder.h"

#include "platform/graphics/imagealloc.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <png.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace folio {

namespace {

QLoggingCategory::CategoryFilter GPreviousFilter = nullptr;

// Qt's JPEG plugin reports every damaged file under its own category before the reader fails; the failure
// is what we report, so the plugin's messages are switched off. A category filter is installed once and
// is consulted by Qt under its own lock, so it holds for every thread, unlike a message handler swapped
// around one call. Other categories keep what the previous filter (QT_LOGGING_RULES and the defaults) says.
void QuietImagePlugins(QLoggingCategory* Category)
{
    if (GPreviousFilter)
        GPreviousFilter(Category);
    if (qstrcmp(Category->categoryName(), "qt.gui.imageio.jpeg") == 0) {
        Category->setEnabled(QtDebugMsg, false);
        Category->setEnabled(QtInfoMsg, false);
        Category->setEnabled(QtWarningMsg, false);
    }
}

void InstallQuietFilter()
{
    static std::once_flag Once;
    std::call_once(Once, [] { GPreviousFilter = QLoggingCategory::installFilter(QuietImagePlugins); });
}

// libpng's simplified reader: its errors and warnings land in the image's message, never on stderr.
struct TPngImage
{
    png_image Image{};
    TPngImage() { Image.version = PNG_IMAGE_VERSION; }
    ~TPngImage() { png_image_free(&Image); }
    TPngImage(const TPngImage&) = delete;
    TPngImage& operator=(const TPngImage&) = delete;
    QString Message() const { return QString::fromLatin1(Image.message).trimmed(); }
};

const char* QtFormat(TPictureDecoder::TKind Kind)
{
    return Kind == TPictureDecoder::pkJpeg ? "JPEG" : "BMP";
}

QString Unreadable(const QString& Why)
{
    return Why.isEmpty() ? QStringLiteral("the data cannot be read") : Why;
}

} // namespace

TPictureDecoder::TPictureDecoder(const QByteArray& Bytes, TKind Kind) : FBytes(Bytes), FKind(Kind) {}

QSize TPictureDecoder::Size()
{
    FError.clear();
    if (FKind == pkPng) {
        TPngImage Png;
        if (!png_image_begin_read_from_memory(&Png.Image, FBytes.constData(), size_t(FBytes.size()))) {
            FError = Unreadable(Png.Message());
            return QSize();
        }
        if (Png.Image.width > quint32(INT_MAX) || Png.Image.height > quint32(INT_MAX)) {
            FError = QStringLiteral("size %1 x %2 invalid").arg(Png.Image.width).arg(Png.Image.height);
            return QSize();
        }
        return QSize(int(Png.Image.width), int(Png.Image.height));
    }
    InstallQuietFilter();
    QBuffer Buffer(&FBytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, QtFormat(FKind));
    const QSize S = Reader.size();
    if (!S.isValid())
        FError = QStringLiteral("its header gives no size");
    return S;
}

QImage TPictureDecoder::Read(qint64 MaxPixels)
{
    if (MaxPixels < 0)
        MaxPixels = MaxImageBytes / 4;
    FError.clear();
    const QSize S = Size();
    if (!S.isValid())
        return QImage();
    if (qint64(S.width()) * S.height() > MaxPixels) {
        FError = QStringLiteral("%1 x %2 pixels are more than the %3 it may have")
                     .arg(S.width())
                     .arg(S.height())
                     .arg(MaxPixels);
        return QImage();
    }
    if (FKind != pkPng) {
        QBuffer Buffer(&FBytes);
        Buffer.open(QIODevice::ReadOnly);
        QImageReader Reader(&Buffer, QtFormat(FKind));
        Reader.setAllocationLimit(int(std::min<qint64>(MaxPixels * 4 / (1 << 20) + 1, 1 << 20)));
        QImage Out;
        if (!Reader.read(&Out) || Out.isNull()) {
            FError = Unreadable(Reader.errorString());
            return QImage();
        }
        return Out;
    }
    TPngImage Png;
    if (!png_image_begin_read_from_memory(&Png.Image, FBytes.constData(), size_t(FBytes.size()))) {
        FError = Unreadable(Png.Message());
        return QImage();
    }
    // Four bytes a pixel in the order Qt's 32-bit formats keep in memory (the row stride counts these
    // one-byte components); an opaque picture gets its alpha filled with 255, which is what RGB32 wants.
    const bool Alpha = (Png.Image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    Png.Image.format = PNG_FORMAT_BGRA;
#else
    Png.Image.format = PNG_FORMAT_ARGB;
#endif
    QImage Out(S, Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (Out.isNull()) {
        FError = QStringLiteral("%1 x %2 pixels cannot be held in memory").arg(S.width()).arg(S.height());
        return QImage();
    }
    if (!png_image_finish_read(&Png.Image, nullptr, Out.bits(), png_int_32(Out.bytesPerLine()), nullptr)) {
        FError = Unreadable(Png.Message());
        return QImage();
    }
    return Out;
}

} // namespace folio
