#pragma once
// A main window for the editing tests: photos listed with chosen dates, the start menu answered
// by the test.

#include "dateengine/datetext.h"
#include "editing/menus.h"
#include "mainwindow/photorow.h"
#include "support/qtprint.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimeEdit>

inline void PrintTo(const DateValue& d, std::ostream* os) { *os << d.sqlDateTime().toStdString(); }

class EditWindow : public WindowTest {
protected:
    QList<QStringList> menusShown;
    int menuChoice = -1;  // what the start menu hands back

    void SetUp() override {
        editingMenus().choose = [this](QWidget*, const QStringList& items) {
            menusShown << items;
            return menuChoice;
        };
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        editingMenus() = qtEditingMenus();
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
