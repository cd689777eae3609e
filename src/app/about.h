#pragma once
// The About window: the application's icon, name, version, notice and the maker's address.
// One instance, made (and shown) by the first reference to it.

#include "mainwindow/layout.h"
#include "platform/controls.h"
#include "platform/widgets.h"

#include <QWidget>

// The notice under the icon, for the year the window is made in.
QString aboutNotice(int year);

class About : public QWidget {
    Q_OBJECT
public:
    static About& instance();
    static bool exists();

    About();
    ~About() override;

    void Show();
    static const std::vector<ControlRow>& designLayout();
    static constexpr int designWidth = 296;
    static constexpr int designHeight = 350;

    ImageViewer* ImageMBS1 = nullptr;
    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    Label* Label3 = nullptr;
    Label* version = nullptr;

    void ImageMBS1_Opening();
    void Label2_Opening();
    bool Label3_MouseDown(int x, int y);
    void Event_Opening();
    bool Event_MouseDown(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    LayoutRegistry layout;
};
