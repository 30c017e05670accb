#pragma once
// TPictureDecoder: decodes PNG, JPEG and BMP bytes quietly, keeping the reason of a failure for the caller.

#include "platform/core/visibility.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace folio {

// Reads the size a picture's header gives, then (when the caller accepts that size) its pixels. A damaged
// picture leaves its reason in Error() and nothing on standard error: the decoding libraries' own messages
// ("libpng error: Read Error") would stand beside the caller's message that names the file, and a report
// run or a batch job must not print text it does not own. PNG goes through libpng with error handlers that
// collect; JPEG through Qt's reader, whose image-plugin messages are dropped (their reason is not given
// back by Qt, so Error() then says only that the data cannot be read); BMP through Qt's reader, which
// prints nothing. Safe on any thread; each decoder is used by one.
class FOLIO_EXPORT TPictureDecoder
{
public:
    enum TKind { pkPng, pkJpeg, pkBmp };

    TPictureDecoder(const QByteArray& Bytes, TKind Kind);

    // The size the header gives; an invalid size when the header cannot be read.
    QSize Size();
    // The whole picture; a null image when it cannot be decoded or has more than MaxPixels pixels
    // (negative: the MaxImageBytes any image may take), which is checked before any pixel memory is taken.
    QImage Read(qint64 MaxPixels = -1);
    QString Error() const { return FError; }

private:
    QByteArray FBytes;
    TKind FKind;
    QString FError;
};

} // namespace folio
