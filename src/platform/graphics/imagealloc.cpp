/*
 * Makes white RGB32 images whose size comes from outside input, and formats byte counts for its
 * messages. A size that has no area, is too large or cannot be allocated is refused with a
 * readable message.
 */
#include "platform/graphics/imagealloc.h"

#include "platform/core/errors.h"

#include <cmath>
#include <new>

namespace folio {

QString ByteSizeText(double Bytes)
{
    const char* const Units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    int U = 0;
    // Stops at EB. Plain byte counts keep all their digits and larger units keep three significant
    // ones, so 7.5 × 2^30 prints "7.5 GB".
    while (Bytes >= 1024 && U < 6) {
        Bytes /= 1024;
        ++U;
    }
    return QStringLiteral("%1 %2").arg(QString::number(Bytes, 'g', U == 0 ? 20 : 3), QLatin1String(Units[U]));
}

QImage NewImage(double Width, double Height, const QString& What)
{
    const double W = std::ceil(Width), H = std::ceil(Height);
    // Four bytes per RGB32 pixel, computed in double so that huge sides cannot overflow.
    const double Bytes = W * H * 4;
    auto Refuse = [&](const QString& Why) {
        throw EPlatformError(QString(),
                             QStringLiteral("%1 of %2 x %3 pixels %4")
                                 .arg(What, QString::number(W, 'g', 15), QString::number(H, 'g', 15), Why));
    };
    // The test is written negated so that a NaN size is refused too.
    if (!(W >= 1 && H >= 1))
        Refuse(QStringLiteral("has no area"));
    if (W > 32767 || H > 32767 || Bytes > double(MaxImageBytes))
        Refuse(
            QStringLiteral("needs %1, more than the %2 an image may take (and at most 32767 pixels a side)")
                .arg(ByteSizeText(Bytes), ByteSizeText(double(MaxImageBytes))));
    QImage Image;
    try {
        Image = QImage(int(W), int(H), QImage::Format_RGB32);
    } catch (const std::bad_alloc&) {
        Image = QImage();
    }
    if (Image.isNull())
        Refuse(QStringLiteral("needs %1, which this machine cannot give").arg(ByteSizeText(Bytes)));
    Image.fill(Qt::white);
    return Image;
}

} // namespace folio
