/*
 * Chooses colours by the first rule that fits, so the red of a failing cell wins over the
 * read-only grey; only the row without a cell follows the palette.
 */
#include "CellColours.h"

#include "Parameter.h"
#include "ParameterData.h"

#include <QPalette>

TCellColours CellColours(const TPARAMETER_DATA* Cell)
{
    const QPalette palette;
    if (!Cell || !Cell->Parameter)
        return {palette.color(QPalette::Button), palette.color(QPalette::WindowText)};
    if (Cell->Status != 0 && Cell->PreviousStatus != 0)
        return {QColor(255, 0, 0), Qt::black};
    if (Cell->Parameter->Access == paReadOnly)
        return {QColor(192, 192, 192), Qt::black};
    return {Qt::white, Qt::black};
}
