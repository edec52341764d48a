// The style draws the cell as it would (background, selection, focus) without its text; the
// text follows in the room of the cell, cut with "…" only where it does not fit there.
#include "app/qt/qt_list_cells.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

namespace velthorn {

namespace {

// Before the text; after it, the text may reach the grid line.
constexpr int kLeadingPadding = 1;

}  // namespace

QRect ListCellDelegate::TextRoom(const QRect& cell) { return cell.adjusted(kLeadingPadding, 0, 0, 0); }

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QString text = cell.text;
  cell.text.clear();
  const QWidget* widget = cell.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

  const QRect room = TextRoom(cell.rect);
  QPalette::ColorGroup group = QPalette::Normal;
  if (!(cell.state & QStyle::State_Enabled)) {
    group = QPalette::Disabled;
  } else if (!(cell.state & QStyle::State_Active)) {
    group = QPalette::Inactive;
  }
  const bool selected = (cell.state & QStyle::State_Selected) != 0;
  painter->save();
  painter->setFont(cell.font);
  painter->setPen(cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(room, static_cast<int>(cell.displayAlignment) | Qt::TextSingleLine,
                    QFontMetrics(cell.font).elidedText(text, Qt::ElideRight, room.width()));
  painter->restore();
}

QSize ListCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const int text = static_cast<int>(std::ceil(QFontMetricsF(cell.font).horizontalAdvance(cell.text)));
  return QSize(kLeadingPadding + text, QStyledItemDelegate::sizeHint(option, index).height());
}

}  // namespace velthorn
