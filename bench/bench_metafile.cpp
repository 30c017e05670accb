// Recording, serialising, loading and playing a report page of 50 text lines and 50 rectangles; measuring
// texts.
#include "guibenchmarkmain.h"
#include "platform/graphics/font.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"
#include "platform/graphics/textwidthmodel.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace folio;

namespace {

constexpr int PageW = 794, PageH = 1123; // A4 at 96 ppi

// The texts of a page, made outside the timed loops: formatting them is the engine's cost, not the
// canvas's.
const QStringList& Lines()
{
    static const QStringList L = [] {
        QStringList R;
        for (int I = 0; I < 50; ++I)
            R << QStringLiteral("Line %1: customer 000%2, amount 12,345.67").arg(I).arg(I);
        return R;
    }();
    return L;
}

void DrawPage(TCanvas& C, int Page)
{
    Q_UNUSED(Page);
    C.Font()->SetName(QStringLiteral("Arial"));
    C.Font()->SetSize(10);
    C.SetBkMode(bmTransparent);
    for (int I = 0; I < 50; ++I) {
        const int Y = 40 + I * 20;
        C.Brush()->SetStyle(TBrush::bsClear);
        C.Rectangle(30, Y, 764, Y + 19);
        C.SetTextAlign(I % 2 ? (TA_RIGHT | TA_TOP) : (TA_LEFT | TA_TOP));
        C.TextOut(I % 2 ? 750 : 40, Y + 2, Lines()[I]);
    }
}

QByteArray RecordPage(int Page)
{
    TMetafile M;
    M.SetWidth(PageW);
    M.SetHeight(PageH);
    {
        TMetafileCanvas C(&M);
        DrawPage(C, Page);
    }
    return M.SaveToBytes();
}

void BM_RecordAndSerialise(benchmark::State& State)
{
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    int Page = 0;
    for (auto _ : State) {
        TMetafile M;
        M.SetWidth(PageW);
        M.SetHeight(PageH);
        {
            TMetafileCanvas C(&M);
            DrawPage(C, ++Page);
        }
        Out.seek(0);
        M.SaveToStream(Out);
    }
    State.counters["pages/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["bytes/page"] = double(Out.size());
}
BENCHMARK(BM_RecordAndSerialise);

void BM_LoadChecked(benchmark::State& State)
{
    const QByteArray Bytes = RecordPage(1);
    for (auto _ : State) {
        TMetafile M;
        M.LoadFromBytes(Bytes);
        benchmark::DoNotOptimize(M.RecordCount());
    }
    State.counters["pages/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadChecked);

void BM_PlayOntoImage(benchmark::State& State)
{
    TMetafile M;
    M.LoadFromBytes(RecordPage(1));
    QImage Img(PageW, PageH, QImage::Format_RGB32);
    for (auto _ : State) {
        Img.fill(Qt::white);
        QPainter P(&Img);
        M.Play(P, QRectF(0, 0, PageW, PageH));
    }
    State.counters["pages/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayOntoImage);

// Measuring texts that never repeat: Qt's text engine shapes each one; the width model sums character
// advances and pair kerning. Both give the same widths. Argument 0: a listing's Latin names; 1: a ledger's
// Chinese remarks (a bookkeeping word and a number, one in ten with a Latin word), whose Han characters
// come from a fallback face.
QStringList UniqueTexts(int Kind)
{
    const QStringList Words = {
        QStringLiteral("\u529E\u516C\u7528\u54C1"), QStringLiteral("\u623F\u79DF"),
        QStringLiteral("\u6C34\u7535\u8D39"),       QStringLiteral("\u62A5\u9500\u5DEE\u65C5\u8D39"),
        QStringLiteral("\u5E94\u4ED8\u8D26\u6B3E"), QStringLiteral("\u5DE5\u8D44")};
    QStringList R;
    for (int I = 0; I < 100000; ++I)
        if (Kind == 0)
            R << QStringLiteral("Record %1 of customer AV-%2").arg(I).arg(I * 7919 % 100003);
        else if (I % 10 == 3)
            R << QStringLiteral("Office %1%2").arg(Words[I % Words.size()]).arg(I % 1000);
        else
            R << QStringLiteral("%1 %2").arg(Words[I * 7 % Words.size()]).arg(I * 7919 % 1000000);
    return R;
}

void BM_TextWidthShaped(benchmark::State& State)
{
    const QStringList Texts = UniqueTexts(static_cast<int>(State.range(0)));
    const QFont F = MakeQFont(QStringLiteral("Arial"), -13, {});
    const QFontMetrics M(F);
    qsizetype I = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(M.horizontalAdvance(Texts[I++ % Texts.size()]));
    State.counters["texts/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextWidthShaped)->Arg(0)->Arg(1);

void BM_TextWidthModelled(benchmark::State& State)
{
    const QStringList Texts = UniqueTexts(static_cast<int>(State.range(0)));
    const QFont F = MakeQFont(QStringLiteral("Arial"), -13, {});
    TTextWidthModel Model(F);
    qsizetype I = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(Model.TextWidth(Texts[I++ % Texts.size()]));
    State.counters["texts/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextWidthModelled)->Arg(0)->Arg(1);

} // namespace

FOLIO_GUI_BENCHMARK_MAIN();
