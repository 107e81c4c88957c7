// The canvas card: its fields, the opacity slider that sends one record per drag, the flips, and
// the calibration box.
#include "app/panels/canvas_panel.h"

#include <cmath>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chrome/length_edit.h"
#include "app/panels/panel_parts.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

LengthEdit* makeField(QWidget* parent, const char* objectName, const QString& accessibleName,
                      LengthEdit::Kind kind)
{
    auto* field = new LengthEdit(parent);
    field->setObjectName(QLatin1String(objectName));
    field->setAccessibleName(accessibleName);
    field->setKind(kind);
    return field;
}

QToolButton* flipButton(const QString& text, const char* objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(text);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

CanvasPanel::CanvasPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("canvasPanel"));
    QVBoxLayout* layout = makePanelLayout(this);

    info_ = makeSubtitle(this);
    info_->setTextFormat(Qt::PlainText);
    layout->addWidget(info_);

    QGridLayout* grid = makePanelGrid();
    width_ = makeField(this, "canvasWidth", tr("Width"), LengthEdit::Length);
    centerX_ = makeField(this, "canvasX", tr("Center X"), LengthEdit::Length);
    centerY_ = makeField(this, "canvasY", tr("Center Y"), LengthEdit::Length);
    angle_ = makeField(this, "canvasAngle", tr("Angle"), LengthEdit::Angle);
    opacity_ = new QSlider(Qt::Horizontal, this);
    opacity_->setObjectName(QStringLiteral("canvasOpacity"));
    opacity_->setRange(5, 100);
    auto* flips = new QWidget(this);
    flips->setObjectName(QStringLiteral("segmented"));
    flips->setProperty("segmented", true);
    flips->setAttribute(Qt::WA_StyledBackground, true);
    auto* flipRow = new QHBoxLayout(flips);
    flipRow->setContentsMargins(3, 3, 3, 3);
    flipRow->setSpacing(2);
    flipH_ = flipButton(tr("Horizontal"), "canvasFlipH", flips);
    flipV_ = flipButton(tr("Vertical"), "canvasFlipV", flips);
    flipRow->addWidget(flipH_);
    flipRow->addWidget(flipV_);
    const std::pair<QString, QWidget*> rows[] = {{tr("Width"), width_},      {tr("Center X"), centerX_},
                                                 {tr("Center Y"), centerY_}, {tr("Angle"), angle_},
                                                 {tr("Opacity"), opacity_},  {tr("Flip"), flips}};
    int row = 0;
    for (const auto& [text, widget] : rows) {
        grid->addWidget(makeFieldLabel(text, this), row, 0);
        grid->addWidget(widget, row, 1);
        ++row;
    }
    layout->addLayout(grid);

    calibrate_ = new QPushButton(tr("Calibrate..."), this);
    calibrate_->setObjectName(QStringLiteral("canvasCalibrate"));
    layout->addWidget(calibrate_);

    calibrationBox_ = new QWidget(this);
    auto* box = new QVBoxLayout(calibrationBox_);
    box->setContentsMargins(0, 0, 0, 0);
    prompt_ = makeSubtitle(calibrationBox_);
    box->addWidget(prompt_);
    auto* distanceRow = new QHBoxLayout();
    distanceRow->addWidget(makeFieldLabel(tr("Distance"), calibrationBox_));
    distance_ = makeField(calibrationBox_, "canvasDistance", tr("Distance"), LengthEdit::Length);
    distanceRow->addWidget(distance_, 1);
    apply_ = new QPushButton(tr("Apply"), calibrationBox_);
    apply_->setObjectName(QStringLiteral("secondaryButton"));
    distanceRow->addWidget(apply_);
    box->addLayout(distanceRow);
    calibrationBox_->hide();
    layout->addWidget(calibrationBox_);

    message_ = makeMessageLabel(this);
    message_->hide();
    layout->addWidget(message_);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    auto* doneButton = new QPushButton(tr("Done"), this);
    doneButton->setObjectName(QStringLiteral("primaryButton"));
    bottom->addWidget(doneButton);
    layout->addLayout(bottom);

    for (LengthEdit* field : {width_, centerX_, centerY_, angle_, distance_}) {
        field->installEventFilter(this);
    }
    const std::pair<LengthEdit*, const char*> keys[] = {
        {width_, "width"}, {centerX_, "x"}, {centerY_, "y"}, {angle_, "angle"}};
    for (const auto& [field, key] : keys) {
        connect(field, &LengthEdit::valueCommitted, this,
                [this, key = key](double value) { emitEdit(key, value); });
    }
    // A drag sends its value once, when the slider is let go; keys and clicks on the groove at once.
    connect(opacity_, &QSlider::sliderReleased, this,
            [this] { emitEdit("opacity", opacity_->value() / 100.0); });
    connect(opacity_, &QSlider::valueChanged, this, [this](int value) {
        if (!opacity_->isSliderDown()) {
            emitEdit("opacity", value / 100.0);
        }
    });
    connect(flipH_, &QToolButton::toggled, this, [this](bool on) { emitEdit("flip_horizontal", on); });
    connect(flipV_, &QToolButton::toggled, this, [this](bool on) { emitEdit("flip_vertical", on); });
    connect(calibrate_, &QPushButton::clicked, this, &CanvasPanel::calibrateRequested);
    connect(apply_, &QPushButton::clicked, this, &CanvasPanel::acceptDistance);
    connect(distance_, &LengthEdit::valueCommitted, this, [this](double) { acceptDistance(); });
    connect(doneButton, &QPushButton::clicked, this, &CanvasPanel::done);
    showCalibrationStep(false, 0);
}

