#pragma once
#include <QColor>

class TPARAMETER_DATA;

// Background and text colour of a grid cell showing a buffer cell: red after
// two failed reads in a row, grey for a read-only parameter, white otherwise;
// the button face for a row that carries no cell. The parameter view and the
// monitor paint their rows alike.
struct TCellColours {
    QColor Brush;
    QColor Text;
};
TCellColours CellColours(const TPARAMETER_DATA* Cell);
