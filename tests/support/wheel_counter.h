// Test equipment: a plain window that stands under a floating widget and counts the wheel events
// that reach it, to show that the widget keeps them.
#pragma once

#include <QWheelEvent>
#include <QWidget>

namespace cad::test {

class WheelCounter : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

}  // namespace cad::test
