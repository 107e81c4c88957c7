// The fixture of the pattern and mirror forms' GUI tests: the form card's fixture with helpers that
// choose a segment, count in a spin box, read the preview's pieces and the bodies over MCP.
#pragma once

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Iterator.hxx>

#include "tests/forms/form_card_fixture.h"

namespace cad::ui::test {

/// A box as xmin, ymin, zmin, xmax, ymax, zmax, mm.
using PieceBox = std::array<double, 6>;

class PatternFormsTest : public FormCardTest {
protected:
    /// Clicks the segment of the "what" choice with this text.
    void choose(const QString& text)
    {
        for (QAbstractButton* button : form().findChildren<QAbstractButton*>()) {
            if (button->objectName() != "pickField" && button->text() == text &&
                button->isVisibleTo(&form())) {
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no choice " << text.toStdString();
    }
    /// The texts of the buttons of the form's first choice.
    QStringList choiceTexts()
    {
        QStringList texts;
        for (QToolButton* button : form().findChildren<QToolButton*>()) {
            if (button->objectName().isEmpty() && button->isCheckable() && button->isVisibleTo(&form())) {
                texts << button->text();
            }
        }
        return texts;
    }
    /// Types a whole number into the first shown spin box with this label.
    void count(const QString& label, int value)
    {
        for (QSpinBox* spin : form().findChildren<QSpinBox*>()) {
            if (spin->accessibleName() == label && spin->isVisibleTo(&form())) {
                spin->setFocus();
                spin->selectAll();
                QTest::keyClicks(spin, QString::number(value));
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no count " << label.toStdString();
    }
    /// Makes the pick field with this label (the `index`th of that label) take view clicks.
    void activate(const QString& label, int index = 0)
    {
        QPushButton* button = pickButtons(label).at(index);
        if (!button->isChecked()) QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    /// Clicks the clear button beside the `index`th pick field with this label.
    void clearPick(const QString& label, int index = 0)
    {
        QPushButton* button = pickButtons(label).at(index);
        QTest::mouseClick(button->parentWidget()->findChild<QToolButton*>("pickClear"), Qt::LeftButton);
        QApplication::processEvents();
    }
    std::vector<QPushButton*> pickButtons(const QString& label)
    {
        std::vector<QPushButton*> buttons;
        for (QPushButton* button : form().findChildren<QPushButton*>("pickField")) {
            if (button->accessibleName() == label) buttons.push_back(button);
        }
        EXPECT_FALSE(buttons.empty()) << label.toStdString();
        return buttons;
    }
    /// Opens the collapsible section with this name.
    void expand(const QString& section)
    {
        for (QPushButton* header : form().findChildren<QPushButton*>("formSection")) {
            if (header->accessibleName() == section) QTest::mouseClick(header, Qt::LeftButton);
        }
        QApplication::processEvents();
    }
    /// The boxes of the preview's pieces in order; none without a preview.
    std::vector<PieceBox> previewPieces()
    {
        QApplication::processEvents();
        std::vector<PieceBox> pieces;
        const auto& preview = card().previewPresentation();
        if (preview.IsNull() || preview->Shape().IsNull() || !preview->GetContext()->IsDisplayed(preview)) {
            return pieces;
        }
        for (TopoDS_Iterator it(preview->Shape()); it.More(); it.Next()) {
            Bnd_Box box;
            BRepBndLib::AddOptimal(it.Value(), box, false, false);
            PieceBox extent{};
            box.Get(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
            pieces.push_back(extent);
        }
        return pieces;
    }
    /// The names of the document's bodies, read over MCP.
    std::vector<std::string> bodies()
    {
        std::vector<std::string> names;
        for (const Json& body : callJson("get_body").value("bodies", Json::array())) {
            names.push_back(body.value("name", std::string()));
        }
        return names;
    }
    /// A body's centre of mass as get_body reports it; null when there is no such body.
    Json centreOf(const std::string& body)
    {
        for (const Json& entry : callJson("get_body").value("bodies", Json::array())) {
            if (entry.value("name", std::string()) == body) return entry.value("centerOfMass", Json());
        }
        return Json();
    }
    /// The text of the toast over the view; empty while it is hidden.
    QString toastText()
    {
        auto* toast = view().findChild<QLabel*>("toast");
        return toast != nullptr && toast->isVisible() ? toast->text() : QString();
    }
    /// Looks at the model from the top, everything in view.
    void topView()
    {
        call("set_view", {{"name", "top"}});
        view().fitAll();
        render();
    }
};

}  // namespace cad::ui::test
