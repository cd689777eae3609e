/*
 * Draws a small set of artificial photos, gives them chosen EXIF and modification dates, loads
 * them by a drop and saves a numbered picture of the window after each step through both layouts.
 * Assertions cover the preparation, the load and the saving; the dates shown are left for a person
 * to judge. One window serves the whole run, so dates, ticks and selection pass from step to step,
 * and moving a step changes the pictures after it.
 */
#include "editwindow.h"

#include <QDir>
#include <QPainterPath>
#include <QProcess>
#include <cmath>
#include <QPainter>
#include <QRadialGradient>

namespace {

// A picture that looks like a photo: sky, a sun, hills.
bool makeScene(const QString& path, QSize size, QColor sky, QColor ground, int seed) {
    // The drawing depends only on the arguments, so the same seed gives the same scene on each
    // run.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient skyGradient(0, 0, 0, size.height());
    skyGradient.setColorAt(0, sky.darker(130));
    skyGradient.setColorAt(1, sky.lighter(140));
    p.fillRect(image.rect(), skyGradient);
    // The seed moves the sun from 0.2 to 0.7 of the width. Seed 3 on a 1200 by 800 image puts it
    // at x = 600, y = 200 with a radius of 96.
    QRadialGradient sun(size.width() * (0.2 + 0.1 * (seed % 6)), size.height() * 0.25, size.height() * 0.12);
    sun.setColorAt(0, QColor(255, 250, 210));
    // The outer stop is fully transparent, and the gradient continues with it beyond the radius,
    // so filling the whole image leaves the sky visible.
    sun.setColorAt(1, QColor(255, 200, 80, 0));
    p.fillRect(image.rect(), sun);
    p.setPen(Qt::NoPen);
    for (int h = 0; h < 3; ++h) {
        QPainterPath hill;
        // Baselines lie at 60, 72 and 84 percent of the height, which is 480, 576 and 672 for 800
        // pixels. Later hills are lower and cover the earlier ones.
        const int base = size.height() * (60 + 12 * h) / 100;
        hill.moveTo(0, size.height());
        // A width of 1200 gives steps of 75 and reaches the right edge exactly. The width must be
        // at least 16, or the integer step is 0 and x never advances.
        for (int x = 0; x <= size.width(); x += size.width() / 16)
            hill.lineTo(x, base - (size.height() / 10) * std::sin((x + seed * 97 + h * 53) / double(size.width()) * 6.28));
        hill.lineTo(size.width(), size.height());
        p.setBrush(ground.darker(100 + 25 * h));
        p.drawPath(hill);
    }
    // Painting has to be finished before the image is saved.
    p.end();
    return image.save(path, "JPEG", 88);
}

}  // namespace

