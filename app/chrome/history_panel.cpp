// The history panel: its widgets, the rows rebuilt from the document, the records its menu, drops
// and renames send, the marks of a picked element's steps, and the painting of rows and card.
#include "app/chrome/history_panel.h"

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/chrome/history_steps.h"
#include "app/chrome/icon.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"

namespace cad::ui {
namespace {

const char* const kHistoryExpandedKey = "ui/historyExpanded";
const QColor kMarkerGreen(0x05, 0xaa, 0x3d);
const QColor kSecondMarkBlue(0x40, 0x9c, 0xff);
const QColor kFailedRed(0xe0, 0x6a, 0x6a);
const QColor kPanelFill(0x16, 0x1b, 0x22);
const QColor kPanelBorder(0x2a, 0x32, 0x3d);
constexpr double kPanelOpacity = 0.94;
constexpr double kPanelRadius = 10.0;
constexpr int kRowIconSize = 18;
constexpr int kHistoryToggleHeight = 32;
constexpr int kHistoryTitleIconSize = 16;
constexpr int kMarkerRowHeight = 18;
constexpr int kStepRowHeight = 30;
constexpr int kMarkAlpha = 46;
constexpr double kRolledBackOpacity = 0.38;
constexpr double kSuppressedOpacity = 0.5;

const Qt::ItemFlags kHistoryRowFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;

/// Paints the marker row as a green line with a knob, and step rows with their mark and state.
class HistoryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.data(HistoryPanel::MarkerRole).toBool()) {
            paintMarker(painter, option);
        } else {
            paintStep(painter, option, index);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool marker = index.data(HistoryPanel::MarkerRole).toBool();
        return {option.rect.width(), marker ? kMarkerRowHeight : kStepRowHeight};
    }

private:
    static void paintMarker(QPainter* painter, const QStyleOptionViewItem& option)
    {
        const QRectF row = QRectF(option.rect).adjusted(4, 0, -4, 0);
        const double y = row.center().y();
        const bool hot = (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) != 0;
        painter->setPen(QPen(kMarkerGreen, hot ? 3 : 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(QPointF(row.left() + 8, y), QPointF(row.right(), y));
        painter->setPen(Qt::NoPen);
        painter->setBrush(kMarkerGreen);
        const double radius = hot ? 5.0 : 4.0;
        painter->drawEllipse(QPointF(row.left() + 5, y), radius, radius);
    }

    void paintStep(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem step(option);
        initStyleOption(&step, index);
        const int mark = index.data(HistoryPanel::HighlightRole).toInt();
        if (mark != 0) {
            const QColor colour = mark == 1 ? kMarkerGreen : kSecondMarkBlue;
            QColor fill = colour;
            fill.setAlpha(kMarkAlpha);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(QRectF(step.rect).adjusted(1, 1, -1, -1), 5, 5);
            painter->fillRect(QRectF(step.rect.left() + 1, step.rect.top() + 4, 3, step.rect.height() - 8),
                              colour);
        }
        switch (index.data(HistoryPanel::StateRole).toInt()) {
            case HistoryPanel::RolledBack:
                painter->setOpacity(kRolledBackOpacity);
                break;
            case HistoryPanel::Suppressed:
                painter->setOpacity(kSuppressedOpacity);
                step.font.setStrikeOut(true);
                break;
            case HistoryPanel::Failed:
                step.palette.setBrush(QPalette::All, QPalette::Text, kFailedRed);
                step.palette.setBrush(QPalette::All, QPalette::HighlightedText, kFailedRed);
                break;
            default:
                break;
        }
        const QWidget* widget = step.widget;
        QStyle* style = widget != nullptr ? widget->style() : nullptr;
        if (style != nullptr) {
            style->drawControl(QStyle::CE_ItemViewItem, &step, painter, widget);
        }
    }
};

bool isMarkerRow(const QListWidgetItem* item)
{
    return item != nullptr && item->data(HistoryPanel::MarkerRole).toBool();
}

QString stepLabel(const DocumentObject& object)
{
    return QString::fromStdString(object.displayName());
}

CommandRecord rollBackTo(const QString& to)
{
    CommandRecord record("roll_back");
    record.set("to", to.toStdString());
    return record;
}

}  // namespace

HistoryPanel::HistoryPanel(Document& document, QWidget* parent) : QWidget(parent), document_(document)
{
    setObjectName(QStringLiteral("historyPanel"));
    setAttribute(Qt::WA_TranslucentBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 8, 6, 6);
    column->setSpacing(4);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("historyTitle"));
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_, 0);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("historyList"));
    list_->setItemDelegate(new HistoryDelegate(list_));
    list_->setIconSize(QSize(kRowIconSize, kRowIconSize));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setMouseTracking(true);
    list_->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; border: none; outline: 0; font-size: 9pt; }"
                       "QListWidget::item { border-radius: 5px; padding-left: 6px; }"
                       "QListWidget::item:hover { background: #1c232c; }"
                       "QListWidget::item:selected { background: #1c232c; color: #e6edf3; }"));
    column->addWidget(list_, 1);

    toggle_ = new QPushButton(this);
    toggle_->setObjectName(QStringLiteral("historyToggle"));
    toggle_->setProperty("sidebar", true);
    toggle_->setIconSize(QSize(kRowIconSize, kRowIconSize));
    toggle_->setFixedHeight(kHistoryToggleHeight);
    toggle_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(toggle_, 0);

    auto* rename = new QShortcut(QKeySequence(Qt::Key_F2), list_);
    rename->setContext(Qt::WidgetShortcut);

    connect(toggle_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (const DocumentObject* object = stepOf(item)) {
            emit stepClicked(object->id());
        }
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (const DocumentObject* object = stepOf(item)) {
            emit editRequested(object->id());
        }
    });
    connect(list_, &QWidget::customContextMenuRequested, this, &HistoryPanel::showContextMenu);
    connect(rename, &QShortcut::activated, this, [this] {
        const QListWidgetItem* current = list_->currentItem();
        if (current != nullptr && !isMarkerRow(current)) {
            startRename(current->data(NameRole).toString());
        }
    });
    connect(list_, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
        list_->viewport()->setCursor(isMarkerRow(item) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    });
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int destination) {
                if (rebuilding_) {
                    return;
                }
                const int row = start < destination ? destination - 1 : destination;
                // Qt finishes its own part of the drop first.
                QTimer::singleShot(0, this, [this, row] { applyDrop(row); });
            });

    expanded_ = QSettings().value(QString::fromLatin1(kHistoryExpandedKey), false).toBool();
    document_.addObserver(this);
    applyExpanded();
    refresh();
}

