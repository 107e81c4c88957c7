// Row-wise Givens QR with a fill-reducing column order.
#include "core/sketch/row_qr.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <Eigen/OrderingMethods>

namespace cad::sketch {
namespace {

/// The column orders of the last few sparsity patterns this thread factored, so that the same
/// pattern again (the sketch before and after one more constraint, a repeated check) skips JᵀJ
/// and the ordering, and maps no new pages for them. The order depends on the pattern alone.
struct OrderCache {
    struct Entry {
        std::vector<std::int32_t> pattern;  ///< rows, columns, then per row its count and columns
        std::vector<std::int32_t> order;
    };
    static constexpr std::size_t kEntries = 4;
    std::vector<Entry> entries;
    std::size_t next = 0;
    /// The pattern of the matrix being factored; kept for the next one.
    std::vector<std::int32_t> pattern;
};

OrderCache& orderCache()
{
    thread_local OrderCache cache;
    return cache;
}

std::atomic<bool> reuseOrders{true};

}  // namespace

bool RowQr::knownOrder(const Eigen::SparseMatrix<double, Eigen::RowMajor>& j,
                       std::vector<std::int32_t>& order)
{
    if (!reuseOrders) return false;
    OrderCache& cache = orderCache();
    std::vector<std::int32_t>& pattern = cache.pattern;
    pattern.clear();
    pattern.push_back(static_cast<std::int32_t>(j.rows()));
    pattern.push_back(static_cast<std::int32_t>(j.cols()));
    for (Eigen::Index r = 0; r < j.outerSize(); ++r) {
        const std::size_t count = pattern.size();
        pattern.push_back(0);
        for (Eigen::SparseMatrix<double, Eigen::RowMajor>::InnerIterator it(j, r); it; ++it) {
            pattern.push_back(static_cast<std::int32_t>(it.col()));
        }
        pattern[count] = static_cast<std::int32_t>(pattern.size() - count - 1);
    }
    for (const OrderCache::Entry& entry : cache.entries) {
        if (entry.pattern == pattern) {
            order.assign(entry.order.begin(), entry.order.end());
            return true;
        }
    }
    return false;
}

void RowQr::rememberOrder(const std::vector<std::int32_t>& order)
{
    if (!reuseOrders) return;
    OrderCache& cache = orderCache();
    if (cache.entries.size() < OrderCache::kEntries) cache.entries.emplace_back();
    OrderCache::Entry& entry = cache.entries[cache.next];
    cache.next = (cache.next + 1) % OrderCache::kEntries;
    entry.pattern.swap(cache.pattern);
    entry.order.assign(order.begin(), order.end());
}

void releaseColumnOrders()
{
    orderCache() = OrderCache{};
}

void setReuseColumnOrders(bool reuse)
{
    reuseOrders = reuse;
}

RowQr::RowQr(const Eigen::SparseMatrix<double, Eigen::RowMajor>& j, double threshold) : threshold_(threshold)
{
    const auto n = static_cast<std::int32_t>(j.cols());
    position_.resize(static_cast<std::size_t>(n));
    if (!knownOrder(j, original_)) {
        const Eigen::SparseMatrix<double> pattern = Eigen::SparseMatrix<double>(j.transpose()) * j;
        Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
        Eigen::AMDOrdering<int> amd;
        amd(pattern, order);
        original_.resize(static_cast<std::size_t>(n));
        // The ordering lists the original columns in the order they are eliminated.
        for (std::int32_t k = 0; k < n; ++k) {
            original_[static_cast<std::size_t>(k)] = order.size() == n ? order.indices()[k] : k;
        }
        rememberOrder(original_);
    }
    for (std::int32_t k = 0; k < n; ++k) {
        position_[static_cast<std::size_t>(original_[static_cast<std::size_t>(k)])] = k;
    }
    factor_.resize(static_cast<std::size_t>(n));
}

void RowQr::rotate(Row& pivot, Row& row)
{
    const double a = pivot.values.front();
    const double b = row.values.front();
    const double rho = std::hypot(a, b);
    const double cs = a / rho;
    const double sn = b / rho;
    scratchA_.columns.clear();
    scratchA_.values.clear();
    scratchB_.columns.clear();
    scratchB_.values.clear();
    // The pivot column: the factor keeps rho, the row's entry vanishes.
    scratchA_.columns.push_back(pivot.columns.front());
    scratchA_.values.push_back(rho);
    std::size_t i = 1;
    std::size_t k = 1;
    while (i < pivot.columns.size() || k < row.columns.size()) {
        std::int32_t c;
        double p = 0.0;
        double q = 0.0;
        if (k >= row.columns.size() || (i < pivot.columns.size() && pivot.columns[i] < row.columns[k])) {
            c = pivot.columns[i];
            p = pivot.values[i++];
        } else if (i >= pivot.columns.size() || row.columns[k] < pivot.columns[i]) {
            c = row.columns[k];
            q = row.values[k++];
        } else {
            c = pivot.columns[i];
            p = pivot.values[i++];
            q = row.values[k++];
        }
        const double top = cs * p + sn * q;
        const double bottom = cs * q - sn * p;
        if (top != 0.0) {
            scratchA_.columns.push_back(c);
            scratchA_.values.push_back(top);
        }
        if (bottom != 0.0) {
            scratchB_.columns.push_back(c);
            scratchB_.values.push_back(bottom);
        }
    }
    std::swap(pivot, scratchA_);
    std::swap(row, scratchB_);
}

bool RowQr::addRow(const Eigen::SparseMatrix<double, Eigen::RowMajor>& j, Eigen::Index k)
{
    work_.columns.clear();
    work_.values.clear();
    std::vector<std::pair<std::int32_t, double>> entries;
    for (Eigen::SparseMatrix<double, Eigen::RowMajor>::InnerIterator it(j, k); it; ++it) {
        if (it.value() != 0.0) {
            entries.emplace_back(position_[static_cast<std::size_t>(it.col())], it.value());
        }
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [c, v] : entries) {
        work_.columns.push_back(c);
        work_.values.push_back(v);
    }
    std::size_t lead = 0;  // entries before it were dropped as numerically zero
    for (;;) {
        while (lead < work_.columns.size() && std::abs(work_.values[lead]) <= threshold_) {
            ++lead;
        }
        if (lead == work_.columns.size()) {
            return false;
        }
        if (lead > 0) {
            work_.columns.erase(work_.columns.begin(),
                                work_.columns.begin() + static_cast<std::ptrdiff_t>(lead));
            work_.values.erase(work_.values.begin(),
                               work_.values.begin() + static_cast<std::ptrdiff_t>(lead));
            lead = 0;
        }
        Row& pivot = factor_[static_cast<std::size_t>(work_.columns.front())];
        if (pivot.columns.empty()) {
            pivot = work_;
            ++rank_;
            return true;
        }
        rotate(pivot, work_);
    }
}

std::optional<bool> RowQr::spans(std::span<const std::pair<std::int32_t, double>> vector,
                                 std::int64_t& budget) const
{
    // Gaussian elimination of the leading entry against the factor row with that pivot: the
    // factor is upper triangular in the ordered positions, so a leading entry without a pivot row
    // cannot be cancelled.
    Row work;
    double largest = 1.0;
    std::vector<std::pair<std::int32_t, double>> entries;
    for (const auto& [column, value] : vector) {
        if (value != 0.0) {
            entries.emplace_back(position_[static_cast<std::size_t>(column)], value);
            largest = std::max(largest, std::abs(value));
        }
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [c, v] : entries) {
        work.columns.push_back(c);
        work.values.push_back(v);
    }
    const double zero = threshold_ * largest;
    Row next;
    std::size_t lead = 0;
    for (;;) {
        while (lead < work.columns.size() && std::abs(work.values[lead]) <= zero) {
            ++lead;
        }
        if (lead == work.columns.size()) {
            return true;
        }
        const Row& pivot = factor_[static_cast<std::size_t>(work.columns[lead])];
        if (pivot.columns.empty()) {
            return false;
        }
        budget -= static_cast<std::int64_t>(pivot.columns.size() + work.columns.size() - lead);
        if (budget < 0) {
            return std::nullopt;
        }
        // work - (lead value / pivot value) * pivot, merged in position order; the lead cancels.
        const double scale = work.values[lead] / pivot.values.front();
        next.columns.clear();
        next.values.clear();
        std::size_t i = lead + 1;
        std::size_t k = 1;
        while (i < work.columns.size() || k < pivot.columns.size()) {
            if (k >= pivot.columns.size() ||
                (i < work.columns.size() && work.columns[i] < pivot.columns[k])) {
                next.columns.push_back(work.columns[i]);
                next.values.push_back(work.values[i++]);
            } else if (i >= work.columns.size() || pivot.columns[k] < work.columns[i]) {
                next.columns.push_back(pivot.columns[k]);
                next.values.push_back(-scale * pivot.values[k++]);
            } else {
                next.columns.push_back(work.columns[i]);
                next.values.push_back(work.values[i++] - scale * pivot.values[k++]);
            }
        }
        std::swap(work, next);
        lead = 0;
    }
}

std::vector<std::int32_t> RowQr::pivotColumns() const
{
    std::vector<std::int32_t> out;
    for (std::size_t p = 0; p < factor_.size(); ++p) {
        if (!factor_[p].columns.empty()) {
            out.push_back(original_[p]);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace cad::sketch
