#pragma once
// Lets test messages and failures print Qt texts.

#include <QString>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& text) { return os << text.toStdString(); }
