#pragma once
// Test pages for the preview: small page pictures whose text lines are given, and an 8-bit text record.

#include "platform/graphics/metafile.h"

#include <QStringList>
#include <memory>

namespace folio::test {

// A page picture of WidthPx x HeightPx screen pixels with one text output per line, top to bottom.
std::unique_ptr<TMetafile> MakeTextPage(const QStringList& Lines, int WidthPx = 794, int HeightPx = 1123);

// A picture whose only text record is an 8-bit one (record type 83) holding Latin-1 Text.
std::unique_ptr<TMetafile> MakeAnsiTextPage(const QByteArray& Text);

} // namespace folio::test
