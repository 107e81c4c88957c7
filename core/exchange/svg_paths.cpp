// SVG through libxml2 and SVG++: the XML is read without network, DTDs or entity substitution and
// its nesting checked; SVG++ walks the svg, g and shape elements with their transforms, viewports,
// units and display, and hands over every shape as absolute move, line and cubic segments.
// The traversal takes more template parameters than Boost.Parameter allows by default.
#define BOOST_PARAMETER_MAX_ARITY 11

#include "core/exchange/svg_paths.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The library's arc splitting leaves members of its iterator unset until the first step; GCC's
// optimiser cannot see that they are set before they are read once inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <svgpp/policy/xml/libxml2.hpp>
#include <svgpp/svgpp.hpp>
#include <svgpp/utility/arc_endpoint_to_center.hpp>
#include <svgpp/utility/arc_to_bezier.hpp>

#include "core/exchange/imported_drawing.h"

namespace cad::svg {
namespace {

constexpr double kMillimetresPerPixel = 25.4 / 96.0;

/// Thrown through the library's traversal when the point budget is spent.
struct PointsSpent {};

/// What the traversal collects, shared by every element's context.
struct Collected {
    Image image;  // coordinates in CSS pixels until the end
    std::uint64_t points = 0;
    std::uint64_t maxPoints = 0;
    std::optional<double> rootHeight;  // pixels, from the root's viewport
};

using LengthFactory = svgpp::factory::length::unitless<>;

/// The state of one element: its map to the root's pixels, whether it is displayed, its lengths,
/// and for a shape the paths made so far.
class ElementContext {
public:
    ElementContext(Collected& collected, double viewportWidth, double viewportHeight) : collected_(collected)
    {
        lengths_.set_absolute_units_coefficient(96.0, svgpp::tag::length_units::in());
        lengths_.set_viewport_size(viewportWidth, viewportHeight);
    }
    ElementContext(const ElementContext& parent) = default;

    // Element events.
    void on_enter_element(svgpp::tag::element::any) {}
    void on_exit_element()
    {
        if (!shape_.paths.empty() && rendering_) collected_.image.shapes.push_back(std::move(shape_));
    }

    // Transforms and viewports; each matrix applies before the ones already there.
    void transform_matrix(const boost::array<double, 6>& m)
    {
        matrix_ = Affine2d{m[0], m[1], m[2], m[3], m[4], m[5]}.then(matrix_);
    }
    void set_viewport(double, double, double width, double height)
    {
        if (!collected_.rootHeight) collected_.rootHeight = height;
        lengths_.set_viewport_size(width, height);
    }
    void set_viewbox_size(double width, double height) { lengths_.set_viewport_size(width, height); }
    void disable_rendering() { rendering_ = false; }

    using length_factory_type = LengthFactory;
    const LengthFactory& length_factory() const { return lengths_; }

    // Display: "none" hides the element and everything in it.
    void set(svgpp::tag::attribute::display, svgpp::tag::value::none) { shape_.visible = false; }
    template <class Value>
    void set(svgpp::tag::attribute::display, Value)
    {
    }

