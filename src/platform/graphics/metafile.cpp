/*
 * Holds an EMF picture as its raw bytes, the offset of each record and the decoded header, and
 * converts between it and bytes, streams and files. Loading runs the whole byte array through
 * TEmfChecker, and loaded bytes are stored only after they pass. The pixel size is then derived
 * from the header's frame, or from its bounds when the frame gives none. Saving writes the stored
 * bytes unchanged, or a header and EOF made from the set size when the picture is empty. Drawing
 * hands the picture to TEmfPlayer.
 */
#include "platform/graphics/metafile.h"

#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/emfchecker.h"
#include "platform/graphics/emfplayer.h"
#include "platform/graphics/imagealloc.h"

#include <QFile>
#include <QFileDevice>
#include <QImage>
#include <QtEndian>
#include <cmath>

namespace folio {

namespace {

const QString NotValid = QStringLiteral("Metafile is not valid");

QString DeviceName(const QIODevice& Stream, const QString& FileName)
{
    // A file name given by the caller wins over the device's own; a non-file device with no name
    // gives an empty name.
    if (!FileName.isEmpty())
        return FileName;
    if (auto* F = qobject_cast<const QFileDevice*>(&Stream))
        return F->fileName();
    return QString();
}

[[noreturn]] void Invalid(const QString& FileName, const QString& What)
{
    throw EPlatformError(FileName, NotValid + QStringLiteral(": ") + What);
}

// The bytes of a picture with no records: header and EOF for the given frame.
QByteArray EmptyPicture(int Width, int Height)
{
    // The buffer is zero-filled before the encoders write the header and EOF into it.
    QByteArray B(emf::HeaderSize + emf::EofSize, '\0');
    emf::EncodeHeader(emf::WriterHeader(Width, Height), B.data());
    emf::EncodeEof(B.data() + emf::HeaderSize);
    return B;
}

} // namespace

QString EmfRecordName(quint32 Type)
{
    // Only types in the library's known range are looked up; any other type gets a numbered name.
    if (Type >= U_EMR_MIN && Type <= U_EMR_MAX)
        return QString::fromLatin1(U_emr_names(Type)).mid(2); // drop the library's "U_" prefix
    return QStringLiteral("EMR_UNKNOWN_%1").arg(Type);
}

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;
TMetafile::TMetafile(const TMetafile& Other) = default;
TMetafile& TMetafile::operator=(const TMetafile& Other) = default;

void TMetafile::Clear()
{
    FData.clear();
    FOffsets.clear();
    FHeader = TEmfHeader();
    FWidth = FHeight = 0;
    FSizeProblem.clear();
}

void TMetafile::SetWidth(int Value)
{
    FWidth = std::max(0, Value);
}

void TMetafile::SetHeight(int Value)
{
    FHeight = std::max(0, Value);
}

int TMetafile::MMWidth() const
{
    // Example: an empty picture set to 96 pixels wide reports 2540, one inch in 0.01 mm. A picture
    // with data reports its header frame instead.
    if (!FData.isEmpty())
        return FHeader.Frame.right() - FHeader.Frame.left();
    return static_cast<int>(std::lrint(FWidth * 2540.0 / 96));
}

int TMetafile::MMHeight() const
{
    if (!FData.isEmpty())
        return FHeader.Frame.bottom() - FHeader.Frame.top();
    return static_cast<int>(std::lrint(FHeight * 2540.0 / 96));
}

void TMetafile::Assign(QByteArray Data, QList<quint32> Offsets, const TEmfHeader& Header)
{
    FData = std::move(Data);
    FOffsets = std::move(Offsets);
    FHeader = Header;
}

QByteArray TMetafile::SaveToBytes() const
{
    // An empty picture still saves a valid header and EOF, sized from the set width and height, so
    // saving before recording gives a readable file.
    if (FData.isEmpty())
        return EmptyPicture(FWidth, FHeight);
    return FData;
}

void TMetafile::SaveToStream(QIODevice& Stream) const
{
    const QByteArray B = SaveToBytes();
    // A short write throws with the device's error text rather than leaving a truncated picture
    // unnoticed.
    if (Stream.write(B) != B.size())
        throw EPlatformError(DeviceName(Stream, QString()),
                             QStringLiteral("Stream write error: %1").arg(Stream.errorString()));
}

std::optional<TEmfHeader> PeekEmfHeader(const char* Data, qint64 Size, QString* Why)
{
    TEmfHeader H;
    // A negative Size is passed as 0, so the decoder refuses it instead of reading.
    const QString Reason = emf::DecodeHeader(Data, Size > 0 ? static_cast<quint64>(Size) : 0, H);
    if (Reason.isEmpty())
        return H;
    if (Why)
        *Why = Reason;
    return std::nullopt;
}

QSize EmfFrameSize(const TEmfHeader& Header, int PixelsPerInch)
{
    const auto Pixels = [PixelsPerInch](qint64 Hundredths) {
        return static_cast<int>(std::llrint(static_cast<double>(Hundredths) * PixelsPerInch / 2540.0));
    };
    // The frame is widened to 64 bits before subtracting, so extreme coordinates cannot overflow.
    // Example: a frame 2540 wide at 96 ppi gives 96 pixels.
    return QSize(Pixels(static_cast<qint64>(Header.Frame.right()) - Header.Frame.left()),
                 Pixels(static_cast<qint64>(Header.Frame.bottom()) - Header.Frame.top()));
}

void TMetafile::LoadFromBytes(const QByteArray& Bytes, const QString& FileName)
{
    TEmfHeader H;
    QList<quint32> Offsets;
    // The checker takes a 32-bit length, so larger arrays are refused before the cast could cut
    // the size.
    if (static_cast<quint64>(Bytes.size()) > 0xFFFFFFFFull)
        Invalid(FileName, QStringLiteral("picture larger than 4 GB"));
    const QString Why = TEmfChecker::Check(Bytes.constData(), static_cast<quint32>(Bytes.size()), H, Offsets);
    if (!Why.isEmpty())
        Invalid(FileName, Why);
    // Bytes past the header's declared size are dropped, so saving writes exactly the picture.
    QByteArray Data = Bytes.left(H.Bytes);
    FData = Data;
    FOffsets = Offsets;
    FHeader = H;
    // The frame is in 0.01 mm; the size is measured on the 96 pixels-per-inch screen.
    const double W = (H.Frame.right() - double(H.Frame.left())) * 96.0 / 2540.0;
    const double Hh = (H.Frame.bottom() - double(H.Frame.top())) * 96.0 / 2540.0;
    // Example: a frame 25400 wide gives 960 pixels. Zero, negative, or 10,000,000 and larger sizes
    // fall back to the bounds.
    if (W > 0 && Hh > 0 && W < 1e7 && Hh < 1e7) {
        FWidth = static_cast<int>(std::nearbyint(W));
        FHeight = static_cast<int>(std::nearbyint(Hh));
    } else {
        // The bounds are device pixels, converted at the device's own resolution; 1920 pixels over
        // 508 mm is 96 ppi. Without a usable device size, 96 is assumed.
        const double Ppi = H.DeviceMillimeters.width() > 0 && H.DevicePixels.width() > 0
                               ? H.DevicePixels.width() * 25.4 / H.DeviceMillimeters.width()
                               : 96.0;
        // The bounds are inclusive, hence the +1: bounds from 0 to 99 are 100 pixels.
        const double BW = (double(H.Bounds.right()) - H.Bounds.left() + 1) * 96.0 / Ppi;
        const double BH = (double(H.Bounds.bottom()) - H.Bounds.top() + 1) * 96.0 / Ppi;
        FWidth = BW > 0 && BW < 1e7 ? static_cast<int>(std::nearbyint(BW)) : 0;
        FHeight = BH > 0 && BH < 1e7 ? static_cast<int>(std::nearbyint(BH)) : 0;
    }
    FSizeProblem.clear();
    if (FWidth <= 0 || FHeight <= 0) {
        const QRect& F = H.Frame;
        const QRect& B = H.Bounds;
        // The picture stays loaded even without a size; this message is kept for ToImage. It
        // reports empty bounds when the failing side's span is negative, and an oversized span
        // otherwise.
        FSizeProblem =
            QStringLiteral("picture has no size: its frame (%1,%2)-(%3,%4) is empty and its bounds "
                           "(%5,%6)-(%7,%8) %9")
                .arg(F.left())
                .arg(F.top())
                .arg(F.right())
                .arg(F.bottom())
                .arg(B.left())
                .arg(B.top())
                .arg(B.right())
                .arg(B.bottom())
                .arg((FWidth <= 0 ? (double(B.right()) - B.left()) : (double(B.bottom()) - B.top())) < 0
                         ? QStringLiteral("are empty")
                         : QStringLiteral("span more than 10,000,000 pixels"));
    }
}

void TMetafile::LoadFromStream(QIODevice& Stream, const QString& FileName)
{
    const QString Name = DeviceName(Stream, FileName);
    // Only the fixed header is read first, so that its size field can say how much more to read.
    QByteArray Head = Stream.read(emf::MinHeaderSize);
    TEmfHeader H;
    const QString Why = emf::DecodeHeader(Head.constData(), static_cast<quint64>(Head.size()), H);
    if (!Why.isEmpty())
        Invalid(Name, Why);
    const quint32 Bytes = H.Bytes;
    // Never allocate more than the stream can still deliver: a random-access stream says how much is
    // left, a sequential one is read in pieces until the size is reached or the data ends.
    const quint64 Rest = Bytes - emf::MinHeaderSize;
    // A seekable stream with fewer bytes left than the header claims is refused before anything
    // large is allocated.
    if (!Stream.isSequential() && static_cast<quint64>(Stream.size() - Stream.pos()) < Rest)
        Invalid(Name, QStringLiteral("picture of %1 bytes cut short at %2")
                          .arg(Bytes)
                          .arg(Stream.size() - Stream.pos() + emf::MinHeaderSize));
    QByteArray All = Head;
    while (static_cast<quint64>(All.size()) < Bytes) {
        // Pieces of at most 1 MiB mean that a false size on a sequential stream costs memory only
        // as fast as data actually arrives.
        const qint64 Want = std::min<qint64>(Bytes - All.size(), 1 << 20);
        const QByteArray Piece = Stream.read(Want);
        if (Piece.isEmpty())
            Invalid(Name, QStringLiteral("picture of %1 bytes cut short at %2").arg(Bytes).arg(All.size()));
        All += Piece;
    }
    LoadFromBytes(All, Name);
}

void TMetafile::SaveToFile(const QString& FileName) const
{
    // Written whole or not at all: a failed write leaves the old file as it was.
    TOutputFile Out(FileName);
    Out.Write(SaveToBytes());
    Out.Commit();
}

void TMetafile::LoadFromFile(const QString& FileName)
{
    // A FIFO without a writer would block and a device never ends: only regular files are read.
    RequireRegularFile(FileName);
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EPlatformError(FileName, QStringLiteral("Cannot open file: %1").arg(F.errorString()));
    LoadFromStream(F, FileName);
}

TEmfRecord TMetafile::Record(int Index) const
{
    TEmfRecord R;
    // An index out of range gives an empty record with Type and Size 0.
    if (Index < 0 || Index >= FOffsets.size())
        return R;
    const quint32 Off = FOffsets[Index];
    const char* P = FData.constData() + Off;
    R.Index = Index;
    R.Type = qFromLittleEndian<quint32>(P);
    R.Size = qFromLittleEndian<quint32>(P + 4);
    // The view points into FData, so it is valid only while this picture is neither changed nor
    // destroyed.
    R.Bytes = QByteArrayView(P, R.Size);
    return R;
}

void TMetafile::EnumerateRecords(const std::function<bool(const TEmfRecord&)>& Visit) const
{
    for (int I = 0; I < FOffsets.size(); ++I)
        if (!Visit(Record(I)))
            break;
}

void TMetafile::Play(QPainter& Painter, const QRectF& Target, QStringList* Warnings) const
{
    // A picture with no data or no usable size, or an empty target, draws nothing and adds no
    // warnings.
    if (FData.isEmpty() || FWidth <= 0 || FHeight <= 0 || Target.isEmpty())
        return;
    TEmfPlayer Player(Painter, *this, Target);
    Player.Play();
    if (Warnings)
        *Warnings << Player.Warnings();
}

QImage TMetafile::ToImage(double Scale, QStringList* Warnings) const
{
    // The image is rounded up to whole pixels, while the target keeps the exact scaled size.
    // Example: a width of 101 at scale 0.5 gives a 51-pixel image, and the picture covers 50.5 of
    // those pixels.
    const double W = std::ceil(FWidth * Scale), H = std::ceil(FHeight * Scale);
    // The negated test also catches NaN or negative scales, and reports the reason recorded at
    // load.
    if (!(W >= 1 && H >= 1))
        throw EPlatformError(QString(),
                             FSizeProblem.isEmpty() ? QStringLiteral("picture has no size") : FSizeProblem);
    // NewImage fills the image white, and refuses sizes beyond its limits with the size in the
    // message.
    QImage Img = NewImage(W, H, QStringLiteral("page image"));
    QPainter P(&Img);
    Play(P, QRectF(0, 0, FWidth * Scale, FHeight * Scale), Warnings);
    return Img;
}

} // namespace folio
