// Writes the help manual: the manual's text (Markdown) with screenshots of the real window,
// taken here off screen, into a PDF.
// Usage: makemanual <manual.md> <output.pdf> <exiftool>
// An image written as ![caption](shot:name) is the screenshot of that name.

#include "app/about.h"
#include "app/app.h"
#include "platform/processexit.h"
#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// The home the window runs in; removed on the way out, as _exit runs no destructor.
QTemporaryDir* scratchHome = nullptr;

[[noreturn]] void leave(int status) {
    std::fflush(nullptr);
    if (scratchHome) scratchHome->remove();
    _exit(status);
}

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "makemanual: %s\n", qPrintable(why));
    leave(1);
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// A few photos of made-up scenes with dates in them, for the list to show.
QStringList makePhotos(const QString& folder, const QString& exiftool) {
    struct Scene {
        const char* name;
        QColor sky, ground;
        const char* taken;
    };
    const Scene scenes[] = {
        {"harbour.jpg", QColor(120, 180, 230), QColor(40, 90, 140), "2019:07:14 10:32:05"},
        {"meadow.jpg", QColor(160, 210, 250), QColor(70, 150, 60), "2020:05:02 16:45:30"},
        {"dunes.jpg", QColor(250, 200, 130), QColor(200, 150, 80), "2021:09:23 08:12:44"},
        {"snowfield.jpg", QColor(200, 220, 240), QColor(240, 240, 245), "2022:01:30 13:05:00"},
    };
    QStringList paths;
    for (const Scene& s : scenes) {
        QImage image(640, 480, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, 640, 300, s.sky);
        p.fillRect(0, 300, 640, 180, s.ground);
        p.setBrush(QColor(255, 220, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(480, 110), 50, 50);
        p.end();
        const QString path = folder + "/" + s.name;
        if (!image.save(path, "JPEG", 85)) fail("cannot write " + path);
        const QString date = QString::fromLatin1(s.taken);
        QProcess tool;
        tool.start(exiftool, {"-q", "-overwrite_original", "-DateTimeOriginal=" + date,
                                                "-CreateDate=" + date, path});
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0) fail("exiftool could not date " + path);
        paths << path;
    }
    return paths;
}

QImage grabMenu(mainmodule& w, const char* name) {
    QMenu* menu = App::current()->menuBar()->menu(QString::fromLatin1(name));
    if (!menu) fail(QStringLiteral("no menu ") + name);
    menu->ensurePolished();
    menu->adjustSize();
    menu->popup(w.mapToGlobal(QPoint(0, 0)));
    settle();
    const QImage shot = menu->grab().toImage();
    menu->hide();
    return shot;
}

// The screenshots the manual can show, by name.
std::map<QString, std::function<QImage()>> screenshots(mainmodule& w) {
    auto window = [&w](std::function<void()> arrange) {
        return [&w, arrange] {
            arrange();
            settle();
            return w.grab().toImage();
        };
    };
    auto oldStyle = [&w](int tab, int settingsTab) {
        w.newoldstyle->setValue(false);
        w.newoldpanel->setSelectedPanelIndex(1);
        w.filelisting->setSelectedRowIndex(-1);
        w.propertytab->setSelectedPanelIndex(tab);
        w.TabPanel2->setSelectedPanelIndex(settingsTab);
    };
    auto newStyle = [&w](int row, int page) {
        w.newoldstyle->setValue(true);
        w.newoldpanel->setSelectedPanelIndex(0);
        w.filelisting->setSelectedRowIndex(-1);
        w.actionmenu->setSelectedRowIndex(row);
        w.thepanel->setSelectedPanelIndex(page);
    };
    return {
        {"window", window([=] { oldStyle(0, 0); })},
        {"fixed", window([=] { oldStyle(0, 0); })},
        {"variable", window([=] { oldStyle(0, 1); })},
        {"incremental", window([=] { oldStyle(0, 2); })},
        {"backup", window([=] { oldStyle(2, 0); })},
        {"howto", window([=] { oldStyle(3, 0); })},
        {"single", window([&w, oldStyle] {
             oldStyle(0, 0);
             w.filelisting->setSelectedRowIndex(1);
         })},
        {"newstyle", window([=] { newStyle(0, 0); })},
        {"newstyle-fixed", window([=] { newStyle(6, 1); })},
        {"filemenu", [&w] { return grabMenu(w, "FileMenu"); }},
        {"helpmenu", [&w] { return grabMenu(w, "HelpMenu"); }},
        {"about", [] {
             About& about = About::instance();
             about.Show();
             settle();
             const QImage shot = about.grab().toImage();
             about.hide();
             return shot;
         }},
    };
}

// A heading stays with the block after it, a screenshot with its caption.
bool keptWithNext(const QTextBlock& block) {
    if (block.blockFormat().headingLevel() > 0) return true;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) return true;
    return false;
}

