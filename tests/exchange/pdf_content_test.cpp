// PDF page content: the operators that build, transform and paint paths, forms with their
// matrices, inherited resources, pages PyMuPDF writes (and qpdf rewrites with object streams)
// compared with PyMuPDF's own get_drawings, and pages made to hurt, also under a comma locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/exchange/pdf_content.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/exchange/pdf_fixtures.h"
#include "tests/support/comma_locale.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

const std::string kPath = "page.pdf";

/// The curves of a one-page file with this content, or the reader's message.
std::string pageCurves(std::string_view content, std::string_view resources = "<< >>",
                       const std::vector<std::string>& more = {})
{
    Result<ImportedDrawing> drawing = readPdfDrawing(pagePdf(content, resources, more), kPath, "PDF");
    return drawing ? curveText(*drawing) : drawing.error();
}

const std::string kNoPaths = kPath + " has no vector paths on its first page.";

TEST(PdfContent, OperatorsBuildTransformAndPaintPaths)
{
    const struct {
        std::string content;
        std::string curves;
    } cases[] = {
        {"0 0 m 72 0 l S", "L 0.000 0.000 25.400 0.000"},
        {"10 0 0 10 0 0 cm 0 0 m 1 1 l S", "L 0.000 0.000 3.528 3.528"},
        {"q 10 0 0 10 0 0 cm 0 0 m 1 1 l S Q 0 0 m 1 1 l S",
         "L 0.000 0.000 3.528 3.528; L 0.000 0.000 0.353 0.353"},
        {"Q Q 0 0 m 1 1 l S", "L 0.000 0.000 0.353 0.353"},
        {"0 0 72 72 re f",
         "L 0.000 0.000 25.400 0.000; L 25.400 0.000 25.400 25.400; L 25.400 25.400 0.000 25.400; "
         "L 0.000 25.400 0.000 0.000"},
        {"0 0 m 72 0 l 72 72 l h S",
         "L 0.000 0.000 25.400 0.000; L 25.400 0.000 25.400 25.400; L 25.400 25.400 0.000 0.000"},
        {"0 0 m 72 0 l 72 72 l s",
         "L 0.000 0.000 25.400 0.000; L 25.400 0.000 25.400 25.400; L 25.400 25.400 0.000 0.000"},
        {"0 0 m 72 0 l 72 72 l b*",
         "L 0.000 0.000 25.400 0.000; L 25.400 0.000 25.400 25.400; L 25.400 25.400 0.000 0.000"},
        {"0 0 m 72 0 l 72 72 l S", "L 0.000 0.000 25.400 0.000; L 25.400 0.000 25.400 25.400"},
        {"0 0 m 72 0 l 72 72 l f", "L 0.000 0.000 25.400 0.000; L 25.400 0.000 25.400 25.400"},
        // Closing a path that is already closed adds nothing.
        {"0 0 m 72 0 l 0 0 l h S", "L 0.000 0.000 25.400 0.000; L 25.400 0.000 0.000 0.000"},
        {"0 0 m 72 0 l 72 72 l W n", kNoPaths},
        {"0 0 m 72 0 l 72 72 l", kNoPaths},
        {"BT /F1 12 Tf 72 72 Td (0 0 m 72 0 l S) Tj ET", kNoPaths},
        {"0 0 m 72 0 l S q 100 0 0 100 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /G ID 0 0 m 1 1 l S\n EI Q",
         "L 0.000 0.000 25.400 0.000"},
        // Operands from the bottom of the stack; extra ones are ignored, too few do nothing.
        {"72 0 0 m 0 0 l S", "L 25.400 0.000 0.000 0.000"},
        {"0 0 m 72 l 36 0 l S", "L 0.000 0.000 12.700 0.000"},
        {"0 0 m 72 72 36 0 0 0 c 0 72 72 0 v 0 0 36 36 y S",
         "B 0.000 0.000 25.400 25.400 12.700 0.000 0.000 0.000; "
         "B 0.000 0.000 0.000 0.000 0.000 25.400 25.400 0.000; "
         "B 25.400 0.000 0.000 0.000 12.700 12.700 12.700 12.700"},
        // Colours, dash arrays, marked content and stray brackets do not disturb the path.
        {"1 0 0 RG [3 2] 0 d /OC <</MCID 0>> BDC 0 0 m ] ) > 72 0 l S EMC", "L 0.000 0.000 25.400 0.000"},
        // Numbers past the double range make the curve infinite: it is dropped.
        {"0 0 m " + std::string(400, '9') + " 0 l S 0 0 m 72 0 l S", "L 0.000 0.000 25.400 0.000"},
    };
    for (const auto& test : cases) EXPECT_EQ(pageCurves(test.content), test.curves) << test.content;
}

