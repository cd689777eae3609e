#pragma once
// What the application shell asks of the desktop: a notice, a Yes/No question and opening an
// address. Qt's by default; tests put their own in place.

#include <QString>
#include <QUrl>
#include <functional>

struct ShellServices {
    // A modal message box showing the one text, without a title.
    std::function<void(const QString& text)> notice;
    // A question with the question icon and "Yes" and "No": true for "Yes".
    std::function<bool(const QString& question)> askYesNo;
    // Hands the address to the desktop's default handler (browser, mail program, PDF viewer);
    // false when no program took it.
    std::function<bool(const QUrl& url)> openUrl;
};

// The services in use; members may be replaced.
ShellServices& shellServices();
ShellServices qtShellServices();

// Asks the question, trimmed, with "Yes" and "No"; true when the answer was "Yes".
bool messagedlg(const QString& question);
