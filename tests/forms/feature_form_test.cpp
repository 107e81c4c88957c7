// Tests of the form widget on the virtual display: the editor each field kind gets, the pick
// buttons' texts, what clicks and chains do to a field's references, the rows that choices and
// sections show, the order of the signals, the height that fits a card and plain-text messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include "app/chrome/length_edit.h"
#include "app/chrome/segmented.h"
#include "app/forms/feature_form.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

Field choiceField(const QString& key, const QStringList& values, const QString& section = {})
{
    Field field;
    field.key = key;
    field.label = key;
    field.kind = Kind::Choice;
    field.values = values;
    field.section = section;
    return field;
}

Field pickField(const QString& key, bool multi = false, bool optional = false, const QString& shownFor = {})
{
    Field field;
    field.key = key;
    field.label = key;
    field.kind = Kind::Pick;
    field.multi = multi;
    field.optional = optional;
    field.pickFilter.faces = true;
    if (!shownFor.isEmpty()) {
        field.showWhenKey = "kind";
        field.showValues = {shownFor};
    }
    return field;
}

Field lengthField(const QString& key, double value, const QString& section = {})
{
    Field field;
    field.key = key;
    field.label = key;
    field.kind = Kind::Length;
    field.lengthDefault = value;
    field.section = section;
    return field;
}

FeatureForm::Spec specOf(std::vector<Field> fields)
{
    FeatureForm::Spec spec;
    spec.title = "Test";
    spec.fields = std::move(fields);
    return spec;
}

/// The pick button of a field: the form's pick buttons are in field order.
QPushButton* pickButton(FeatureForm& form, int index)
{
    const QList<QPushButton*> buttons = form.findChildren<QPushButton*>("pickField");
    return index < buttons.size() ? buttons[index] : nullptr;
}

class FeatureFormTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        form_ = std::make_unique<FeatureForm>();
        form_->resize(300, 500);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get(), cad::test::kStateWaitMs));
    }
    FeatureForm& form() { return *form_; }

    std::unique_ptr<FeatureForm> form_;
};