TEST(PdfContent, FormsWithTheirMatricesResourcesAndDepth)
{
    const std::string form =
        streamBody("/Type /XObject /Subtype /Form /Matrix [2 0 0 2 10 0] /BBox [0 0 100 100]",
                   "0 0 m 36 0 l S /Inner Do");
    const std::string inner = streamBody("/Subtype /Form", "0 0 m 0 36 l S");
    const std::string image = streamBody("/Subtype /Image /Width 1 /Height 1", "x");
    // The form's own resources name its inner form; the page's give the form and an image.
    const std::string formWithResources =
        streamBody("/Subtype /Form /Matrix [2 0 0 2 10 0] /Resources << /XObject << /Inner 6 0 R >> >>",
                   "0 0 m 36 0 l S /Inner Do");
    EXPECT_EQ(pageCurves("q 1 0 0 1 0 72 cm /F Do Q /Img Do", "<< /XObject << /F 5 0 R /Img 7 0 R >> >>",
                         {formWithResources, inner, image}),
              "L 3.528 25.400 28.928 25.400; L 3.528 25.400 3.528 50.800");
    // Resources through a reference; the inner form missing from the form's resources is skipped.
    EXPECT_EQ(pageCurves("/F Do", "5 0 R", {"<< /XObject << /F 6 0 R >> >>", form}),
              "L 3.528 0.000 28.928 0.000");
    // Paths the form leaves unpainted are dropped; the page's own path survives the form.
    EXPECT_EQ(pageCurves("0 0 m 72 0 l /F Do S", "<< /XObject << /F 5 0 R >> >>",
                         {streamBody("/Subtype /Form", "0 0 m 0 72 l")}),
              "L 0.000 0.000 25.400 0.000");
    // A form that draws itself stops after 8 levels of nesting.
    const std::string self =
        streamBody("/Subtype /Form /Resources << /XObject << /F 5 0 R >> >>", "0 0 m 72 0 l S /F Do");
    const std::string nested = pageCurves("/F Do", "<< /XObject << /F 5 0 R >> >>", {self});
    EXPECT_EQ(std::count(nested.begin(), nested.end(), 'L'), 8) << nested;
}

TEST(PdfContent, PagesResourcesAndContentsArrays)
{
    // Resources inherited from the page tree; contents split over two streams, one compressed,
    // with a token cut at the seam.
    const std::string file = pdfFile({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << /F 6 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R 99 0 R] >>",
        streamBody("/Filter /FlateDecode", deflated("0 0 m 72 0 l")),
        streamBody("", "S /F Do"),
        streamBody("/Subtype /Form", "0 0 m 0 72 l S"),
    });
    Result<ImportedDrawing> drawing = readPdfDrawing(file, kPath, "Illustrator");
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    EXPECT_EQ(drawing->format, "Illustrator");
    EXPECT_EQ(curveText(*drawing), "L 0.000 0.000 25.400 0.000; L 0.000 0.000 0.000 25.400");

    EXPECT_EQ(readPdfDrawing("%PDF-1.4\nno objects here\n", kPath, "PDF").error(),
              kPath + " has no PDF objects I can read.");
    EXPECT_EQ(readPdfDrawing(pdfFile({"<< /Type /Pages /Kids [] >>", "<< /Type /Catalog >>"}), kPath, "PDF")
                  .error(),
              kPath + " has no pages.");
}

