// What long texts and long chains cost: a stretching label of 1 MB and of 10 MB carried across pages (the
// time should grow with the text, so 10 MB within about ten times 1 MB), and a chain of sub-details, each
// the master of the next, read and built at 100 and at 1,000 links, and reports of 2,000 and 16,000 child
// bands (the time should grow with the count).
#include "controls/label.h"
#include "engine/engineclasses.h"
#include "engine/report.h"
#include "engine/subdetail.h"
#include "expr/environment.h"
#include "platform/core/classregistry.h"
#include "platform/core/reader.h"
#include "printer/printer.h"
#include "processstats.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

using namespace folio;

namespace {

struct TRun
{
    double Seconds;
    double CpuSeconds;
    int Pages;
};

// Words of 2 to 9 letters, 70 characters to the line: Bytes characters in all.
QString Words(qsizetype Bytes)
{
    QString T;
    T.reserve(Bytes);
    for (int I = 0; T.size() < Bytes; ++I) {
        T += QString(2 + I % 8, QChar(u'a' + I % 26));
        T += (I % 10 == 9) ? QChar(13) : QChar(u' ');
    }
    T.truncate(Bytes);
    return T;
}

// One title band holding one stretching label with Text, on A4 pages.
TRun Stretch(const QString& Text)
{
    TQRReport R;
    R.SetUnits(TQRUnit::Native);
    auto* Title = new TQRBand(&R);
    Title->SetBandType(rbTitle);
    Title->Size()->SetHeight(100);
    auto* L = new TQRLabel(Title);
    L->Size()->SelectUnit(TQRUnit::Native);
    L->Size()->SetWidth(1800);
    L->Size()->SetHeight(50);
    L->SetAutoSize(false);
    L->SetWordWrap(true);
    L->SetAutoStretch(true);
    L->SetCaption(Text);
    const double Cpu = bench::CpuSeconds();
    QElapsedTimer T;
    T.start();
    const auto P = R.BuildToPageStore();
    return {T.nsecsElapsed() / 1e9, bench::CpuSeconds() - Cpu, P->PagesProduced()};
}

// Reads a definition text, then builds its report: the reading time goes to ReadSeconds, the build's to
// the result.
TRun ReadAndBuild(const QString& Name, const QString& Text, double& ReadSeconds)
{
    QElapsedTimer T;
    T.start();
    std::unique_ptr<TComponent> Root(TReader(Name).Read(Text));
    ReadSeconds = T.nsecsElapsed() / 1e9;
    auto* R = qobject_cast<TQRReport*>(Root.get());
    const double Cpu = bench::CpuSeconds();
    T.restart();
    const auto P = R->BuildToPageStore();
    return {T.nsecsElapsed() / 1e9, bench::CpuSeconds() - Cpu, P->PagesProduced()};
}

// A report whose Links sub-details each follow the one before, as a definition holds them; read from the
// text (which is where a long chain was slow to check) and built.
TRun Chain(int Links, double& ReadSeconds)
{
    QString Text = QStringLiteral("object Report1: TQRReport\n"
                                  "  object DetailBand1: TQRBand\n"
                                  "    Height = 20\n"
                                  "    BandType = rbDetail\n"
                                  "  end\n");
    for (int I = 1; I <= Links; ++I)
        Text += QStringLiteral("  object Sub%1: TQRSubDetail\n"
                               "    Height = 20\n"
                               "    Master = %2\n"
                               "    PrintIfEmpty = True\n"
                               "  end\n")
                    .arg(I)
                    .arg(I == 1 ? QStringLiteral("Report1") : QStringLiteral("Sub%1").arg(I - 1));
    Text += QStringLiteral("end\n");
    return ReadAndBuild(QStringLiteral("chain.qrd"), Text, ReadSeconds);
}

// A report of Count child bands, each without a parent (as a definition may hold them): every band's
// child is looked up after each print and whenever the bands are ordered.
TRun ChildBands(int Count, double& ReadSeconds)
{
    QString Text = QStringLiteral("object Report1: TQRReport\n");
    for (int I = 1; I <= Count; ++I)
        Text += QStringLiteral("  object Child%1: TQRChildBand\n    Height = 20\n  end\n").arg(I);
    Text += QStringLiteral("end\n");
    return ReadAndBuild(QStringLiteral("children.qrd"), Text, ReadSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    InitializeEvaluator();
    RegisterEngineClasses();
    TQRCustomReport::SetPumpInterval(5);
    double Small = 0;
    for (const qsizetype Megabytes : {1, 10}) {
        const TRun Run = Stretch(Words(Megabytes * 1024 * 1024));
        std::printf("stretching a %lld MB label: %d pages in %.2f s (%.2f s processor), %.0f pages/s\n",
                    static_cast<long long>(Megabytes), Run.Pages, Run.Seconds, Run.CpuSeconds,
                    Run.Pages / Run.Seconds);
        if (Megabytes == 1)
            Small = Run.CpuSeconds;
        else
            std::printf("10 MB takes %.1f times the processor time of 1 MB (linear: about 10)\n",
                        Run.CpuSeconds / Small);
    }
    for (const int Links : {100, 1000}) {
        double Read = 0;
        const TRun Run = Chain(Links, Read);
        std::printf(
            "a chain of %d sub-details: read in %.2f s, built in %.2f s (%.2f s processor), %d pages\n",
            Links, Read, Run.Seconds, Run.CpuSeconds, Run.Pages);
    }
    for (const int Count : {2000, 16000}) {
        double Read = 0;
        const TRun Run = ChildBands(Count, Read);
        std::printf("%d child bands: read in %.2f s, built in %.2f s (%.2f s processor), %d pages\n", Count,
                    Read, Run.Seconds, Run.CpuSeconds, Run.Pages);
    }
    std::printf("peak memory: %.0f MB\n", bench::StatusMegabytes("VmHWM:"));
    FinalizeEvaluator();
    return 0;
}
