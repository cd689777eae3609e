// The built help manual, the desktop entry and what `cmake --install` puts where.

#include "app/app.h"

#include <QGuiApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// An unset variable gives an empty string, which the tests take as a reason to skip.
QString binaryDir() {
    return qEnvironmentVariable("TARVOLEN_BINARY_DIR");
}
QString sourceDir() {
    return qEnvironmentVariable("TARVOLEN_SOURCE_DIR");
}

// The status stays -1 when a tool did not start, ran past the time limit or crashed, so comparing
// it with 0 covers those cases along with a failing exit code.
struct ToolRun {
    int status = -1;
    QString out;
};

// Error output is merged into the normal output, so a failed check can print what the tool
// complained about, and a check for empty output covers both streams.
ToolRun run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // This is also false when the program could not be started. A process still running after two
    // minutes is killed when p goes out of scope.
    if (!p.waitForFinished(120000)) return {};
    // The exit code means something only after a normal exit, so a crash is turned into -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

bool have(const char* tool) {
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// Each size must be installed as a PNG in the icon theme folder of that size.
const int iconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// A line of a PDF's text: its page (from 1), its words and its height in points.
struct PdfLine {
    int page = 0;
    QString text;
    double height = 0;
};

// Reads the XHTML that pdftotext writes with -bbox-layout, in document order. Malformed input ends
// the loop early and gives the lines read until then.
QList<PdfLine> pdfLines(const QString& bboxXhtml) {
    QList<PdfLine> lines;
    QXmlStreamReader xml(bboxXhtml);
    int page = 0;
    while (!xml.atEnd()) {
        // False here often means only that an element has closed, not that the document has ended.
        // Stopping at it would lose the lines that follow, so atEnd decides instead.
        if (!xml.readNextStartElement()) continue;
        if (xml.name() == u"page") ++page;
        if (xml.name() != u"line") continue;
        // A line with yMin 100 and yMax 112.5 is 12.5 points high.
        PdfLine line{page, {}, xml.attributes().value("yMax").toDouble() - xml.attributes().value("yMin").toDouble()};
        // The inner loop takes the text of each child of the line and stops at the line's own end
        // tag, leaving the reader ready for the next line.
        QStringList words;
        while (xml.readNextStartElement()) words << xml.readElementText();
        // A PDF may hold "fi" and "fl" as single ligature characters. They are spelled out so that
        // the text can equal a caption from the markdown.
        line.text = words.join(' ').replace(QChar(0xFB01), "fi").replace(QChar(0xFB02), "fl");
        lines << line;
    }
    return lines;
}

}  // namespace

