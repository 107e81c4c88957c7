// PDF fixtures: hand-written objects, zlib compression, and PyMuPDF with qpdf as outside writers.
#include "tests/exchange/pdf_fixtures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include <zlib.h>

#include "core/exchange/pdf_objects.h"
#include "tests/exchange/exchange_fixtures.h"

namespace cad::test {
namespace {

std::string number3(double value)
{
    if (std::abs(value) < 0.0005) value = 0.0;
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    return std::string(buffer, end);
}

std::string pointsText(const std::vector<gp_Pnt2d>& points)
{
    std::string text;
    for (const gp_Pnt2d& p : points) text += " " + number3(p.X()) + " " + number3(p.Y());
    return text;
}

}  // namespace

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double peakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return pdf::readNumber(line.substr(line.find_first_of("0123456789"))) / 1024.0;
    }
    return 0.0;
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string pdfFile(const std::vector<std::string>& objects)
{
    std::string file = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    return file + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

std::string streamBody(std::string_view dictionary, std::string_view data)
{
    return "<< " + std::string(dictionary) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
           std::string(data) + "\nendstream";
}

std::string pagePdf(std::string_view content, std::string_view resources,
                    const std::vector<std::string>& more)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + std::string(resources) +
            " /Contents 4 0 R >>",
        streamBody("", content),
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return pdfFile(objects);
}

std::string deflated(std::string_view data, bool zlibHeader)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, zlibHeader ? 15 : -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

const std::string& gigabyteOfZerosDeflated()
{
    static const std::string bomb = [] {
        std::uint64_t count = std::uint64_t{1} << 30;
        z_stream stream{};
        deflateInit(&stream, Z_BEST_COMPRESSION);
        std::string zeros(std::size_t{1} << 20, '\0');
        std::string out;
        std::string buffer(std::size_t{1} << 16, '\0');
        while (true) {
            const bool last = count <= zeros.size();
            const std::size_t take = last ? static_cast<std::size_t>(count) : zeros.size();
            count -= take;
            stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
            stream.avail_in = static_cast<uInt>(take);
            do {
                stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
                stream.avail_out = static_cast<uInt>(buffer.size());
                deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
                out.append(buffer.data(), buffer.size() - stream.avail_out);
            } while (stream.avail_out == 0);
            if (last) break;
        }
        deflateEnd(&stream);
        return out;
    }();
    return bomb;
}

std::string postScriptFile(std::string_view body)
{
    return "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
           "%%BeginProlog\n/m {moveto} def /l {lineto} def\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n" +
           std::string(body) + "\n%%Trailer\n%%EOF\n";
}

std::string curveText(const ImportedDrawing& drawing)
{
    std::string text;
    for (const ImportedCurve& curve : drawing.curves) {
        if (!text.empty()) text += "; ";
        text += (curve.kind == ImportedCurveKind::Line     ? "L"
                 : curve.kind == ImportedCurveKind::Bezier ? "B"
                                                           : "?") +
                pointsText(curve.points);
    }
    return text;
}

std::vector<std::string> curveSet(const std::vector<ImportedCurve>& curves)
{
    std::vector<std::string> set;
    for (const ImportedCurve& curve : curves) {
        std::vector<gp_Pnt2d> reversed(curve.points.rbegin(), curve.points.rend());
        std::string forward = pointsText(curve.points);
        std::string backward = pointsText(reversed);
        const char* kind = curve.kind == ImportedCurveKind::Line ? "L" : "B";
        set.push_back(kind + std::min(forward, backward));
    }
    std::sort(set.begin(), set.end());
    return set;
}

std::vector<ImportedCurve> writeFitzFixtures(const std::string& folder)
{
    static const std::string script = R"(
import sys, fitz
out = sys.argv[1] + '/'
doc = fitz.open()
page = doc.new_page(width=300, height=200)
s = page.new_shape()
s.draw_line((10, 20), (110, 20))
s.draw_polyline([(10, 40), (60, 90), (110, 40)])
s.finish(color=(0, 0, 0), closePath=False)
s.draw_bezier((20, 120), (40, 180), (80, 60), (120, 150))
s.finish(color=(1, 0, 0), closePath=False)
s.draw_rect(fitz.Rect(150, 30, 250, 80))
s.finish(color=(0, 0, 1), fill=(0, 1, 0), closePath=False)
s.draw_circle((200, 140), 30)
s.finish(color=(0, 0, 0), closePath=False)
s.insert_text((20, 190), 'text is no path')
s.commit()
doc.save(out + 'fitz.pdf', deflate=True)
H = page.rect.height
k = 25.4 / 72
def pt(p):
    return '%r %r' % (p[0] * k, (H - p[1]) * k)
for d in page.get_drawings():
    for item in d['items']:
        if item[0] == 're':
            r = item[1]
            corners = [(r.x0, r.y0), (r.x1, r.y0), (r.x1, r.y1), (r.x0, r.y1)]
            for i in range(4):
                print('l', pt(corners[i]), pt(corners[(i + 1) % 4]))
        else:
            print(item[0], ' '.join(pt(p) for p in item[1:]))
)";
    const ProgramRun run = runPython(script, {folder});
    if (run.status != 0) return {};
    if (runProgram({"qpdf", "--object-streams=generate", folder + "/fitz.pdf", folder + "/fitz-objstm.pdf"})
            .status != 0) {
        return {};
    }
    std::vector<ImportedCurve> curves;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        ImportedCurve curve;
        curve.kind = kind == "l" ? ImportedCurveKind::Line : ImportedCurveKind::Bezier;
        std::string x, y;
        while (words >> x >> y) curve.points.emplace_back(pdf::readNumber(x), pdf::readNumber(y));
        curves.push_back(std::move(curve));
    }
    return curves;
}

}  // namespace cad::test