    // Path events: absolute moves, lines, cubics and closes only.
    void path_move_to(double x, double y, svgpp::tag::coordinate::absolute)
    {
        commit(false);
        addPoint(x, y);
    }
    void path_line_to(double x, double y, svgpp::tag::coordinate::absolute)
    {
        if (local_.empty()) {
            addPoint(x, y);
            return;
        }
        const gp_Pnt2d from = local_.back();
        const double dx = x - from.X();
        const double dy = y - from.Y();
        addPoint(from.X() + dx / 3.0, from.Y() + dy / 3.0);
        addPoint(x - dx / 3.0, y - dy / 3.0);
        addPoint(x, y);
    }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              svgpp::tag::coordinate::absolute)
    {
        if (local_.empty()) addPoint(x1, y1);
        addPoint(x1, y1);
        addPoint(x2, y2);
        addPoint(x, y);
    }
    /// An elliptical arc as cubic segments of at most a quarter turn. Radii of 0 make a straight
    /// piece and an arc back to its start is left out, as SVG says. An arc whose numbers, or whose
    /// centre and angles, are not finite becomes one segment with control points that are not a
    /// number, which the reader leaves out and counts: the library's own conversion would loop
    /// on such an arc.
    void path_elliptical_arc_to(double rx, double ry, double rotation, bool largeArc, bool sweep, double x,
                                double y, svgpp::tag::coordinate::absolute)
    {
        if (local_.empty()) addPoint(x, y);
        const gp_Pnt2d from = local_.back();
        const double notANumber = std::numeric_limits<double>::quiet_NaN();
        const auto unusable = [&] {
            path_cubic_bezier_to(notANumber, notANumber, notANumber, notANumber, x, y, {});
        };
        if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotation) || !std::isfinite(x) ||
            !std::isfinite(y)) {
            unusable();
            return;
        }
        if (from.X() == x && from.Y() == y) return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        if (rx == 0.0 || ry == 0.0) {
            path_line_to(x, y, svgpp::tag::coordinate::absolute());
            return;
        }
        double phi = rotation * M_PI / 180.0;
        double cx = 0.0;
        double cy = 0.0;
        double theta1 = 0.0;
        double theta2 = 0.0;
        svgpp::arc_endpoint_to_center(from.X(), from.Y(), x, y, rx, ry, phi, largeArc, sweep, cx, cy, theta1,
                                      theta2);
        if (sweep && theta2 < theta1) theta2 += 2.0 * M_PI;
        if (!sweep && theta2 > theta1) theta2 -= 2.0 * M_PI;
        if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
            !std::isfinite(theta1) || !std::isfinite(theta2)) {
            unusable();
            return;
        }
        using Arc = svgpp::arc_to_bezier<double>;
        const Arc arc(cx, cy, rx, ry, phi, Arc::circle_angle_tag(), theta1, theta2, Arc::max_angle_tag(),
                      M_PI / 2.0);
        for (Arc::iterator it(arc); !it.eof(); it.advance()) {
            path_cubic_bezier_to(it.p1x(), it.p1y(), it.p2x(), it.p2y(), it.p3x(), it.p3y(), {});
        }
        // The last segment ends where the arc was asked to end, not a rounding error away.
        if (local_.size() > 1) {
            local_.back() = gp_Pnt2d(x, y);
            points_.back() = matrix_.apply(gp_Pnt2d(x, y));
        }
    }

    void path_close_subpath()
    {
        if (local_.empty()) return;
        const gp_Pnt2d start = local_.front();
        commit(true);
        addPoint(start.X(), start.Y());
    }
    void path_exit() { commit(false); }

private:
    void addPoint(double x, double y)
    {
        if (++collected_.points > collected_.maxPoints) throw PointsSpent{};
        points_.push_back(matrix_.apply(gp_Pnt2d(x, y)));
        // Points are kept in this element's coordinates until the path is done.
        local_.emplace_back(x, y);
    }

    /// Ends the path being built; kept when it has a segment, closed with a straight piece back to
    /// its start when `closed` and it ends elsewhere.
    void commit(bool closed)
    {
        if (local_.size() >= 4) {
            const gp_Pnt2d start = local_.front();
            const gp_Pnt2d end = local_.back();
            // Arcs split into cubics end a rounding error away from where they began.
            const double near = 1e-9 * std::max({1.0, std::abs(start.X()), std::abs(start.Y())});
            if (closed && start.Distance(end) > near) {
                path_line_to(start.X(), start.Y(), svgpp::tag::coordinate::absolute());
            }
            if (local_.size() % 3 == 1) shape_.paths.push_back({points_, closed});
        }
        points_.clear();
        local_.clear();
    }

    Collected& collected_;
    LengthFactory lengths_;
    Affine2d matrix_;
    bool rendering_ = true;
    Shape shape_;
    std::vector<gp_Pnt2d> points_;  // root pixels
    std::vector<gp_Pnt2d> local_;   // this element's user units
};

/// Reads on past what it cannot use, as browsers do: unknown or misplaced elements, unknown
/// attributes and properties, values that do not parse, negative sizes and missing required
/// attributes leave out that element or value only. (Refusing one of them would end the whole walk
/// and lose every shape after it.)
struct Lenient {
    using context_type = ElementContext;
    using intercepted_exception_type = boost::exception;

