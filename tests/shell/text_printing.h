// How failed checks print Qt texts: as quoted texts rather than as GoogleTest's bytes. One
// definition for every test file, so that files compiled in one batch (unity build) can share it.
#pragma once

#include <ostream>

#include <QString>

/// Failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