HistoryPanel::~HistoryPanel()
{
    document_.removeObserver(this);
}

void HistoryPanel::objectAdded(const DocumentObject&)
{
    scheduleRefresh();
}

void HistoryPanel::objectRemoved(const DocumentObject&)
{
    scheduleRefresh();
}

void HistoryPanel::objectChanged(const DocumentObject&)
{
    scheduleRefresh();
}

void HistoryPanel::scheduleRefresh()
{
    if (refreshScheduled_) {
        return;
    }
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refreshScheduled_) {
            refresh();
        }
    });
}

void HistoryPanel::refresh()
{
    refreshScheduled_ = false;
    rebuilding_ = true;
    const QListWidgetItem* current = list_->currentItem();
    const QString currentName = current != nullptr ? current->data(NameRole).toString() : QString();
    const int scroll = list_->verticalScrollBar() != nullptr ? list_->verticalScrollBar()->value() : 0;
    list_->clear();

    const auto addMarker = [this] {
        auto* marker = new QListWidgetItem();
        marker->setData(MarkerRole, true);
        marker->setToolTip(tr("Drag to roll the history back or forward"));
        marker->setFlags(kHistoryRowFlags);
        list_->addItem(marker);
    };
    const std::string& rollback = document_.rollback();
    const QString rolledBackText = tr("<br>Rolled back");
    const QString suppressedText = tr("<br>Suppressed");
    // One icon look-up per kind of step, not per row.
    QHash<QString, QIcon> icons;
    bool markerPlaced = false;
    QListWidgetItem* restored = nullptr;
    for (const DocumentObject* step : historySteps(document_)) {
        if (!markerPlaced && !rollback.empty() && step->name() == rollback) {
            addMarker();
            markerPlaced = true;
        }
        const std::string_view type = step->typeName();
        const QString typeKey = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
        auto cached = icons.find(typeKey);
        if (cached == icons.end()) {
            cached = icons.insert(typeKey, icon(historyIconName(*step)));
        }
        const QString name = QString::fromStdString(step->name());
        const QString label = stepLabel(*step);
        QString tip = QStringLiteral("<b>%1</b>").arg(label.toHtmlEscaped());
        int state = Normal;
        const auto* feature = dynamic_cast<const FeatureObject*>(step);
        if (document_.isRolledBack(*step)) {
            tip += rolledBackText;
            state = RolledBack;
        } else if (feature != nullptr && feature->suppressed()) {
            tip += suppressedText;
            state = Suppressed;
        } else if (feature != nullptr && !feature->error().empty()) {
            tip += QStringLiteral("<br>") + QString::fromStdString(feature->error()).toHtmlEscaped();
            state = Failed;
        }
        auto* item = new QListWidgetItem(cached.value(), expanded_ ? label : QString());
        item->setData(NameRole, name);
        item->setData(LabelRole, label);
        item->setData(StateRole, state);
        item->setData(HighlightRole, firstHighlight_.contains(name)    ? 1
                                     : secondHighlight_.contains(name) ? 2
                                                                       : 0);
        item->setToolTip(tip);
        item->setFlags(kHistoryRowFlags);
        list_->addItem(item);
        if (restored == nullptr && !currentName.isEmpty() && name == currentName) {
            restored = item;
        }
    }
    if (!markerPlaced) {
        addMarker();
    }
    if (restored != nullptr) {
        list_->setCurrentItem(restored);
    }
    if (list_->verticalScrollBar() != nullptr) {
        list_->verticalScrollBar()->setValue(scroll);
    }
    rebuilding_ = false;
}

