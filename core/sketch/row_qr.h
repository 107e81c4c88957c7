// A rank-revealing sparse QR by Givens rotations, row after row, for the Jacobians of large
// sketches: which rows are independent of the rows before them. Internal to the solver.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <Eigen/SparseCore>

namespace cad::sketch {

/// Eliminates the rows of a sparse matrix one by one against an upper triangular factor whose
/// columns are ordered to keep fill low (approximate minimum degree on the pattern of JᵀJ). A row
/// whose remainder has no entry above the threshold adds nothing: it depends on the rows before.
class RowQr {
public:
    /// Prepares for rows of `j`'s pattern (its rows are not taken yet). Remainder entries of at
    /// most `threshold` in magnitude count as zero.
    RowQr(const Eigen::SparseMatrix<double, Eigen::RowMajor>& j, double threshold);

    /// Eliminates row k of the matrix; true when it is independent of the rows added before.
    bool addRow(const Eigen::SparseMatrix<double, Eigen::RowMajor>& j, Eigen::Index k);

    std::int32_t rank() const { return rank_; }
    /// Whether the vector (original columns, each at most once) lies in the span of the rows
    /// added so far: eliminated against the factor, no entry above the threshold (scaled by its
    /// largest entry when that is above 1) is left. Each factor entry used lowers `budget` by
    /// one; nothing when the budget runs out first.
    std::optional<bool> spans(std::span<const std::pair<std::int32_t, double>> vector,
                              std::int64_t& budget) const;
    /// The columns (original numbering) that hold a pivot of the factor.
    std::vector<std::int32_t> pivotColumns() const;

private:
    /// Whether this thread factored a matrix of `j`'s pattern lately; then `order` is its order.
    static bool knownOrder(const Eigen::SparseMatrix<double, Eigen::RowMajor>& j,
                           std::vector<std::int32_t>& order);
    /// Keeps the order of the pattern knownOrder was last asked about.
    static void rememberOrder(const std::vector<std::int32_t>& order);

    struct Row {
        std::vector<std::int32_t> columns;  ///< ordered positions, ascending
        std::vector<double> values;
    };
    void rotate(Row& pivot, Row& row);

    double threshold_;
    std::vector<std::int32_t> position_;  ///< ordered position of each original column
    std::vector<std::int32_t> original_;  ///< original column at each ordered position
    std::vector<Row> factor_;             ///< indexed by the ordered position of the row's pivot
    Row work_;
    Row scratchA_;
    Row scratchB_;
    std::int32_t rank_ = 0;
};

/// Frees the column orders this thread kept from its last factorings.
void releaseColumnOrders();
/// Whether factorings reuse the kept column orders of equal patterns (on by default; off only to
/// measure the former way beside it).
void setReuseColumnOrders(bool reuse);

}  // namespace cad::sketch
