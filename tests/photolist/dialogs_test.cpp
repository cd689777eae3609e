#include "photolist/dialogs.h"

#include "support/fixtures.h"
#include "support/qtprint.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the step once the dialog is up.
void whenModal(std::function<void(QFileDialog*)> step) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(dialog);
        }
    });
    timer->start(20);
}

}  // namespace

TEST(LoadDialogs, TheRealOpenPanelHandsBackThePickedFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(fixtures::makeJpeg(dir.filePath("one.jpg")));
    ASSERT_TRUE(fixtures::makeJpeg(dir.filePath("Two.JPE")));
    ASSERT_TRUE(fixtures::makeTextFile(dir.filePath("notes.txt")));

    QString title, accept, shownDirectory;
    whenModal([&](QFileDialog* panel) {
        title = panel->windowTitle();
        accept = panel->labelText(QFileDialog::Accept);
        shownDirectory = panel->directory().absolutePath();
        // Typed, as a user would: selectFile depends on the panel's folder model having
        // been read, which another test's panel can delay.
        auto* typed = panel->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(typed, nullptr);
        typed->setText("\"one.jpg\" \"Two.JPE\"");
        QMetaObject::invokeMethod(panel, "accept");
    });
    const auto picked = qtPhotoListDialogs().pickFiles(nullptr, dir.path());
    ASSERT_TRUE(picked);
    QStringList names;
    for (const QString& p : *picked) names << QFileInfo(p).fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Two.JPE", "one.jpg"}));
    EXPECT_EQ(title, "Add Photoss to List");
    EXPECT_EQ(accept, "Add Photos to List");
    EXPECT_EQ(shownDirectory, QDir(dir.path()).canonicalPath());

    whenModal([](QFileDialog* panel) { panel->reject(); });
    EXPECT_FALSE(qtPhotoListDialogs().pickFiles(nullptr, dir.path()));
}

TEST(LoadDialogs, StartFolderAndFilter) {
    QTemporaryDir dir;
    ASSERT_TRUE(fixtures::makeJpeg(dir.filePath("a.jpg")));
    EXPECT_EQ(dialogStartFolder(dir.path()), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(dialogStartFolder(dir.filePath("a.jpg")), dir.path());  // a dropped file: its folder
    EXPECT_FALSE(dialogStartFolder("").isEmpty());
    // A folder gone since the last load: its nearest existing parent, never the working folder.
    EXPECT_EQ(dialogStartFolder(dir.filePath("gone/deeper")), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(photoNameFilter(), "Photos (*.[jJ][pP][gG] *.[jJ][pP][eE] *.[jJ][pP][eE][gG] *.[jJ][fF][iI][fF] *.[hH][eE][iI][cC])");
}
