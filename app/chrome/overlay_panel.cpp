// The floating card: its structure, painting, collapsing and the coalesced resize notification.
#include "app/chrome/overlay_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/chrome/icon.h"

namespace cad::ui {
namespace {

constexpr int kHeaderHeight = 34;
// Room for the shadow around the card itself.
constexpr int kShadowLeft = 10;
constexpr int kShadowTop = 8;
constexpr int kShadowRight = 10;
constexpr int kShadowBottom = 12;
constexpr double kRadius = 10.0;
constexpr int kTitleIconSize = 14;
constexpr int kButtonIconSize = 16;
const QColor kCardFill(22, 27, 34);
constexpr double kCardOpacity = 0.94;
const QColor kBorder(42, 50, 61);
constexpr int kSeparatorAlpha = 160;
constexpr int kShadowAlpha = 14;

}  // namespace

OverlayPanel::OverlayPanel(const QString& title, const QString& iconName, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    setObjectName(QStringLiteral("overlayPanel"));
    setAttribute(Qt::WA_TranslucentBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kShadowLeft, kShadowTop, kShadowRight, kShadowBottom);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setFixedHeight(kHeaderHeight);
    headerLayout_ = new QHBoxLayout(header_);
    headerLayout_->setContentsMargins(12, 0, 6, 0);
    headerLayout_->setSpacing(6);
    iconLabel_ = new QLabel(header_);
    titleLabel_ = new QLabel(header_);
    titleLabel_->setObjectName(QStringLiteral("panelTitle"));
    // Titles carry object labels from clients and files: never read as markup.
    titleLabel_->setTextFormat(Qt::PlainText);
    headerLayout_->addWidget(iconLabel_);
    headerLayout_->addWidget(titleLabel_);
    headerLayout_->addStretch(1);
    chevron_ = new QToolButton(header_);
    chevron_->setAutoRaise(true);
    chevron_->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    chevron_->setIcon(icon(QStringLiteral("chevron-up")));
    chevron_->setToolTip(tr("Collapse"));
    headerLayout_->addWidget(chevron_);
    connect(chevron_, &QToolButton::clicked, this, [this] { setCollapsed(!collapsed_); });
    column->addWidget(header_);
    setTitle(title, iconName);

    if (content_ != nullptr) {
        content_->setParent(this);
        column->addWidget(content_, 1);
        content_->installEventFilter(this);
    }
}

void OverlayPanel::setTitle(const QString& title, const QString& iconName)
{
    titleIcon_ = icon(iconName);
    titleLabel_->setText(title.toUpper());
    if (isVisible()) {
        showTitleIcon();
        return;
    }
    // Drawing the icons of every hidden card took much of the window's construction. Until the
    // card shows, the label holds the icon's room, so the header is laid out as with the icon.
    titleIconPending_ = true;
    iconLabel_->setPixmap(QPixmap());
    iconLabel_->setMinimumSize(titleIcon_.isNull() ? QSize(0, 0) : QSize(kTitleIconSize, kTitleIconSize));
}

void OverlayPanel::showTitleIcon()
{
    titleIconPending_ = false;
    iconLabel_->setPixmap(titleIcon_.pixmap(QSize(kTitleIconSize, kTitleIconSize)));
    iconLabel_->setMinimumSize(0, 0);
}

void OverlayPanel::showEvent(QShowEvent* event)
{
    if (titleIconPending_) showTitleIcon();
    QWidget::showEvent(event);
}

QToolButton* OverlayPanel::addHeaderButton(const QString& iconName, const QString& toolTip)
{
    auto* button = new QToolButton(header_);
    button->setAutoRaise(true);
    button->setIcon(icon(iconName));
    button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    button->setToolTip(toolTip);
    headerLayout_->insertWidget(headerLayout_->indexOf(chevron_), button);
    return button;
}

void OverlayPanel::setCollapsed(bool collapsed)
{
    if (collapsed == collapsed_) {
        return;
    }
    collapsed_ = collapsed;
    if (content_ != nullptr) {
        content_->setVisible(!collapsed);
    }
    chevron_->setIcon(icon(collapsed ? QStringLiteral("chevron-down") : QStringLiteral("chevron-up")));
    chevron_->setToolTip(collapsed ? tr("Expand") : tr("Collapse"));
    update();
    emit collapsedChanged(collapsed);
}

int OverlayPanel::headerHeight()
{
    return kHeaderHeight;
}

void OverlayPanel::setCardGeometry(const QRect& card)
{
    setGeometry(card.adjusted(-kShadowLeft, -kShadowTop, kShadowRight, kShadowBottom));
}

void OverlayPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF card = QRectF(rect()).adjusted(kShadowLeft, kShadowTop, -kShadowRight, -kShadowBottom);

    // The shadow: five rounded layers, outermost first, falling mostly below the card.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, kShadowAlpha));
    for (const int a : {10, 8, 6, 4, 2}) {
        const QRectF layer = card.adjusted(-a, -a + 3, a, a + 3);
        painter.drawRoundedRect(layer, a + kRadius, a + kRadius);
    }

    QColor fill = kCardFill;
    fill.setAlphaF(static_cast<float>(kCardOpacity));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, kRadius, kRadius);
    QPen border(kBorder, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card, kRadius, kRadius);

    if (!collapsed_ && content_ != nullptr) {
        QColor separator = kBorder;
        separator.setAlpha(kSeparatorAlpha);
        painter.setPen(QPen(separator, 1.0));
        const double y = card.top() + kHeaderHeight + 0.5;
        painter.drawLine(QPointF(card.left() + 10, y), QPointF(card.right() - 10, y));
    }
}

void OverlayPanel::wheelEvent(QWheelEvent* event)
{
    // Scrolling over a card never reaches the 3D view below it.
    event->accept();
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::LayoutRequest && !resizePending_) {
        resizePending_ = true;
        QMetaObject::invokeMethod(this, &OverlayPanel::emitContentResized, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayPanel::emitContentResized()
{
    resizePending_ = false;
    if (isVisible()) {
        emit contentResized();
    }
}

}  // namespace cad::ui
