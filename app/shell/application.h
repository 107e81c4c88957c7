// The program's application object: events run under a guard that reports exceptions escaping
// their handlers instead of ending the program.
#pragma once

#include <QApplication>

namespace cad::app {

class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    /// Delivers the event; a standard or kernel exception escaping the handler is logged and
    /// reported, and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace cad::app
