/*
 * Paints three controls with QPainter from state kept in each widget. Changing that state through
 * a setter or a timer tick only calls update(), and the next paint event reads it afresh. The
 * switch leans on QAbstractButton for its checked state, while the wheel animates only between its
 * show and hide events.
 */
#include "platform/widgets.h"

#include <QPainter>
#include <QPainterPath>

CustomSwitch::CustomSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // Runs for clicks and for setValue alike, but only when the state really changes, so setting
    // the current value again calls nothing.
    connect(this, &QAbstractButton::toggled, this, [this] {
        update();
        if (ValueChanged) ValueChanged();
    });
}

void CustomSwitch::setButtonColor(const QColor& color) {
    ButtonColor = color;
    update();
}

QSize CustomSwitch::sizeHint() const {
    const QFontMetrics fm(font());
    // The caption starts at x = 38 (trackW + 8 in paintEvent), so 44 leaves 6 pixels spare. Taking
    // the wider caption keeps the size equal in both states.
    return QSize(44 + std::max(fm.horizontalAdvance(OnCaption), fm.horizontalAdvance(OffCaption)), 22);
}

void CustomSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int trackH = 16, trackW = 30;
    const QRectF track(1, (height() - trackH) / 2.0, trackW, trackH);
    QColor fill = Value() ? ButtonColor : OffColor;
    // The default OffColor has alpha 12, which is raised to 60 here.
    if (!Value()) fill.setAlpha(std::max(fill.alpha(), 60));  // a barely tinted track stays visible
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, trackH / 2.0, trackH / 2.0);
    const qreal knob = trackH - 4;
    // The knob is 12 wide and the track spans 1 to 31, so x is 17 when on and 3 when off.
    const qreal x = Value() ? track.right() - knob - 2 : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    // The caption sits two points low, as the switch was designed.
    p.drawText(QRect(trackW + 8, 2, width() - trackW - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, caption());
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    spin.setInterval(80);
    connect(&spin, &QTimer::timeout, this, [this] {
        step = (step + 1) % 12;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent*) {
    spin.start();
}

void ProgressWheel::hideEvent(QHideEvent*) {
    spin.stop();
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = palette().color(QPalette::WindowText);
        // Opacity climbs from 0.15 at spoke `step` to 1 at the spoke before it: with step 3, spoke
        // 3 gives 0 and spoke 2 gives 11. Adding 12 keeps the remainder from going negative.
        c.setAlphaF(0.15 + 0.85 * ((i + 12 - step) % 12) / 11.0);
        p.setPen(QPen(c, std::max(1.5, side / 10), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.45));
        p.rotate(30);
    }
}

QSize fittedSize(QSize picture, QSize frame) {
    if (picture.isEmpty() || frame.isEmpty()) return QSize(0, 0);
    // A 100x50 picture in a 200x200 frame stays as it is; a 400x200 one in a 100x100 frame becomes
    // 100x50.
    if (picture.width() <= frame.width() && picture.height() <= frame.height()) return picture;
    return picture.scaled(frame, Qt::KeepAspectRatio);
}

ImageViewer::ImageViewer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void ImageViewer::setImage(const QImage& image) {
    picture = image;
    update();
}

void ImageViewer::paintEvent(QPaintEvent*) {
    if (picture.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize shown = fittedSize(picture.size(), size());
    // The fitted size never exceeds the widget, so these centring offsets are not negative.
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    p.drawImage(target, picture);
}
