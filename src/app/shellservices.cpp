#include "app/shellservices.h"

#include "mainwindow/userdialogs.h"

#include <QApplication>
#include <QDesktopServices>

ShellServices qtShellServices() {
    ShellServices s;
    s.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return s;
}

ShellServices& shellServices() {
    static ShellServices services = qtShellServices();
    return services;
}

void shellNotice(const QString& text) {
    userDialogs().message(QApplication::activeWindow(), text);
}

void openOrTell(const QUrl& url, const QString& noticeWhenNotOpened) {
    if (!shellServices().openUrl(url)) shellNotice(noticeWhenNotOpened);
}

bool messagedlg(const QString& question) {
    return userDialogs().askQuestion(QApplication::activeWindow(), question.trimmed());
}
