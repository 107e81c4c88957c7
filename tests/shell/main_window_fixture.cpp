// The main window's GUI test fixture.
#include "tests/shell/main_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include "app/shell/theme.h"

namespace cad::ui::test {

void MainWindowTest::SetUpTestSuite()
{
    applyTheme(*qApp);
}

void MainWindowTest::SetUp()
{
    qputenv("KESTRAVACAD_MCP", "0");
    window_ = std::make_unique<MainWindow>();
    window_->resize(1000, 700);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    render();
}

void MainWindowTest::TearDown()
{
    window_.reset();
    QApplication::processEvents();
}

QLabel* MainWindowTest::label(const char* objectName)
{
    auto* found = view().findChild<QLabel*>(objectName, Qt::FindDirectChildrenOnly);
    EXPECT_NE(found, nullptr) << objectName;
    return found;
}

void MainWindowTest::run(const CommandRecord& record)
{
    const CommandResult result = window().commandStack().run(record);
    ASSERT_TRUE(result.ok) << record.name << ": " << result.message;
}

QImage MainWindowTest::render()
{
    return view().grabFramebuffer();
}

void MainWindowTest::resizeView(const QSize& size)
{
    window().resize(size);
    QApplication::processEvents();
    ASSERT_EQ(view().size(), size) << "the view fills the window";
}

void MainWindowTest::fit()
{
    render();
    view().fitAll();
    render();
}

void MainWindowTest::click(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(&view(), Qt::LeftButton, modifiers, position.toPoint());
    render();
    QApplication::processEvents();
}

void MainWindowTest::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QApplication::activeWindow() != window_.get()) {
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get())) {
            QApplication::setActiveWindow(window_.get());
        }
    }
    ASSERT_EQ(QApplication::activeWindow(), window_.get()) << "shortcuts need the active window";
    QTest::keyClick(&view(), key, modifiers);
    render();
    QApplication::processEvents();
}

QAction* MainWindowTest::action(const QString& text, int index)
{
    for (QAction* candidate : window().actions()) {
        if (candidate->text() == text && index-- == 0) {
            return candidate;
        }
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
}

void MainWindowTest::screenshot(const char* name)
{
    const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        window().grab().save(folder + "/" + name + ".png");
    }
}

}  // namespace cad::ui::test
