// The looks card: the catalogue rows with their headers and search, custom colours, the finish
// and the paint scope.
#include "app/panels/looks_panel.h"

#include <algorithm>

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chrome/segmented.h"
#include "app/panels/panel_parts.h"
#include "app/rendering/swatches.h"
#include "core/base/units.h"
#include "core/document/appearance.h"
#include "core/document/material.h"

namespace cad::ui {
namespace {

constexpr int kSwatchSize = 22;
constexpr int kMaterialMode = 1;
/// The finishes in the order the finish list shows them.
constexpr Finish kFinishes[] = {Finish::Matte,    Finish::Satin,  Finish::Glossy,
                                Finish::Polished, Finish::Rubber, Finish::Glass};

QString finishTitle(Finish finish)
{
    QString name = QString::fromLatin1(finishName(finish));
    if (!name.isEmpty()) {
        name[0] = name[0].toUpper();
    }
    return name;
}

}  // namespace

LooksPanel::LooksPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("looksPanel"));
    QVBoxLayout* layout = makePanelLayout(this);
    layout->setSpacing(8);

    prompt_ = makeSubtitle(this);
    layout->addWidget(prompt_);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("looksSearch"));
    search_->setPlaceholderText(tr("Search"));
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("looksList"));
    list_->setIconSize(QSize(kSwatchSize, kSwatchSize));
    list_->setUniformItemSizes(true);
    list_->setMinimumHeight(260);
    layout->addWidget(list_, 1);

    auto* customRow = new QHBoxLayout();
    custom_ = new QPushButton(tr("Custom Color..."), this);
    custom_->setObjectName(QStringLiteral("secondaryButton"));
    customRow->addWidget(custom_, 1);
    finish_ = new QComboBox(this);
    finish_->setObjectName(QStringLiteral("looksFinish"));
    for (const Finish finish : kFinishes) {
        finish_->addItem(finishTitle(finish), static_cast<int>(finish));
    }
    customRow->addWidget(finish_, 0);
    layout->addLayout(customRow);

    auto* scopeRow = new QHBoxLayout();
    scopeRow->addWidget(makeFieldLabel(tr("Paint"), this));
    scope_ = new Segmented({tr("Face"), tr("Body"), tr("Component")}, this);
    scope_->buttons[0]->setObjectName(QStringLiteral("looksScopeFace"));
    scope_->buttons[1]->setObjectName(QStringLiteral("looksScopeBody"));
    scope_->buttons[2]->setObjectName(QStringLiteral("looksScopeComponent"));
    scopeRow->addWidget(scope_, 1);
    layout->addLayout(scopeRow);

    message_ = makeMessageLabel(this);
    message_->hide();
    layout->addWidget(message_);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    auto* doneButton = new QPushButton(tr("Done"), this);
    doneButton->setObjectName(QStringLiteral("primaryButton"));
    bottom->addWidget(doneButton);
    layout->addLayout(bottom);

    search_->installEventFilter(this);
    list_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, &LooksPanel::applyFilter);
    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item, QListWidgetItem*) { rowChosen(item); });
    connect(custom_, &QPushButton::clicked, this, &LooksPanel::chooseCustomColor);
    connect(scope_, &Segmented::changed, this, [this](int) { emit scopeChanged(); });
    connect(doneButton, &QPushButton::clicked, this, &LooksPanel::done);
    setMode(0);
}

void LooksPanel::setMode(int mode)
{
    mode_ = mode;
    const bool materials = mode_ == kMaterialMode;
    prompt_->setText(materials
                         ? tr("Pick a material, then click bodies or components to make them of it. Esc when "
                              "done.")
                         : tr("Pick an appearance, then click faces, bodies or components to paint them. Esc "
                              "when done."));
    custom_->setVisible(!materials);
    finish_->setVisible(!materials);
    scope_->buttons[0]->setVisible(!materials);
    if (materials && scope_->buttons[0]->isChecked()) {
        scope_->buttons[1]->setChecked(true);
    }
    search_->clear();
    setMessage(QString(), false);
    const std::string& last = lastUsed_[materials ? 1 : 0];
    current_ = !last.empty() ? last
               : materials   ? std::string("aluminum_6061")
                             : std::string("anodized_black");
    rebuild();
}

void LooksPanel::setCurrent(const std::string& key)
{
    const bool materials = mode_ == kMaterialMode;
    current_ = key;
    lastUsed_[materials ? 1 : 0] = key;
    if (!materials && !key.empty() && !parseAppearance(key)) {
        return;
    }
    if (!materials && key.starts_with('#') &&
        std::find(customLooks_.begin(), customLooks_.end(), key) == customLooks_.end()) {
        customLooks_.insert(customLooks_.begin(), key);
    }
    rebuild();
}

int LooksPanel::scope() const
{
    if (scope_->buttons[2]->isChecked()) {
        return 2;
    }
    return scope_->buttons[1]->isChecked() || mode_ == kMaterialMode ? 1 : 0;
}

