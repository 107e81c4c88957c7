// The Machine workspace's form test fixture.
#include "tests/cam_workspace/cam_form_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include "app/chrome/overlay_panel.h"
#include "app/chrome/segmented.h"

namespace cad::ui::test {
namespace {

/// Prints one object of a project archive: the JSON of "document.json" read by Python alone.
constexpr const char* kReadObject = R"(
import json, sys, zipfile
document = json.loads(zipfile.ZipFile(sys.argv[1]).read("document.json"))
for entry in document["objects"]:
    if entry.get("name") == sys.argv[2]:
        entry.pop("id", None)
        print(json.dumps(entry, sort_keys=True))
)";

template <class Widget>
Widget* shownByLabel(FeatureForm& form, const QString& label)
{
    for (Widget* widget : form.findChildren<Widget*>()) {
        if (widget->accessibleName() == label && widget->isVisibleTo(&form)) return widget;
    }
    ADD_FAILURE() << "no shown field " << label.toStdString();
    return nullptr;
}

}  // namespace

void CamFormTest::SetUp()
{
    CamWindowTest::SetUp();
    executed.clear();
    listener_ = window().commandStack().addListener([this](const CommandEvent& event) {
        if (event.kind == CommandEvent::Kind::Executed) executed.push_back(event.record);
    });
}

void CamFormTest::TearDown()
{
    window().closeForm();
    window().commandStack().removeListener(listener_);
    CamWindowTest::TearDown();
}

LengthEdit* CamFormTest::numberField(const QString& label)
{
    return shownByLabel<LengthEdit>(form(), label);
}

QPushButton* CamFormTest::pickButton(const QString& label)
{
    for (QPushButton* button : form().findChildren<QPushButton*>("pickField")) {
        if (button->accessibleName() == label && button->isVisibleTo(&form())) return button;
    }
    ADD_FAILURE() << "no pick field " << label.toStdString();
    return nullptr;
}

QComboBox* CamFormTest::comboField(const QString& label)
{
    return shownByLabel<QComboBox>(form(), label);
}

QSpinBox* CamFormTest::integerField(const QString& label)
{
    return shownByLabel<QSpinBox>(form(), label);
}

void CamFormTest::clickSegment(const QString& text)
{
    for (Segmented* row : form().findChildren<Segmented*>()) {
        for (QToolButton* button : row->buttons) {
            if (button->text() == text && button->isVisibleTo(&form())) {
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                return;
            }
        }
    }
    ADD_FAILURE() << "no segment " << text.toStdString();
}

void CamFormTest::chooseInCombo(const QString& label, const QString& text)
{
    QComboBox* combo = comboField(label);
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not offered in " << label.toStdString();
    // As a person does: open the list, then take the entry with the keyboard.
    combo->setFocus();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    list->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(combo->currentIndex(), index);
}

void CamFormTest::type(const QString& label, const QString& text)
{
    LengthEdit* edit = numberField(label);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
}

void CamFormTest::waitForPreview()
{
    QElapsedTimer waited;
    waited.start();
    while (card().previewComputing() && waited.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    EXPECT_FALSE(card().previewComputing()) << "the preview did not arrive";
    QApplication::processEvents();
}

QPushButton* CamFormTest::okButton()
{
    return form().findChild<QPushButton*>("primaryButton");
}

void CamFormTest::clickOk()
{
    ASSERT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    QApplication::processEvents();
    render();
}

void CamFormTest::clickCancel()
{
    QTest::mouseClick(form().findChild<QPushButton*>("secondaryButton"), Qt::LeftButton);
    QApplication::processEvents();
    render();
}

QString CamFormTest::cardTitle()
{
    return card().card()->findChild<QLabel*>("panelTitle")->text();
}

QString CamFormTest::toastText()
{
    auto* toast = view().findChild<QLabel*>("toast", Qt::FindDirectChildrenOnly);
    return toast != nullptr && toast->isVisible() ? toast->text() : QString();
}

std::string CamFormTest::savedObject(const std::string& name, const std::string& path)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", kReadObject, QString::fromStdString(path), QString::fromStdString(name)});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput().trimmed().toStdString();
}

std::string CamFormTest::objectNow(const std::string& name)
{
    const std::string path = dataFolder() + "/form-" + std::to_string(++saved_) + ".ksd";
    call("save_project", {{"path", path}});
    return savedObject(name, path);
}

}  // namespace cad::ui::test