// Pictures of every editing page of both layouts with photos listed and values filled in, and
// the list after each operation; run on demand with --gtest_also_run_disabled_tests and
// TARVOLEN_SHOTS_DIR set, on a real display.
TEST_F(EditWindow, DISABLED_GrabTheEditingPages) {
    const QString shots = qEnvironmentVariable("TARVOLEN_SHOTS_DIR", QDir::tempPath());
    // The two dates are kept in the form their tools take: colons in the day for exiftool, dashes
    // for touch. Among the samples are a leap day and an EXIF date before 1970.
    struct Photo {
        const char* name;
        QColor sky, ground;
        const char* exif;
        const char* modified;
    } photos[] = {
        {"IMG_0412.JPG", QColor(90, 150, 220), QColor(70, 140, 60), "2023:07:14 09:12:44", "2023-07-14 09:12:44"},
        {"IMG_0413.JPG", QColor(110, 160, 230), QColor(90, 150, 70), "2023:07:14 09:15:02", "2023-07-14 09:15:03"},
        {"IMG_0419.jpeg", QColor(230, 140, 90), QColor(120, 90, 60), "2023:07:14 19:48:30", "2023-07-15 08:00:00"},
        {"DSC_1187.JPG", QColor(80, 90, 140), QColor(40, 60, 40), "2024:02:29 21:03:11", "2024-03-01 10:20:30"},
        {"Scan_Grandma_1965.jpg", QColor(180, 170, 150), QColor(120, 110, 90), "1965:08:21 15:30:00", "2022-11-05 14:00:00"},
        {"IMG_2201.HEIC", QColor(120, 180, 240), QColor(200, 190, 120), "2025:12:24 17:45:10", "2025-12-24 17:45:11"},
    };
    QStringList paths;
    for (int i = 0; i < int(std::size(photos)); ++i) {
        const Photo& ph = photos[i];
        const QString path = dir.filePath(QString("Holiday/") + ph.name);
        QDir().mkpath(dir.filePath("Holiday"));
        const bool heic = QString(ph.name).endsWith(".HEIC");
        // A HEIC photo starts as a JPEG outside the Holiday folder, gets its metadata there and is
        // converted afterwards. Only the final path is added to the dropped list.
        const QString jpeg = heic ? dir.filePath("scene.jpg") : path;
        ASSERT_TRUE(makeScene(jpeg, QSize(1200, 800), ph.sky, ph.ground, i));
        // The # after a tag name makes exiftool take the value as raw, without its print
        // conversion.
        ASSERT_TRUE(fixtures::runExiftool(jpeg, {QString("-EXIF:DateTimeOriginal#=") + ph.exif,
                                                 QString("-EXIF:CreateDate#=") + ph.exif, "-EXIF:Make=Canon",
                                                 "-EXIF:Model=Canon EOS R6"}));
        if (heic) {
            ASSERT_TRUE(fixtures::makeHeicFromJpeg(path, jpeg));
        }
        // Set last, because writing metadata or converting the picture would replace the
        // modification time.
        ASSERT_EQ(QProcess::execute("touch", {"-d", ph.modified, path}), 0);
        paths << path;
    }
    w->resize(1200, 900);
    w->show();
    w->filelisting_DropObject(paths);
    // The list may be used only once loading has finished; the steps below address rows by index.
    ASSERT_TRUE(fixtures::waitForLoad(*w));
    ASSERT_EQ(w->filelisting->RowCount(), 6);

    int n = 0;
    const auto grab = [&](const QString& name) {
        // Lets pending layout and paint events run, so the picture shows the result of the step
        // just made.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // The two-digit counter keeps the files in the order of the steps. A failed save leaves
        // only this lambda, so the test is marked as failed but goes on with the remaining
        // pictures.
        ASSERT_TRUE(w->grab().save(QString("%1/%2-%3.png").arg(shots).arg(++n, 2, 10, QChar('0')).arg(name)));
    };

    // New style.
    w->newoldstyle->setValue(true);
    grab("new-list-loaded");
    w->filelisting->setSelectedRowIndex(4);
    grab("new-photo-page-1965");
    userSetsTime(w->dmodificationtime, QTime(16, 0, 0));
    grab("new-photo-page-after-time-edit");
    w->settoexifdate->click();
    grab("new-photo-page-after-set-all-to-exif");
    w->revert->click();
    grab("new-photo-page-after-revert");

    w->filelisting->setSelectedRowIndex(-1);
    w->actionmenu->SelectRowWithValue("Use Fixed Date Change");
    w->dCreationDateall->setDateValue({2023, 7, 15, 0, 0, 0});
    w->dCreationTimeall->setTimeValue({2023, 7, 15, 8, 30, 0});
    // One day after the creation date, so "Update All" has no reason to refuse, though only the
    // creation date is ticked.
    w->dmodificationdateall->setDateValue({2023, 7, 16, 0, 0, 0});
    w->dmodificationtimeall->setTimeValue({2023, 7, 16, 9, 0, 0});
    w->changecreationdate->setValue(true);
    w->changecreationtime->setValue(false);
    w->changemodificationdate->setValue(false);
    w->changemodificationtime->setValue(false);
    w->changeexifdate->setValue(false);
    w->changeexiftime->setValue(false);
    w->updateall->click();
    grab("new-fixed-after-update-all");

    // Picks the leap-day photo and the December one; adding a month takes the latter into the next
    // year.
    w->filelisting->setRowSelectedAt(3, true);
    w->filelisting->setRowSelectedAt(5, true);
    w->actionmenu->SelectRowWithValue("Use Variable Date Change");
    w->allbatchaddsubtract->SelectRowWithValue("Add");
    w->allmonth->SelectRowWithValue("1");
    w->allhour->SelectRowWithValue("2");
    w->allexiftime->setValue(true);
    w->updateselectedaddsubtract->click();
    grab("new-variable-after-update-selected");

    w->filelisting->setSelectedRowIndex(-1);
    w->actionmenu->SelectRowWithValue("Use Incremental Date Change");
    // Must be set before the click, which opens the menu and takes this answer. The start becomes
    // the first row's EXIF date, 2023-07-14 09:12:44, and half-hour steps bring the sixth row to
    // 11:42:44.
    menuChoice = 2;
    w->selectdatebtn->click();
    w->incvalue->SelectRowWithValue("30");
    w->inctype->SelectRowWithValue("Minutes");
    w->incmodificationdate->setValue(true);
    w->updateallinc->click();
    grab("new-incremental-after-update-all");

    w->actionmenu->SelectRowWithValue("Set All to Creation Date and Time");
    grab("new-after-set-all-to-creation");
    w->actionmenu->SelectRowWithValue("Backup Properties");
    grab("new-backup-page");
    // Puts the dates back so that the old-style pictures do not start from the results of the
    // new-style steps.
    w->dorevertalldates();
    w->actionmenu->SelectRowWithValue("Show Instructions");
    grab("new-after-revert-all");

    // Old style.
    w->newoldstyle->setValue(false);
    w->propertytab->setSelectedPanelIndex(0);
    w->TabPanel2->setSelectedPanelIndex(0);
    w->dexifdateall1->setDateValue({2001, 1, 1, 0, 0, 0});
    w->dexiftimeall1->setTimeValue({2001, 1, 1, 12, 0, 0});
    w->dCreationDateall1->setDateValue({2000, 1, 1, 0, 0, 0});
    // Clears the four file-date boxes once the controls are filled. The two EXIF boxes are left as
    // they stand.
    w->changecreationdate1->setValue(false);
    w->changecreationtime1->setValue(false);
    w->changemodificationdate1->setValue(false);
    w->changemodificationtime1->setValue(false);
    w->filelisting->setRowSelectedAt(0, true);
    w->filelisting->setRowSelectedAt(1, true);
    w->updateselected1->click();
    grab("old-fixed-after-update-selected");

    w->filelisting->setSelectedRowIndex(-1);
    w->propertytab->setSelectedPanelIndex(0);
    w->TabPanel2->setSelectedPanelIndex(1);
    w->allbatchaddsubtract1->SelectRowWithValue("Subtract");
    w->allyear1->SelectRowWithValue("1");
    w->allday1->SelectRowWithValue("3");
    w->allcreationtime1->setValue(true);
    w->allmodificationtime1->setValue(true);
    w->updatealladdsubtract1->click();
    grab("old-variable-after-update-all");

    w->TabPanel2->setSelectedPanelIndex(2);
    // The start lies thirty seconds before the end of 2016, so the rows after the first cross into
    // 2017.
    w->incdate1->setDateValue({2016, 12, 31, 0, 0, 0});
    w->inctime1->setTimeValue({2016, 12, 31, 23, 59, 30});
    w->incvalue1->SelectRowWithValue("30");
    w->inccreationdate1->setValue(true);
    w->incexifdate1->setValue(true);
    w->updateallinc1->click();
    grab("old-incremental-after-update-all");

    w->settomodificationdateall->click();
    grab("old-after-set-all-to-modification");

    w->dorevertalldates();
    w->filelisting->setSelectedRowIndex(3);
    grab("old-photo-page");
    // Entered as the user would, so the year is corrected and the page shows 1970-02-28.
    userSetsDate(w->dCreationDate1, QDate(1969, 2, 28));
    grab("old-photo-page-after-1969-entered");
    w->revert1->click();
    grab("old-photo-page-after-revert");
}