void CanvasPanel::emitEdit(const char* key, CommandValue value)
{
    if (canvasName_.empty()) {
        return;
    }
    CommandRecord record("edit_canvas");
    record.set("canvas", canvasName_).set(key, std::move(value));
    emit edited(record);
}

void CanvasPanel::acceptDistance()
{
    const std::optional<double> value = distance_->value();
    if (value && std::isfinite(*value) && *value > 0.0) {
        emit calibrateAccepted(*value);
    }
}

void CanvasPanel::loadCanvas(const Document& document, const std::string& name)
{
    canvasName_ = name;
    const CanvasObject* canvas = document.findAs<CanvasObject>(name);
    if (canvas == nullptr) {
        return;
    }
    const QSignalBlocker sliderBlocker(opacity_);
    const QSignalBlocker flipHBlocker(flipH_);
    const QSignalBlocker flipVBlocker(flipV_);
    info_->setText(tr("%1, %2 \u00D7 %3 pixels")
                       .arg(QString::fromStdString(canvas->pictureFile))
                       .arg(canvas->pixelWidth)
                       .arg(canvas->pixelHeight));
    const CanvasPlacement& placement = canvas->placement;
    width_->setValue(placement.width);
    centerX_->setValue(placement.centerX);
    centerY_->setValue(placement.centerY);
    angle_->setValue(placement.angle);
    opacity_->setValue(static_cast<int>(std::lround(placement.opacity * 100.0)));
    flipH_->setChecked(placement.flipHorizontal);
    flipV_->setChecked(placement.flipVertical);
}

void CanvasPanel::setUnit(units::Length unit)
{
    for (LengthEdit* field : {width_, centerX_, centerY_, distance_}) {
        field->setUnit(unit);
    }
}

void CanvasPanel::showCalibrationStep(bool active, int step)
{
    calibrationBox_->setVisible(active);
    calibrate_->setVisible(!active);
    prompt_->setText(step == 0   ? tr("Click where a known length starts on the picture.")
                     : step == 1 ? tr("Click where it ends.")
                                 : tr("How long is it really? Type it and press Enter."));
    distance_->setEnabled(step >= 2);
    apply_->setEnabled(step >= 2);
    if (active && step >= 2) {
        distance_->setFocus(Qt::OtherFocusReason);
    }
}

void CanvasPanel::setMessage(const QString& text, bool error)
{
    showPanelMessage(message_, text, error);
    message_->setVisible(!text.isEmpty());
}

bool CanvasPanel::eventFilter(QObject* watched, QEvent* event)
{
    const bool field = watched == width_ || watched == centerX_ || watched == centerY_ || watched == angle_ ||
                       watched == distance_;
    if (field && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed here, so that no shortcut of the window takes the key from the field.
            event->accept();
        } else {
            emit done();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cad::ui
