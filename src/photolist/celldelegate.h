#pragma once
// Draws the photo list's cells through the window's two paint handlers: the list's own
// background and highlight first, then the thumbnail, then the text.

#include <QStyledItemDelegate>
#include <functional>

// The graphics of one cell: the painter's origin is the cell's top-left corner.
struct CellGraphics {
    QPainter& painter;
    int width;
    int height;
    bool selected;
    QColor textColor;
};

class CellDelegate : public QStyledItemDelegate {
public:
    using Handler = std::function<bool(CellGraphics& g, int row, int column)>;
    CellDelegate(Handler background, Handler text, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Handler background, text;
};
