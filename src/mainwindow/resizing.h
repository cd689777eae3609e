#pragma once

// The placement rule applied while the main window changes size, as plain arithmetic over
// left edges and widths in the window's content area.

struct Span {
    int left = 0;
    int width = 0;
};

struct ResizingInput {
    Span butrec;                  // container of settomodificationdateall
    int settomodificationdateallWidth = 0;
    Span propertytab;             // container of TabPanel2
    int TabPanel2Width = 0;
    Span thisphotopanelContainer; // the tab page that holds thisphotopanel
    int thisphotopanelWidth = 0;
};

struct ResizingLefts {
    int settomodificationdateall = 0;
    int TabPanel2 = 0;
    int thisphotopanel = 0;
};

// A left edge that would put the control outside its container is held at the container's
// nearest edge.
int keptInside(int left, int width, Span container);

ResizingLefts resizingLefts(const ResizingInput& in);