    template <class... Args>
    static bool unknown_element(const ElementContext&, const Args&...)
    {
        return true;
    }
    template <class... Args>
    static bool unknown_attribute(const ElementContext&, const Args&...)
    {
        return true;
    }
    template <class... Args>
    static bool unexpected_attribute(const ElementContext&, const Args&...)
    {
        return true;
    }
    template <class Tag>
    static bool required_attribute_not_found(const ElementContext&, Tag)
    {
        return true;
    }
    template <class Tag, class Value>
    static bool parse_failed(const ElementContext&, Tag, const Value&)
    {
        return true;
    }
    template <class Element>
    static bool unexpected_element(const ElementContext&, const Element&)
    {
        return true;
    }
    template <class Tag>
    static bool negative_value(const ElementContext&, Tag)
    {
        return true;
    }
    template <class Element>
    static bool add_element_info(intercepted_exception_type&, const Element&)
    {
        throw;
    }
};

/// Absolute moves, lines and cubics as the minimal policy gives them, but arcs as arcs: the
/// context converts them itself.
struct PathEvents {
    static const bool absolute_coordinates_only = true;
    static const bool no_ortho_line_to = true;
    static const bool no_quadratic_bezier_shorthand = true;
    static const bool no_cubic_bezier_shorthand = true;
    static const bool quadratic_bezier_as_cubic = true;
    static const bool arc_as_cubic_bezier = false;
};

struct ChildContexts {
    template <class Parent, class ElementTag>
    struct apply {
        using type = svgpp::factory::context::on_stack<ElementContext>;
    };
};

/// The viewport attributes of svg elements first, so that the viewport is known before the rest.
struct AttributeOrder : svgpp::policy::attribute_traversal::default_policy {
    using get_priority_attributes_by_element = boost::mpl::if_<
        boost::mpl::has_key<boost::mpl::set<svgpp::tag::element::svg>, boost::mpl::_1>,
        boost::mpl::vector<svgpp::tag::attribute::x, svgpp::tag::attribute::y, svgpp::tag::attribute::width,
                           svgpp::tag::attribute::height, svgpp::tag::attribute::viewBox,
                           svgpp::tag::attribute::preserveAspectRatio,
                           svgpp::notify_context<svgpp::tag::event::after_viewport_attributes>>,
        boost::mpl::empty_sequence>;
};

using ProcessedElements =
    boost::mpl::fold<svgpp::traits::shape_elements,
                     boost::mpl::set<svgpp::tag::element::svg, svgpp::tag::element::g>::type,
                     boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type;

using ProcessedAttributes =
    boost::mpl::fold<boost::mpl::protect<boost::mpl::joint_view<svgpp::traits::shapes_attributes_by_element,
                                                                svgpp::traits::viewport_attributes>>,
                     boost::mpl::set<svgpp::tag::attribute::transform, svgpp::tag::attribute::display>::type,
                     boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type;

using Traversal = svgpp::document_traversal<
    svgpp::processed_elements<ProcessedElements>, svgpp::processed_attributes<ProcessedAttributes>,
    svgpp::viewport_policy<svgpp::policy::viewport::as_transform>, svgpp::context_factories<ChildContexts>,
    svgpp::path_policy<PathEvents>,
    svgpp::length_policy<svgpp::policy::length::forward_to_method<ElementContext>>,
    svgpp::attribute_traversal_policy<AttributeOrder>, svgpp::error_policy<Lenient>>;

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

/// Whether the elements below `root` nest at most kMaxSvgDepth deep (walked without recursion).
bool nestingWithinLimit(xmlNode* root)
{
    std::vector<std::pair<xmlNode*, int>> pending = {{root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxSvgDepth) return false;
        for (xmlNode* child = node->children; child != nullptr; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) pending.emplace_back(child, depth + 1);
        }
    }
    return true;
}

