// The main window's preferences dialog, its parameters dialog and its 3D mouse.
#include <memory>

#include <QPointer>
#include <QTimer>

#include "app/chrome/preferences.h"
#include "app/chrome/preferences_dialog.h"
#include "app/chrome/space_mouse.h"
#include "app/panels/parameters_dialog.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/window_preferences.h"

namespace cad::ui {

void installPreferencesAndParameters(MainWindow& window)
{
    MainWindow::Hooks& hooks = window.hooks();
    rendering::Viewport* viewport = window.viewport();

    auto* mouse = new SpaceMouse(viewport, &window);
    QObject::connect(mouse, &SpaceMouse::fitRequested, viewport, [viewport] { viewport->fitAll(); });
    QObject::connect(mouse, &SpaceMouse::homeRequested, viewport, [viewport] { viewport->goHome(true); });
    // The window exists by the first turn of the event loop.
    QTimer::singleShot(0, &window, [mouse, &window] { mouse->attach(&window); });

    hooks.loadPreferences = [] {
        const Preferences preferences = Preferences::load();
        return PreferredDefaults{preferences.unit, preferences.material};
    };
    hooks.runPreferencesDialog = [&window, mouse] {
        PreferencesDialog dialog(&window);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        mouse->setSettings(SpaceMouse::reloadSettings());
        return true;
    };

    auto dialog = std::make_shared<QPointer<ParametersDialog>>();
    hooks.showParameters = [&window, dialog] {
        if (dialog->isNull()) {
            *dialog = new ParametersDialog(
                window.document(),
                [&window](const CommandRecord& record) { return window.runCommand(record); }, &window);
        }
        (*dialog)->refresh();
        (*dialog)->show();
        (*dialog)->raise();
        (*dialog)->activateWindow();
    };
    hooks.refreshParameters = [dialog] {
        if (!dialog->isNull() && (*dialog)->isVisible()) {
            (*dialog)->refresh();
        }
    };
}

}  // namespace cad::ui
