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
    if (!loadpreviewcheck->Value()) return false;
    // Column and row first: the file is looked at only for the thumbnail cell.
    if (column != kThumbnailColumn) return false;
    if (row >= filelisting->RowCount()) return false;
    const QString path = filelisting->CellTextAt(row, int(iFullPath));
    if (path.trimmed().isEmpty() || !fileExists(path)) return false;
    // Never waits for a decode: the row is painted again once its thumbnail is ready.
    const QImage thumbnail = cachedThumbnail(path, [viewport = QPointer<QWidget>(filelisting->viewport())] {
        if (viewport) viewport->update();
    });
    if (thumbnail.isNull()) return false;
    g.painter.setRenderHint(QPainter::SmoothPixmapTransform);
    g.painter.drawImage(thumbnailRect(thumbnail.size()), thumbnail);
    return true;
}

bool mainmodule::filelisting_KeyDown(const QString&) { return false; }
bool mainmodule::filelisting_MouseWheel(int, int, int, int) { return false; }
void mainmodule::filelisting_FocusReceived() {}
bool mainmodule::filelisting_CellPressed(int, int, int, int) { return false; }