void LooksPanel::setScope(int scope)
{
    scope_->buttons[scope == 2 ? 2 : scope == 1 ? 1 : 0]->setChecked(true);
    emit scopeChanged();
}

void LooksPanel::setMessage(const QString& text, bool error)
{
    showPanelMessage(message_, text, error);
    message_->setVisible(!text.isEmpty());
}

QListWidgetItem* LooksPanel::addRow(const QString& text, const QIcon& icon, const std::string& key,
                                    const QString& search)
{
    auto* item = new QListWidgetItem(icon, text, list_);
    item->setData(KeyRole, QString::fromStdString(key));
    item->setData(HeaderRole, false);
    item->setData(SearchRole, search);
    return item;
}

void LooksPanel::addHeader(const std::string& group)
{
    auto* item = new QListWidgetItem(QString::fromStdString(group).toUpper(), list_);
    QFont font = list_->font();
    font.setWeight(QFont::Bold);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    item->setFont(font);
    item->setFlags(Qt::NoItemFlags);
    item->setData(HeaderRole, true);
}

void LooksPanel::rebuild()
{
    const QSignalBlocker blocker(list_);
    list_->clear();
    const bool materials = mode_ == kMaterialMode;
    addRow(materials ? tr("None") : tr("None (the material's look)"), noneSwatchIcon(kSwatchSize),
           std::string(), QStringLiteral("none clear remove"));
    // Groups come in catalogue order: a header goes before each entry whose group differs from
    // the one before it.
    std::string group;
    const auto headerFor = [this, &group](const std::string& next) {
        if (next != group && !next.empty()) {
            addHeader(next);
        }
        group = next;
    };
    if (materials) {
        for (const Material& material : materialCatalogue()) {
            headerFor(material.group);
            const std::optional<Appearance> look = parseAppearance(material.appearance);
            const QString label = QString::fromStdString(material.label);
            QListWidgetItem* item = addRow(
                label, look ? swatchIcon(*look, kSwatchSize) : noneSwatchIcon(kSwatchSize), material.key,
                label + ' ' + QString::fromStdString(material.group) + ' ' +
                    QString::fromStdString(material.key));
            QString tip =
                tr("%1 kg/m\u00B3").arg(QString::fromStdString(units::formatFixed(material.density, 0)));
            if (material.tensileStrength > 0.0) {
                tip += tr(", tensile strength %1 MPa")
                           .arg(QString::fromStdString(units::formatFixed(material.tensileStrength, 0)));
            }
            item->setToolTip(tip);
        }
    } else {
        if (!customLooks_.empty()) {
            headerFor("Custom");
            for (const std::string& text : customLooks_) {
                if (const std::optional<Appearance> look = parseAppearance(text)) {
                    const QString shown = QString::fromStdString(text);
                    addRow(shown, swatchIcon(*look, kSwatchSize), text, shown + QStringLiteral(" custom"));
                }
            }
        }
        for (const Appearance& look : appearanceCatalogue()) {
            headerFor(look.group);
            const QString label = QString::fromStdString(look.label);
            addRow(label, swatchIcon(look, kSwatchSize), look.key,
                   label + ' ' + QString::fromStdString(look.group));
        }
    }
    const QString key = QString::fromStdString(current_);
    for (int row = list_->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = list_->item(row);
        if (!item->data(HeaderRole).toBool() && item->data(KeyRole).toString() == key) {
            list_->setCurrentItem(item);
            break;
        }
    }
}

void LooksPanel::applyFilter(const QString& text)
{
    const QString needle = text.trimmed();
    // Walk backwards so that each header knows whether a row under it is shown.
    bool shownBelow = false;
    for (int row = list_->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = list_->item(row);
        bool show = false;
        if (item->data(HeaderRole).toBool()) {
            show = shownBelow;
            shownBelow = false;
        } else {
            show =
                needle.isEmpty() || item->data(SearchRole).toString().contains(needle, Qt::CaseInsensitive);
            shownBelow = shownBelow || show;
        }
        if (item->isHidden() == show) {
            item->setHidden(!show);
        }
    }
}

void LooksPanel::rowChosen(QListWidgetItem* item)
{
    if (item == nullptr || item->data(HeaderRole).toBool()) {
        return;
    }
    const std::string key = item->data(KeyRole).toString().toStdString();
    if (key == current_) {
        return;
    }
    current_ = key;
    lastUsed_[mode_ == kMaterialMode ? 1 : 0] = key;
    emit currentChanged();
}

void LooksPanel::chooseCustomColor()
{
    QColorDialog dialog(Qt::white, this);
    dialog.setWindowTitle(tr("Custom Color"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QColor color = dialog.selectedColor();
    if (!color.isValid()) {
        return;
    }
    const auto finish = static_cast<Finish>(finish_->currentData().toInt());
    setCurrent(colorText({color.redF(), color.greenF(), color.blueF()}, finish));
    emit currentChanged();
}

bool LooksPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == search_ || watched == list_) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed here, so that no shortcut of the window takes the key from the panel.
            event->accept();
        } else {
            emit done();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cad::ui
