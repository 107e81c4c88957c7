// Whether this build rounds every statement of optimised code as written, which two ways of adding
// up the same products in the same order rely on to give the same bits.
#pragma once

namespace cad::test {

/// Whether the compiler, optimising, fuses a product into a sum written in a later statement
/// (-ffp-contract=fast where the processor has FMA). Two functions that add the same products in
/// the same order then round differently, each as its own code was fused. The project's flags keep
/// the rounding of every statement.
bool fusesAcrossStatements();

}  // namespace cad::test
