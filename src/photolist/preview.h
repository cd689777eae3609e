#pragma once
// The single-photo preview is decoded on a worker thread and shown once it is ready; only the
// one asked for last is ever shown.

#include <QImage>
#include <QSize>
#include <QString>

// The photo's picture decoded at and fitted to the viewer's size (never enlarged); null when
// none can be made.
QImage previewPicture(const QString& path, QSize viewer);

// Handles events until no preview is being decoded; false when the time ran out.
bool waitForPreviews(int milliseconds = 30000);
