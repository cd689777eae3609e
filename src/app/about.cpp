/*
 * Builds one small window from a table of controls and keeps it in a shared holder, so that every
 * reference reaches the same object. The constructor lays the table out, looks the controls up
 * again by name and then fills in icon, notice and version, so the filling steps must come after
 * the look-up. A press on the bare surface only hides the window and leaves the object alive. The
 * close button deletes it, and the destructor then empties the holder.
 */
#include "app/about.h"

#include "app/app.h"
#include "mainwindow/mainmodule.h"
#include "platform/paths.h"
#include "platform/singleinstance.h"

#include <QDate>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <stdexcept>

namespace {
SingleInstance<About> current;
constexpr Anchors LT = AnchorLeft | AnchorTop;
constexpr Anchors LB = AnchorLeft | AnchorBottom;
constexpr Anchors TR = AnchorTop | AnchorRight;

// Changes a copy of the widget's present font, so the size and weight the layout gave it are kept;
// it has to run after the layout is built.
void makeItalic(QWidget* w) {
    QFont f = w->font();
    f.setItalic(true);
    w->setFont(f);
}
}  // namespace

// The first year is fixed and only the last one varies: 2025 gives "2018-2025".
QString aboutNotice(int year) {
    return QStringLiteral("Copyright \u00A9 2018-%1 Tarvolen. All rights reserved.").arg(year);
}

const std::vector<ControlRow>& About::designLayout() {
    using K = ControlKind;
    // The numbers after the -1 are left, top, width and height. The version label, for example,
    // starts at 170 and is 113 wide, so it ends at 283, 13 short of the window's 296.
    static const std::vector<ControlRow> table = {
        {K::ImageViewer, "ImageMBS1", "", -1, 58, 6, 180, 180, LT, ""},
        {K::Label, "Label1", "", -1, 0, 176, 296, 37, LT, "Tarvolen", Centred},
        {K::Label, "Label2", "", -1, 0, 313, 296, 20, LB, "", Centred | Plain, 10},
        {K::Label, "Label3", "", -1, 0, 330, 296, 20, LB, "", Centred | Plain | Selectable, 10},
        {K::Label, "version", "", -1, 170, 201, 113, 27, TR, ""},
    };
    return table;
}

About& About::instance() {
    return current.get([] { return new About; }, [](About& about) { about.show(); });
}

bool About::exists() {
    return current.exists();
}

// The main window becomes the parent only if it already exists; asking for its instance
// unconditionally could make one just to own this window.
About::About() : QWidget(mainmodule::exists() ? &mainmodule::instance() : nullptr) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About Tarvolen"));
    // A floating window with a title bar and a close button only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(designWidth, designHeight);
    // The close button ends this instance; the next reference makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    buildLayout(designLayout(), this, QSize(designWidth, designHeight), layout);
    auto find = [this](const char* name) { return layout.controls.value(QString::fromUtf8(name)); };
    ImageMBS1 = qobject_cast<ImageViewer*>(find("ImageMBS1"));
    Label1 = qobject_cast<Label*>(find("Label1"));
    Label2 = qobject_cast<Label*>(find("Label2"));
    Label3 = qobject_cast<Label*>(find("Label3"));
    version = qobject_cast<Label*>(find("version"));
    // A cast yields null both for a name missing from the table and for a control of another kind.
    // Stopping here lets the rest of the class use the pointers unchecked.
    if (!ImageMBS1 || !Label1 || !Label2 || !Label3 || !version) throw std::logic_error("About layout incomplete");
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label3), static_cast<QWidget*>(version)})
        makeItalic(w);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setText(makerWebAddress);
    Label3->MouseDown = [this](int x, int y) { return Label3_MouseDown(x, y); };

    centreOnScreen(*this, parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen());
    ImageMBS1_Opening();
    Label2_Opening();
    Event_Opening();
}

About::~About() {
    current.forget(this);
}

void About::Show() {
    show();
    raise();
    activateWindow();
}

void About::ImageMBS1_Opening() {
    // A missing or unreadable icon leaves the place empty.
    ImageMBS1->setImage(QImage(resourcesFolder() + QStringLiteral("/App.png")));
}

void About::Label2_Opening() {
    Label2->setText(aboutNotice(QDate::currentDate().year()));
}

bool About::Label3_MouseDown(int, int) {
    openMakerWebSite();
    return false;
}

// The version text is set in both variants. The ordinary one then lets an existing main window
// update this one and keeps the full height of 350; the app store variant skips that and shrinks
// to 268.
void About::Event_Opening() {
    App* app = App::current();
    version->setText(QStringLiteral("v ") + app->ShortVersion);
    if (!app->forappstore) {
        if (mainmodule::exists()) mainmodule::instance().updateabout();
        return;
    }
    setFixedSize(designWidth, 268);
}

// Hiding is not closing, so WA_DeleteOnClose does not apply and the text filled in at construction
// stays as it was.
bool About::Event_MouseDown(int, int) {
    hide();
    return false;
}

void About::mousePressEvent(QMouseEvent* event) {
    // Presses on the icon and the labels reach here too (they take none): only the window's
    // own surface hides it.
    const QPoint at = event->position().toPoint();
    if (!childAt(at)) Event_MouseDown(at.x(), at.y());
    event->accept();
}