void HistoryPanel::setExpanded(bool expanded)
{
    if (expanded == expanded_) {
        return;
    }
    expanded_ = expanded;
    QSettings().setValue(QString::fromLatin1(kHistoryExpandedKey), expanded_);
    applyExpanded();
    emit expandedChanged(expanded_);
}

void HistoryPanel::applyExpanded()
{
    if (expanded_) {
        title_->setPixmap(QPixmap());
        title_->setText(tr("HISTORY"));
        title_->setStyleSheet(
            QStringLiteral("color: #8b97a5; font-size: 7pt; font-weight: 600; letter-spacing: 1px;"));
    } else {
        title_->setText(QString());
        title_->setStyleSheet(QString());
        title_->setPixmap(
            icon(QStringLiteral("history"))
                .pixmap(QSize(kHistoryTitleIconSize, kHistoryTitleIconSize), QIcon::Normal, QIcon::Off));
    }
    title_->setToolTip(tr("History"));
    toggle_->setIcon(icon(expanded_ ? QStringLiteral("expand-right") : QStringLiteral("collapse-left")));
    toggle_->setText(expanded_ ? QStringLiteral("  ") + tr("Collapse") : QString());
    toggle_->setToolTip(
        QStringLiteral("<b>%1</b>").arg(expanded_ ? tr("Collapse History") : tr("Expand History")));
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (!isMarkerRow(item)) {
            item->setText(expanded_ ? item->data(LabelRole).toString() : QString());
        }
    }
    update();
}

void HistoryPanel::highlightSteps(const QStringList& first, const QStringList& second)
{
    if (first == firstHighlight_ && second == secondHighlight_) {
        return;
    }
    firstHighlight_ = first;
    secondHighlight_ = second;
    QListWidgetItem* firstMarked = nullptr;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (isMarkerRow(item)) {
            continue;
        }
        const QString name = item->data(NameRole).toString();
        const int mark = first.contains(name) ? 1 : second.contains(name) ? 2 : 0;
        item->setData(HighlightRole, mark);
        if (mark != 0 && firstMarked == nullptr) {
            firstMarked = item;
        }
    }
    if (firstMarked != nullptr) {
        list_->scrollToItem(firstMarked);
    }
    list_->viewport()->update();
}

const DocumentObject* HistoryPanel::stepOf(const QListWidgetItem* item) const
{
    if (item == nullptr || isMarkerRow(item)) {
        return nullptr;
    }
    return document_.objectNamed(item->data(NameRole).toString().toStdString());
}

QString HistoryPanel::nextStepName(int row) const
{
    for (int next = row + 1; next < list_->count(); ++next) {
        const QListWidgetItem* item = list_->item(next);
        if (!isMarkerRow(item)) {
            return item->data(NameRole).toString();
        }
    }
    return {};
}

void HistoryPanel::send(std::vector<CommandRecord> records)
{
    if (runCommands && !records.empty()) {
        runCommands(records);
    }
}

