// How failed checks print lists of Qt texts: each text quoted, separated by commas.
#pragma once

#include <ostream>

#include <QStringList>

#include "tests/shell/text_printing.h"

/// Failures print lists of texts as texts.
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '"' << texts.join("\", \"").toStdString() << '"';
}