TEST_F(FeatureFormTable, FourChoicesAreASegmentedRowFiveOrAskedForADropDown)
{
    struct Case {
        int entries;
        bool asCombo;
        bool dropDown;
    };
    for (const Case& c :
         {Case{4, false, false}, Case{5, false, true}, Case{2, true, true}, Case{1, false, false}}) {
        QStringList values;
        for (int i = 0; i < c.entries; ++i) values << QString("v%1").arg(i);
        Field field = choiceField("kind", values);
        field.asCombo = c.asCombo;
        field.choiceDefault = "missing";
        form().build(specOf({field}));
        EXPECT_EQ(form().findChildren<QComboBox*>().size(), c.dropDown ? 1 : 0) << c.entries;
        EXPECT_EQ(form().findChildren<Segmented*>().size(), c.dropDown ? 0 : 1) << c.entries;
        EXPECT_EQ(form().choice("kind"), "v0") << "an unknown default selects the first entry";
    }
    // Labels are shown, values are read.
    Field labelled = choiceField("kind", {"a", "b"});
    labelled.labels = {"Alpha", "Beta"};
    form().build(specOf({labelled}));
    auto* row = form().findChild<Segmented*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->buttons[1]->text(), "Beta");
    QSignalSpy changed(&form(), &FeatureForm::changed);
    row->buttons[1]->click();
    EXPECT_EQ(form().choice("kind"), "b");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(FeatureFormTable, PickButtonsSayWhatTheFieldHoldsAndTooltipsListItAsText)
{
    form().describer = [](const std::string& reference) { return QString::fromStdString("~" + reference); };
    form().build(specOf({pickField("a"), pickField("b", false, true), pickField("c", true)}));
    EXPECT_EQ(form().activePick(), "a") << "the first shown pick field takes clicks";
    EXPECT_EQ(pickButton(form(), 0)->text(), QString::fromUtf8("Click in the view\u2026"));
    EXPECT_TRUE(pickButton(form(), 0)->isChecked());
    EXPECT_EQ(pickButton(form(), 1)->text(), "None");
    EXPECT_EQ(pickButton(form(), 2)->text(), "Select");
    EXPECT_FALSE(form().picksComplete());

    form().setPicks("c", {"<b>x", "Body1/Face & 2"});
    EXPECT_EQ(pickButton(form(), 2)->text(), "2 selected");
    QTextDocument shown;
    shown.setHtml(pickButton(form(), 2)->toolTip());
    EXPECT_EQ(shown.toPlainText(), "~<b>x\n~Body1/Face & 2") << "labels from clients are never markup";
    form().setPicks("c", {"<b>x"});
    EXPECT_EQ(pickButton(form(), 2)->text(), "~<b>x");

    form().setMessage("<b>bold</b> & more", true);
    auto* message = form().findChild<QLabel*>("panelMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->property("error").toBool());
    form().setMessage(QString(), false);
    EXPECT_FALSE(message->isVisible());
}

TEST_F(FeatureFormTable, ClicksAndChainsFollowTheFieldsRules)
{
    form().build(specOf({pickField("refs", true)}));
    QSignalSpy changed(&form(), &FeatureForm::changed);
    QSignalSpy active(&form(), &FeatureForm::activePickChanged);
    std::vector<QString> order;
    QObject::connect(&form(), &FeatureForm::changed, [&] { order.push_back("changed"); });
    QObject::connect(&form(), &FeatureForm::activePickChanged, [&] { order.push_back("active"); });

    form().addPick("Sketch1");
    EXPECT_EQ(order, (std::vector<QString>{"active", "changed"}));
    form().addPick("Sketch1/Region(Line1+Line2+Line3)");
    EXPECT_EQ(form().picks("refs"), std::vector<std::string>{"Sketch1/Region(Line1+Line2+Line3)"})
        << "a region replaces its whole sketch";
    form().addPick("Sketch1/Region(Arc1+Line4)");
    form().addPick("Body1");
    form().addPick("Body1/Face1");
    form().addPick("Sketch1");
    EXPECT_EQ(form().picks("refs"), (std::vector<std::string>{"Body1", "Body1/Face1", "Sketch1"}))
        << "the whole sketch replaces its regions; a body and its face stay side by side";
    form().addPick("Body1");
    EXPECT_EQ(form().picks("refs"), (std::vector<std::string>{"Body1/Face1", "Sketch1"}))
        << "clicked again: dropped";

    changed.clear();
    active.clear();
    form().addPicks({"Body1/Edge1", "Body1/Edge2", "Body1/Edge1"});
    EXPECT_EQ(form().picks("refs"),
              (std::vector<std::string>{"Body1/Face1", "Sketch1", "Body1/Edge1", "Body1/Edge2"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(active.count(), 0) << "a chain changes values, not the active field";
    form().addPicks({"Body1/Edge2", "Body1/Edge3"});
    EXPECT_EQ(form().picks("refs").size(), 5u) << "one new member: only it is added";
    form().addPicks({"Body1/Edge1", "Body1/Edge2", "Body1/Edge3"});
    EXPECT_EQ(form().picks("refs"), (std::vector<std::string>{"Body1/Face1", "Sketch1"}))
        << "all there: all dropped";

    // A transform that refuses a click changes nothing and says nothing.
    Field faces = pickField("face");
    faces.pickTransform = [](const std::string& r) {
        return r.find("Face") != std::string::npos ? r : std::string();
    };
    form().build(specOf({faces}));
    changed.clear();
    active.clear();
    form().addPick("Body1/Edge1");
    EXPECT_TRUE(form().picks("face").empty());
    EXPECT_EQ(changed.count() + active.count(), 0);
}

TEST_F(FeatureFormTable, SinglePicksAdvancePastHiddenFieldsAndHidingTheActiveFieldSaysSoOnce)
{
    Field kind = choiceField("kind", {"one", "two"});
    form().build(specOf({kind, pickField("a", false, false, "one"), pickField("hidden", false, false, "two"),
                         pickField("b", false, false, "one"), pickField("c", false, false, "one")}));
    EXPECT_FALSE(form().isShown("hidden"));
    form().setPicks("c", {"Body1/Face9"});
    form().addPick("Body1/Face1");
    EXPECT_EQ(form().activePick(), "b") << "past the hidden field, to the next empty shown one";
    form().addPick("Body1/Face2");
    EXPECT_EQ(form().activePick(), "b") << "no empty field after it: it stays";
    form().addPick("Body1/Face3");
    EXPECT_EQ(form().picks("b"), std::vector<std::string>{"Body1/Face3"})
        << "a click replaces the one reference";
    EXPECT_TRUE(form().picksComplete()) << "the hidden field does not count";
    EXPECT_EQ(form().allPicks(), (std::vector<std::string>{"Body1/Face1", "Body1/Face3", "Body1/Face9"}));

    QSignalSpy active(&form(), &FeatureForm::activePickChanged);
    QSignalSpy changed(&form(), &FeatureForm::changed);
    form().findChild<Segmented*>()->buttons[1]->click();
    EXPECT_EQ(form().activePick(), QString());
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(form().picksComplete()) << "now the shown field is empty";
    form().setChoice("kind", "one");
    EXPECT_EQ(changed.count(), 1) << "setting a segmented row emits no change";
    EXPECT_TRUE(form().isShown("a"));
}

TEST_F(FeatureFormTable, SectionsCollapseTheirRowsButNotTheirHeaders)
{
    FeatureForm::Spec spec = specOf({lengthField("depth", 5.0, "Extent"), lengthField("taper", 0.0, "Extent"),
                                     lengthField("other", 1.0)});
    spec.collapsed = {"Extent"};
    form().build(spec);
    auto* header = form().findChild<QPushButton*>("formSection");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QString::fromUtf8("\u25b8  Extent"));
    const auto edits = form().findChildren<LengthEdit*>();
    ASSERT_EQ(edits.size(), 3);
    EXPECT_FALSE(edits[0]->isVisible());
    EXPECT_TRUE(form().isShown("depth")) << "collapsed rows still count as shown";
    QSignalSpy changed(&form(), &FeatureForm::changed);
    header->click();
    EXPECT_EQ(header->text(), QString::fromUtf8("\u25be  Extent"));
    EXPECT_TRUE(edits[0]->isVisible());
    header->click();
    EXPECT_EQ(header->text(), QString::fromUtf8("\u25b8  Extent"));
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(FeatureFormTable, HeightsNumbersAndNeutralReads)
{
    std::vector<Field> many;
    for (int i = 0; i < 30; ++i) many.push_back(lengthField(QString("f%1").arg(i), i));
    Field count;
    count.key = "count";
    count.kind = Kind::Integer;
    many.push_back(count);
    form().build(specOf(many));
    form().fitHeight(50);
    EXPECT_EQ(form().maxFieldsHeight(), 120) << "never below 120";
    form().fitHeight(400);
    EXPECT_LE(form().sizeHint().height(), 400) << "the whole form fits";
    EXPECT_GT(form().maxFieldsHeight(), 120);

    EXPECT_EQ(form().integer("count"), 1);
    auto* spin = form().findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 1000);
    EXPECT_EQ(form().length("nothing"), 0.0);
    EXPECT_EQ(form().choice("f1"), QString());
    EXPECT_TRUE(form().picks("f1").empty());
    form().setFlag("nothing", true);

    // A text that does not read keeps the default for `length` but is named by numberError.
    auto* edit = form().findChildren<LengthEdit*>()[2];
    QSignalSpy changed(&form(), &FeatureForm::changed);
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    EXPECT_GE(changed.count(), 1) << "an unreadable text refreshes the form too";
    EXPECT_EQ(form().length("f2"), 2.0);
    EXPECT_TRUE(form().numberError().startsWith("f2: ")) << form().numberError().toStdString();
    form().setLength("f2", 7.5);
    EXPECT_EQ(form().numberError(), QString());
    EXPECT_EQ(form().length("f2"), 7.5);
}

}  // namespace
}  // namespace cad::ui::test
