#pragma once
// The progress window of a run: a status line, one line and one bar per worker, and a Close
// button shown at the end. One instance, made hidden by the first reference to it: only a run
// shows it.

#include "mainwindow/layout.h"
#include "platform/controls.h"

#include <QDialog>
#include <QProgressBar>
#include <array>

class progresswindow : public QDialog {
    Q_OBJECT
public:
    // The instance; made anew, hidden, when there is none (also after the user closed it).
    static progresswindow& instance();
    // The same for a run: one it makes anew (the user closed it during the run) is shown.
    static progresswindow& forRun();
    static bool exists();

    progresswindow();
    ~progresswindow() override;

    // Shown in front, as a run starts.
    void Show() {
        show();
        raise();
    }
    void Hide() { hide(); }
    QWidget* control(const QString& name) const { return layout.controls.value(name); }
    static const std::vector<ControlRow>& designLayout();

    Label* processinfo = nullptr;
    Label* processinfo1 = nullptr;
    Label* processinfo2 = nullptr;
    Label* processinfo3 = nullptr;
    QProgressBar* theprogress = nullptr;
    QProgressBar* theprogress1 = nullptr;
    QProgressBar* theprogress2 = nullptr;
    QProgressBar* theprogress3 = nullptr;
    PushButton* closebtn = nullptr;
    Label* statustext = nullptr;

    // Worker 1 to 4's bar and line.
    std::array<QProgressBar*, 4> bars() const { return {theprogress, theprogress1, theprogress2, theprogress3}; }
    std::array<Label*, 4> workerLabels() const { return {processinfo, processinfo1, processinfo2, processinfo3}; }

    // A worker's bar at a new value, drawn whole at the next paint.
    static void showProgress(QProgressBar* bar, int value);

    void closebtn_Pressed() { Hide(); }
    std::function<void()> Opening;

protected:
    // There is no cancel button: Escape leaves the window as it is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    LayoutRegistry layout;
};
