// The document presenter's test fixture: commands run on a presented document.
#include "tests/rendering/support/presenter_fixture.h"

#include <cstdlib>

#include <QDir>

#include "core/commands/core_commands.h"

namespace cad::ui::gui_test {

PresenterTest::PresenterTest() : registry_(registerCoreCommands()), stack_(document_, registry_) {}

void PresenterTest::SetUp()
{
    ViewportTest::SetUp();
    presenter_ = std::make_unique<DocumentPresenter>(document_, viewport());
    showAndRender();
}

void PresenterTest::TearDown()
{
    presenter_.reset();
    ViewportTest::TearDown();
}

void PresenterTest::run(const Step& step)
{
    SCOPED_TRACE(step.command);
    if (step.command == "undo") {
        ASSERT_TRUE(stack_.undo());
        return;
    }
    if (step.command == "redo") {
        const CommandResult redone = stack_.redo();
        ASSERT_TRUE(redone.ok) << redone.message;
        return;
    }
    CommandRecord record(step.command);
    for (const auto& [key, value] : step.arguments) {
        record.set(key, value);
    }
    const CommandResult result = stack_.run(record);
    ASSERT_TRUE(result.ok) << result.message;
}

void PresenterTest::run(const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        run(step);
    }
}

void PresenterTest::startAgain()
{
    Document fresh;
    document_.adopt(fresh);
    stack_.clear();
}

ObjectId PresenterTest::idOf(const char* name)
{
    const DocumentObject* object = document_.findByNameExact(name);
    EXPECT_NE(object, nullptr) << name;
    return object != nullptr ? object->id() : 0;
}

bool PresenterTest::drawn(const char* name)
{
    const ObjectId id = idOf(name);
    if (Handle(AIS_ColoredShape) body = presenter_->bodyPresentation(id); !body.IsNull()) {
        return context()->IsDisplayed(body);
    }
    if (Handle(AIS_Shape) plane = presenter_->planePresentation(id); !plane.IsNull()) {
        return context()->IsDisplayed(plane);
    }
    if (const DocumentPresenter::SketchLayers* layers = presenter_->sketchLayers(id)) {
        bool all = true;
        for (const Handle(AIS_Shape) & layer : *layers) {
            all = all && context()->IsDisplayed(layer);
        }
        return all;
    }
    return false;
}

QImage PresenterTest::shot(const char* name)
{
    const QImage frame = render();
    if (const char* folder = std::getenv("KCAD_SCREENSHOTS")) {
        frame.save(QDir(folder).filePath(name));
    }
    return frame;
}

}  // namespace cad::ui::gui_test
