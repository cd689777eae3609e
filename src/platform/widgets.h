#pragma once
// Small controls Qt has no counterpart for: an on/off switch with a caption, a spinning busy
// wheel, and a viewer that shows one picture scaled down to fit.

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

// An on/off switch; it shows OnCaption while on and OffCaption while off.
class CustomSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit CustomSwitch(QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }
    QString OnCaption, OffCaption;
    QColor ButtonColor{242, 107, 58};       // the track while on
    QColor OffColor{176, 176, 176, 12};     // the track while off
    void setButtonColor(const QColor& color);
    QString caption() const { return Value() ? OnCaption : OffCaption; }
    QSize sizeHint() const override;

    std::function<void()> ValueChanged;
    std::function<void()> Open;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);
    std::function<void()> Opening;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer spin;
    int step = 0;
};

// The size a picture is shown at inside a frame: scaled down to fit, proportions kept, never
// scaled up.
QSize fittedSize(QSize picture, QSize frame);

class ImageViewer : public QWidget {
    Q_OBJECT
public:
    explicit ImageViewer(QWidget* parent = nullptr);
    QImage Image() const { return picture; }
    bool hasImage() const { return !picture.isNull(); }
    void setImage(const QImage& image);
    std::function<void()> Opening;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture;
};
