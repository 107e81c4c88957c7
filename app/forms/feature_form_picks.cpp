// The form's pick fields and shown rows: which Pick field takes view clicks, what a click or a
// picked chain does to a field's references, the buttons' texts, and the rows that choices and
// collapsed sections show.
#include <algorithm>

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include "app/forms/feature_form.h"

namespace cad::ui {
namespace {

const std::string kRegionMark = "/Region(";

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

bool FeatureForm::isShown(const QString& key) const
{
    // A Spec's controlling fields form no cycle; the depth bound keeps a faulty one finite.
    const Row* r = row(key);
    for (std::size_t depth = 0; r != nullptr && depth <= rows_.size(); ++depth) {
        if (r->field.showWhenKey.isEmpty()) {
            return true;
        }
        if (!r->field.showValues.contains(choice(r->field.showWhenKey))) {
            return false;
        }
        r = row(r->field.showWhenKey);
    }
    return false;
}

bool FeatureForm::picksComplete() const
{
    return std::all_of(rows_.begin(), rows_.end(), [this](const Row& r) {
        return r.field.kind != FieldKind::Pick || r.field.optional || !r.picks.empty() ||
               !isShown(r.field.key);
    });
}

std::vector<std::string> FeatureForm::allPicks() const
{
    std::vector<std::string> all;
    for (const Row& r : rows_) {
        if (r.field.kind == FieldKind::Pick && isShown(r.field.key)) {
            all.insert(all.end(), r.picks.begin(), r.picks.end());
        }
    }
    return all;
}

ReferencePicker::Filter FeatureForm::activePickFilter() const
{
    const Row* r = activePick_.isEmpty() ? nullptr : row(activePick_);
    return r != nullptr ? r->field.pickFilter : ReferencePicker::Filter{};
}

void FeatureForm::updateVisibility()
{
    for (Row& r : rows_) {
        const bool shown = isShown(r.field.key) &&
                           (r.field.section.isEmpty() || !collapsedSections_.contains(r.field.section));
        r.label->setVisible(shown);
        r.editor->setVisible(shown);
    }
    for (auto& [name, header] : sections_) {
        header->setText(
            (collapsedSections_.contains(name) ? QStringLiteral("\u25b8  ") : QStringLiteral("\u25be  ")) +
            name);
    }
    // The grid's cached size goes with the rows it hid or showed.
    grid_->invalidate();
    fields_->adjustSize();
    scroll_->updateGeometry();
    if (!activePick_.isEmpty() && !isShown(activePick_)) {
        activePick_.clear();
        refreshPickButtons();
        emit activePickChanged();
    }
    adjustSize();
}

void FeatureForm::toggleSection(const QString& section)
{
    if (collapsedSections_.contains(section)) {
        collapsedSections_.removeAll(section);
    } else {
        collapsedSections_.append(section);
    }
    updateVisibility();
}

void FeatureForm::setPicks(const QString& key, const std::vector<std::string>& picks)
{
    Row* r = row(key);
    if (r == nullptr || r->field.kind != FieldKind::Pick) {
        return;
    }
    r->picks = picks;
    refreshPickButtons();
    emit changed();
}

void FeatureForm::setActivePick(const QString& key)
{
    if (!key.isEmpty()) {
        const Row* r = row(key);
        if (r == nullptr || r->field.kind != FieldKind::Pick) {
            return;
        }
    }
    activePick_ = key;
    refreshPickButtons();
    emit activePickChanged();
}

void FeatureForm::pickButtonClicked(const QString& key)
{
    setActivePick(activePick_ == key ? QString() : key);
}

void FeatureForm::clearPicks(const QString& key)
{
    Row* r = row(key);
    if (r == nullptr) {
        return;
    }
    r->picks.clear();
    refreshPickButtons();
    emit changed();
    setActivePick(key);
}

void FeatureForm::addPick(const std::string& reference)
{
    Row* r = activePick_.isEmpty() ? nullptr : row(activePick_);
    if (r == nullptr) {
        return;
    }
    const std::string mapped = r->field.pickTransform ? r->field.pickTransform(reference) : reference;
    if (mapped.empty()) {
        return;
    }
    std::vector<std::string>& picks = r->picks;
    if (r->field.multi) {
        if (const auto same = std::find(picks.begin(), picks.end(), mapped); same != picks.end()) {
            picks.erase(same);
        } else {
            if (mapped.find(kRegionMark) != std::string::npos) {
                // A region of a sketch replaces the whole sketch.
                const std::string sketch = mapped.substr(0, mapped.find('/'));
                std::erase(picks, sketch);
            } else if (mapped.find('/') == std::string::npos) {
                // A whole object replaces its regions.
                std::erase_if(picks,
                              [&](const std::string& p) { return p.starts_with(mapped + kRegionMark); });
            }
            picks.push_back(mapped);
        }
    } else {
        picks = {mapped};
        // The next shown Pick field still empty takes the clicks.
        const auto self = std::find_if(rows_.begin(), rows_.end(), [&](const Row& x) { return &x == r; });
        for (auto next = self + 1; next != rows_.end(); ++next) {
            if (next->field.kind == FieldKind::Pick && next->picks.empty() && isShown(next->field.key)) {
                activePick_ = next->field.key;
                break;
            }
        }
    }
    refreshPickButtons();
    emit activePickChanged();
    emit changed();
}

void FeatureForm::addPicks(const std::vector<std::string>& references)
{
    Row* r = activePick_.isEmpty() ? nullptr : row(activePick_);
    if (r == nullptr || references.empty()) {
        return;
    }
    if (!r->field.multi) {
        addPick(references.front());
        return;
    }
    std::vector<std::string> mapped;
    for (const std::string& reference : references) {
        std::string m = r->field.pickTransform ? r->field.pickTransform(reference) : reference;
        if (!m.empty() && !contains(mapped, m)) {
            mapped.push_back(std::move(m));
        }
    }
    const bool allThere = std::all_of(mapped.begin(), mapped.end(),
                                      [&](const std::string& m) { return contains(r->picks, m); });
    for (const std::string& m : mapped) {
        if (allThere) {
            std::erase(r->picks, m);
        } else if (!contains(r->picks, m)) {
            r->picks.push_back(m);
        }
    }
    refreshPickButtons();
    emit changed();
}

QString FeatureForm::describe(const std::string& reference) const
{
    return describer ? describer(reference) : QString::fromStdString(reference);
}

void FeatureForm::refreshPickButtons()
{
    for (Row& r : rows_) {
        if (r.field.kind != FieldKind::Pick) {
            continue;
        }
        auto* button = r.editor->findChild<QPushButton*>(QStringLiteral("pickField"));
        const bool active = r.field.key == activePick_;
        const std::size_t count = r.picks.size();
        QString text;
        if (count == 0) {
            text = active ? tr("Click in the view\u2026") : r.field.optional ? tr("None") : tr("Select");
        } else if (count == 1) {
            text = describe(r.picks.front());
        } else {
            text = tr("%n selected", nullptr, static_cast<int>(count));
        }
        button->setText(text);
        button->setChecked(active);
        if (count == 0) {
            button->setToolTip(r.field.tooltip);
        } else {
            QStringList lines;
            for (const std::string& pick : r.picks) {
                lines << describe(pick);
            }
            // Names come from clients and files: shown as text, never as markup.
            button->setToolTip(Qt::convertFromPlainText(lines.join(QLatin1Char('\n')), Qt::WhiteSpaceNormal));
        }
    }
}

}  // namespace cad::ui
