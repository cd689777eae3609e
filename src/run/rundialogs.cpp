/*
 * Builds the default run dialogs from Qt and keeps one replaceable set of them for the whole
 * process.
 */
#include "run/rundialogs.h"

#include "mainwindow/userdialogs.h"

#include <QFileDialog>

RunDialogs qtRunDialogs() {
    RunDialogs d;
    d.message = qtUserDialogs().message;
    d.grantFolder = [](QWidget* parent, const QString& folder, const QString& title, const QString& message,
                       const QString& prompt) {
        QFileDialog panel(parent, title, folder);
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly, true);
        panel.setOption(QFileDialog::DontUseNativeDialog, true);
        panel.setLabelText(QFileDialog::Accept, prompt);
        panel.setLabelText(QFileDialog::LookIn, message);
        return panel.exec() == QDialog::Accepted;
    };
    return d;
}

RunDialogs& runDialogs() {
    // Built at the first call and handed out by reference, so a function assigned to it answers
    // later callers instead of Qt.
    static RunDialogs dialogs = qtRunDialogs();
    return dialogs;
}
