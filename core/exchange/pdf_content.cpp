// The PDF content interpreter and the page reader around it.
#include "core/exchange/pdf_content.h"

#include <utility>

namespace cad::pdf {
namespace {

/// One PDF unit in millimetres: 1/72 inch.
constexpr double kPointMillimetres = 25.4 / 72.0;
/// Operands an operator takes at most; only the first ones pushed are kept.
constexpr std::size_t kKeptOperands = 8;
/// Bytes of form content scanned for one piece of the drawing budget.
constexpr std::size_t kFormBytesPerPiece = 64;
/// Ancestors looked at for inherited resources, the page included.
constexpr int kMaxResourceNodes = 16;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0';
}
bool startsNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
bool endsOperator(char c)
{
    return isSpace(c) || std::string_view("/[]<>()%").find(c) != std::string_view::npos;
}

ImportedCurve line(const gp_Pnt2d& from, const gp_Pnt2d& to)
{
    ImportedCurve curve;
    curve.kind = ImportedCurveKind::Line;
    curve.points = {from, to};
    return curve;
}

ImportedCurve bezier(const gp_Pnt2d& p0, const gp_Pnt2d& p1, const gp_Pnt2d& p2, const gp_Pnt2d& p3)
{
    ImportedCurve curve;
    curve.kind = ImportedCurveKind::Bezier;
    curve.points = {p0, p1, p2, p3};
    return curve;
}

/// The loaded object a reference names, when it loads.
const LoadedObject* loadReference(File& file, const Object* value)
{
    return value && value->type == ObjectType::Reference ? file.load(value->objectNumber) : nullptr;
}

/// A dictionary given directly or through a reference that loads.
const Object* directOrLoaded(File& file, const Object* value)
{
    if (value && value->type != ObjectType::Reference) return value;
    const LoadedObject* loaded = loadReference(file, value);
    return loaded ? &loaded->object : nullptr;
}

/// One run of one content stream: its operand stack, matrix and saved matrices.
struct ContentRun {
    ContentState& state;
    const Object& resources;
    Affine2d ctm;
    int depth;
    std::vector<double> operands;
    std::size_t pushed = 0;
    std::vector<Affine2d> saved;
    std::string pendingName;

    gp_Pnt2d at(std::size_t i) const { return ctm.apply(gp_Pnt2d(operands[i], operands[i + 1])); }
    gp_Pnt2d current() const { return {state.currentX, state.currentY}; }
    void moveCurrent(const gp_Pnt2d& p)
    {
        state.currentX = p.X();
        state.currentY = p.Y();
    }

    /// Carries out one operator; false once the budget is spent.
    bool apply(std::string_view op, std::string_view content, std::size_t& cursor)
    {
        if (!state.output->spend()) return false;
        const std::size_t n = pushed;
        if (op == "q") {
            saved.push_back(ctm);
        } else if (op == "Q") {
            if (!saved.empty()) {
                ctm = saved.back();
                saved.pop_back();
            }
        } else if (op == "cm" && n >= 6) {
            ctm = Affine2d{operands[0], operands[1], operands[2], operands[3], operands[4], operands[5]}.then(
                ctm);
        } else if (op == "m" && n >= 2) {
            moveCurrent(at(0));
            state.startX = state.currentX;
            state.startY = state.currentY;
            state.subpathOpen = true;
        } else if (op == "l" && n >= 2) {
            const gp_Pnt2d to = at(0);
            if (!state.addToPath(line(current(), to))) return false;
            moveCurrent(to);
        } else if (op == "c" && n >= 6) {
            const gp_Pnt2d to = at(4);
            if (!state.addToPath(bezier(current(), at(0), at(2), to))) return false;
            moveCurrent(to);
        } else if (op == "v" && n >= 4) {
            const gp_Pnt2d to = at(2);
            if (!state.addToPath(bezier(current(), current(), at(0), to))) return false;
            moveCurrent(to);
        } else if (op == "y" && n >= 4) {
            const gp_Pnt2d to = at(2);
            if (!state.addToPath(bezier(current(), at(0), to, to))) return false;
            moveCurrent(to);
        } else if (op == "h") {
            state.closeSubpath();
        } else if (op == "re" && n >= 4) {
            const double x = operands[0], y = operands[1], w = operands[2], h = operands[3];
            const gp_Pnt2d corners[] = {ctm.apply({x, y}), ctm.apply({x + w, y}), ctm.apply({x + w, y + h}),
                                        ctm.apply({x, y + h})};
            for (int i = 0; i < 4; ++i) {
                if (!state.addToPath(line(corners[i], corners[(i + 1) % 4]))) return false;
            }
            moveCurrent(corners[0]);
            state.startX = corners[0].X();
            state.startY = corners[0].Y();
        } else if (op == "s" || op == "b" || op == "b*") {
            state.closeSubpath();
            state.paintPath();
        } else if (op == "S" || op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*") {
            state.paintPath();
        } else if (op == "n") {
            state.path.clear();
        } else if (op == "BI") {
            const std::size_t end = content.find("EI", cursor);
            cursor = end == std::string_view::npos ? content.size() : end + 2;
        } else if (op == "Do" && !pendingName.empty()) {
            state.drawForm(pendingName, resources, ctm, depth);
            if (state.output->spent()) return false;
        }
        return true;
    }

