// The small steps of the text layout: UTF-8 decoding, line splitting, capitals, the cache key
// and placements.
#include <charconv>

#include <QChar>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "core/sketch/text_outlines.h"

namespace cad::geometry {
namespace {

void appendNumber(std::string& out, double value)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
    out.append(buffer, written.ptr);
}

void appendFlag(std::string& out, bool flag)
{
    out += flag ? '1' : '0';
}

// A text the key cannot confuse with its neighbours: its length, ':' and its bytes.
void appendText(std::string& out, std::string_view text)
{
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, text.size());
    out.append(buffer, written.ptr);
    out += ':';
    out += text;
}

}  // namespace

gp_Trsf placement(double x, double y, double angle)
{
    gp_Trsf rotation;
    rotation.SetRotation(gp_Ax1(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0)), sketch::toRadians(angle));
    gp_Trsf translation;
    translation.SetTranslation(gp_Vec(x, y, 0.0));
    return translation * rotation;
}

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            ++i;
            continue;
        }
        if (length > text.size() - i) {
            break;
        }
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(code);
        i += length;
    }
    return out;
}

std::vector<std::u32string> splitLines(const std::u32string& text)
{
    std::vector<std::u32string> lines(1);
    for (const char32_t c : text) {
        if (c == U'\n') {
            lines.emplace_back();
        } else if (c != U'\r') {
            lines.back().push_back(c);
        }
    }
    return lines;
}

char32_t upperCaseOneToOne(char32_t character)
{
    if (character > 0xFFFF) {
        return character;
    }
    return QChar::toUpper(character);
}

std::string textLayoutKey(const sketch::Text& t)
{
    std::string key;
    key.reserve(t.text.size() + t.font.size() + t.path.size() + 200 + 28 * t.pathPoints.size());
    appendText(key, t.text);
    key += '\x1f';
    appendText(key, t.font);
    key += '|';
    for (const double v : {t.height, t.position.X(), t.position.Y(), t.angle}) {
        appendNumber(key, v);
        key += ',';
    }
    key += '|';
    appendNumber(key, static_cast<double>(t.align));
    key += ',';
    appendFlag(key, t.bold);
    appendFlag(key, t.italic);
    key += ',';
    appendNumber(key, static_cast<double>(t.valign));
    key += ',';
    appendFlag(key, t.sizeIs);
    key += '|';
    for (const double v : {t.lineSpacing, t.tracking}) {
        appendNumber(key, v);
        key += ',';
    }
    appendFlag(key, t.kerning);
    key += ',';
    for (const double v : {t.widthScale, t.heightScale, t.baselineShift, t.charRotation}) {
        appendNumber(key, v);
        key += ',';
    }
    appendFlag(key, t.vertical);
    appendFlag(key, t.allCaps);
    key += '|';
    appendText(key, t.path);
    key += ',';
    appendNumber(key, t.pathOffset);
    key += ',';
    appendFlag(key, t.pathFlip);
    for (const gp_Pnt2d& p : t.pathPoints) {
        key += ';';
        appendNumber(key, p.X());
        key += ',';
        appendNumber(key, p.Y());
    }
    return key;
}

}  // namespace cad::geometry