// Blocks kept with the next one, and the block that ends them, start a new page together where
// they would not end on the page they start on: unless the last is long text, which may run on.
void keepTogether(QTextDocument& doc) {
    const qreal pageHeight = doc.pageSize().height();
    const auto pageOf = [pageHeight](qreal y) { return int(y / pageHeight); };
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock first = doc.begin(); first.isValid();) {
        QTextBlock last = first;
        while (keptWithNext(last) && last.next().isValid()) last = last.next();
        if (last != first) {
            layout->documentSize();  // lays the whole document out again after the last change
            const qreal top = layout->blockBoundingRect(first).top();
            const QRectF end = layout->blockBoundingRect(last);
            if (pageOf(end.bottom()) != pageOf(top) && end.height() < pageHeight / 2 && end.bottom() - top < pageHeight) {
                QTextBlockFormat format = first.blockFormat();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(first).setBlockFormat(format);
            }
        }
        first = last.next();
    }
    layout->documentSize();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: makemanual <manual.md> <output.pdf> <exiftool>\n");
        return 2;
    }
    // A home of its own: the window's opening makes its folders and reads settings there.
    QTemporaryDir home;
    if (!home.isValid()) fail("no temporary folder");
    scratchHome = &home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + "/" + name).toUtf8());
    QDir().mkpath(home.path() + "/HOME/Pictures");
    // Qt's runtime folder too, which it would otherwise make in the temporary folder.
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + argv[1]);
    const QString markdown = QString::fromUtf8(source.readAll());

    // The dialogs a load could ask are never wanted here.
    userDialogs().message = [](QWidget*, const QString& text) { fail("the window said: " + text); };

    App app;
    mainmodule& w = mainmodule::instance();
    w.resize(mainmodule::designWidth, mainmodule::designHeight + 80);
    w.show();
    w.Event_Activated();
    const QString photos = home.path() + "/photos";
    QDir().mkpath(photos);
    w.filelisting_DropObject(makePhotos(photos, QString::fromLocal8Bit(argv[3])));
    while (w.loading()) settle();  // the rows come in off the GUI thread
    settle();

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setDefaultStyleSheet(QString());
    doc.setMarkdown(markdown);

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(QStringLiteral("Tarvolen Help"));
    pdf.setCreator(QStringLiteral("Tarvolen " TARVOLEN_VERSION));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
    // The document's own unit: at this resolution it is drawn unscaled.
    pdf.setResolution(96);
    const QSizeF page(pdf.width(), pdf.height());
    doc.setPageSize(page);

    // Each screenshot is taken once and drawn at 0.6 of its size (about 160 dots to the inch), at
    // most as wide as the page. The places are found first: setting a format rearranges the fragments.
    struct Place {
        int position, length;
        QTextImageFormat format;
    };
    std::vector<Place> places;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (image.isValid()) places.push_back({fragment.position(), fragment.length(), image});
        }
    }
    const auto shots = screenshots(w);
    std::map<QString, QImage> taken;
    for (Place& place : places) {
        const QUrl url(place.format.name());
        if (url.scheme() != QLatin1String("shot")) fail("not a screenshot: " + place.format.name());
        const auto found = shots.find(url.path());
        if (found == shots.end()) fail("no screenshot named " + url.path());
        if (!taken.count(url.path())) taken[url.path()] = found->second();
        const QImage& shot = taken[url.path()];
        doc.addResource(QTextDocument::ImageResource, url, shot);
        const qreal width = std::min<qreal>(shot.width() * 0.6, page.width());
        place.format.setWidth(width);
        place.format.setHeight(width * shot.height() / shot.width());
        QTextCursor cursor(&doc);
        cursor.setPosition(place.position);
        cursor.setPosition(place.position + place.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(place.format);
    }
    // The document keeps no caption of its own: each image's text, from the source, goes in a
    // paragraph under it (from the last image up, so the earlier places stay where they are).
    static const QRegularExpression imagePattern(QStringLiteral("!\\[([^\\]]*)\\]\\(shot:[^)]*\\)"));
    QStringList captions;
    for (auto it = imagePattern.globalMatch(markdown); it.hasNext();) captions << it.next().captured(1);
    if (captions.size() != qsizetype(places.size())) fail("the screenshots and their captions do not pair up");
    for (qsizetype i = captions.size() - 1; i >= 0; --i) {
        const Place& place = places[size_t(i)];
        QTextCursor cursor(&doc);
        cursor.setPosition(place.position + place.length);
        QTextBlockFormat block = cursor.blockFormat();
        block.setAlignment(Qt::AlignLeft);
        block.setBottomMargin(8);
        QTextCharFormat text;
        text.setFont(doc.defaultFont());
        text.setFontItalic(true);
        cursor.insertBlock(block, text);
        cursor.insertText(captions[i]);
    }
    keepTogether(doc);
    doc.print(&pdf);
    // The window and its helpers are left as they are; nothing of them needs tearing down.
    leave(0);
}
