// The Preferences dialog in the real window: what a fresh configuration shows, what OK writes
// (read back by Python's configparser), stored values read back, the sheet-metal fields following
// the unit, and a pristine document taking the new unit with the toast.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/chrome/length_edit.h"
#include "app/chrome/preferences_dialog.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

/// What the dialog showed, read while it was open.
struct DialogTexts {
    QString unit, material, holeStandard, thickness, bendRadius, speed;
    std::vector<std::pair<QString, bool>> flags;
    bool seen = false;
};

class PreferencesWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("prefs"));
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        QSettings().remove(QStringLiteral("prefs"));
    }

    /// Opens the dialog with Ctrl+, and runs `whileOpen` on it once it shows; `whileOpen` ends it.
    void withDialog(const std::function<void(PreferencesDialog&)>& whileOpen)
    {
        bool ran = false;
        auto* poll = new QTimer(&window());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* dialog = qobject_cast<PreferencesDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            poll->stop();
            poll->deleteLater();
            ran = true;
            if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
                QDir().mkpath(folder);
                dialog->grab().save(folder + "/preferences_dialog.png");
            }
            whileOpen(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialog->reject();
            }
        });
        poll->start();
        key(Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_TRUE(ran) << "Ctrl+, showed no preferences dialog";
    }

    template <typename T>
    static T* field(PreferencesDialog& dialog, const char* name)
    {
        auto* found = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void pressOk(PreferencesDialog& dialog)
    {
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    /// Replaces a field's text as typed: everything selected, the new text, Tab.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    static QVariant stored(const char* key) { return QSettings().value(QLatin1String(key)); }
};

TEST_F(PreferencesWindowTest, FreshConfigurationShowsTheDefaults)
{
    DialogTexts shown;
    withDialog([&](PreferencesDialog& dialog) {
        shown.seen = true;
        EXPECT_EQ(dialog.windowTitle(), "Preferences");
        EXPECT_EQ(dialog.objectName(), "preferencesDialog");
        EXPECT_EQ(dialog.width(), 440);
        shown.unit = field<QComboBox>(dialog, "prefUnit")->currentText();
        shown.material = field<QComboBox>(dialog, "prefMaterial")->currentText();
        shown.holeStandard = field<QComboBox>(dialog, "prefHoleStandard")->currentText();
        shown.thickness = field<LengthEdit>(dialog, "prefSheetThickness")->text();
        shown.bendRadius = field<LengthEdit>(dialog, "prefSheetBendRadius")->text();
        shown.speed = field<QDoubleSpinBox>(dialog, "prefSpaceSpeed")->text();
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            shown.flags.emplace_back(box->text(), box->isChecked());
        }
        QStringList titles;
        for (QLabel* title : dialog.findChildren<QLabel*>(QStringLiteral("panelTitle"))) {
            titles.append(title->text());
        }
        EXPECT_EQ(titles, (QStringList{"NEW DOCUMENTS", "HOLES AND THREADS", "SHEET METAL", "3D MOUSE"}));
        dialog.reject();
    });
    ASSERT_TRUE(shown.seen);
    EXPECT_EQ(shown.unit, "Millimeters");
    EXPECT_EQ(shown.material, "None");
    EXPECT_EQ(shown.holeStandard, "The document's units");
    EXPECT_EQ(shown.thickness, "1.5 mm");
    EXPECT_EQ(shown.bendRadius, "0 mm");
    EXPECT_EQ(shown.speed, "1.0 x") << "numbers read the same under a comma-decimal locale";
    const std::vector<std::pair<QString, bool>> flags{{"Reverse panning", false},
                                                      {"Reverse zooming", false},
                                                      {"Reverse turning", false},
                                                      {"Keep the horizon level", true},
                                                      {"One motion at a time", false}};
    EXPECT_EQ(shown.flags, flags);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("prefs/unit"))) << "Cancel saves nothing";
    EXPECT_FALSE(label("toast")->isVisible());
}

