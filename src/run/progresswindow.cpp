#include "run/progresswindow.h"

#include "mainwindow/mainmodule.h"
#include "platform/singleinstance.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <stdexcept>

namespace {
SingleInstance<progresswindow> current;
constexpr Anchors LT = AnchorLeft | AnchorTop;
}  // namespace

const std::vector<ControlRow>& progresswindow::designLayout() {
    using K = ControlKind;
    static const std::vector<ControlRow> table = {
        {K::Label, "processinfo", "", -1, 9, 30, 654, 22, LT, ""},
        {K::Label, "processinfo1", "", -1, 9, 70, 654, 22, LT, ""},
        {K::Label, "processinfo2", "", -1, 9, 110, 654, 22, LT, ""},
        {K::Label, "processinfo3", "", -1, 9, 150, 654, 22, LT, ""},
        {K::ProgressBar, "theprogress", "", -1, 9, 50, 654, 20, LT, "100|20"},
        {K::ProgressBar, "theprogress1", "", -1, 9, 90, 654, 20, LT, "100|50"},
        {K::ProgressBar, "theprogress2", "", -1, 9, 130, 654, 20, LT, "100|75"},
        {K::ProgressBar, "theprogress3", "", -1, 9, 170, 654, 20, LT, "100|100"},
        {K::PushButton, "closebtn", "", -1, 296, 195, 80, 20, LT, "Close", Hidden | NoHelp},
        {K::Label, "statustext", "", -1, 9, 7, 654, 20, LT | AnchorRight, "Untitled", Opaque},
    };
    return table;
}

progresswindow& progresswindow::instance() {
    return current.get([] { return new progresswindow; },
                       [](progresswindow& w) {
                           if (w.Opening) w.Opening();
                       });
}

progresswindow& progresswindow::forRun() {
    const bool made = !exists();
    progresswindow& w = instance();
    if (made) w.show();
    return w;
}

bool progresswindow::exists() {
    return current.exists();
}

// Kept in front of the main window, whose child it is once that window is registered.
progresswindow::progresswindow() : QDialog(mainmodule::existing()) {
    setObjectName(QStringLiteral("progresswindow"));
    setWindowTitle(QStringLiteral("Date Changing in Progress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // Shown beside the main window, never blocking it: a window the user closed comes back at
    // the next reference and must not lock the program.
    setWindowModality(Qt::NonModal);
    setFixedSize(672, 224);
    setFont(designFont(true));
    // The title-bar button closes the window for good; the next reference makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    buildLayout(designLayout(), this, QSize(672, 224), layout);
    auto find = [this](const char* name) { return layout.controls.value(QString::fromUtf8(name)); };
    processinfo = qobject_cast<Label*>(find("processinfo"));
    processinfo1 = qobject_cast<Label*>(find("processinfo1"));
    processinfo2 = qobject_cast<Label*>(find("processinfo2"));
    processinfo3 = qobject_cast<Label*>(find("processinfo3"));
    theprogress = qobject_cast<QProgressBar*>(find("theprogress"));
    theprogress1 = qobject_cast<QProgressBar*>(find("theprogress1"));
    theprogress2 = qobject_cast<QProgressBar*>(find("theprogress2"));
    theprogress3 = qobject_cast<QProgressBar*>(find("theprogress3"));
    closebtn = qobject_cast<PushButton*>(find("closebtn"));
    statustext = qobject_cast<Label*>(find("statustext"));
    if (!processinfo || !processinfo1 || !processinfo2 || !processinfo3 || !theprogress || !theprogress1 ||
        !theprogress2 || !theprogress3 || !closebtn || !statustext)
        throw std::logic_error("progress window layout incomplete");
    closebtn->hide();
    closebtn->Pressed = [this] { closebtn_Pressed(); };
    statustext->setFocusPolicy(Qt::NoFocus);
    centreOnScreen(*this, QGuiApplication::primaryScreen());
}

void progresswindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

progresswindow::~progresswindow() {
    current.forget(this);
}

void progresswindow::showProgress(QProgressBar* bar, int value) {
    // The bar skips its repaint for a step narrower than the style's chunk (one row of 75 on a
    // long run), and the worker's line above it, redrawn every tick, overlaps its top edge: that
    // partial paint counts as the new value painted, so only a thin line at the top would ever
    // show the fill. Every new value is drawn whole.
    const int before = bar->value();
    bar->setValue(value);
    if (bar->value() != before) bar->update();
}
