// PDF and PostScript drawing files for the drawing import tests: hand-written pages, Flate
// compression, PyMuPDF-written pages with qpdf's object-stream twins, and curve summaries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/imported_drawing.h"

namespace cad::test {

/// Whether tests hold readers to their time and memory limits: not under AddressSanitizer, which
/// makes everything several times slower and larger.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLimitsChecked = false;
#else
inline constexpr bool kLimitsChecked = true;
#endif

/// Processor seconds past which a reader counts as stuck (a hang or work that grows with the
/// square of the input), not as slow: its speed is the benchmark's to show, and a busy machine
/// slows even processor time.
inline constexpr double kHangSeconds = 20.0;

/// The processor time this process has used, seconds: what a reader costs, however busy the
/// machine is with other work.
double processorSeconds();

/// The peak resident size of this process since the last resetPeakResident(), megabytes.
double peakResidentMegabytes();
void resetPeakResident();

/// A PDF file whose objects, numbered from 1, have these bodies ("N 0 obj ... endobj" each).
std::string pdfFile(const std::vector<std::string>& objects);

/// A stream object's body: `dictionary` entries (without the brackets) plus /Length of `data`.
std::string streamBody(std::string_view dictionary, std::string_view data);

/// A one-page PDF: 1 catalog, 2 page tree, 3 the page with `resources`, 4 its content stream
/// (uncompressed), then `more` as objects 5, 6, ...
std::string pagePdf(std::string_view content, std::string_view resources = "<< >>",
                    const std::vector<std::string>& more = {});

/// `data` deflated with the zlib header (or as raw deflate).
std::string deflated(std::string_view data, bool zlibHeader = true);

/// 1 GiB of zero bytes deflated with the zlib header (about 1 MB), made once.
const std::string& gigabyteOfZerosDeflated();

/// A PostScript Illustrator file whose body (after "%%EndSetup") is `body`.
std::string postScriptFile(std::string_view body);

/// The curves, one each, "L x0 y0 x1 y1" or "B x0 y0 ... x3 y3", millimetres to 3 decimals,
/// joined by "; ".
std::string curveText(const ImportedDrawing& drawing);

/// The curves of `drawing` in a form that ignores their order and direction: one line each,
/// sorted, numbers to 3 decimals.
std::vector<std::string> curveSet(const std::vector<ImportedCurve>& curves);

/// Writes fitz.pdf with PyMuPDF (lines, an open polyline, a Bezier, a filled rectangle, a circle
/// and a line of text on a 300 x 200 pt page, streams deflated) and fitz-objstm.pdf, the same
/// file rewritten by qpdf with object streams, into `folder`. Gives what PyMuPDF's get_drawings
/// finds, mapped to (x, H - y) x 25.4/72 mm, as curves; empty when a program failed.
std::vector<ImportedCurve> writeFitzFixtures(const std::string& folder);

}  // namespace cad::test
