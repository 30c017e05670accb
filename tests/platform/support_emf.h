#pragma once
// A sample report page drawn on any canvas, shared by the metafile tests.

#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"

#include <QString>

namespace folio::test {

constexpr int PageWidth = 600;
constexpr int PageHeight = 420;

// Texts in several alignments (also right to left and CJK), rectangles, fills, lines, an ellipse, a
// rounded rectangle, a clipped area and a frame made of filled strips.
void DrawSamplePage(TCanvas& Canvas);

// The sample page recorded into a picture of PageWidth x PageHeight.
void RecordSamplePage(TMetafile& Picture);

// Path of a test picture under data/emf.
QString EmfData(const QString& Name);

} // namespace folio::test
