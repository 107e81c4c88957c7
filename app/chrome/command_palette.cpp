// The command palette: its candidates, the word scoring and its keys.
#include "app/chrome/command_palette.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/chrome/action_title.h"

namespace cad::ui {
namespace {

constexpr int kMaxWidth = 460;
constexpr int kSideRoom = 40;
constexpr int kTop = 64;
constexpr int kHeight = 320;

/// A transparent icon: rows of actions without an icon keep their titles in line with the others.
const QIcon& blankIcon()
{
    static const QIcon blank = [] {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(2.0);
        return QIcon(pixmap);
    }();
    return blank;
}

/// How well `title` matches `word`: 0 at its start, 1 at the start of a later word, 2 inside a
/// word; -1 when it does not hold it.
int wordScore(const QString& title, const QString& word)
{
    if (title.startsWith(word, Qt::CaseInsensitive)) {
        return 0;
    }
    if (title.contains(QLatin1Char(' ') + word, Qt::CaseInsensitive)) {
        return 1;
    }
    if (title.contains(word, Qt::CaseInsensitive)) {
        return 2;
    }
    return -1;
}

}  // namespace

CommandPalette::CommandPalette(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("commandPalette"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("commandSearch"));
    search_->setPlaceholderText(tr("Search tools and commands"));
    search_->setAccessibleName(tr("Search commands"));
    search_->installEventFilter(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("commandList"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setUniformItemSizes(true);
    column->addWidget(search_, 0);
    column->addWidget(list_, 0);
    connect(search_, &QLineEdit::textChanged, this, &CommandPalette::filter);
    connect(list_, &QListWidget::itemClicked, this, [this] { activateCurrent(); });
    hide();
}

void CommandPalette::popup(const QList<QAction*>& actions)
{
    candidates_.clear();
    for (QAction* action : actions) {
        if (action == nullptr || !action->isEnabled() || action->isSeparator()) {
            continue;
        }
        const QString title = actionTitle(action);
        if (title.isEmpty()) {
            continue;
        }
        QString text = title;
        if (!action->shortcut().isEmpty()) {
            text += QStringLiteral("   ") + action->shortcut().toString(QKeySequence::NativeText);
        }
        candidates_.push_back({action, title, text});
    }
    std::stable_sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    });

    const int parentWidth = parentWidget() != nullptr ? parentWidget()->width() : kMaxWidth + kSideRoom;
    const int width = std::min(parentWidth - kSideRoom, kMaxWidth);
    setGeometry((parentWidth - width) / 2, kTop, width, kHeight);
    search_->clear();
    filter(QString());
    show();
    raise();
    search_->setFocus(Qt::PopupFocusReason);
}

void CommandPalette::filter(const QString& text)
{
    list_->clear();
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<std::pair<int, std::size_t>> kept;
    kept.reserve(candidates_.size());
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        int score = 0;
        for (const QString& word : words) {
            const int wordPoints = wordScore(candidates_[i].title, word);
            if (wordPoints < 0) {
                score = -1;
                break;
            }
            score += wordPoints;
        }
        if (score >= 0) {
            kept.emplace_back(score, i);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [score, index] : kept) {
        const Candidate& candidate = candidates_[index];
        auto* item = new QListWidgetItem(candidate.text);
        if (candidate.action != nullptr && !candidate.action->icon().isNull()) {
            item->setIcon(candidate.action->icon());
        } else {
            item->setIcon(blankIcon());
        }
        item->setData(ActionIndexRole, static_cast<int>(index));
        list_->addItem(item);
    }
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
}

void CommandPalette::activateCurrent()
{
    const QListWidgetItem* current = list_->currentItem();
    if (current == nullptr) {
        return;
    }
    const int index = current->data(ActionIndexRole).toInt();
    hide();
    if (index >= 0 && static_cast<std::size_t>(index) < candidates_.size()) {
        if (QAction* action = candidates_[static_cast<std::size_t>(index)].action) {
            action->activate(QAction::Trigger);
        }
    }
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_) {
        if (event->type() == QEvent::ShortcutOverride) {
            // The palette's keys reach the field before the window's shortcuts (Escape among them).
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Escape:
                case Qt::Key_Return:
                case Qt::Key_Enter:
                case Qt::Key_Up:
                case Qt::Key_Down:
                    event->accept();
                    return true;
                default:
                    break;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int row = list_->currentRow();
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Escape:
                    hide();
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    activateCurrent();
                    return true;
                case Qt::Key_Up:
                    list_->setCurrentRow(std::max(0, row - 1));
                    return true;
                case Qt::Key_Down:
                    list_->setCurrentRow(std::min(list_->count() - 1, row + 1));
                    return true;
                default:
                    break;
            }
        } else if (event->type() == QEvent::FocusOut && !list_->underMouse()) {
            hide();
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace cad::ui
