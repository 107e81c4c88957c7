// Texts from the document (names, labels, messages) shown where Qt would read markup: tooltips
// and labels in automatic text format take "<b>x" or "<img src=...>" as rich text.
#pragma once

#include <QString>
#include <QTextDocument>

namespace cad::ui {

/// `text` as Qt shows it literally: unchanged when Qt would not take it for rich text, else
/// escaped into a paragraph (line breaks kept).
inline QString literalText(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

}  // namespace cad::ui
