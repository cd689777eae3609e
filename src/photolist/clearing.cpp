// Clearing the list and the photo counter.

#include "mainwindow/mainmodule.h"
#include "mainwindow/photorow.h"

void mainmodule::clearlist() {
    stopLoading();  // a load still adding rows ends first, or its rows would follow the clear
    filelisting->RemoveAllRows();
    dropPendingPreview();
    imagepreview->setImage(QImage());
    thepanel->setSelectedPanelIndex(0);
    pFilename->setText(QString());
    currentrow = -1;
    removeThisPhotoRow();
    thepanel->setSelectedPanelIndex(0);
    pFilename->setText(QString());
    currentrow = -1;
    actionmenu->setSelectedRowIndex(0);

    if (hooks.runDisplayCleared) hooks.runDisplayCleared();
    gotprog = false;

    const DateValue now = DateValue::now();
    reacttochange = false;
    isdirty = false;
    const auto setDates = [&](std::initializer_list<QWidget*> controls) {
        for (QWidget* control : controls) {
            if (auto* date = qobject_cast<DateControl*>(control)) date->setDateValue(now);
            if (auto* time = qobject_cast<TimeControl*>(control)) time->setTimeValue(now);
        }
    };
    const auto untick = [](std::initializer_list<CheckBox*> boxes) {
        for (CheckBox* box : boxes) box->setValue(false);
    };
    setDates({dCreationDateall, dCreationTimeall, dCreationDate, dCreationTime, incdate, inctime, dmodificationdate,
              dmodificationtime, dmodificationdateall, dmodificationtimeall, dexifdateall, dexiftimeall, dexifdate,
              dexiftime});
    untick({changeexifdate, changeexiftime, changecreationdate, changecreationtime, changemodificationdate,
            changemodificationtime});
    setDates({dCreationDateall1, dCreationTimeall1, dCreationDate1, dCreationTime1, incdate1, inctime1,
              dmodificationdate1, dmodificationtime1, dmodificationdateall1, dmodificationtimeall1, dexifdateall1,
              dexiftimeall1, dexifdate1, dexiftime1});
    untick({changeexifdate1, changeexiftime1, changecreationdate1, changecreationtime1, changemodificationdate1,
            changemodificationtime1});

    // The snapshot is the workers' while a run reads it; it is left alone then.
    if (!(hooks.runActive && hooks.runActive())) filelist.with([](TextTable& t) { t.redim(0, 0); });
    updatecounter();
}

void mainmodule::updatecounter() {
    const int n = filelisting->RowCount();
    if (n == 0) thepanel->setSelectedPanelIndex(0);
    counter->setText(counterText(n));
    processinfo->setText(QString());
    if (hooks.runStatusReset) hooks.runStatusReset();
}
