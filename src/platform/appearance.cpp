/*
 * Infers the dark appearance from the application palette by comparing the lightness of window and
 * text, where a tie counts as light, and picks the switch colour from that.
 */
#include "platform/appearance.h"

#include <QGuiApplication>
#include <QPalette>

bool isDarkAppearance() {
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor switchButtonColor(bool dark, const QColor& accent) {
    return dark ? accent : QColor(0, 0, 0);
}

QColor currentSwitchButtonColor() {
    return switchButtonColor(isDarkAppearance(), QGuiApplication::palette().color(QPalette::Highlight));
}