TEST(Manual, ThePdfHoldsEverySectionOfItsSourceWithItsScreenshots) {
    if (binaryDir().isEmpty() || !have("pdftotext") || !have("pdftoppm")) GTEST_SKIP() << "needs poppler-utils";
    const QString pdf = binaryDir() + "/bin/resources/tarvolen.pdf";
    ASSERT_TRUE(QFileInfo(pdf).isFile());

    QFile source(sourceDir() + "/resources/manual/tarvolen.md");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString markdown = QString::fromUtf8(source.readAll());
    QStringList headings;
    // The hashes go and the words stay: "## Some title" gives "Some title".
    for (const QString& line : markdown.split('\n'))
        if (line.startsWith('#')) headings << line.section(' ', 1);
    // With no headings the loop below would pass without checking a thing.
    ASSERT_GT(headings.size(), 10);
    const int shots = int(markdown.count("](shot:"));

    const ToolRun text = run("pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(text.status, 0) << text.out.toStdString();
    // Each search starts where the last heading was found, which is what checks the order. A
    // heading that is not found leaves the position alone, so the later ones are still looked for.
    qsizetype at = 0;
    for (const QString& heading : headings) {
        const qsizetype found = text.out.indexOf(heading, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << heading.toStdString();
        if (found >= 0) at = found;
    }

    // Each screenshot's caption is printed, and the words on where the creation date is kept.
    const QString flat = QString(text.out).replace(QChar(0xFB01), "fi").replace(QChar(0xFB02), "fl").simplified();
    // Captures the words in the brackets: "![The About window](shot:about)" gives "The About
    // window".
    const QRegularExpression caption("!\\[([^\\]]+)\\]\\(shot:");
    int captions = 0;
    for (auto it = caption.globalMatch(markdown); it.hasNext(); ++captions) {
        const QString c = it.next().captured(1);
        // Runs of white space in flat are reduced to one space, so a caption wrapped over two
        // lines is still found.
        EXPECT_TRUE(flat.contains(c)) << "caption not printed: " << c.toStdString();
    }
    // The pattern needs at least one character of caption, so "![](shot:x)" would count in shots
    // but not here, and the numbers would differ.
    EXPECT_EQ(captions, shots);
    EXPECT_TRUE(flat.contains("user.tarvolen.creationdate"));
    EXPECT_FALSE(flat.contains("shows the instructions again"));
    // Every photo not written is listed at the end with why, not only missing ones.
    EXPECT_FALSE(flat.contains("could no longer be found are listed")) << flat.toStdString();
    EXPECT_TRUE(flat.contains("belongs to another user")) << flat.toStdString();

    // The skip at the top does not ask for pdfimages. Where it cannot run, the status is -1 and
    // the checks that need its list are left out.
    const ToolRun images = run("pdfimages", {"-list", pdf});
    if (images.status == 0) {
        // Two header lines, then one line per image drawn.
        EXPECT_GE(images.out.split('\n', Qt::SkipEmptyParts).size() - 2, shots);
    }

    // Each caption is printed on its screenshot's page: the screenshots' pages from the list of
    // pictures drawn, the captions' from the lines of body text (headings are taller).
    const ToolRun boxes = run("pdftotext", {"-bbox-layout", pdf, "-"});
    if (images.status == 0 && boxes.status == 0) {
        QList<int> shotPages;
        for (const QString& line : images.out.split('\n', Qt::SkipEmptyParts).mid(2)) {
            const QStringList fields = line.simplified().split(' ');
            // The first column is the page and the third the type. A row starting "3 0 image" adds
            // page 3, while a row for a transparency mask has another type and is passed over.
            if (fields.value(2) == "image") shotPages << fields.value(0).toInt();
        }
        // The captions below are paired with these pages by position, so the counts must agree
        // first.
        ASSERT_EQ(shotPages.size(), shots);
        const QList<PdfLine> lines = pdfLines(boxes.out);
        ASSERT_FALSE(lines.isEmpty());
        // Starts above any real height, so the loop ends with the height of the lowest line, which
        // is taken as that of body text.
        double body = 1e9;
        for (const PdfLine& l : lines) body = std::min(body, l.height);
        // A line split by a page's end is drawn, clipped, on both pages.
        int i = 0;
        for (auto it = caption.globalMatch(markdown); it.hasNext(); ++i) {
            const QString c = it.next().captured(1);
            // With body text 12 points high, a line under 13.2 counts as a caption and a heading
            // of 18 with the same words does not.
            QList<int> pages;
            for (const PdfLine& l : lines)
                if (l.text == c && l.height < body * 1.1) pages << l.page;
            // Comparing whole lists fails a caption found on no page, on the wrong page, or on two
            // pages.
            EXPECT_EQ(pages, QList<int>{shotPages.value(i)}) << "caption off its screenshot's page: " << c.toStdString();
        }
    }

    // Every page turns into a picture with something on it.
    QTemporaryDir pages;
    // A low resolution keeps the pictures small, as every pixel is read below.
    ASSERT_EQ(run("pdftoppm", {"-r", "20", "-png", pdf, pages.path() + "/page"}).status, 0);
    const QStringList files = QDir(pages.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 3);
    for (const QString& f : files) {
        const QImage page(pages.path() + "/" + f);
        ASSERT_FALSE(page.isNull()) << f.toStdString();
        int ink = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) ++ink;
        // More than half a percent of the pixels must be dark: for a page of 170 by 220 pixels,
        // more than 187.
        EXPECT_GT(ink, page.width() * page.height() / 200) << f.toStdString();
    }
}

// A build step runs with the build's temporary folder and leaves nothing in it, also when it
// fails partway.
TEST(Manual, TheBuilderLeavesNothingInItsTemporaryFolder) {
    const QString builder = binaryDir() + "/bin/tarvolen_makemanual";
    if (binaryDir().isEmpty() || !QFileInfo(builder).isExecutable()) GTEST_SKIP() << "needs the manual builder";
    const QString exiftool = QStandardPaths::findExecutable("exiftool");
    ASSERT_FALSE(exiftool.isEmpty());
    QTemporaryDir work;
    const QString tmp = work.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QString source = work.filePath("manual.md");
    // The flag builds stands for both signs of success, a zero exit status and a PDF that is not
    // empty.
    struct Case {
        const char* what;
        QByteArray markdown;
        bool builds;
    };
    const Case cases[] = {
        {"a manual", "# Help\n\nSome words.\n\n![The About window](shot:about)\n", true},
        {"a screenshot it has not got", "# Help\n\n![Nothing](shot:nothing)\n", false},
    };
    for (const Case& c : cases) {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.markdown);
        // Closing writes out what is buffered, so the builder reads the whole source.
        f.close();
        const QString pdf = work.filePath("out.pdf");
        // Without this the PDF from the first case would still be there when the second expects
        // none.
        QFile::remove(pdf);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The source and the PDF lie beside this folder, not in it, so whatever is found there
        // afterwards was left by the run.
        env.insert("TMPDIR", tmp);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(builder, {source, pdf, exiftool});
        ASSERT_TRUE(p.waitForFinished(120000)) << c.what;
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, c.builds) << c.what << ": " << out.toStdString();
        EXPECT_EQ(QFileInfo(pdf).isFile() && QFileInfo(pdf).size() > 0, c.builds) << c.what;
        // Hidden and System bring in dot files, sockets and broken links, which a plain listing
        // would pass over.
        EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList{})
            << c.what;
    }
}

