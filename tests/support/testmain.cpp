#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test program gets one QApplication (offscreen unless told otherwise) so widget and
// image tests can run beside plain ones.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // What this program and its children put in the temporary folder goes into one folder of its
    // own, removed when it ends: a child it kills, or one that ends with exit() (death tests, a
    // run ended by its exit question), cannot remove what it made.
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/") + name + QStringLiteral("-XXXXXX"));
    if (scratch.isValid()) qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
