// The fixture of the drawing forms' GUI tests: the form card's fixture with the toast's text, the
// answer to the save or open dialog a form's OK or an action opens, and a folder for the files.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <AIS_InteractiveContext.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "core/document/geometry_object.h"
#include "tests/forms/form_card_fixture.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {

class DrawingFormsTest : public FormCardTest {
protected:
    void SetUp() override
    {
        FormCardTest::SetUp();
        folder = std::make_unique<cad::test::TemporaryFolder>("kcad-drawing-forms");
    }
    void TearDown() override
    {
        FormCardTest::TearDown();
        folder.reset();
    }

    /// The text of the toast over the view; empty while it is hidden.
    QString toastText()
    {
        auto* toast = view().findChild<QLabel*>("toast");
        return toast != nullptr && toast->isVisible() ? toast->text() : QString();
    }
    /// A file of the test's folder.
    QString file(const char* name) const { return QString::fromStdString((folder->path() / name).string()); }

    /// What the file dialog showed.
    using Dialog = FileDialogSeen;
    /// Runs `open` (which opens a file dialog) and answers the dialog with `target`, or cancels it
    /// when `target` is empty.
    Dialog answerFileDialog(const QString& target, const std::function<void()>& open)
    {
        const Dialog seen = test::answerFileDialog(target, open);
        EXPECT_TRUE(seen.answered) << "the file dialog was answered";
        return seen;
    }
    /// OK clicked on the open form, its save dialog answered with `target` (empty: cancelled).
    Dialog saveWithOk(const QString& target)
    {
        return answerFileDialog(target, [this] { QTest::mouseClick(okButton(), Qt::LeftButton); });
    }

    /// Clicks the body's largest flat face, seen straight from outside; its element name.
    std::string clickLargestFace(const std::string& bodyName)
    {
        const auto* body = document().findAs<GeometryObject>(bodyName);
        if (body == nullptr) return {};
        TopoDS_Face largest;
        double area = 0.0;
        for (TopExp_Explorer it(body->shape().shape, TopAbs_FACE); it.More(); it.Next()) {
            const TopoDS_Face face = TopoDS::Face(it.Current());
            GProp_GProps props;
            BRepGProp::SurfaceProperties(face, props);
            if (BRepAdaptor_Surface(face).GetType() == GeomAbs_Plane && props.Mass() > area + 1e-6) {
                area = props.Mass();
                largest = face;
            }
        }
        GProp_GProps props;
        BRepGProp::SurfaceProperties(largest, props);
        gp_Dir normal = BRepAdaptor_Surface(largest).Plane().Axis().Direction();
        if (largest.Orientation() == TopAbs_REVERSED) normal.Reverse();
        view().view()->SetProj(normal.X(), normal.Y(), normal.Z());
        view().fitAll();
        render();
        click(at(props.CentreOfMass()));
        render();
        return body->shape().names.nameOf(largest);
    }

    std::unique_ptr<cad::test::TemporaryFolder> folder;
};

}  // namespace cad::ui::test
