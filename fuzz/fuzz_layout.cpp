// Fuzzes the layout: the bytes describe a small report (paper, margins, columns, options, bands of any
// kind and height with forced breaks, alignment, frames and stretching text, groups) over a small
// counting table, and the report is built. No build may crash, hang or run on without end: a build that
// makes more pages than its rows and text can explain is a finding. The last bytes may add a barcode and
// ask for a double-pass build, whose two passes must make the same number of pages (no handler varies).
#include "controls/barcode.h"
#include "controls/label.h"
#include "engine/group.h"
#include "expr/qrerror.h"
#include "support_report.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace folio;
using namespace folio::test;

namespace {

// Reads the input a little at a time; past its end every read is 0.
class TBytes
{
public:
    TBytes(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
    int Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    int Word() { return Byte() | (Byte() << 8); }
    bool Bit() { return (Byte() & 1) != 0; }
    // A value in [0, N).
    int Pick(int N) { return N > 0 ? Byte() % N : 0; }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
};

constexpr TQRPaperSize Papers[] = {TQRPaperSize::A4, TQRPaperSize::Letter, TQRPaperSize::A5,
                                   TQRPaperSize::Custom, TQRPaperSize::Statement};
constexpr TQRBandType Kinds[] = {rbTitle,       rbPageHeader,  rbDetail,       rbPageFooter, rbSummary,
                                 rbGroupHeader, rbGroupFooter, rbColumnHeader, rbOverlay,    rbChild};
const char* const GroupExpressions[] = {"N", "N div 3", "N mod 2 = 0", "'x'", "N div 0", "1 +"};

void SetupQt()
{
    static int Argc = 1;
    static char Name[] = "fuzz_layout";
    static char* Argv[] = {Name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication App(Argc, Argv);
        InitializeEvaluator();
    }
}

QString TextOf(TBytes& In, int Lines)
{
    QStringList L;
    for (int I = 0; I < Lines; ++I)
        L << QString(In.Pick(40), QLatin1Char('W')) + QString::number(I);
    return L.join(QChar(13));
}

void AddLabels(TBytes& In, TQRCustomBand& Band, int& TextLines)
{
    const int Count = In.Pick(3);
    for (int I = 0; I < Count; ++I) {
        auto* L = new TQRLabel(&Band);
        L->Size()->SelectUnit(TQRUnit::Native);
        L->Size()->SetLeft(In.Word() % 3000);
        L->Size()->SetTop(In.Word() % 3000);
        L->Size()->SetWidth(In.Word() % 3000);
        L->Size()->SetHeight(In.Word() % 3000);
        L->SetAutoSize(In.Bit());
        L->SetAutoStretch(In.Bit());
        L->SetWordWrap(In.Bit());
        L->SetAlignment(static_cast<TQRPrintable::TAlignment>(In.Pick(3)));
        L->Frame()->SetDrawBottom(In.Bit());
        L->Frame()->SetDrawRight(In.Bit());
        L->Frame()->SetWidth(In.Pick(8) - 2);
        const int Lines = In.Word() % 400;
        TextLines += Lines;
        L->SetCaption(TextOf(In, Lines));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    SetupQt();
    TBytes In(Data, Size);
    const int Records = In.Pick(13);
    TCountDataSet Table(Records);
    Table.Open();
    auto R = MakeReport();
    R->SetDataSet(&Table);
    TQRPage* Page = R->Page();
    Page->SetPaperSize(Papers[In.Pick(std::size(Papers))]);
    if (In.Bit())
        Page->SetOrientation(TPrinterOrientation::poLandscape);
    if (Page->PaperSize() == TQRPaperSize::Custom) {
        Page->SetWidth(50 + In.Word() % 6000);
        Page->SetLength(50 + In.Word() % 6000);
    }
    Page->SetTopMargin(In.Word() % 2000);
    Page->SetBottomMargin(In.Word() % 2000);
    Page->SetLeftMargin(In.Word() % 2000);
    Page->SetRightMargin(In.Word() % 2000);
    Page->SetColumns(1 + In.Pick(4));
    Page->SetColumnSpace(In.Pick(200));
    TQROptions Options;
    if (In.Bit())
        Options |= qrreport::FirstPageHeader;
    if (In.Bit())
        Options |= qrreport::LastPageFooter;
    R->SetOptions(Options);
    R->SetPrintIfEmpty(In.Bit());

    int TextLines = 0;
    TQRCustomBand* Previous = nullptr;
    const int Bands = In.Pick(10);
    for (int I = 0; I < Bands; ++I) {
        const TQRBandType Kind = Kinds[In.Pick(std::size(Kinds))];
        TQRCustomBand* B = nullptr;
        if (Kind == rbChild) {
            if (!Previous)
                continue;
            auto* C = new TQRChildBand(R.get());
            C->SetParentBand(Previous);
            B = C;
        } else if (Kind == rbGroupHeader) {
            auto* G = new TQRGroup(R.get());
            G->SetExpression(QString::fromLatin1(GroupExpressions[In.Pick(std::size(GroupExpressions))]));
            G->SetReprintOnNewPage(In.Bit());
            B = G;
        } else {
            B = AddBand(*R, Kind, 0);
        }
        B->Size()->SelectUnit(TQRUnit::Native);
        B->Size()->SetHeight(In.Word() % 7000);
        B->SetForceNewPage(In.Bit());
        B->SetForceNewColumn(In.Bit());
        B->SetAlignToBottom(In.Bit());
        B->SetKeepOnOnePage(In.Bit());
        B->SetPreCaluculateBandHeight(In.Bit());
        B->SetTransparentBand(In.Bit());
        B->SetEnabled(In.Pick(8) != 0);
        B->Frame()->SetDrawTop(In.Bit());
        B->Frame()->SetWidth(In.Pick(8) - 2);
        Mark(*B, QStringLiteral("B%1").arg(I));
        AddLabels(In, *B, TextLines);
        Previous = B;
    }

    // Read last, so that the inputs of the corpus made before keep their meaning.
    if (Previous && In.Bit()) {
        auto* Code = new TQRBarcode(Previous);
        Code->Size()->SelectUnit(TQRUnit::Native);
        Code->Size()->SetLeft(In.Word() % 3000);
        Code->Size()->SetTop(In.Word() % 3000);
        Code->Size()->SetWidth(In.Word() % 3000);
        Code->Size()->SetHeight(In.Word() % 3000);
        Code->SetSymbology(static_cast<TQRBarcode::TQRSymbology>(In.Pick(TQRBarcode::MaxiCode + 1)));
        Code->SetRotation(static_cast<TQRBarcode::TQRBarcodeRotation>(In.Pick(4)));
        Code->SetNativeModuleWidth(1 + In.Pick(100));
        Code->SetText(TextOf(In, In.Pick(4)));
    }
    R->SetDoublePass(In.Bit());

    // Each row, band and line of text may take a page (and each column of one), with a few pages of
    // headers besides: anything beyond is a chain of pages that should not exist.
    const long long Bound = (4LL + Records) * (Bands + 1) * 4 * (TextLines + 2) + 16;
    R->SetOnEndPage([&](TQRCustomReport* Sender) {
        if (Sender->CurrentPage() > Bound) {
            std::fprintf(stderr,
                         "fuzz_layout: more than %lld pages for %d rows, %d bands and %d lines of text\n",
                         Bound, Records, Bands, TextLines);
            std::abort();
        }
    });
    // A definition may be refused (a group expression that does not compile): an error, not a finding.
    try {
        if (!R->BuildToPageStore())
            std::abort();
    } catch (const EQRError&) {
        return 0;
    }
    for (const QString& Warning : R->RunWarnings())
        if (Warning.contains(QLatin1String("PAGECOUNT"))) {
            std::fprintf(stderr, "fuzz_layout: %s\n", qPrintable(Warning));
            std::abort();
        }
    return 0;
}
