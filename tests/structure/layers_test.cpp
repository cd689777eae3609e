// The layer check, run on a copy of the sources with an include planted in one file.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CheckRun {
    // Stays -1 when the check times out or crashes, which matches neither of the exit codes 0 and
    // 1 that the test expects.
    int status = -1;
    QString out;
};

CheckRun checkLayers(const QString& sources) {
    QProcess p;
    // With stderr merged in, a Python error also shows in the text that the failing assertions
    // print.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable("python3"),
            {qEnvironmentVariable("TARVOLEN_SOURCE_DIR") + "/scripts/checklayers", qEnvironmentVariable("TARVOLEN_BINARY_DIR"),
             sources});
    if (!p.waitForFinished(120000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

}  // namespace

TEST(Layers, EveryFormOfAWrongWayIncludeIsFoundAndTheRightWayOnesPass) {
    if (qEnvironmentVariableIsEmpty("TARVOLEN_SOURCE_DIR") || qEnvironmentVariableIsEmpty("TARVOLEN_BINARY_DIR"))
        GTEST_SKIP() << "needs the source and build folders";
    // The cases overwrite files, so they work on a copy that is removed together with this object.
    QTemporaryDir copy;
    QProcess cp;
    cp.start("cp", {"-a", qEnvironmentVariable("TARVOLEN_SOURCE_DIR") + "/src", copy.path()});
    ASSERT_TRUE(cp.waitForFinished(60000) && cp.exitCode() == 0);
    const QString sources = copy.filePath("src");

    // The untouched copy has to pass first: the counts of 1 and 0 expected below hold only if the
    // planted line is the sole wrong-way include.
    const CheckRun clean = checkLayers(sources);
    ASSERT_EQ(clean.status, 0) << clean.out.toStdString();
    EXPECT_TRUE(clean.out.contains("wrong-way includes: 0")) << clean.out.toStdString();

    struct Case {
        const char* file;  // under src/
        const char* line;
        bool wrongWay;
    };
    // Quotes, angle brackets, odd spacing and relative paths must lead to the same verdict: from
    // platform/paths.cpp, ../app/app.h and app/app.h both mean src/app/app.h. The passing rows
    // name a lower layer, the file's own folder or Qt, or stand in a comment.
    const Case cases[] = {
        {"platform/paths.cpp", "#include \"app/app.h\"", true},
        {"platform/paths.cpp", "#include <app/app.h>", true},
        {"platform/paths.cpp", "#include \"../app/app.h\"", true},
        {"platform/paths.cpp", "  #  include\t<mainwindow/mainmodule.h>", true},
        {"platform/paths.cpp", "#include\"./../dateengine/exiftool.h\"", true},
        {"run/backupcopy.cpp", "#include \"../editing/menus.h\"", true},  // a sibling
        {"mainwindow/settings.h", "#include <photolist/pictures.h>", true},
        {"run/backupcopy.cpp", "#include \"../mainwindow/pauses.h\"", false},
        {"run/backupcopy.cpp", "#include <platform/fd.h>", false},
        {"platform/paths.cpp", "#include \"fd.h\"", false},  // beside it
        {"platform/paths.cpp", "#include <QDir>", false},
        {"platform/paths.cpp", "// #include \"app/app.h\" in a comment", false},
    };
    for (const Case& c : cases) {
        const QString path = sources + "/" + c.file;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The leading newline keeps the planted line apart from a last line that has no newline of
        // its own.
        f.write(original + "\n" + c.line + "\n");
        f.close();
        const CheckRun run = checkLayers(sources);
        EXPECT_EQ(run.status, c.wrongWay ? 1 : 0) << c.line << "\n" << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.wrongWay ? "wrong-way includes: 1" : "wrong-way includes: 0"))
            << c.line << "\n" << run.out.toStdString();
        if (c.wrongWay) {
            EXPECT_TRUE(run.out.contains(c.file)) << c.line << "\n" << run.out.toStdString();
        }
        // Several cases share one file, so it gets its old bytes back before the next case; a
        // second planted line would raise the count to 2.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(original);
        f.close();
    }
}
