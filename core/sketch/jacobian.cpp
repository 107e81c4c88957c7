// Residual blocks, their independent groups and the numeric Jacobian evaluated block by block.
#include "core/sketch/jacobian.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace cad::sketch {

namespace {

/// Union-find over entity indices.
class Components {
public:
    explicit Components(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::int32_t root(std::int32_t i)
    {
        while (parent_[static_cast<std::size_t>(i)] != i) {
            parent_[static_cast<std::size_t>(i)] =
                parent_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(i)])];
            i = parent_[static_cast<std::size_t>(i)];
        }
        return i;
    }
    void join(std::int32_t a, std::int32_t b) { parent_[static_cast<std::size_t>(root(a))] = root(b); }

private:
    std::vector<std::int32_t> parent_;
};

/// The entity whose block holds parameter p.
std::int32_t entityOf(const SolverSystem& system, std::int32_t p)
{
    const auto it = std::upper_bound(system.offsets.begin(), system.offsets.end(), p);
    return static_cast<std::int32_t>(it - system.offsets.begin()) - 1;
}

}  // namespace

void blockResiduals(const SolverSystem& system, const PinSet& pins, const EquationBlock& block,
                    std::span<const double> x, std::vector<double>& out)
{
    switch (block.source) {
        case EquationBlock::Source::Row:
            system.rows[static_cast<std::size_t>(block.index)].residuals(system, x, out);
            return;
        case EquationBlock::Source::Pin: {
            const auto i = static_cast<std::size_t>(pins.pinned[static_cast<std::size_t>(block.index)]);
            out.push_back(x[i] - system.start[i]);
            return;
        }
        case EquationBlock::Source::Drag: {
            const gp_Pnt2d p = evalPoint(system, pins.drag, x);
            out.push_back(p.X() - pins.targetX);
            out.push_back(p.Y() - pins.targetY);
            return;
        }
    }
}

JacobianLayout jacobianLayout(const SolverSystem& system, const PinSet& pins, bool splitGroups)
{
    JacobianLayout layout;
    Components components(system.entities->size());
    std::vector<std::int32_t> blockEntity;  // one entity of each block with parameters, else -1
    std::vector<double> scratch;
    std::vector<std::int32_t> touched;

    const auto addBlock = [&](EquationBlock block) {
        scratch.clear();
        blockResiduals(system, pins, block, system.start, scratch);
        block.offset = layout.residualCount;
        block.count = static_cast<std::int32_t>(scratch.size());
        block.firstColumn = static_cast<std::int32_t>(layout.columns.size());
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (const std::int32_t e : touched) {
            for (std::int32_t p = system.offsets[static_cast<std::size_t>(e)];
                 p < system.offsets[static_cast<std::size_t>(e) + 1]; ++p) {
                layout.columns.push_back(p);
            }
            components.join(e, touched.front());
        }
        if (block.source == EquationBlock::Source::Pin) {
            // A pin reads its own parameter only.
            layout.columns.resize(static_cast<std::size_t>(block.firstColumn));
            layout.columns.push_back(pins.pinned[static_cast<std::size_t>(block.index)]);
        }
        block.columnCount = static_cast<std::int32_t>(layout.columns.size()) - block.firstColumn;
        block.firstValue = layout.valueCount;
        layout.residualCount += block.count;
        layout.valueCount += block.count * block.columnCount;
        blockEntity.push_back(block.columnCount > 0 && !touched.empty() ? touched.front() : -1);
        layout.blocks.push_back(block);
        touched.clear();
    };

    for (std::size_t i = 0; i < system.rows.size(); ++i) {
        for (const ResolvedRef& ref : system.rows[i].refs) {
            if (ref.entity >= 0 && system.blockSize(ref.entity) > 0) {
                touched.push_back(ref.entity);
            }
        }
        addBlock({EquationBlock::Source::Row, static_cast<std::int32_t>(i)});
    }
    for (std::size_t j = 0; j < pins.pinned.size(); ++j) {
        touched.push_back(entityOf(system, pins.pinned[j]));
        addBlock({EquationBlock::Source::Pin, static_cast<std::int32_t>(j)});
    }
    if (pins.dragging) {
        if (pins.drag.entity >= 0 && system.blockSize(pins.drag.entity) > 0) {
            touched.push_back(pins.drag.entity);
        }
        addBlock({EquationBlock::Source::Drag, 0});
    }

    // Groups in the order of their first block.
    std::vector<std::int32_t> groupOfRoot(system.entities->size(), -1);
    for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
        if (blockEntity[b] < 0) {
            continue;
        }
        std::int32_t g = 0;
        if (splitGroups) {
            std::int32_t& slot = groupOfRoot[static_cast<std::size_t>(components.root(blockEntity[b]))];
            if (slot < 0) {
                slot = static_cast<std::int32_t>(layout.groups.size());
                layout.groups.emplace_back();
            }
            g = slot;
        } else if (layout.groups.empty()) {
            layout.groups.emplace_back();
        }
        ResidualGroup& group = layout.groups[static_cast<std::size_t>(g)];
        const EquationBlock& block = layout.blocks[b];
        group.blocks.push_back(static_cast<std::int32_t>(b));
        for (std::int32_t k = 0; k < block.count; ++k) {
            group.residuals.push_back(block.offset + k);
        }
        const auto first = layout.columns.begin() + block.firstColumn;
        group.params.insert(group.params.end(), first, first + block.columnCount);
    }
    for (ResidualGroup& group : layout.groups) {
        std::sort(group.params.begin(), group.params.end());
        group.params.erase(std::unique(group.params.begin(), group.params.end()), group.params.end());
    }
    return layout;
}