void HistoryPanel::showContextMenu(const QPoint& position)
{
    QListWidgetItem* item = list_->itemAt(position);
    if (item == nullptr || isMarkerRow(item) || !runCommands) {
        return;
    }
    const DocumentObject* object = stepOf(item);
    if (object == nullptr) {
        return;
    }
    const QString name = item->data(NameRole).toString();
    const ObjectId id = object->id();
    const int row = list_->row(item);
    const auto* feature = dynamic_cast<const FeatureObject*>(object);
    const bool suppressed = feature != nullptr && feature->suppressed();

    QMenu menu(this);
    const auto add = [&menu](const QString& text, const char* objectName) {
        QAction* action = menu.addAction(text);
        action->setObjectName(QString::fromLatin1(objectName));
        return action;
    };
    QAction* edit = add(tr("Edit"), "historyEdit");
    QAction* rename = add(tr("Rename"), "historyRename");
    QAction* suppress =
        feature != nullptr ? add(suppressed ? tr("Unsuppress") : tr("Suppress"), "historySuppress") : nullptr;
    QAction* buildTo = add(tr("Build Up to Here"), "historyBuildTo");
    QAction* buildAll =
        !document_.rollback().empty() ? add(tr("Build Everything"), "historyBuildAll") : nullptr;
    menu.addSeparator();
    QAction* remove = add(tr("Delete"), "historyDelete");

    // The choice is carried out once the menu has closed.
    const QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(position));
    if (chosen == nullptr) {
        return;
    }
    if (chosen == edit) {
        emit editRequested(id);
    } else if (chosen == rename) {
        startRename(name);
    } else if (chosen == suppress) {
        CommandRecord record("suppress_feature");
        record.set("feature", name.toStdString()).set("suppressed", !suppressed);
        send({record});
    } else if (chosen == buildTo) {
        send({rollBackTo(nextStepName(row))});
    } else if (chosen == buildAll) {
        send({rollBackTo(QString())});
    } else if (chosen == remove) {
        emit deleteRequested(id);
    }
}

void HistoryPanel::applyDrop(int row)
{
    QListWidgetItem* dropped = list_->item(row);
    if (dropped == nullptr || !runCommands) {
        refresh();
        return;
    }
    int marker = -1;
    for (int index = list_->count() - 1; index >= 0; --index) {
        if (isMarkerRow(list_->item(index))) {
            marker = index;
            break;
        }
    }
    std::vector<CommandRecord> records;
    if (!isMarkerRow(dropped)) {
        CommandRecord move("move_step");
        move.set("step", dropped->data(NameRole).toString().toStdString());
        if (const QString before = nextStepName(row); !before.isEmpty()) {
            move.set("before", before.toStdString());
        }
        records.push_back(std::move(move));
    }
    const QString to = marker == -1 ? QString() : nextStepName(marker);
    if (to.toStdString() != document_.rollback()) {
        records.push_back(rollBackTo(to));
    }
    send(std::move(records));
    refresh();
}

void HistoryPanel::startRename(const QString& name)
{
    if (!runCommands) {
        return;
    }
    finishRename(false);
    setExpanded(true);
    refresh();
    QListWidgetItem* item = nullptr;
    for (int row = 0; row < list_->count() && item == nullptr; ++row) {
        QListWidgetItem* candidate = list_->item(row);
        if (!isMarkerRow(candidate) && candidate->data(NameRole).toString() == name) {
            item = candidate;
        }
    }
    const DocumentObject* object = document_.objectNamed(name.toStdString());
    if (item == nullptr || object == nullptr) {
        return;
    }
    list_->scrollToItem(item);
    list_->setCurrentItem(item);
    QRect area = list_->visualItemRect(item);
    area.setLeft(area.left() + list_->iconSize().width() + 10);
    area.adjust(0, 2, -4, -2);

    auto* editor = new QLineEdit(list_->viewport());
    editor->setObjectName(QStringLiteral("historyRenameEdit"));
    editor->setGeometry(area);
    editor->setText(stepLabel(*object));
    editor->selectAll();
    editor->installEventFilter(this);
    renameTarget_ = name;
    renameEditor_ = editor;
    connect(editor, &QLineEdit::returnPressed, this, [this] { finishRename(true); });
    connect(editor, &QLineEdit::editingFinished, this, [this] { finishRename(true); });
    editor->show();
    editor->setFocus();
}

void HistoryPanel::finishRename(bool commit)
{
    if (renameEditor_ == nullptr) {
        return;
    }
    // Cleared first: hiding the editor ends its editing, and that signal must find nothing.
    QLineEdit* editor = renameEditor_;
    const QString target = renameTarget_;
    renameEditor_.clear();
    renameTarget_.clear();
    const QString text = editor->text().trimmed();
    editor->hide();
    editor->deleteLater();
    if (!commit) {
        return;
    }
    const DocumentObject* object = document_.objectNamed(target.toStdString());
    if (object == nullptr || text.isEmpty() || text == stepLabel(*object)) {
        return;
    }
    CommandRecord record("rename_object");
    record.set("object", target.toStdString()).set("name", text.toStdString());
    send({record});
}

bool HistoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == renameEditor_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed here, so that no shortcut of the window takes the key from the editor.
            event->accept();
        } else {
            finishRename(false);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HistoryPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kPanelFill;
    fill.setAlphaF(kPanelOpacity);
    painter.setBrush(fill);
    painter.setPen(QPen(kPanelBorder, 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
}

void HistoryPanel::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    // Scrolling over the panel never reaches the 3D view under it.
    event->accept();
}

}  // namespace cad::ui