TEST_F(PreferencesWindowTest, OkWithInchesWritesTheSuffixAndAPristineDocumentTakesIt)
{
    withDialog([&](PreferencesDialog& dialog) {
        QComboBox* unit = field<QComboBox>(dialog, "prefUnit");
        unit->setFocus();
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(unit, Qt::Key_Down);
        }
        EXPECT_EQ(unit->currentText(), "Inches");
        pressOk(dialog);
    });
    EXPECT_EQ(stored("prefs/unit").toString(), "in");
    // An outside reader of the settings file.
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1])\n"
                        "print(c['prefs']['unit'], c['prefs']['sheetThickness'], "
                        "c['prefs']['spaceLevelHorizon'])"),
         QSettings().fileName()});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "in 1.5 true");

    auto* unitButton = window().findChild<QToolButton*>(QStringLiteral("unitButton"));
    ASSERT_NE(unitButton, nullptr);
    EXPECT_EQ(unitButton->text(), QStringLiteral("in  \u25BE"));
    EXPECT_EQ(window().document().lengthUnit(), units::Length::Inches);
    EXPECT_EQ(label("toast")->text(), "Preferences saved. New documents start with them.");
    screenshot("preferences_saved");

    // A new document starts in inches too; a document with objects keeps its unit.
    window().newDocument();
    EXPECT_EQ(window().document().lengthUnit(), units::Length::Inches);
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
    withDialog([&](PreferencesDialog& dialog) {
        QComboBox* unit = field<QComboBox>(dialog, "prefUnit");
        unit->setCurrentIndex(unit->findText("Centimeters"));
        pressOk(dialog);
    });
    EXPECT_EQ(stored("prefs/unit").toString(), "cm");
    EXPECT_EQ(window().document().lengthUnit(), units::Length::Inches) << "the document has a body";
}

TEST_F(PreferencesWindowTest, StoredValuesReadBackAndAreCheckedOnOk)
{
    QSettings().setValue(QStringLiteral("prefs/unit"), QStringLiteral("inch"));
    QSettings().setValue(QStringLiteral("prefs/spaceSpeed"), 9);
    QSettings().setValue(QStringLiteral("prefs/material"), QStringLiteral("unobtainium"));
    QSettings().setValue(QStringLiteral("prefs/holeStandard"), QStringLiteral("imperial"));
    DialogTexts shown;
    withDialog([&](PreferencesDialog& dialog) {
        shown.unit = field<QComboBox>(dialog, "prefUnit")->currentText();
        shown.material = field<QComboBox>(dialog, "prefMaterial")->currentText();
        shown.holeStandard = field<QComboBox>(dialog, "prefHoleStandard")->currentText();
        shown.speed = field<QDoubleSpinBox>(dialog, "prefSpaceSpeed")->text();
        shown.thickness = field<LengthEdit>(dialog, "prefSheetThickness")->text();
        type(field<LengthEdit>(dialog, "prefSheetThickness"), "-1");
        type(field<LengthEdit>(dialog, "prefSheetBendRadius"), "-2");
        pressOk(dialog);
    });
    EXPECT_EQ(shown.unit, "Inches") << "a unit's name reads as the unit";
    EXPECT_EQ(shown.material, "None");
    EXPECT_EQ(shown.holeStandard, "The document's units");
    EXPECT_EQ(shown.speed, "5.0 x");
    EXPECT_EQ(shown.thickness, "0.0591 in") << "1.5 mm in the stored unit";
    EXPECT_DOUBLE_EQ(stored("prefs/spaceSpeed").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(stored("prefs/sheetThickness").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(stored("prefs/sheetBendRadius").toDouble(), 0.0);
    EXPECT_EQ(stored("prefs/unit").toString(), "in");
    EXPECT_EQ(stored("prefs/material").toString(), "");
    EXPECT_EQ(stored("prefs/holeStandard").toString(), "document");
}

TEST_F(PreferencesWindowTest, SwitchingTheUnitShowsTheSameLengths)
{
    QString shownAfter;
    QString radiusAfter;
    withDialog([&](PreferencesDialog& dialog) {
        LengthEdit* thickness = field<LengthEdit>(dialog, "prefSheetThickness");
        type(thickness, "25.4 mm");
        EXPECT_EQ(thickness->text(), "25.4 mm");
        LengthEdit* radius = field<LengthEdit>(dialog, "prefSheetBendRadius");
        type(radius, "2 *");
        QComboBox* unit = field<QComboBox>(dialog, "prefUnit");
        unit->setFocus();
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(unit, Qt::Key_Down);
        }
        shownAfter = thickness->text();
        radiusAfter = radius->text();
        pressOk(dialog);
    });
    EXPECT_EQ(shownAfter, "1 in");
    EXPECT_EQ(radiusAfter, "2 *") << "a text that does not parse stays as typed";
    EXPECT_DOUBLE_EQ(stored("prefs/sheetThickness").toDouble(), 25.4);
    EXPECT_DOUBLE_EQ(stored("prefs/sheetBendRadius").toDouble(), 0.0);
}

}  // namespace
}  // namespace cad::ui::test
