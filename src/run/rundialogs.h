#pragma once
// The dialogs a run asks through. By default they are Qt's, shown modally; tests put their own
// answers in place.

#include <QString>
#include <functional>

class QWidget;

struct RunDialogs {
    // A notice: a message box with one text and no title.
    std::function<void(QWidget* parent, const QString& text)> message;
    // The folders-only panel of the sandboxed build, opened on the folder: true when confirmed.
    std::function<bool(QWidget* parent, const QString& folder, const QString& title, const QString& message,
                       const QString& prompt)>
        grantFolder;
};

RunDialogs& runDialogs();
RunDialogs qtRunDialogs();
