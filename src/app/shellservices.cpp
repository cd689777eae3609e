#include "app/shellservices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

ShellServices qtShellServices() {
    ShellServices s;
    s.notice = [](const QString& text) {
        QMessageBox box(QApplication::activeWindow());
        box.setText(text);
        box.exec();
    };
    s.askYesNo = [](const QString& question) {
        QMessageBox box(QMessageBox::Question, QString(), question, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == static_cast<QAbstractButton*>(yes);
    };
    s.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return s;
}

ShellServices& shellServices() {
    static ShellServices services = qtShellServices();
    return services;
}

bool messagedlg(const QString& question) {
    return shellServices().askYesNo(question.trimmed());
}