/// Refuses every external entity and DTD: a drawing never makes the parser open another file or
/// address.
xmlParserInputPtr noExternalEntities(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

/// The root's attribute as text; empty when absent.
std::string attribute(xmlNode* element, const char* name)
{
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

/// The width and height of a viewBox "x y w h" (separated by blanks or commas); nothing when it
/// does not hold four numbers with a positive size.
std::optional<std::pair<double, double>> viewBoxSize(const std::string& text)
{
    double numbers[4] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (double& number : numbers) {
        while (at < end && (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
        if (at < end && *at == '+') ++at;
        const auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc()) return std::nullopt;
        at = next;
    }
    if (!(numbers[2] > 0.0) || !(numbers[3] > 0.0)) return std::nullopt;
    return std::make_pair(numbers[2], numbers[3]);
}

/// Without a size and a viewBox the drawing's own bounds are its page: they are moved to start at
/// the origin along each axis that has neither, and the height is theirs.
void placeOnOwnBounds(Image& image, bool shiftX, bool shiftY)
{
    double minX = 1e308, minY = 1e308, maxY = -1e308;
    for (const Shape& shape : image.shapes) {
        for (const Path& path : shape.paths) {
            for (const gp_Pnt2d& p : path.points) {
                minX = std::min(minX, p.X());
                minY = std::min(minY, p.Y());
                maxY = std::max(maxY, p.Y());
            }
        }
    }
    if (minY > maxY) return;
    for (Shape& shape : image.shapes) {
        for (Path& path : shape.paths) {
            for (gp_Pnt2d& p : path.points)
                p = gp_Pnt2d(shiftX ? p.X() - minX : p.X(), shiftY ? p.Y() - minY : p.Y());
        }
    }
    if (shiftY) image.height = maxY - minY;
}

/// Whether every start tag of the XML text has at most `most` attributes, counted as the equals
/// signs outside quoted values; comments, CDATA sections, processing instructions and
/// declarations are passed over.
bool attributesWithinLimit(std::string_view text, std::size_t most)
{
    std::size_t at = 0;
    const auto skipPast = [&](std::string_view end) {
        const std::size_t found = text.find(end, at);
        at = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!") || rest.starts_with("</")) {
            skipPast(">");
        } else {
            std::size_t attributes = 0;
            char quote = '\0';
            for (++at; at < text.size(); ++at) {
                const char c = text[at];
                if (quote != '\0') {
                    if (c == quote) quote = '\0';
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    if (++attributes > most) return false;
                } else if (c == '>') {
                    break;
                }
            }
        }
    }
    return true;
}

}  // namespace

Parsed parseSvg(std::string_view text, std::uint64_t maxPoints)
{
    Parsed parsed;
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return parsed;
    if (!attributesWithinLimit(text, kMaxSvgAttributes)) {
        parsed.status = ParseStatus::TooManyAttributes;
        return parsed;
    }
    static std::once_flag loaderSet;
    std::call_once(loaderSet, [] { xmlSetExternalEntityLoader(noExternalEntities); });
    // No network, no external DTD, entities left as references, no messages on standard error.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
    if (!document) return parsed;
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || root->name == nullptr ||
        std::string_view(reinterpret_cast<const char*>(root->name)) != "svg" || !nestingWithinLimit(root)) {
        return parsed;
    }
    const std::optional<std::pair<double, double>> viewBox = viewBoxSize(attribute(root, "viewBox"));
    const bool hasWidth = xmlHasProp(root, reinterpret_cast<const xmlChar*>("width")) != nullptr;
    const bool hasHeight = xmlHasProp(root, reinterpret_cast<const xmlChar*>("height")) != nullptr;

    Collected collected;
    collected.maxPoints = maxPoints;
    // A root without a size takes its viewBox's size (one user unit a pixel), else 100 x 100.
    ElementContext context(collected, viewBox ? viewBox->first : 100.0, viewBox ? viewBox->second : 100.0);
    try {
        Traversal::load_document(root, context);
    } catch (const PointsSpent&) {
        parsed.status = ParseStatus::TooLarge;
        return parsed;
    } catch (...) {
        return parsed;  // whatever the library refuses
    }
    Image& image = collected.image;
    image.height = collected.rootHeight.value_or(0.0);
    if (!hasHeight && !viewBox)
        placeOnOwnBounds(image, !hasWidth, true);
    else if (!hasWidth && !viewBox)
        placeOnOwnBounds(image, true, false);
    for (Shape& shape : image.shapes) {
        for (Path& path : shape.paths) {
            for (gp_Pnt2d& p : path.points)
                p = gp_Pnt2d(p.X() * kMillimetresPerPixel, p.Y() * kMillimetresPerPixel);
        }
    }
    image.height *= kMillimetresPerPixel;
    parsed.status = ParseStatus::Parsed;
    parsed.image = std::move(image);
    return parsed;
}

}  // namespace cad::svg
