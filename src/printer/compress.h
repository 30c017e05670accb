#pragma once
// TQRCompress: the adaptive splay-tree prefix coder that shrinks stored page pictures.

#include "platform/core/visibility.h"
#include <QByteArray>
#include <QIODevice>
#include <array>

namespace folio {

// Codes bytes with a semi-splayed prefix-code tree that adapts to the bytes seen so far. Encoders and
// decoders each start from the same fresh tree, so every page is coded on its own. Bits fill each output
// byte from the least significant bit upwards.
class FOLIO_EXPORT TQRCompress
{
public:
    // Codes into (Compressing) or out of CodedStream, which is not owned.
    TQRCompress(QIODevice* CodedStream, bool Compressing);
    // An encoder writes its last partial byte.
    ~TQRCompress() noexcept(false);
    TQRCompress(const TQRCompress&) = delete;
    TQRCompress& operator=(const TQRCompress&) = delete;

    void EncodeByte(quint8 B);
    // Raises EPlatformError "Stream read error" when the coded stream ends in the middle of a code.
    quint8 DecodeByte();
    // Writes what is still held, with the partial last byte, now (an encoder's destructor does it
    // otherwise). Coded bytes reach the stream in pieces, not one by one, so the stream holds all of them
    // only after this.
    void Flush();
    // Bits an encoder has produced so far (the padding of the last byte not included).
    qint64 BitsWritten() const { return FBitsWritten; }

private:
    void ResetCodeTree();
    void PromoteLeaf(quint8 B);
    void EmitPending();

    quint8 BitIndex = 0;
    bool Compressing;
    quint16 ReadRegister = 0;
    std::array<quint16, 256> Left{};
    std::array<quint16, 256> Right{};
    quint16 WriteRegister = 0;
    QIODevice* CodedStream;
    std::array<quint8, 513> Up{};
    bool Flushed = false;
    qint64 FBitsWritten = 0;
    QByteArray FPending; // coded bytes not yet written to the stream
};

} // namespace folio
