// Shows a tool panel in a floating card over the real window's 3D view, at the top right where
// the window places its tool cards, and keeps it placed while its rows come and go.
#pragma once

#include <algorithm>

#include <QApplication>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

#include "app/chrome/overlay_panel.h"
#include "app/rendering/viewport.h"

namespace cad::ui::test {

/// As the window sizes its right-hand cards: 300 wide or the card's least width, its hinted
/// height, the right edge leaving room for the expanded history panel (214 wide, 12 + 10 apart).
inline void placeCard(OverlayPanel& card, const QWidget& view)
{
    const int right = view.width() - 22 - 214;
    const int width = std::min(std::max(300, card.minimumSizeHint().width() - 20), right - 12);
    int height = card.sizeHint().height();
    if (card.hasHeightForWidth()) {
        height = std::max(height, card.heightForWidth(width + 20));
    }
    card.setCardGeometry(QRect(right - width, 140, width, height - 20));
    card.raise();
}

/// A card titled `title` with the named icon, holding `panel`, shown over `view`.
inline OverlayPanel* hostInCard(QWidget& view, QWidget* panel, const QString& title, const QString& iconName)
{
    auto* card = new OverlayPanel(title, iconName, panel, &view);
    QObject::connect(card, &OverlayPanel::contentResized, card, [card, &view] { placeCard(*card, view); });
    card->show();
    placeCard(*card, view);
    QApplication::processEvents();
    return card;
}

}  // namespace cad::ui::test
