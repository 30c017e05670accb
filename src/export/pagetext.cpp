// Page text: the text records placed through the picture's mapping, ordered into lines.
#include "export/pagetext.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/emfplaybackstate.h"

#include <algorithm>
#include <cmath>

namespace folio {

namespace {

// The box of a text record, from its reference point, alignment and its stored bounds' height.
QRectF TextBox(const TEmfPlaybackState& State, const emf::TRecordView& R, qint32 X, qint32 Y)
{
    const QTransform T = State.LogicalToTarget();
    // The record's bounds give the drawn extent; a record without them gets a box from the font height.
    const QRectF Bounds(QPointF(R.I32(8), R.I32(12)), QPointF(R.I32(16), R.I32(20)));
    if (Bounds.width() > 0 && Bounds.height() > 0 && R.Type() != U_EMR_SMALLTEXTOUT)
        return State.Base.mapRect(Bounds);
    const TEmfDcState& Dc = State.Dc;
    const double H = Dc.Font.Height == 0 ? 16.0 : std::abs(double(Dc.Font.Height));
    const QPointF P = T.map(QPointF(X, Y));
    const double Hp = H * std::hypot(T.m21(), T.m22());
    double Top = P.y();
    if ((Dc.TextAlign & 24) == TA_BASELINE)
        Top -= Hp * 0.8;
    else if ((Dc.TextAlign & 24) == TA_BOTTOM)
        Top -= Hp;
    return QRectF(P.x(), Top, 1, Hp);
}

} // namespace

QList<TPageTextItem> PageTextItems(const TMetafile& Page)
{
    QList<TPageTextItem> Items;
    TEmfPlaybackState State(Page);
    Page.EnumerateRecords([&](const TEmfRecord& Rec) {
        const emf::TRecordView R{Rec.Bytes.data(), Rec.Size};
        if (State.Apply(R))
            return true;
        QString Text;
        qint32 X, Y;
        if (emf::RecordText(R, Text, X, Y, State.Dc.Font.Charset) && !Text.isEmpty())
            Items.append(TPageTextItem{Text, TextBox(State, R, X, Y)});
        return true;
    });
    return Items;
}

QString PageTextInReadingOrder(const TMetafile& Page)
{
    QList<TPageTextItem> Items = PageTextItems(Page);
    std::stable_sort(Items.begin(), Items.end(), [](const TPageTextItem& A, const TPageTextItem& B) {
        return A.Box.center().y() < B.Box.center().y();
    });
    QString Out;
    qsizetype I = 0;
    while (I < Items.size()) {
        // A line takes every following text whose middle lies within the first one's height.
        const QRectF First = Items[I].Box;
        qsizetype J = I + 1;
        while (J < Items.size() && Items[J].Box.center().y() < First.bottom() &&
               Items[J].Box.center().y() >= First.top())
            ++J;
        QList<TPageTextItem> Line = Items.mid(I, J - I);
        std::stable_sort(Line.begin(), Line.end(), [](const TPageTextItem& A, const TPageTextItem& B) {
            return A.Box.left() < B.Box.left();
        });
        for (qsizetype K = 0; K < Line.size(); ++K) {
            if (K > 0)
                Out += QLatin1Char(' ');
            Out += Line[K].Text;
        }
        Out += QLatin1Char('\n');
        I = J;
    }
    return Out;
}

bool PageContainsText(const QString& Text, const TMetafile& Page, bool MatchCase)
{
    if (Text.isEmpty())
        return false;
    const QString Pattern = MatchCase ? Text : Text.toCaseFolded();
    bool Found = false;
    Page.EnumerateRecords([&](const TEmfRecord& Rec) {
        QString S;
        qint32 X, Y;
        if (emf::RecordText(emf::TRecordView{Rec.Bytes.data(), Rec.Size}, S, X, Y) && !S.isEmpty())
            Found = (MatchCase ? S : S.toCaseFolded()).contains(Pattern);
        return !Found;
    });
    return Found;
}

} // namespace folio
