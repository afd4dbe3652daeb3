/*
 * Adds keyboard activation, tool tips for cut-off text and proportional columns to a QTableWidget
 * by filtering events: key presses from the grid, tool tips and resizes from its viewport.
 * SetColumnShares stores the shares, and each resize of the viewport applies them again. The
 * static helpers need no instance; PaintCurrent is for a delegate to call after its own painting,
 * since it draws over the cell.
 */
#include "GridAccess.h"

#include "PlainToolTip.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QToolTip>

namespace platform {

TGridAccess::TGridAccess(QTableWidget* grid) : QObject(grid), Grid(grid), Viewport(grid->viewport())
{
    Grid->setFocusPolicy(Qt::StrongFocus);
    // Tab then leaves the grid for the next control instead of stepping through the cells.
    Grid->setTabKeyNavigation(false);
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    // The current cell moves the row mark as well.
    connect(Grid, &QTableWidget::currentCellChanged, Grid->viewport(), qOverload<>(&QWidget::update));
}

void TGridAccess::SetColumnShares(std::vector<int> shares, int whole)
{
    Shares = std::move(shares);
    Whole = whole;
    ApplyColumnShares();
}

void TGridAccess::ApplyColumnShares()
{
    // Whole is 0 until shares are set, so an earlier resize leaves the widths alone and never
    // divides by zero.
    if (Whole <= 0)
        return;
    const int room = Grid->viewport()->width() - 5;
    // A viewport 305 pixels wide leaves room for 300: shares 1 and 2 of 3 give 100 and 200.
    // Multiplying first keeps the integer division from losing the share.
    for (size_t c = 0; c < Shares.size() && int(c) < Grid->columnCount(); ++c)
        Grid->setColumnWidth(int(c), std::max(room * Shares[c] / Whole, 0));
}

void TGridAccess::SetCellText(QTableWidget* grid, int Row, int Column, const QString& Text)
{
    QTableWidgetItem* item = grid->item(Row, Column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(Row, Column, item);
    }
    item->setText(Text);
    // "     012" is read as "012", not as five blanks first.
    item->setData(Qt::AccessibleTextRole, Text.trimmed());
}

bool TGridAccess::TextCutOff(const QTableWidget* grid, int Row, int Column)
{
    const QTableWidgetItem* item = grid->item(Row, Column);
    if (!item || item->text().isEmpty())
        return false;
    const int room = grid->columnWidth(Column) - TextIndent;
    // A column of 60 pixels leaves 58 for text: 58 still fits, 59 is cut off.
    return grid->fontMetrics().horizontalAdvance(item->text()) > room;
}

void TGridAccess::PaintCurrent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view || !view->currentIndex().isValid() || view->currentIndex().row() != index.row())
        return;
    const QRect r = option.rect;
    // The Active group keeps the mark's colour the same while the window is inactive.
    const QColor mark = option.palette.color(QPalette::Active, QPalette::Highlight);
    painter->save();
    painter->setPen(QPen(mark, 1));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (view->currentIndex() == index) {
        painter->setPen(QPen(mark, 2));
        painter->setBrush(Qt::NoBrush);
        // The 2-pixel pen lies astride the outline, so the rectangle is drawn one pixel further in
        // to stay inside the cell.
        painter->drawRect(r.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

bool TGridAccess::eventFilter(QObject* watched, QEvent* event)
{
    // Only the events asked for touch the grid: the viewport is a child of
    // the grid and goes before this filter does when the grid is destroyed.
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == Grid) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool activates =
                key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2;
            // The keypad's Enter carries KeypadModifier, which is masked out here; with Shift,
            // Ctrl or Alt the key goes on to the grid.
            if (activates && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Activate
                && Grid->currentRow() >= 0) {
                Activate(Grid->currentRow());
                return true;
            }
        }
        break;
    case QEvent::ToolTip:
        if (watched == Viewport) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = Grid->indexAt(help->pos());
            if (index.isValid() && TextCutOff(Grid, index.row(), index.column()))
                QToolTip::showText(help->globalPos(), PlainToolTip(index.data(Qt::DisplayRole).toString()),
                                   Grid->viewport(), Grid->visualRect(index));
            else
                QToolTip::hideText();
            // Consumed even when nothing is shown, so the view does not put up a tool tip of its
            // own.
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == Viewport)
            ApplyColumnShares();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
