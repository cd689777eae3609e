#pragma once
// A main window for the editing tests: photos listed with chosen dates, the message box and the
// start menu answered by the test.

#include "app/app.h"
#include "dateengine/datetext.h"
#include "editing/menus.h"
#include "mainwindow/mainmodule.h"
#include "photolist/dialogs.h"
#include "photolist/photorow.h"
#include "support/qtprint.h"
#include "support/fixtures.h"
#include "support/loadwait.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const DateValue& d, std::ostream* os) { *os << d.sqlDateTime().toStdString(); }

class EditWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    std::unique_ptr<mainmodule> w;
    QStringList messages;
    QList<QStringList> menusShown;
    int menuChoice = -1;  // what the start menu hands back

    void SetUp() override {
        fixtures::useHome(dir.filePath("home"));
        photoListDialogs().message = [this](QWidget*, const QString& text) { messages << text; };
        photoListDialogs().askYesNo = [this](QWidget*, const QString&, const QString& text) {
            messages << text;
            return true;
        };
        editingMenus().choose = [this](QWidget*, const QStringList& items) {
            menusShown << items;
            return menuChoice;
        };
        app = std::make_unique<App>();
        w = std::make_unique<mainmodule>();
        w->open();
    }
    void TearDown() override {
        photoListDialogs() = qtPhotoListDialogs();
        editingMenus() = qtEditingMenus();
        w.reset();
        app.reset();
    }

    // Lists a photo made here whose loaded and staged dates are the given ones.
    void addPhoto(const QString& name, DateValue c, DateValue m, DateValue e) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(fixtures::makeJpeg(path));
        FileDates dates;
        dates.creationdate = c;
        dates.modificationdate = m;
        dates.exifdate = e;
        dates.exiftest = "good";
        const PhotoRow row = buildPhotoRow(name, path, dates);
        w->filelisting->AddRow(QStringList(row.begin(), row.end()));
    }
    // Rows i = 0..n-1 with dates that differ by kind and by row.
    void addPhotos(int n) {
        for (int i = 0; i < n; ++i)
            addPhoto(QString("p%1.jpg").arg(i), {2020, 5, 17, 10, 11, 10 + i}, {2021, 6, 18, 11, 12, 20 + i},
                     {2019, 4, 1 + i, 9, 8, 7});
    }

    QString cell(int row, int column) const { return w->filelisting->CellTextAt(row, column); }
    QString staged(int row, int kind) const { return cell(row, 5 + kind); }
    std::vector<QStringList> rows() const {
        std::vector<QStringList> all;
        for (int r = 0; r < w->filelisting->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 16; ++c) cells << cell(r, c);
            all.push_back(cells);
        }
        return all;
    }
    // Stages a date of one kind in one row, as an editing operation would.
    void stage(int row, int kind, const DateValue& d) {
        w->filelisting->setCellTextAt(row, 1 + kind, displayedDateText(d));
        w->filelisting->setCellTextAt(row, 5 + kind, storedDateText(d));
    }

    template <class T>
    T* control(const QString& name) const {
        T* c = qobject_cast<T*>(w->control(name));
        EXPECT_TRUE(c) << name;
        return c;
    }

    // What a user's pick in the widget does (as the calendar or the keyboard would).
    static void userSetsDate(DateControl* c, QDate d) { static_cast<QDateEdit*>(c)->setDate(d); }
    static void userSetsTime(TimeControl* c, QTime t) { static_cast<QTimeEdit*>(c)->setTime(t); }
    static void pressKey(QWidget* c) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCoreApplication::sendEvent(c, &press);
    }
    static void click(QWidget* label) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
    }
    // The wall-clock value a time control and its date control stand for together.
    static DateValue joined(const DateControl* date, const TimeControl* time) {
        DateValue d = date->DateValue();
        d.hour = time->Hours();
        d.minute = time->Minutes();
        d.second = time->Seconds();
        return d;
    }
};