TEST(PdfContent, PagesPyMuPdfWritesReadAsItsGetDrawingsSeesThem)
{
    ScratchFolder folder;
    const std::vector<ImportedCurve> expected = writeFitzFixtures(folder.path().string());
    ASSERT_FALSE(expected.empty()) << "PyMuPDF or qpdf could not write the page";
    for (const char* name : {"fitz.pdf", "fitz-objstm.pdf"}) {
        const std::string path = (folder.path() / name).string();
        const std::string bytes = fileBytes(path);
        if (std::string(name) == "fitz-objstm.pdf") {
            EXPECT_NE(bytes.find("/ObjStm"), std::string::npos);
        }
        Result<ImportedDrawing> drawing = readPdfDrawing(bytes, path, "PDF");
        ASSERT_TRUE(drawing.ok()) << drawing.error();
        EXPECT_EQ(drawing->format, "PDF");
        EXPECT_EQ(curveSet(drawing->curves), curveSet(expected)) << name;
    }
}

TEST(PdfContent, HostilePagesEndWithinTheirBudget)
{
    const std::string& bomb = gigabyteOfZerosDeflated();
    const auto check = [&bomb] {
        const struct {
            std::string name;
            std::string file;
            std::string message;
        } cases[] = {
            {"a form drawing itself 50 times",
             pagePdf("/F Do", "<< /XObject << /F 5 0 R >> >>",
                     {streamBody("/Subtype /Form /Resources << /XObject << /F 5 0 R >> >>",
                                 [] {
                                     std::string content = "0 0 m 72 0 l S";
                                     for (int i = 0; i < 50; ++i) content += " /F Do";
                                     return content;
                                 }())}),
             kPath + " is too large to import: its entities and curves pass 2,000,000."},
            {"1 GB of zeros as content",
             pdfFile({"<< /Type /Page /Contents 2 0 R >>", streamBody("/Filter /FlateDecode", bomb)}),
             kNoPaths},
            {"contents listing one stream 100,000 times",
             pdfFile({"<< /Type /Page /Contents [" +
                          [] {
                              std::string refs;
                              for (int i = 0; i < 100000; ++i) refs += "2 0 R ";
                              return refs;
                          }() +
                          "] >>",
                      streamBody("", std::string(4096, ' ') + "0 0 m 72 0 l S")}),
             kPath + " is too large to import: its entities and curves pass 2,000,000."},
            {"mutual /Length",
             pdfFile({"<< /Type /Page /Contents 2 0 R >>",
                      "<< /Length 3 0 R >>\nstream\n0 0 m 72 0 l S\nendstream",
                      "<< /Length 2 0 R >>\nstream\nx\nendstream"}),
             ""},
            {"100,000 nested [", pagePdf(std::string(100000, '[') + " 0 0 m 72 0 l S"), kNoPaths},
            {"an object stream promising 10^12 objects",
             pdfFile({streamBody("/Type /ObjStm /N 1000000000000 /First 0", "<< /Type /Page >>"),
                      "<< /Type /Catalog >>"}),
             kPath + " has no pages."},
        };
        for (const auto& test : cases) {
            resetPeakResident();
            const double before = peakResidentMegabytes();
            const double start = processorSeconds();
            Result<ImportedDrawing> drawing = readPdfDrawing(test.file, kPath, "PDF");
            if (kLimitsChecked) {
                EXPECT_LT(processorSeconds() - start, kHangSeconds) << test.name;
                EXPECT_LT(peakResidentMegabytes() - before, 500.0) << test.name;
            }
            EXPECT_EQ(drawing ? "" : drawing.error(), test.message) << test.name;
        }
    };
    check();
    const CommaDecimalLocale locale("pdf_content_test");
    ASSERT_TRUE(CommaDecimalLocale::inForce());
    check();
    EXPECT_EQ(pageCurves("0.5 0 0 0.5 0 0 cm 0 0 m 72.5 0 l S"), "L 0.000 0.000 12.788 0.000");
}

}  // namespace
}  // namespace cad::test
