#pragma once
// Checked reading of the header record at the front of an enhanced-metafile picture.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <optional>

namespace folio {

// The fields of an EMF header record that the page store and the loader need.
struct TEmfHeader
{
    // Smallest header record a valid picture can have (up to and including the palette fields).
    static constexpr qint64 MinimumSize = 88;
    static constexpr quint32 HeaderType = 1;
    static constexpr quint32 Signature = 0x464D4520; // " EMF"

    quint32 RecordSize = 0;
    qint32 BoundsLeft = 0, BoundsTop = 0, BoundsRight = 0, BoundsBottom = 0; // device pixels, inclusive
    qint32 FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;     // hundredths of a millimetre
    quint32 Version = 0;
    quint32 Bytes = 0;   // size of the whole picture
    quint32 Records = 0; // number of records

    // Parses the header at the front of Data (Size bytes available). Returns nothing and sets Why when the
    // bytes are not the start of a valid picture; never reads beyond Size.
    static std::optional<TEmfHeader> Parse(const char* Data, qint64 Size, QString* Why = nullptr);
    static std::optional<TEmfHeader> Parse(const QByteArray& Data, QString* Why = nullptr)
    {
        return Parse(Data.constData(), Data.size(), Why);
    }

    // The picture's size in screen pixels at PixelsPerInch, from its frame, as the metafile class reports
    // Width and Height.
    int WidthPixels(int PixelsPerInch) const;
    int HeightPixels(int PixelsPerInch) const;
};

} // namespace folio
