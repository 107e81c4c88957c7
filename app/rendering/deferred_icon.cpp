// The icon engine behind icons made when they are first drawn, whole or in parts.
#include "app/rendering/deferred_icon.h"

#include <map>
#include <optional>
#include <utility>

#include <QIconEngine>
#include <QPainter>

namespace cad::ui {
namespace {

/// The part that stands for the whole icon.
constexpr int kWhole = -1;

class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(std::function<int(QIcon::Mode, QIcon::State)> partOf, std::function<QIcon(int)> make)
        : partOf_(std::move(partOf)), make_(std::move(make))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is already aligned to the actual size, so centring it again keeps it.
        made(mode, state).paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A pixmap icon's actual size is the size of the pixmap it gives for that size.
        return pixmap(size, mode, state).size();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return made(mode, state).pixmap(size, 1.0, mode, state);
    }

    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        whole().addPixmap(pixmap, mode, state);
    }

    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        whole().addFile(fileName, size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return made(mode, state).availableSizes(mode, state);
    }

    bool isNull() override { return false; }

    QString key() const override { return QStringLiteral("cad::ui::DeferredIconEngine"); }

    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    DeferredIconEngine(const DeferredIconEngine& other) = default;

    QIcon& whole()
    {
        if (!whole_) {
            whole_ = make_(kWhole);
            parts_.clear();
        }
        return *whole_;
    }

    QIcon& made(QIcon::Mode mode, QIcon::State state)
    {
        const int part = whole_ ? kWhole : partOf_(mode, state);
        if (part == kWhole) return whole();
        auto found = parts_.find(part);
        if (found == parts_.end()) found = parts_.emplace(part, make_(part)).first;
        return found->second;
    }

    std::function<int(QIcon::Mode, QIcon::State)> partOf_;
    std::function<QIcon(int)> make_;
    std::map<int, QIcon> parts_;
    std::optional<QIcon> whole_;
};

}  // namespace

QIcon deferredIcon(std::function<QIcon()> make)
{
    return deferredIcon([](QIcon::Mode, QIcon::State) { return kWhole; },
                        [make = std::move(make)](int) { return make(); });
}

QIcon deferredIcon(std::function<int(QIcon::Mode, QIcon::State)> partOf, std::function<QIcon(int)> make)
{
    return QIcon(new DeferredIconEngine(std::move(partOf), std::move(make)));
}

}  // namespace cad::ui
