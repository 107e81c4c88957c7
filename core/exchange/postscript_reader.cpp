// Reads the body of a PostScript Illustrator file token by token: numbers go on a stack, and the
// single-letter path operators build and paint paths. Everything else is passed over.
#include "core/exchange/postscript_reader.h"

#include <utility>
#include <vector>

#include "core/exchange/pdf_objects.h"

namespace cad {
namespace {

constexpr double kUnitMillimetres = 25.4 / 72.0;
/// The numbers kept on the stack; operators take at most six from its top.
constexpr std::size_t kKeptNumbers = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct PostScriptReader {
    CurveCollector out;
    std::vector<double> stack;
    gp_Pnt2d current{0.0, 0.0};
    gp_Pnt2d start{0.0, 0.0};
    std::vector<ImportedCurve> pending;

    gp_Pnt2d point(std::size_t fromTop) const
    {
        const std::size_t i = stack.size() - fromTop;
        return {stack[i] * kUnitMillimetres, stack[i + 1] * kUnitMillimetres};
    }

    bool add(ImportedCurveKind kind, std::vector<gp_Pnt2d> points)
    {
        if (!out.spend()) return false;
        ImportedCurve curve;
        curve.kind = kind;
        curve.points = std::move(points);
        current = curve.points.back();
        pending.push_back(std::move(curve));
        return true;
    }

    void paint()
    {
        for (ImportedCurve& curve : pending) out.keep(std::move(curve));
        pending.clear();
    }

    /// Carries out a one-letter operator; false once the budget is spent.
    bool apply(char op)
    {
        if (!out.spend()) return false;
        const std::size_t n = stack.size();
        switch (op) {
            case 'm':
                if (n >= 2) current = start = point(2);
                return true;
            case 'l':
            case 'L':
                return n < 2 || add(ImportedCurveKind::Line, {current, point(2)});
            case 'c':
            case 'C':
                return n < 6 || add(ImportedCurveKind::Bezier, {current, point(6), point(4), point(2)});
            case 'v':
            case 'V':
                return n < 4 || add(ImportedCurveKind::Bezier, {current, current, point(4), point(2)});
            case 'y':
            case 'Y':
                return n < 4 || add(ImportedCurveKind::Bezier, {current, point(4), point(2), point(2)});
            case 'f':
            case 's':
            case 'b':
                if (current.Distance(start) > 1e-9) {
                    const gp_Pnt2d keep = current;
                    if (!add(ImportedCurveKind::Line, {current, start})) return false;
                    current = keep;
                }
                paint();
                return true;
            case 'F':
            case 'S':
            case 'B':
                paint();
                return true;
            case 'n':
            case 'N':
                pending.clear();
                return true;
            default:
                return true;
        }
    }
};

}  // namespace

Result<ImportedDrawing> readPostScriptDrawing(std::string_view data, const std::string& path)
{
    std::size_t begin = data.find("%%EndSetup");
    if (begin == std::string_view::npos) begin = 0;
    std::size_t end = data.find("%%Trailer", begin);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view body = data.substr(begin, end - begin);

    PostScriptReader reader;
    std::size_t cursor = 0;
    while (cursor < body.size()) {
        if (isBlank(body[cursor])) {
            ++cursor;
            continue;
        }
        if (body[cursor] == '%') {
            while (cursor < body.size() && body[cursor] != '\n' && body[cursor] != '\r') ++cursor;
            continue;
        }
        const std::size_t start = cursor;
        while (cursor < body.size() && !isBlank(body[cursor])) ++cursor;
        const std::string_view token = body.substr(start, cursor - start);
        double value = 0.0;
        if (pdf::readWholeNumber(token, value)) {
            if (reader.stack.size() >= kKeptNumbers)
                reader.stack.erase(reader.stack.begin(), reader.stack.begin() + kKeptNumbers / 2);
            reader.stack.push_back(value);
            continue;
        }
        const bool more = token.size() != 1 || reader.apply(token[0]);
        if (token.size() != 1 && !reader.out.spend()) return Error{reader.out.tooLargeMessage(path)};
        reader.stack.clear();
        if (!more) return Error{reader.out.tooLargeMessage(path)};
    }
    if (reader.out.curves().empty() && reader.out.dropped() == 0) {
        return Error{
            path +
            " has no paths I can read (save it from Illustrator with \"Create PDF Compatible File\")."};
    }
    return reader.out.drawing("Illustrator");
}

}  // namespace cad