    void run(std::string_view content)
    {
        operands.reserve(kKeptOperands);
        std::size_t cursor = 0;
        while (cursor < content.size()) {
            const char c = content[cursor];
            if (isSpace(c)) {
                ++cursor;
            } else if (c == '%') {
                skipSpaceAndComments(content, cursor);
            } else if (startsNumber(c)) {
                const std::size_t start = cursor;
                while (cursor < content.size() && startsNumber(content[cursor])) ++cursor;
                if (operands.size() < kKeptOperands)
                    operands.push_back(readNumber(content.substr(start, cursor - start)));
                ++pushed;
            } else if (c == '(' || c == '/' || c == '<' || c == '[') {
                Object value = parseObject(content, cursor);
                if (value.type == ObjectType::Name) pendingName = std::move(value.text);
            } else {
                const std::size_t start = cursor;
                while (cursor < content.size() && !endsOperator(content[cursor])) ++cursor;
                if (cursor == start) {
                    ++cursor;
                    continue;
                }
                const bool more = apply(content.substr(start, cursor - start), content, cursor);
                operands.clear();
                pushed = 0;
                if (!more) return;
            }
        }
    }
};

}  // namespace

bool ContentState::addToPath(ImportedCurve curve)
{
    if (!output->spend()) return false;
    path.push_back(std::move(curve));
    return true;
}

void ContentState::closeSubpath()
{
    const gp_Pnt2d start(startX, startY);
    const gp_Pnt2d current(currentX, currentY);
    if (subpathOpen && current.Distance(start) > 1e-9) addToPath(line(current, start));
    currentX = startX;
    currentY = startY;
}

void ContentState::paintPath()
{
    for (ImportedCurve& curve : path) output->keep(std::move(curve));
    path.clear();
    subpathOpen = false;
}

void ContentState::drawForm(const std::string& name, const Object& resources, const Affine2d& ctm, int depth)
{
    const Object* xobjects = directOrLoaded(*file, resources.find("XObject"));
    if (!xobjects) return;
    const Object* entry = xobjects->find(name);
    if (!entry || entry->type != ObjectType::Reference) return;
    // Image XObjects are passed over before their data would be decoded.
    const Object header = file->loadValue(entry->objectNumber);
    const Object* subtype = header.find("Subtype");
    if (!subtype || !subtype->isName("Form")) return;
    const LoadedObject* form = file->load(entry->objectNumber);
    if (!form || !form->hasStream) return;
    // A form drawn many times is scanned many times: its bytes count against the budget.
    if (!output->spend(form->streamData.size() / kFormBytesPerPiece)) return;

    Affine2d matrix;
    if (const Object* m = form->object.find("Matrix");
        m && m->type == ObjectType::Array && m->items.size() == 6) {
        matrix = {m->items[0].number, m->items[1].number, m->items[2].number,
                  m->items[3].number, m->items[4].number, m->items[5].number};
    }
    const Object* own = directOrLoaded(*file, form->object.find("Resources"));
    std::vector<ImportedCurve> callerPath;
    std::swap(callerPath, path);
    runContent(*this, form->streamData, own ? *own : resources, matrix.then(ctm), depth + 1);
    path = std::move(callerPath);
}

void runContent(ContentState& state, std::string_view content, const Object& resources, Affine2d ctm,
                int depth)
{
    if (depth > kMaxFormDepth) return;
    ContentRun run{state, resources, ctm, depth, {}, 0, {}, {}};
    run.run(content);
}

}  // namespace cad::pdf

namespace cad {

Result<ImportedDrawing> readPdfDrawing(std::string data, const std::string& path, const std::string& format)
{
    pdf::File file(std::move(data));
    file.indexObjects();
    if (file.index.empty()) return Error{path + " has no PDF objects I can read."};

    const pdf::LoadedObject* page = nullptr;
    for (const std::int32_t number : file.objectNumbers()) {
        const pdf::Object value = file.loadValue(number);
        const pdf::Object* type = value.find("Type");
        if (type && type->text == "Page") {
            page = file.load(number);
            break;
        }
    }
    if (!page) return Error{path + " has no pages."};

    pdf::Object noResources;
    noResources.type = pdf::ObjectType::Dictionary;
    const pdf::Object* resources = &noResources;
    const pdf::Object* node = &page->object;
    for (int i = 0; i < pdf::kMaxResourceNodes && node; ++i) {
        const pdf::Object* value = node->find("Resources");
        if (value && value->type != pdf::ObjectType::Reference) {
            resources = value;
            break;
        }
        if (const pdf::LoadedObject* loaded = pdf::loadReference(file, value)) {
            resources = &loaded->object;
            break;
        }
        const pdf::LoadedObject* parent = pdf::loadReference(file, node->find("Parent"));
        node = parent ? &parent->object : nullptr;
    }

    std::vector<const pdf::Object*> parts;
    if (const pdf::Object* contents = page->object.find("Contents")) {
        if (contents->type == pdf::ObjectType::Reference) parts.push_back(contents);
        if (contents->type == pdf::ObjectType::Array) {
            for (const pdf::Object& item : contents->items) parts.push_back(&item);
        }
    }
    std::string content;
    for (const pdf::Object* part : parts) {
        const pdf::LoadedObject* loaded = pdf::loadReference(file, part);
        if (!loaded || !loaded->hasStream) continue;
        // The same stream may be listed again and again: the joined text stays within one stream's bound.
        if (content.size() + loaded->streamData.size() + 1 > pdf::kMaxStreamBytes) {
            return Error{drawingTooLargeMessage(path)};
        }
        content += loaded->streamData;
        content += '\n';
    }

    CurveCollector out;
    pdf::ContentState state;
    state.file = &file;
    state.output = &out;
    pdf::runContent(state, content, *resources,
                    Affine2d{pdf::kPointMillimetres, 0, 0, pdf::kPointMillimetres, 0, 0}, 0);
    if (out.spent()) return Error{out.tooLargeMessage(path)};
    if (out.curves().empty() && out.dropped() == 0)
        return Error{path + " has no vector paths on its first page."};
    return out.drawing(format);
}

}  // namespace cad
