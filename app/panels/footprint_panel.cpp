// The footprint panel's widgets, its list filled from the library and its signals.
#include "app/panels/footprint_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/chrome/length_edit.h"
#include "app/panels/panel_parts.h"

namespace cad::ui {

FootprintPanel::FootprintPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName("footprintPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    list_ = new QListWidget(this);
    list_->setObjectName("footprintList");
    list_->setMinimumHeight(120);
    list_->setMaximumHeight(220);
    layout->addWidget(list_);

    auto* angleRow = new QHBoxLayout();
    angleRow->addWidget(makeFieldLabel(tr("Angle"), this));
    angle_ = new LengthEdit(this);
    angle_->setKind(LengthEdit::Angle);
    angle_->setAccessibleName(tr("Angle"));
    angle_->setValue(0.0);
    angleRow->addWidget(angle_, 1);
    layout->addLayout(angleRow);

    message_ = makeMessageLabel(this);
    layout->addWidget(message_);

    auto* buttons = new QHBoxLayout();
    delete_ = new QPushButton(tr("Delete"), this);
    delete_->setObjectName("secondaryButton");
    delete_->setToolTip(tr("Remove the selected footprint from the library"));
    delete_->setEnabled(false);
    auto* done = new QPushButton(tr("Done"), this);
    done->setObjectName("primaryButton");
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::currentRowChanged, this, &FootprintPanel::selectionChanged);
    connect(angle_, &LengthEdit::valueChanged, this, &FootprintPanel::angleChanged);
    connect(delete_, &QPushButton::clicked, this, [this] {
        const QString name = currentName();
        if (!name.isEmpty()) {
            emit deleteRequested(name);
        }
    });
    connect(done, &QPushButton::clicked, this, &FootprintPanel::done);
}

void FootprintPanel::setFootprints(const std::vector<sketch::Footprint>& footprints, const QString& name)
{
    const QString wanted = name.isEmpty() ? currentName() : name;
    {
        const QSignalBlocker block(list_);
        list_->clear();
        int chosen = -1;
        for (const sketch::Footprint& footprint : footprints) {
            const QString footprintName = QString::fromStdString(footprint.name);
            auto* item = new QListWidgetItem(footprintName, list_);
            item->setData(Qt::UserRole, footprintName);
            if (!footprint.description.empty()) {
                item->setToolTip(QString::fromStdString(footprint.description));
            }
            if (footprintName.compare(wanted, Qt::CaseInsensitive) == 0) {
                chosen = list_->count() - 1;
            }
        }
        if (list_->count() > 0) {
            list_->setCurrentRow(chosen >= 0 ? chosen : 0);
        }
    }
    delete_->setEnabled(list_->count() > 0);
    showPanelMessage(message_,
                     list_->count() == 0
                         ? tr("No footprints yet. Draw one around a sketch's origin, then Save as Footprint.")
                         : tr("Click in the sketch to place it; each click places one. Dimension its anchor "
                              "point to position it."),
                     false);
    message_->show();
    emit selectionChanged();
}

QString FootprintPanel::currentName() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item != nullptr ? item->data(Qt::UserRole).toString() : QString();
}

double FootprintPanel::angle() const
{
    return angle_->value().value_or(0.0);
}

}  // namespace cad::ui
