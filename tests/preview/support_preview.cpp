/*
 * Records small page pictures for preview tests: text lines drawn through a canvas, or one such
 * page whose 16-bit text record is rewritten byte by byte into an 8-bit one and reloaded.
 */
#include "support_preview.h"

#include "platform/graphics/metafilecanvas.h"

#include <QtEndian>

namespace folio::test {

std::unique_ptr<TMetafile> MakeTextPage(const QStringList& Lines, int WidthPx, int HeightPx)
{
    auto Picture = std::make_unique<TMetafile>();
    Picture->SetWidth(WidthPx);
    Picture->SetHeight(HeightPx);
    {
        // The canvas is scoped so that it is gone before the picture is returned.
        TMetafileCanvas Canvas(Picture.get());
        Canvas.Font()->SetName(QStringLiteral("Arial"));
        Canvas.Font()->SetHeight(-14);
        int Y = 40;
        for (const QString& Line : Lines) {
            Canvas.TextOut(40, Y, Line);
            Y += 20;
        }
    }
    return Picture;
}

std::unique_ptr<TMetafile> MakeAnsiTextPage(const QByteArray& Text)
{
    // Record a one-line page, then turn its 16-bit text record into an 8-bit one by hand.
    auto Wide = MakeTextPage({QString(Text.size(), QLatin1Char('x'))});
    QByteArray Out;
    QList<QByteArray> Records;
    for (int I = 0; I < Wide->RecordCount(); ++I) {
        const TEmfRecord R = Wide->Record(I);
        QByteArray B(R.Bytes.data(), R.Bytes.size());
        if (R.Type == 84) {
            // Reads the string offset (byte 48), the character count (byte 44) and the
            // spacing-array offset (byte 72); the record is rebuilt from the bytes before the
            // string.
            const quint32 Off = qFromLittleEndian<quint32>(B.constData() + 48);
            const quint32 N = qFromLittleEndian<quint32>(B.constData() + 44);
            const quint32 Dx = qFromLittleEndian<quint32>(B.constData() + 72);
            QByteArray A = B.left(Off);
            QByteArray Str = Text;
            // One byte per character, padded to a multiple of four: 5 characters take 8 bytes.
            Str.resize((N + 3) / 4 * 4, '\0');
            A.append(Str);
            const quint32 NewDx = static_cast<quint32>(A.size());
            // The N spacing entries now follow the new string, so the offset at byte 72 is
            // repointed and the size at byte 4 is rewritten.
            A.append(B.mid(Dx, N * 4));
            qToLittleEndian<quint32>(83, A.data());
            qToLittleEndian<quint32>(static_cast<quint32>(A.size()), A.data() + 4);
            qToLittleEndian<quint32>(NewDx, A.data() + 72);
            B = A;
        }
        Out.append(B);
    }
    // The header's byte count changes with the record.
    qToLittleEndian<quint32>(static_cast<quint32>(Out.size()), Out.data() + 48);
    auto Picture = std::make_unique<TMetafile>();
    Picture->LoadFromBytes(Out);
    return Picture;
}

} // namespace folio::test
