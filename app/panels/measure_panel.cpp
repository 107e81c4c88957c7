// The measure card's rows: each pick's header and sizes, the distance, its components, the angle
// and the centre distance between two picks, and the hint for the next click.
#include "app/panels/measure_panel.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

constexpr double kPoundsPerKilogram = 2.2046226218;

/// Total length of a face's edges, mm; nothing when the kernel cannot measure them.
std::optional<double> perimeterOf(const TopoDS_Shape& face)
{
    return geometry::withKernelGuard(
        [&]() -> std::optional<double> {
            GProp_GProps props;
            BRepGProp::LinearProperties(face, props);
            return props.Mass();
        },
        [](const std::string&) -> std::optional<double> { return std::nullopt; });
}

}  // namespace

MeasurePanel::MeasurePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("measurePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout();
    top->setContentsMargins(12, 8, 12, 0);
    top->setSpacing(8);
    select_ = new QComboBox(this);
    select_->setObjectName(QStringLiteral("measureSelect"));
    select_->addItem(tr("Faces, edges, vertices"));
    select_->addItem(tr("Bodies"));
    top->addWidget(select_, 1);
    precision_ = new QComboBox(this);
    precision_->setObjectName(QStringLiteral("measurePrecision"));
    precision_->setToolTip(tr("Precision"));
    precision_->addItem(tr("Auto"), -1);
    for (int n = 0; n <= 6; ++n) {
        const QString text =
            n == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(n - 1, QChar('0')) + '1';
        precision_->addItem(text, n);
    }
    top->addWidget(precision_, 0);
    layout->addLayout(top);

    grid_ = new QGridLayout();
    grid_->setContentsMargins(12, 8, 12, 12);
    grid_->setHorizontalSpacing(14);
    grid_->setVerticalSpacing(6);
    grid_->setColumnStretch(1, 1);
    layout->addLayout(grid_);

    connect(select_, &QComboBox::activated, this, [this](int index) {
        emit modeChanged(index == 1 ? MeasureTool::Bodies : MeasureTool::Elements);
    });
    connect(precision_, &QComboBox::activated, this,
            [this](int index) { emit decimalsChanged(precision_->itemData(index).toInt()); });
}

void MeasurePanel::addSpanning(QWidget* widget)
{
    grid_->addWidget(widget, rows_++, 0, 1, 2);
}

void MeasurePanel::addRow(const QString& name, const QString& value, bool strong)
{
    auto* nameLabel = new QLabel(name, this);
    nameLabel->setObjectName(QStringLiteral("measureName"));
    nameLabel->setTextFormat(Qt::PlainText);
    auto* valueLabel = new QLabel(value, this);
    valueLabel->setObjectName(strong ? QStringLiteral("measureValueStrong") : QStringLiteral("measureValue"));
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->addWidget(nameLabel, rows_, 0);
    grid_->addWidget(valueLabel, rows_, 1);
    ++rows_;
}

