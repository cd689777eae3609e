#pragma once
// The window's layout as data: one row per control, placed in the content area's coordinates
// (also for controls inside containers), and the factory that makes the controls from it.

#include "platform/anchors.h"

#include <QFont>
#include <QHash>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QScreen;

class QWidget;
class AnchorKeeper;

enum class ControlKind {
    ListBox,
    Label,
    ProgressWheel,
    CheckBox,
    PagePanel,
    TabPanel,
    PopupMenu,
    GroupBox,
    Canvas,
    PushButton,
    DateControl,
    TimeControl,
    TextField,
    ImageViewer,
    CustomSwitch,
    ProgressBar,
};

enum ControlFlag : unsigned {
    Plain = 1u << 0,       // a label that is not bold
    Bold = 1u << 1,        // a check box with a bold caption
    MultiLine = 1u << 2,
    Opaque = 1u << 3,      // a label that paints its background
    Selectable = 1u << 4,
    Centred = 1u << 5,
    Disabled = 1u << 6,
    Hidden = 1u << 7,
    NoHelp = 1u << 8,      // a button without a help text
    On = 1u << 9,          // a switch that is on
};

struct ControlRow {
    ControlKind kind;
    const char* name;
    const char* parent;  // "" for the content area
    int page;            // page or tab of the parent, -1 when it has none
    int left, top, width, height;
    Anchors anchors;
    // Labels, buttons, check boxes: the caption. Popups: rows split by "|", "#a-b" for the whole
    // numbers a to b. Tab panels: captions split by "|". Page panels: the page count. Date and
    // time controls: the design value. Switches: on-caption "|" off-caption. Progress bars:
    // maximum "|" value.
    const char* text;
    unsigned flags = 0;
    int fontSize = 0;  // 0: the standard size
};

const std::vector<ControlRow>& mainLayout();

// The window's face: the designed interface font where it exists, else a face of the same
// metrics, else the standard one. Size 0 is the standard size.
QFont designFont(bool bold, int size = 0);
inline constexpr int standardFontSize = 12;

// The rows of a popup as designed.
QStringList popupRows(const QString& text);

struct LayoutRegistry {
    struct Container {
        QWidget* widget = nullptr;
        QPoint origin;  // in content coordinates
        QSize size;     // at design
        AnchorKeeper* keeper = nullptr;
    };
    QHash<QString, QWidget*> controls;
    QHash<QString, std::vector<Container>> containers;  // by name, one entry per page
    std::vector<std::function<void()>*> openHandlers;    // in creation order
    std::vector<QString> order;                          // names in creation order
};

// Makes every control of `table` inside `content` (the root container, design size given).
void buildLayout(const std::vector<ControlRow>& table, QWidget* content, QSize designSize, LayoutRegistry& registry);

// Moves the window, at its present size, to the centre of the screen's available area; nothing
// without a screen.
void centreOnScreen(QWidget& window, const QScreen* screen);
