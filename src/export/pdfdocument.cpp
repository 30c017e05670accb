// TPdfDocument: numbers, objects, streams, cross-references.
#include "export/pdfdocument.h"

#include "platform/core/errors.h"

#include <charconv>
#include <cmath>
#include <libdeflate.h>

namespace folio {

namespace pdf {

namespace {

// Formats into a small buffer and returns its length: integers as they are, reals with at most three
// decimals and no trailing zeros.
int FormatInt(char* S, qint64 V)
{
    return static_cast<int>(std::to_chars(S, S + 24, V).ptr - S);
}

int FormatReal(char* S, double V)
{
    if (!std::isfinite(V) || std::abs(V) > 1e12)
        V = 0;
    // Whole numbers (most coordinates on a page) go straight to the integer form.
    const qint64 Whole = static_cast<qint64>(V);
    if (static_cast<double>(Whole) == V)
        return FormatInt(S, Whole);
    // Halves away from zero, as llround does, without the library call.
    const double Scaled = V * 1000;
    qint64 M = static_cast<qint64>(Scaled < 0 ? Scaled - 0.5 : Scaled + 0.5);
    if (M % 1000 == 0)
        return FormatInt(S, M / 1000);
    int N = 0;
    if (M < 0) {
        S[N++] = '-';
        M = -M;
    }
    N += FormatInt(S + N, M / 1000);
    S[N++] = '.';
    S[N++] = char('0' + (M / 100) % 10);
    S[N++] = char('0' + (M / 10) % 10);
    S[N++] = char('0' + M % 10);
    while (S[N - 1] == '0')
        --N;
    return N;
}

} // namespace

void Int(QByteArray& B, qint64 V)
{
    char S[32];
    B.append(S, FormatInt(S, V));
}

void Real(QByteArray& B, double V)
{
    char S[40];
    B.append(S, FormatReal(S, V));
}

void Int(std::string& B, qint64 V)
{
    char S[32];
    B.append(S, FormatInt(S, V));
}

void Real(std::string& B, double V)
{
    char S[40];
    B.append(S, FormatReal(S, V));
}

void Reals(std::string& B, std::initializer_list<double> Values, std::string_view Operator)
{
    char S[256];
    int N = 0;
    for (double V : Values) {
        if (N > int(sizeof S) - 48) {
            B.append(S, N);
            N = 0;
        }
        N += FormatReal(S + N, V);
        S[N++] = ' ';
    }
    B.append(S, N);
    B.append(Operator);
}

QByteArray NameChars(const QString& Text)
{
    QByteArray R;
    for (QChar C : Text)
        if ((C >= QLatin1Char('A') && C <= QLatin1Char('Z')) ||
            (C >= QLatin1Char('a') && C <= QLatin1Char('z')) ||
            (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || C == QLatin1Char('-'))
            R.append(char(C.unicode()));
    return R.isEmpty() ? QByteArray("Font") : R;
}

} // namespace pdf

namespace {
constexpr qsizetype FlushAt = 1 << 18;
}

TPdfDocument::TPdfDocument(QIODevice& Out, bool CompressStreams) : FOut(Out), FCompress(CompressStreams)
{
    FBuffer.reserve(FlushAt + (1 << 16));
    FOffsets.push_back(0); // object 0 is the head of the free list
    // The binary comment tells transfer programs that the file is not text.
    FBuffer.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

TPdfDocument::~TPdfDocument()
{
    if (FZip)
        libdeflate_free_compressor(FZip);
}

int TPdfDocument::Reserve()
{
    FOffsets.push_back(-1);
    return static_cast<int>(FOffsets.size() - 1);
}

void TPdfDocument::BeginObject(int Number)
{
    FOffsets[Number] = FFlushed + FBuffer.size();
    pdf::Int(FBuffer, Number);
    FBuffer.append(" 0 obj\n");
}

void TPdfDocument::EndObject()
{
    FBuffer.append("\nendobj\n");
    Flush(false);
}

void TPdfDocument::Deflate(const QByteArray& Data, QByteArray& Out)
{
    if (!FZip) {
        // The fastest level: page content is short and repetitive, and whole-buffer compression of a
        // page costs a fraction of what a streaming compressor spends setting up and tearing down.
        FZip = libdeflate_alloc_compressor(1);
        if (!FZip)
            throw EPlatformError(QString(), QStringLiteral("cannot compress a PDF stream"));
    }
    const size_t In = static_cast<size_t>(Data.size());
    Out.resize(static_cast<qsizetype>(libdeflate_zlib_compress_bound(FZip, In)));
    const size_t Packed = libdeflate_zlib_compress(FZip, Data.constData(), In, Out.data(), Out.size());
    if (Packed == 0)
        throw EPlatformError(QString(), QStringLiteral("cannot compress a PDF stream"));
    Out.resize(static_cast<qsizetype>(Packed));
}

void TPdfDocument::StreamObject(int Number, const QByteArray& Dict, const QByteArray& Data, bool Compress)
{
    const bool Deflated = FCompress && Compress && Data.size() > 64;
    if (Deflated)
        Deflate(Data, FPacked);
    const QByteArray& Bytes = Deflated ? FPacked : Data;
    BeginObject(Number);
    FBuffer.append("<<");
    FBuffer.append(Dict);
    FBuffer.append("/Length ");
    pdf::Int(FBuffer, Bytes.size());
    if (Deflated)
        FBuffer.append("/Filter/FlateDecode");
    FBuffer.append(">>\nstream\n");
    FBuffer.append(Bytes);
    FBuffer.append("\nendstream");
    EndObject();
}

void TPdfDocument::Flush(bool All)
{
    if (FBuffer.isEmpty() || (!All && FBuffer.size() < FlushAt))
        return;
    if (FOut.write(FBuffer) != FBuffer.size())
        throw EPlatformError(QString(), FOut.errorString());
    FFlushed += FBuffer.size();
    FBuffer.resize(0); // keeps the capacity: no allocation churn per flush
}

void TPdfDocument::Finish(int Root, int Info)
{
    const qint64 Xref = FFlushed + FBuffer.size();
    FBuffer.append("xref\n0 ");
    pdf::Int(FBuffer, static_cast<qint64>(FOffsets.size()));
    FBuffer.append("\n0000000000 65535 f \n");
    char Line[32];
    for (size_t I = 1; I < FOffsets.size(); ++I) {
        // An entry has room for ten digits: a file past that cannot say where its objects are.
        if (FOffsets[I] > 9999999999LL)
            throw EPlatformError(QString(),
                                 QStringLiteral("the PDF would be larger than 10 GB, more than its "
                                                "table of objects can address; export fewer pages"));
        // An object reserved but never written is listed as free.
        if (FOffsets[I] < 0)
            std::snprintf(Line, sizeof Line, "%010d 00000 f \n", 0);
        else
            std::snprintf(Line, sizeof Line, "%010lld 00000 n \n", static_cast<long long>(FOffsets[I]));
        FBuffer.append(Line, 20);
        Flush(false);
    }
    FBuffer.append("trailer\n<</Size ");
    pdf::Int(FBuffer, static_cast<qint64>(FOffsets.size()));
    FBuffer.append("/Root ");
    pdf::Int(FBuffer, Root);
    FBuffer.append(" 0 R");
    if (Info) {
        FBuffer.append("/Info ");
        pdf::Int(FBuffer, Info);
        FBuffer.append(" 0 R");
    }
    FBuffer.append(">>\nstartxref\n");
    pdf::Int(FBuffer, Xref);
    FBuffer.append("\n%%EOF\n");
    Flush(true);
}

} // namespace folio
