/*
 * Paints a cell in layers: the style draws the item panel, then the background and text handlers
 * paint over it, sharing one CellGraphics; their bool results are not used.
 */
#include "photolist/celldelegate.h"

#include <QApplication>
#include <QPainter>

CellDelegate::CellDelegate(Handler background, Handler text, QObject* parent)
    : QStyledItemDelegate(parent), background(std::move(background)), text(std::move(text)) {}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    const bool selected = panel.state & QStyle::State_Selected;
    const QColor textColor = panel.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Emptied so that the style does not draw the item's text beneath what the text handler draws.
    panel.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    // The moved origin, the clip and whatever font or pen the handlers set must not carry over to
    // the next cell.
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
    CellGraphics g{*painter, option.rect.width(), option.rect.height(), selected, textColor};
    if (background) background(g, index.row(), index.column());
    if (text) text(g, index.row(), index.column());
    painter->restore();
}