void MeasurePanel::addPickRows(const Document& document, const MeasureTool& tool, std::size_t index)
{
    const MeasureTool::Pick& pick = tool.picks()[index];
    const units::Length unit = document.lengthUnit();
    const int decimals = tool.decimals();
    const bool onePick = tool.picks().size() == 1;
    const auto length = [&](double value) {
        return QString::fromStdString(units::formatLength(value, unit, true, decimals));
    };
    // A whole body is described by its mass properties; its shape has no type of its own.
    const bool wholeBody = isWholeBody(document, pick);
    const geometry::ShapeDescription description =
        wholeBody ? geometry::ShapeDescription{} : geometry::describeShape(pick.shape);

    // A label comes from whoever named the body (a client too): it is shown as text, never as markup.
    QString header = QStringLiteral("<span style='color:%1'>\u25CF</span>&nbsp; %2")
                         .arg(index == 0 ? QStringLiteral("#05aa3d") : QStringLiteral("#409cff"),
                              describePick(document, pick.objectId, pick.shape).toHtmlEscaped());
    if (!description.geometry.empty()) {
        header += QStringLiteral(" <span style='color:#8b97a5'>\u00B7 %1</span>")
                      .arg(QString::fromStdString(description.geometry).toHtmlEscaped());
    }
    auto* headerLabel = new QLabel(this);
    headerLabel->setObjectName(QStringLiteral("measurePick"));
    headerLabel->setTextFormat(Qt::RichText);
    headerLabel->setWordWrap(true);
    headerLabel->setText(header);
    addSpanning(headerLabel);

    if (wholeBody) {
        const auto& body = dynamic_cast<const GeometryObject&>(*document.findById(pick.objectId));
        const MassProperties mass = pick.mass ? *pick.mass : document.massProperties(body);
        addRow(tr("Volume"), QString::fromStdString(units::formatVolume(mass.volume, unit, decimals)), true);
        if (onePick) {
            addRow(tr("Area"), QString::fromStdString(units::formatArea(mass.area, unit, decimals)), false);
        }
        if (mass.material != nullptr) {
            const int places = decimals < 0 ? 3 : decimals;
            addRow(
                tr("Mass"),
                tr("%1 kg  \u00B7  %2 lb")
                    .arg(QString::fromStdString(units::formatFixed(mass.mass, places)),
                         QString::fromStdString(units::formatFixed(mass.mass * kPoundsPerKilogram, places))),
                false);
        }
        if (onePick) {
            addRow(tr("Center of mass"), formatPoint(mass.centerOfMass, unit, decimals), false);
        }
        return;
    }

    if (description.area && onePick) {
        addRow(tr("Area"), QString::fromStdString(units::formatArea(*description.area, unit, decimals)),
               false);
    }
    if (description.kind == "Face" && onePick) {
        if (const std::optional<double> perimeter = perimeterOf(pick.shape)) {
            addRow(tr("Perimeter"), length(*perimeter), false);
        }
    }
    if (description.radius && description.wholeCircle) {
        addRow(tr("Diameter"), length(2.0 * *description.radius), true);
        if (onePick) {
            addRow(tr("Radius"), length(*description.radius), false);
        }
        if (onePick && description.length) {
            addRow(tr("Circumference"), length(*description.length), false);
        }
    } else if (description.radius) {
        addRow(tr("Radius"), length(*description.radius), true);
        if (description.length) {
            addRow(tr("Arc length"), length(*description.length), false);
        }
    } else if (description.length) {
        addRow(tr("Length"), length(*description.length), false);
    }
    if (description.position) {
        addRow(tr("Position"), formatPoint(*description.position, unit, decimals), false);
    }
    if (description.center && description.radius && onePick) {
        addRow(tr("Center"), formatPoint(*description.center, unit, decimals), false);
    }
}

void MeasurePanel::showResults(const Document& document, const MeasureTool& tool)
{
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_ = 0;

    {
        const QSignalBlocker selectBlocker(select_);
        const QSignalBlocker precisionBlocker(precision_);
        select_->setCurrentIndex(tool.mode() == MeasureTool::Bodies ? 1 : 0);
        const int index = precision_->findData(tool.decimals());
        precision_->setCurrentIndex(index >= 0 ? index : 0);
    }

    for (std::size_t i = 0; i < tool.picks().size(); ++i) {
        addPickRows(document, tool, i);
    }

    if (const std::optional<geometry::MeasureResult>& measurement = tool.measurement()) {
        auto* rule = new QFrame(this);
        rule->setObjectName(QStringLiteral("measureRule"));
        rule->setFixedHeight(1);
        addSpanning(rule);
        const units::Length unit = document.lengthUnit();
        const auto length = [&](double value) {
            return QString::fromStdString(units::formatLength(value, unit, true, tool.decimals()));
        };
        const gp_Pnt& a = measurement->pointOnFirst;
        const gp_Pnt& b = measurement->pointOnSecond;
        addRow(tr("Distance"), length(measurement->distance), true);
        addRow(QStringLiteral("\u0394X"), length(std::abs(b.X() - a.X())), false);
        addRow(QStringLiteral("\u0394Y"), length(std::abs(b.Y() - a.Y())), false);
        addRow(QStringLiteral("\u0394Z"), length(std::abs(b.Z() - a.Z())), false);
        if (measurement->angle) {
            addRow(tr("Angle"),
                   QString::fromStdString(units::formatTrimmed(*measurement->angle, 2)) + QChar(0x00B0),
                   false);
        }
        if (measurement->centerDistance) {
            addRow(tr("Center distance"), length(*measurement->centerDistance), true);
        }
    }

    QString hint;
    switch (tool.picks().size()) {
        case 0:
            hint = tool.mode() == MeasureTool::Bodies ? tr("Click a body.")
                                                      : tr("Click a face, edge or vertex.");
            break;
        case 1:
            hint = tr("Click another to measure between them.");
            break;
        default:
            hint = tr("Click again to start over  \u00B7  Esc clears");
            break;
    }
    auto* hintLabel = new QLabel(hint, this);
    hintLabel->setObjectName(QStringLiteral("measureHint"));
    hintLabel->setWordWrap(true);
    addSpanning(hintLabel);

    for (int i = 0; i < grid_->count(); ++i) {
        if (QWidget* widget = grid_->itemAt(i)->widget()) {
            widget->show();
        }
    }
    adjustSize();
}

}  // namespace cad::ui