TEST(Desktop, TheEntryIsValid) {
    if (binaryDir().isEmpty() || !have("desktop-file-validate")) GTEST_SKIP() << "needs desktop-file-utils";
    const QString entry = binaryDir() + "/" TARVOLEN_BUNDLE_ID ".desktop";
    ASSERT_TRUE(QFileInfo(entry).isFile());
    const ToolRun valid = run("desktop-file-validate", {entry});
    EXPECT_EQ(valid.status, 0);
    EXPECT_EQ(valid.out, "") << valid.out.toStdString();  // not even a hint
}

// Docks match a window to its entry by the entry's id (Wayland's app id) or its StartupWMClass
// (the class of an X11 window, which is the application's name).
TEST(Desktop, TheWindowsAreMatchedToTheEntry) {
    if (binaryDir().isEmpty()) GTEST_SKIP() << "needs the build folder";
    QFile entry(binaryDir() + "/" TARVOLEN_BUNDLE_ID ".desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The multiline option lets the anchors match at every line, so the key is found anywhere in
    // the entry and the capture is the rest of its line.
    const auto match = QRegularExpression("^StartupWMClass=(.*)$", QRegularExpression::MultilineOption).match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();

    // These values belong to the whole process and setIdentity changes them, so they are kept here
    // and put back at the end for the tests that follow. The checks in between are EXPECTs, since
    // a failing ASSERT would return before the values are restored.
    const QString name = QCoreApplication::applicationName(), version = QCoreApplication::applicationVersion();
    const QString desktopName = QGuiApplication::desktopFileName();
    App app;
    app.setIdentity();
    // The desktop file name is set without its suffix, so the suffix is added before comparing.
    EXPECT_EQ(QGuiApplication::desktopFileName() + ".desktop", QFileInfo(entry).fileName());
    EXPECT_EQ(QCoreApplication::applicationName(), match.captured(1));
    EXPECT_EQ(QCoreApplication::applicationVersion(), "2.6.4");
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(version);
    QGuiApplication::setDesktopFileName(desktopName);
}

TEST(Desktop, InstallIntoATemporaryPrefix) {
    if (binaryDir().isEmpty()) GTEST_SKIP() << "needs the build folder";
    QTemporaryDir prefix;
    const ToolRun install = run("cmake", {"--install", binaryDir(), "--prefix", prefix.path()});
    ASSERT_EQ(install.status, 0) << install.out.toStdString();
    const QString p = prefix.path();

    const QFileInfo program(p + "/bin/tarvolen");
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    const QString resources = p + "/share/tarvolen/resources";
    EXPECT_TRUE(QFileInfo(resources + "/tarvolen.pdf").isFile());
    // Loading the picture shows that it can be decoded, not just that a file is there.
    EXPECT_FALSE(QImage(resources + "/App.png").isNull());
    EXPECT_TRUE(QFileInfo(resources + "/icons/edit-undo.xpm").isFile());
    const QFileInfo exiftool(resources + "/exiftool/exiftool");
    EXPECT_TRUE(exiftool.exists() && exiftool.isExecutable());
    // The sources the build made things from are not installed.
    for (const char* source : {"manual", "appicon", "desktop"}) EXPECT_FALSE(QFileInfo::exists(resources + "/" + source));

    QFile entry(p + "/share/applications/" TARVOLEN_BUNDLE_ID ".desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make these whole-line matches: "GenericName=Tarvolen" would
    // not pass for the name, nor "Exec=tarvolen %F" for the command.
    EXPECT_TRUE(text.contains("\nName=Tarvolen\n"));
    EXPECT_TRUE(text.contains("\nExec=tarvolen\n"));
    // The icon is given by name, without folder or suffix, so the files checked below must carry
    // the same name for a desktop to find them.
    EXPECT_TRUE(text.contains("\nIcon=" TARVOLEN_BUNDLE_ID "\n"));
    EXPECT_TRUE(text.contains("\nCategories=Graphics;Photography;\n"));
    EXPECT_FALSE(text.contains("MimeType"));  // it opens no documents it is handed

    for (int size : iconSizes) {
        // The second argument fills both places marked %2, so 48 gives the folder 48x48.
        const QString icon = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/" TARVOLEN_BUNDLE_ID ".png").arg(p).arg(size);
        const QImage image(icon);
        // A missing or unreadable file gives a null image of size 0 by 0, so this check catches
        // that as well as a picture of the wrong size.
        EXPECT_EQ(image.size(), QSize(size, size)) << icon.toStdString();
        EXPECT_TRUE(image.hasAlphaChannel()) << icon.toStdString();
    }
    EXPECT_TRUE(QFileInfo(p + "/share/icons/hicolor/scalable/apps/" TARVOLEN_BUNDLE_ID ".svg").isFile());
}
