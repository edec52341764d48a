// How the list draws a cell's text: in the window's 11-pixel font, as wide as the cell
// allows. Qt's own item margin (3 pixels on each side) cuts texts that the Windows list view
// shows whole, such as "稳步推进 74%" in a 70-pixel column; here the text may run from one
// pixel inside its cell up to the grid line that ends the cell, as the Windows list view draws
// its cells.
#pragma once

#include <QStyledItemDelegate>

namespace velthorn {

class ListCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The width that shows the text whole, the padding included.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The part of a cell (grid line excluded, as the view gives it) that its text is drawn in.
  static QRect TextRoom(const QRect& cell);
};

}  // namespace velthorn
