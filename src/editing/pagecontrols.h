#pragma once
// The editing pages' controls, one table per page: each role names its new-style control and
// that control's old-style twin. A handler is bound to both and reads and writes the controls of
// the layout that raised it only. Kinds run creation, modification, EXIF.

#include "mainwindow/mainmodule.h"

#include <array>
#include <functional>

class CellTable;

template <class T>
struct Twin {
    T* mainmodule::*fresh;  // new-style layout
    T* mainmodule::*old;    // old-style layout
    T* of(mainmodule& w, bool newStyle) const { return w.*(newStyle ? fresh : old); }
};

// A caption label and the box it toggles.
struct CaptionedBox {
    Twin<CheckBox> box;
    Twin<Label> label;
};

struct FixedPageKind {
    Twin<DateControl> date;
    Twin<TimeControl> time;
    CaptionedBox dateBox, timeBox;
};
struct FixedPage {
    std::array<FixedPageKind, 3> kinds;
    Twin<PushButton> updateAll, updateSelected;
};

struct VariablePage {
    Twin<PopupMenu> direction, years, months, days, hours, minutes, seconds;
    std::array<CaptionedBox, 3> kinds;
    Twin<PushButton> updateAll, updateSelected;
};

struct IncrementalPage {
    Twin<DateControl> startDate;
    Twin<TimeControl> startTime;
    Twin<PopupMenu> step, unit;
    std::array<CaptionedBox, 3> kinds;
    Twin<PushButton> startMenu, updateAll, updateSelected;
};

struct PhotoPageKind {
    Twin<DateControl> date;
    Twin<TimeControl> time;
    Twin<PushButton> copy;  // "Set All to ... Date"
};
struct PhotoPage {
    std::array<PhotoPageKind, 3> kinds;
    Twin<PushButton> revert;
};

extern const FixedPage kFixedPage;
extern const VariablePage kVariablePage;
extern const IncrementalPage kIncrementalPage;
extern const PhotoPage kPhotoPage;

// A layout's date control's day at its time control's time.
DateValue shownDate(mainmodule& w, const Twin<DateControl>& date, const Twin<TimeControl>& time, bool newStyle);

// Shows the value in a layout's date control and then in its time control.
void showDate(mainmodule& w, const Twin<DateControl>& date, const Twin<TimeControl>& time, bool newStyle,
              const DateValue& value);

// Writes row's staged dates into the twelve single-photo controls, kind by kind, each kind's
// new-style date and time controls and then their twins.
void putRowOnPage(mainmodule& w, int row);

// Runs a batch operation over the list's rows. When it rewrote the staged dates of the photo on
// the single-photo page, the page is filled from the row again and holds no edit of its own, so
// no later write of the page puts stale dates over the batch's result.
void runBatch(mainmodule& w, const std::function<void(CellTable&)>& operation);

// Holds a date the user entered into a date control to the years a file date can take: a year
// up to 1969 becomes 1970, a date after now becomes now. The correction is a write, so it runs
// the control's change handler once more.
void holdUserEntry(DateControl& control);
