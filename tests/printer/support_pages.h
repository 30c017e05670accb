#pragma once
// Test pictures: enhanced metafiles shaped like report pages (header, text lines, end record).

#include <QByteArray>
#include <QList>

namespace folio::test {

// A page picture of WidthTenths x HeightTenths tenths of a millimetre with Lines text records whose
// content depends on Page, so that every page differs.
QByteArray MakePagePicture(int Page, int Lines = 30, int WidthTenths = 2100, int HeightTenths = 2970);

// Builds a saved report file by hand: a header of HeaderLength bytes (128, 124, 96, or any other length for
// odd cases) giving PageCount, then one record per picture. Compressed payloads are given already coded (with
// their length prefix).
QByteArray BuildReportFile(int HeaderLength, qint32 PageCount, const QList<QByteArray>& Payloads,
                           bool CompressedFlag = false);

// Little-endian 32-bit access into a byte array.
qint32 Int32At(const QByteArray& Bytes, qint64 Offset);
void PutInt32(QByteArray& Bytes, qint64 Offset, qint32 Value);

} // namespace folio::test
