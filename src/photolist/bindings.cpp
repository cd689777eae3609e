// Binds the photo list's handlers to its control.

#include "mainwindow/mainmodule.h"
#include "photolist/celldelegate.h"
#include "photolist/listevents.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

// Each URL keeps its place: one that is not a local file becomes an empty text, so a photo
// followed by a web link gives two items, the second empty. Null data gives an empty list.
QStringList droppedItems(const QMimeData* data) {
    QStringList items;
    if (!data) return items;
    for (const QUrl& url : data->urls()) items << (url.isLocalFile() ? url.toLocalFile() : QString());
    return items;
}

ListEvents::ListEvents(mainmodule& window, QObject* parent) : QObject(parent), window(window) {}

// Sees the viewport's events before the list does. Returning true ends the handling here, so the
// list's own drag, drop and menu behaviour does not run for these events.
bool ListEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // A true result from filelisting_DragEnter means the data is refused, the reverse of
            // what the name suggests.
            if (window.filelisting_DragEnter(drag->mimeData())) drag->ignore();
            else drag->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove:
            // Moves are accepted without looking at the data; Qt sends them only after the enter
            // event was accepted, and the drop checks its data again.
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (window.filelisting_DragEnter(drop->mimeData())) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            window.filelisting_DropObject(droppedItems(drop->mimeData()));
            return true;
        }
        case QEvent::ContextMenu: {
            auto* request = static_cast<QContextMenuEvent*>(event);
            QMenu menu;
            window.filelisting_ConstructContextualMenu(menu, request->pos().x(), request->pos().y());
            // exec returns null when the menu is dismissed, and then no handler runs. The menu
            // lives until the end of this case, so actions it owns still exist while the handler
            // uses the chosen one.
            if (QAction* chosen = menu.exec(request->globalPos())) window.filelisting_ContextualMenuItemSelected(chosen);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

// The list and the preview switch must already exist when this runs, since the handlers are
// attached to them directly.
void mainmodule::bindPhotoListHandlers() {
    filelisting->Opening = [this] { filelisting_Opening(); };
    filelisting->SelectionChanged = [this] { filelisting_SelectionChanged(); };
    filelisting->KeyDown = [this](const QString& key) { return filelisting_KeyDown(key); };
    filelisting->CellPressed = [this](int row, int column, int x, int y) {
        return filelisting_CellPressed(row, column, x, y);
    };
    filelisting->MouseWheel = [this](int x, int y, int dx, int dy) { return filelisting_MouseWheel(x, y, dx, dy); };
    filelisting->FocusReceived = [this] { filelisting_FocusReceived(); };
    // setItemDelegate does not take ownership, so the list is passed as parent and deletes the
    // delegate with itself.
    filelisting->setItemDelegate(new CellDelegate(
        [this](CellGraphics& g, int row, int column) { return filelisting_PaintCellBackground(g, row, column); },
        [this](CellGraphics& g, int row, int column) { return filelisting_PaintCellText(g, row, column); },
        filelisting));
    // A scroll area receives drag, drop and context menu events through its viewport, so the
    // filter goes there; as a child of the list it is deleted along with it.
    filelisting->viewport()->installEventFilter(new ListEvents(*this, filelisting));
    // The switch's effect shows when it is switched, not at some later repaint.
    QObject::connect(loadpreviewcheck, &QAbstractButton::toggled, filelisting->viewport(),
                     qOverload<>(&QWidget::update));
}
