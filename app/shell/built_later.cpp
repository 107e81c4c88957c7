// Putting a widget built on first use where building it with the window would have put it.
#include "app/shell/built_later.h"

#include <vector>

#include <QWidget>

namespace cad::ui {

void placeBuiltLater(QWidget* built, std::initializer_list<QWidget*> successors)
{
    QWidget* next = nullptr;
    for (QWidget* each : successors) {
        if (each != nullptr) {
            next = each;
            break;
        }
    }
    if (built == nullptr || next == nullptr) {
        return;
    }
    built->stackUnder(next);

    // A widget made later joins the end of its window's focus chain, with its children after it
    // (a child made before it and moved into it keeps its own place): they are taken in the
    // chain's order wherever they are.
    QWidget* const window = next->window();
    std::vector<QWidget*> moved;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && (w == built || built->isAncestorOf(w))) {
            moved.push_back(w);
        }
    }
    // They go before the first widget of `next` that takes focus (`next` itself when none does: a
    // widget that takes no focus keeps its place when it is placed), after the last one before it.
    QWidget* anchor = next;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && (w == next || next->isAncestorOf(w))) {
            anchor = w;
            break;
        }
    }
    QWidget* previous = anchor->previousInFocusChain();
    while (previous != window &&
           (previous->focusPolicy() == Qt::NoFocus || previous == built || built->isAncestorOf(previous))) {
        previous = previous->previousInFocusChain();
    }
    if (previous == window) {
        return;
    }
    for (QWidget* w : moved) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace cad::ui
