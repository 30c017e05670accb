// TQRCompress: code tree, encoding, decoding and the semi-splaying step after each byte.
#include "printer/compress.h"

#include "platform/core/errors.h"

#include <exception>

namespace folio {

namespace {
constexpr int Root = 0;
constexpr int FirstLeaf = 256;
// Coded bytes are handed to the stream in pieces of this size: a call into the stream per byte cost as
// much as the coding itself.
constexpr qsizetype PendingLimit = 4096;
} // namespace

TQRCompress::TQRCompress(QIODevice* ACodedStream, bool ACompressing)
    : Compressing(ACompressing), CodedStream(ACodedStream)
{
    ResetCodeTree();
    BitIndex = Compressing ? 0 : 7;
    WriteRegister = 0;
    if (Compressing)
        FPending.reserve(PendingLimit + 64);
}

TQRCompress::~TQRCompress() noexcept(false)
{
    // Never throw while another exception is already unwinding the stack.
    if (std::uncaught_exceptions() == 0)
        Flush();
}

void TQRCompress::Flush()
{
    if (!Compressing || Flushed)
        return;
    Flushed = true;
    if (BitIndex != 0)
        FPending.append(static_cast<char>(WriteRegister & 0xFF));
    EmitPending();
}

void TQRCompress::EmitPending()
{
    if (FPending.isEmpty())
        return;
    const qint64 Size = FPending.size();
    const qint64 Written = CodedStream->write(FPending);
    FPending.clear();
    if (Written != Size)
        throw EPlatformError(QString(), QStringLiteral("Stream write error"));
}

void TQRCompress::ResetCodeTree()
{
    for (int I = 1; I <= 512; ++I)
        Up[I] = static_cast<quint8>((I - 1) / 2);
    for (int I = 0; I <= 255; ++I) {
        Left[I] = static_cast<quint16>(2 * I + 1);
        Right[I] = static_cast<quint16>(2 * I + 2);
    }
}

void TQRCompress::EncodeByte(quint8 B)
{
    // The path from leaf to root is at most 256 steps long; the bits go out root first, each output byte
    // filled from its lowest bit.
    quint8 Bits[512];
    int Count = 0;
    int A = B + FirstLeaf;
    do {
        const int Parent = Up[A];
        Bits[Count++] = (Right[Parent] == A);
        A = Parent;
    } while (A != Root);
    FBitsWritten += Count;
    unsigned Register = WriteRegister, Index = BitIndex;
    while (Count > 0) {
        Register |= unsigned(Bits[--Count]) << Index;
        if (++Index == 8) {
            FPending.append(static_cast<char>(Register));
            Register = 0;
            Index = 0;
        }
    }
    WriteRegister = static_cast<quint16>(Register);
    BitIndex = static_cast<quint8>(Index);
    PromoteLeaf(B);
    if (FPending.size() >= PendingLimit)
        EmitPending();
}

quint8 TQRCompress::DecodeByte()
{
    int X = Root;
    do {
        if (BitIndex == 7) {
            char C;
            if (!CodedStream->getChar(&C))
                throw EPlatformError(QString(), QStringLiteral("Stream read error"));
            ReadRegister = static_cast<quint8>(C);
            BitIndex = 0;
        } else {
            ++BitIndex;
        }
        X = (ReadRegister & (1u << BitIndex)) ? Right[X] : Left[X];
    } while (X < FirstLeaf);
    // Node 512 is a leaf without a byte: no encoder ever reaches it, so the data is damaged.
    if (X > FirstLeaf + 255)
        throw EPlatformError(QString(), QStringLiteral("Invalid compressed data"));
    const quint8 B = static_cast<quint8>(X - FirstLeaf);
    PromoteLeaf(B);
    return B;
}

void TQRCompress::PromoteLeaf(quint8 B)
{
    int A = B + FirstLeaf;
    do {
        const int C = Up[A];
        if (C != Root) {
            const int D = Up[C];
            int E = Left[D];
            if (C == E) {
                E = Right[D];
                Right[D] = static_cast<quint16>(A);
            } else {
                Left[D] = static_cast<quint16>(A);
            }
            if (A == Left[C])
                Left[C] = static_cast<quint16>(E);
            else
                Right[C] = static_cast<quint16>(E);
            Up[A] = static_cast<quint8>(D);
            Up[E] = static_cast<quint8>(C);
            A = D;
        } else {
            A = C;
        }
    } while (A != Root);
}

} // namespace folio
