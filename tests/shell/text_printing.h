// How failed checks print Qt texts and rectangles: as quoted texts and sizes rather than as
// GoogleTest's bytes. One definition for every test file, so that files compiled in one batch
// (unity build) can share it.
#pragma once

#include <ostream>

#include <QRect>
#include <QString>

/// Failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

/// Failures print rectangles as position and size.
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.width() << " x " << rect.height() << " at (" << rect.x() << ", " << rect.y() << ")";
}
