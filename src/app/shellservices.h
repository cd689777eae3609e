#pragma once
// What the application shell asks of the desktop: opening an address. Qt's by default; tests put
// their own in place. Its notices and questions go through the user dialogs.

#include <QString>
#include <QUrl>
#include <functional>

struct ShellServices {
    // Hands the address to the desktop's default handler (browser, mail program, PDF viewer);
    // false when no program took it.
    std::function<bool(const QUrl& url)> openUrl;
};

// The services in use; members may be replaced.
ShellServices& shellServices();
ShellServices qtShellServices();

// A notice over the active window.
void shellNotice(const QString& text);

// Hands the address to the desktop; where no program takes it, the notice says so.
void openOrTell(const QUrl& url, const QString& noticeWhenNotOpened);

// Asks the question, trimmed, with "Yes" and "No"; true when the answer was "Yes".
bool messagedlg(const QString& question);
