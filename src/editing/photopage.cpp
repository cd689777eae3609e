// The single-photo page: its twelve date and time controls write the page into the row of
// currentrow while reacttochange is set; the copy buttons and Revert work through them.

#include "editing/batchchanges.h"
#include "editing/pagecontrols.h"

namespace {

// How a control of the page marks an edit the list may lack: set before its write of the page
// (which clears it again) or after it (so it stays set), and whether a key press alone sets it.
struct PageControlRule {
    bool dirtyBeforeWrite;
    bool keyMarksDirty;
};
constexpr std::array<PageControlRule, 3> kDateRules{{{true, false}, {false, true}, {true, false}}};
constexpr std::array<PageControlRule, 3> kTimeRules{{{false, false}, {false, false}, {true, false}}};

void pageChanged(mainmodule& w, bool newStyle, const PageControlRule& rule, const std::function<void()>& beforeWrite) {
    if (rule.dirtyBeforeWrite) w.isdirty = true;
    if (beforeWrite) beforeWrite();
    if (w.reacttochange) w.updatelistdate(w.currentrow, newStyle);
    if (!rule.dirtyBeforeWrite) w.isdirty = true;
}

bool keyPressed(mainmodule& w, const PageControlRule& rule) {
    w.reacttochange = true;
    if (rule.keyMarksDirty) w.isdirty = true;
    return false;
}

}  // namespace

void mainmodule::pagedate_ValueChanged(bool newStyle, int kind, bool invokedByUser) {
    pageChanged(*this, newStyle, kDateRules.at(size_t(kind)), [&] {
        // Only a date the user entered is held to 1970 .. now: a date the program put on the
        // page (the row's own, a remembered one, a copy of one) reaches the row as it is.
        if (invokedByUser) holdUserEntry(*kPhotoPage.kinds[size_t(kind)].date.of(*this, newStyle));
    });
}

void mainmodule::pagetime_ValueChanged(bool newStyle, int kind) {
    pageChanged(*this, newStyle, kTimeRules.at(size_t(kind)), {});
}

bool mainmodule::pagedate_KeyDown(int kind) {
    return keyPressed(*this, kDateRules.at(size_t(kind)));
}

bool mainmodule::pagetime_KeyDown(int kind) {
    return keyPressed(*this, kTimeRules.at(size_t(kind)));
}

void mainmodule::settodate_Pressed(bool newStyle, int kind) {
    const PhotoPageKind& source = kPhotoPage.kinds.at(size_t(kind));
    const DateValue d = shownDate(*this, source.date, source.time, newStyle);
    for (int target : copyTargets(kind)) {
        const PhotoPageKind& copy = kPhotoPage.kinds[size_t(target)];
        showDate(*this, copy.date, copy.time, newStyle, d);
    }
}

void mainmodule::revert_Pressed(bool newStyle) {
    revertdate(currentrow, newStyle);
    // The new-style button writes the layout shown; the old-style one always its own.
    updatelistdate(currentrow, newStyle && newoldpanel->SelectedPanelIndex() == 0);
}
