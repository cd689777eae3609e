#pragma once
// Drops and the context menu of the photo list, handed to the window's handlers.

#include <QObject>
#include <QStringList>

class QMimeData;
class mainmodule;

// The dragged items in their order: each one's path, or an empty text for an item that carries
// no file.
QStringList droppedItems(const QMimeData* data);

// Watches the list's viewport.
class ListEvents : public QObject {
public:
    ListEvents(mainmodule& window, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mainmodule& window;
};
