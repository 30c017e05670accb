/*
 * Produces a text listing of a picture by enumerating its records, one line each. Text records
 * also get their reference point and their text, quoted and escaped.
 */
#include "platform/graphics/emfdump.h"

#include "platform/graphics/emfformat.h"

namespace folio {

QString EmfDump(const TMetafile& Picture)
{
    QString Out;
    Picture.EnumerateRecords([&](const TEmfRecord& Rec) {
        Out += QStringLiteral("%1 %2 %3").arg(Rec.Index).arg(EmfRecordName(Rec.Type)).arg(Rec.Size);
        QString Text;
        qint32 X = 0, Y = 0;
        if (emf::RecordText(emf::TRecordView{Rec.Bytes.data(), Rec.Size}, Text, X, Y)) {
            QString Shown;
            // Quotes and backslashes are escaped as well as control characters, so the quoted text
            // stays unambiguous; a tab, for example, becomes \x09.
            for (QChar C : Text)
                if (C.unicode() < 32 || C == QLatin1Char('"') || C == QLatin1Char('\\'))
                    Shown += QStringLiteral("\\x%1").arg(C.unicode(), 2, 16, QLatin1Char('0'));
                else
                    Shown += C;
            Out += QStringLiteral(" (%1,%2) \"%3\"").arg(X).arg(Y).arg(Shown);
        }
        Out += QLatin1Char('\n');
        return true;
    });
    return Out;
}

} // namespace folio
