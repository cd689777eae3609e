// Painting the photo list's cells and its small handlers.

#include "mainwindow/mainmodule.h"
#include "photolist/celldelegate.h"
#include "photolist/picturesizes.h"
#include "photolist/thumbnailcache.h"
#include "platform/filetimes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <atomic>

namespace {

constexpr int kThumbnailColumn = 13;

// Text in the cell from x 0 with its first baseline at y 14, wrapped at the width minus 3.
void drawWrapped(QPainter& p, const QString& text, double wrapWidth) {
    const QFontMetricsF metrics(p.font());
    double baseline = 14;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, p.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, wrapWidth));
            line.setPosition(QPointF(0, baseline - line.ascent()));
            baseline += metrics.lineSpacing();
        }
        layout.endLayout();
        layout.draw(&p, QPointF(0, 0));
    }
}

// The rows on screen when the list was last painted with thumbnails on, for the decoders to
// ask from their threads (none while thumbnails are off). One word, so a reader never sees
// half of a change.
class ShownRows {
public:
    void record(int first, int last) { range.store(quint64(quint32(first)) << 32 | quint32(last)); }
    bool contains(int row) const {
        const quint64 r = range.load();
        return row >= int(quint32(r >> 32)) && row <= int(quint32(r));
    }

private:
    std::atomic<quint64> range{quint32(-1)};  // first 0, last -1: none
};

ShownRows& shownRows() {
    static ShownRows rows;
    return rows;
}

void recordShownRows(ListBox& list, bool thumbnails) {
    const int first = thumbnails ? list.indexAt(QPoint(0, 0)).row() : -1;
    if (first < 0) return shownRows().record(0, -1);
    const int last = list.indexAt(QPoint(0, list.viewport()->height() - 1)).row();
    shownRows().record(first, last < 0 ? list.RowCount() - 1 : last);
}

}  // namespace

bool mainmodule::filelisting_PaintCellText(CellGraphics& g, int row, int column) {
    QFont font(QStringLiteral("SF Pro"));
    font.setPixelSize(12);
    if (g.selected) {
        font.setBold(true);
        font.setPixelSize(14);
        font.setItalic(true);
    } else {
        font.setBold(false);
        font.setPixelSize(12);
        font.setItalic(false);
    }
    g.painter.setFont(font);
    g.painter.setPen(g.textColor);
    drawWrapped(g.painter, filelisting->CellTextAt(row, column), g.width - 3);
    return true;
}

bool mainmodule::filelisting_PaintCellBackground(CellGraphics& g, int row, int column) {
    // Column and row first: the file is looked at only for the thumbnail cell.
    if (column != kThumbnailColumn) return false;
    recordShownRows(*filelisting, loadpreviewcheck->Value());
    if (!loadpreviewcheck->Value()) return false;
    if (row >= filelisting->RowCount()) return false;
    const QString path = filelisting->CellTextAt(row, int(iFullPath));
    if (path.trimmed().isEmpty() || !fileExists(path)) return false;
    // Never waits for a decode: the row is painted again once its thumbnail is ready.
    const QImage thumbnail = cachedThumbnail(
        path, [viewport = QPointer<QWidget>(filelisting->viewport())] { if (viewport) viewport->update(); },
        [row] { return shownRows().contains(row); });
    if (thumbnail.isNull()) return false;
    g.painter.setRenderHint(QPainter::SmoothPixmapTransform);
    g.painter.drawImage(thumbnailRect(thumbnail.size()), thumbnail);
    return true;
}

bool mainmodule::filelisting_KeyDown(const QString&) { return false; }
bool mainmodule::filelisting_MouseWheel(int, int, int, int) { return false; }
void mainmodule::filelisting_FocusReceived() {}
bool mainmodule::filelisting_CellPressed(int, int, int, int) { return false; }
