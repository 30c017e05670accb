#pragma once
// An enhanced-metafile (EMF) picture: its exact bytes, its size, its records, and drawing it.

#include "platform/core/visibility.h"
#include "platform/graphics/emfheader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace folio {

// One record of a picture: type, size in bytes and the raw bytes (size included).
struct FOLIO_EXPORT TEmfRecord
{
    int Index = 0;
    quint32 Type = 0;
    quint32 Size = 0;
    QByteArrayView Bytes;
};

// An enhanced metafile held as its bytes. A picture is made by a TMetafileCanvas or loaded from a
// stream; loading checks every record, so a loaded picture can be played safely. Width and Height are
// pixels of the 96 pixels-per-inch screen.
class FOLIO_EXPORT TMetafile
{
public:
    TMetafile();
    ~TMetafile();
    TMetafile(const TMetafile& Other);
    TMetafile& operator=(const TMetafile& Other);

    bool Empty() const { return FData.isEmpty(); }
    bool Enhanced() const { return true; }
    void Clear();

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Sizes a picture about to be recorded (or the frame of an empty one).
    void SetWidth(int Value);
    void SetHeight(int Value);
    // The frame size in 0.01 mm.
    int MMWidth() const;
    int MMHeight() const;

    // Writes the exact EMF bytes: header, records, EOF. An empty picture writes a header and EOF only.
    void SaveToStream(QIODevice& Stream) const;
    // Reads one picture from the current position: the header's size field says how much. A picture
    // that fails a check raises EPlatformError "Metafile is not valid" with what failed; the stream's
    // file name (or FileName) is named.
    void LoadFromStream(QIODevice& Stream, const QString& FileName = QString());
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray& Bytes, const QString& FileName = QString());
    void SaveToFile(const QString& FileName) const;
    void LoadFromFile(const QString& FileName);

    const TEmfHeader& Header() const { return FHeader; }
    int RecordCount() const { return static_cast<int>(FOffsets.size()); }
    TEmfRecord Record(int Index) const;
    // Calls Visit for each record in order until it returns false.
    void EnumerateRecords(const std::function<bool(const TEmfRecord&)>& Visit) const;

    // Plays the picture with its frame stretched over Target (painter coordinates). Parts left out because
    // they cost more than a picture may (clip regions, bitmaps past the budget, images that cannot be
    // decoded) are added to Warnings when given.
    void Play(QPainter& Painter, const QRectF& Target, QStringList* Warnings = nullptr) const;
    // Plays onto a new image of the picture's size times Scale, on white. A picture without a usable size
    // raises EPlatformError saying why.
    QImage ToImage(double Scale = 1.0, QStringList* Warnings = nullptr) const;

    // Used by TMetafileCanvas: the finished picture from its recorded records.
    void Assign(QByteArray Data, QList<quint32> Offsets, const TEmfHeader& Header);
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
    QList<quint32> FOffsets; // start of every record, header and EOF included
    TEmfHeader FHeader;
    int FWidth = 0;
    int FHeight = 0;
    QString FSizeProblem; // why a loaded picture has no size
};

// Reads only the header record at the front of Data, every field bounds-checked, without checking the
// records behind it: enough to tell a picture's size and length cheaply (the page store's fast path).
// Returns nothing and sets Why when the bytes do not start a picture; never reads beyond Size.
FOLIO_EXPORT std::optional<TEmfHeader> PeekEmfHeader(const char* Data, qint64 Size, QString* Why = nullptr);
inline std::optional<TEmfHeader> PeekEmfHeader(const QByteArray& Data, QString* Why = nullptr)
{
    return PeekEmfHeader(Data.constData(), Data.size(), Why);
}
// The size of the header's frame in pixels at PixelsPerInch (ties to even), as Width and Height report it
// for a picture with a sound frame.
FOLIO_EXPORT QSize EmfFrameSize(const TEmfHeader& Header, int PixelsPerInch = 96);

// The standard record type names ("EMR_EXTTEXTOUTW"), "EMR_UNKNOWN_n" for others.
FOLIO_EXPORT QString EmfRecordName(quint32 Type);

} // namespace folio
