#pragma once
// What every string grid of the program needs beyond its own drawing: the
// current row and cell are shown and moved with the arrow keys, Enter or F2
// on a row does what a double click on it does, a cell whose text does not
// fit shows it whole in its tool tip, a screen reader reads each cell's text
// without padding blanks, and the columns keep their shares of the width.
#include <QObject>
#include <functional>
#include <vector>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTableWidget;

namespace platform {

class TGridAccess : public QObject {
    Q_OBJECT
public:
    // Owned by the grid; the grid's keyboard focus is switched on.
    explicit TGridAccess(QTableWidget* grid);

    // Enter or F2 on the current row; the row counts from 0 as the widget's rows do.
    std::function<void(int Row)> Activate;

    // Column c gets (client width - 5) * Shares[c] / Whole pixels, rounded
    // down, now and whenever the grid's client area changes size.
    void SetColumnShares(std::vector<int> Shares, int Whole);
    void ApplyColumnShares();

    // The text of a cell (created when missing) and its name for a screen reader.
    static void SetCellText(QTableWidget* grid, int Row, int Column, const QString& Text);
    // Whether the text of a cell is wider than the cell (2 pixels in from its left edge).
    static bool TextCutOff(const QTableWidget* grid, int Row, int Column);
    // Marks the current row and cell over what a grid's own delegate painted.
    static void PaintCurrent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);

    static constexpr int TextIndent = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* Grid;
    QObject* Viewport;
    std::vector<int> Shares;
    int Whole = 0;
};

} // namespace platform
