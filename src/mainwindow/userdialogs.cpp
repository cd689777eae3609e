#include "mainwindow/userdialogs.h"

#include "platform/paths.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// "*.jpg" that matches any case: "*.[jJ][pP][gG]".
QString anyCasePattern(const QString& ending) {
    QString pattern = QStringLiteral("*.");
    // Each letter becomes a two-character class, so the pattern matches either case even where the
    // file dialog compares names case-sensitively.
    for (const QChar c : ending) pattern += u'[' + c.toLower() + c.toUpper() + u']';
    return pattern;
}

std::optional<QStringList> qtPickFiles(QWidget* parent, const QString& start) {
    QFileDialog panel(parent);
    panel.setWindowTitle(QStringLiteral("Add Photoss to List"));
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Add Photos to List"));
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setNameFilter(photoNameFilter());
    panel.setDirectory(start);
    // Cancelling gives nullopt rather than an empty list, so a caller can tell the two apart.
    if (panel.exec() != QDialog::Accepted) return std::nullopt;
    return panel.selectedFiles();
}

std::optional<QString> qtPickFolder(QWidget* parent, const QString& start, const QString& title) {
    QFileDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool qtAskYesNo(QWidget* parent, const QString& title, const QString& text, const QString& explanation) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    // askYesNo passes an empty explanation, and the box then shows its main text alone.
    if (!explanation.isEmpty()) box.setInformativeText(explanation);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    // With buttons added by hand, the clicked button is compared instead of the value exec
    // returns. Closing the box with Escape counts as "No", the only button with the reject role.
    return box.clickedButton() == yes;
}

bool qtAskQuestion(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::Question, QString(), question, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == static_cast<QAbstractButton*>(yes);
}

bool qtGrantFolder(QWidget* parent, const QString& folder, const QString& title, const QString& message,
                   const QString& prompt) {
    QFileDialog panel(parent, title, folder);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog is forced because native ones need not show custom labels, and the message
    // is shown in place of the "Look in" label.
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setLabelText(QFileDialog::Accept, prompt);
    panel.setLabelText(QFileDialog::LookIn, message);
    // Only the confirmation is returned, not the folder that was selected in the panel.
    return panel.exec() == QDialog::Accepted;
}

}  // namespace

UserDialogs qtUserDialogs() {
    UserDialogs d;
    d.pickFiles = qtPickFiles;
    d.pickFolder = [](QWidget* parent, const QString& start) {
        return qtPickFolder(parent, start, QStringLiteral("Select the Folder which you want to import the Images from  ..."));
    };
    d.pickBackupFolder = [](QWidget* parent, const QString& start) {
        return qtPickFolder(parent, start, QStringLiteral("Select Where You Want to Save the Original Photos In"));
    };
    d.askSubFolders = [](QWidget* parent) {
        return qtAskYesNo(parent, QStringLiteral("Load All Sub Folders"),
                          QStringLiteral("Do You Want to Load All Photos in All Sub Folders?"),
                          QStringLiteral("By selecting 'Yes', All Photos from the Sub Folders would be included in the list."));
    };
    d.message = [](QWidget* parent, const QString& text) {
        QMessageBox box(parent);
        box.setText(text);
        box.exec();
    };
    d.askYesNo = [](QWidget* parent, const QString& title, const QString& text) {
        return qtAskYesNo(parent, title, text, {});
    };
    d.askQuestion = qtAskQuestion;
    d.grantFolder = qtGrantFolder;
    return d;
}

UserDialogs& userDialogs() {
    // Built once, on the first call; each later call returns this same object with any
    // replacements made to it.
    static UserDialogs dialogs = qtUserDialogs();
    return dialogs;
}

QString dialogStartFolder(const QString& currentpath) {
    if (currentpath.isEmpty()) return nearestExistingFolder(picturesFolder());
    const QFileInfo info(currentpath);
    // Checked before the search for an existing folder, which is meant for folders:
    // "/photos/a.jpg" gives "/photos", with links left unresolved.
    if (info.isFile()) return info.path();  // a dropped file's path: its folder
    const QString existing = nearestExistingFolder(currentpath);
    // Symbolic links are followed so the dialog opens at the real folder; an empty result means
    // the path could not be resolved, and the unresolved one is used.
    const QString target = QFileInfo(existing).canonicalFilePath();
    return target.isEmpty() ? existing : target;
}

QString photoNameFilter() {
    QStringList patterns;
    for (const char* ending : {"jpg", "jpe", "jpeg", "jfif", "heic"}) patterns << anyCasePattern(QLatin1String(ending));
    // Qt reads the patterns from inside the parentheses, separated by spaces, as in "Photos
    // (*.[jJ][pP][gG] *.[jJ][pP][eE])" for the first two endings.
    return QStringLiteral("Photos (") + patterns.join(u' ') + u')';
}
