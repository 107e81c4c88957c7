// The program's named line icons ("undo", "extrude", "home", ...): SVG fragments compiled into
// the program, rendered in the dark theme's colours for every mode and state and cached by name.
#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace cad::ui {

/// The normal variant: checked buttons and selected items in the accent green; null for a name
/// the set does not hold. Made once per name, then served from the cache; the pixmaps of each of
/// its colours are rendered when it is first drawn or asked for a pixmap or size in a mode and
/// state of that colour.
QIcon icon(const QString& name);
/// The flat variant, which never uses the accent (the object browser's rows).
QIcon flatIcon(const QString& name);
/// `icon` when `normal`, else `flatIcon`.
QIcon renderIcon(const QString& name, bool normal);

/// The pixmaps of `fragment` rendered now, for every mode and state at 16, 18 and 20 logical
/// pixels (the pixmaps a named icon gives once drawn).
QIcon renderedIcon(const QString& fragment, bool normal);

/// One fragment in one colour as an `size` x `size` logical pixmap at `devicePixelRatio`.
QPixmap iconSvg(const QString& fragment, const QColor& colour, int size, double devicePixelRatio);
/// The whole SVG document of a fragment in one colour: the 24 x 24 canvas with the set's stroke.
QString iconDocument(const QString& fragment, const QColor& colour);

/// The set: icon name to SVG fragment, built on first use.
const QHash<QString, QString>& iconTable();
/// The names of the set in their fixed order.
const QStringList& iconNames();
/// How many icons the cache holds (both variants counted).
qsizetype cachedIconCount();
/// How many times named icons have rendered pixmaps in this process: once for each colour of an
/// icon first drawn or asked for, or once for a whole icon.
int renderedIconCount();

}  // namespace cad::ui