JacobianEvaluator::JacobianEvaluator(const SolverSystem& system, const PinSet& pins,
                                     const JacobianLayout& layout)
    : system_(system), pins_(pins), layout_(layout), work_(system.start)
{
}

void JacobianEvaluator::evaluate(std::span<const double> x, std::vector<double>& values)
{
    std::copy(x.begin(), x.end(), work_.begin());
    values.resize(static_cast<std::size_t>(layout_.valueCount));
    for (const EquationBlock& block : layout_.blocks) {
        for (std::int32_t c = 0; c < block.columnCount; ++c) {
            const auto p =
                static_cast<std::size_t>(layout_.columns[static_cast<std::size_t>(block.firstColumn + c)]);
            const double xp = x[p];
            const double h = 1e-6 * std::max(std::abs(xp), 1.0);
            work_[p] = xp + h;
            plus_.clear();
            blockResiduals(system_, pins_, block, work_, plus_);
            work_[p] = xp - h;
            minus_.clear();
            blockResiduals(system_, pins_, block, work_, minus_);
            work_[p] = xp;
            for (std::int32_t k = 0; k < block.count; ++k) {
                values[static_cast<std::size_t>(block.firstValue + k * block.columnCount + c)] =
                    (plus_[static_cast<std::size_t>(k)] - minus_[static_cast<std::size_t>(k)]) / (2.0 * h);
            }
        }
    }
}

GroupJacobian::GroupJacobian(const JacobianLayout& layout, const ResidualGroup& group)
    : layout_(&layout), group_(&group)
{
    assign(layout, group);
}

void GroupJacobian::assign(const JacobianLayout& layout, const ResidualGroup& group)
{
    layout_ = &layout;
    group_ = &group;
    Eigen::Index rows = 0;
    Eigen::Index entries = 0;
    for (const std::int32_t b : group.blocks) {
        const EquationBlock& block = layout.blocks[static_cast<std::size_t>(b)];
        rows += block.count;
        entries += static_cast<Eigen::Index>(block.count) * block.columnCount;
    }
    // Each parameter's local number; the group's parameters ascend, and so do a block's, so the
    // local numbers of a row ascend too. The table is this thread's and keeps its size.
    thread_local std::vector<int> localOf;
    if (!group.params.empty() && localOf.size() <= static_cast<std::size_t>(group.params.back())) {
        localOf.resize(static_cast<std::size_t>(group.params.back()) + 1);
    }
    for (std::size_t c = 0; c < group.params.size(); ++c) {
        localOf[static_cast<std::size_t>(group.params[c])] = static_cast<int>(c);
    }
    matrix_.resize(rows, static_cast<Eigen::Index>(group.params.size()));
    matrix_.resizeNonZeros(entries);
    int* outer = matrix_.outerIndexPtr();
    int* inner = matrix_.innerIndexPtr();
    Eigen::Index row = 0;
    Eigen::Index at = 0;
    for (const std::int32_t b : group.blocks) {
        const EquationBlock& block = layout.blocks[static_cast<std::size_t>(b)];
        const std::int32_t* columns = layout.columns.data() + block.firstColumn;
        for (std::int32_t k = 0; k < block.count; ++k) {
            outer[row++] = static_cast<int>(at);
            for (std::int32_t c = 0; c < block.columnCount; ++c) {
                inner[at++] = localOf[static_cast<std::size_t>(columns[c])];
            }
        }
    }
    outer[row] = static_cast<int>(at);
    std::fill(matrix_.valuePtr(), matrix_.valuePtr() + entries, 0.0);
}

void GroupJacobian::refresh(const std::vector<double>& values)
{
    double* out = matrix_.valuePtr();
    for (const std::int32_t b : group_->blocks) {
        const EquationBlock& block = layout_->blocks[static_cast<std::size_t>(b)];
        const auto first = values.begin() + block.firstValue;
        out = std::copy(first, first + static_cast<std::ptrdiff_t>(block.count) * block.columnCount, out);
    }
}

}  // namespace cad::sketch
