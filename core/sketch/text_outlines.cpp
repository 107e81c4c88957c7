// Text layout entry point. No font families are available to the layout yet, so every text that
// passes the checks below is answered with the font's absence.
#include "core/sketch/text_outlines.h"

#include <cmath>

#include "core/document/text_utils.h"

namespace cad::geometry {

namespace {

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

}  // namespace

Result<std::vector<TopoDS_Shape>> textOutlines(const sketch::Text& text)
{
    if (blank(text.text)) {
        return Error{"The text is empty."};
    }
    if (!positive(text.height)) {
        return Error{"The text height must be greater than zero."};
    }
    if (!positive(text.widthScale) || !positive(text.heightScale)) {
        return Error{"The text's scale must be greater than zero."};
    }
    if (Result<void> valid = sketch::checkText(text); !valid.ok()) {
        return Error{valid.error()};
    }
    return Error{"The font '" + text::toValidUtf8(text.font) + "' isn't installed."};
}

}  // namespace cad::geometry
