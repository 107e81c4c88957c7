// Splitting MCP input into bounded lines and writing replies as lines.
#include "core/mcp/line_framing.h"

namespace cad::mcp {

void LineReader::feed(std::string_view bytes, std::vector<Line>& lines)
{
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view part = bytes.substr(0, end);
        if (!skipping_) {
            // One byte more than the limit may be held: a carriage return that ends the line
            // does not count toward it (take() drops it, or refuses the line when it is not one).
            const std::size_t room = maxBytes_ + 1 - pending_.size();
            if (part.size() > room) {
                pending_.clear();
                pending_.shrink_to_fit();
                skipping_ = true;
            } else {
                pending_.append(part);
            }
        }
        if (end == std::string_view::npos) {
            return;
        }
        lines.push_back(take());
        bytes.remove_prefix(end + 1);
    }
}

std::optional<Line> LineReader::finish()
{
    if (!skipping_ && pending_.empty()) {
        return std::nullopt;
    }
    return take();
}

Line LineReader::take()
{
    Line line;
    line.tooLong = skipping_;
    if (!skipping_) {
        line.text = std::move(pending_);
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
        }
        if (line.text.size() > maxBytes_) {
            line.text.clear();
            line.text.shrink_to_fit();
            line.tooLong = true;
        }
    }
    pending_.clear();
    skipping_ = false;
    return line;
}

std::string frameMessage(const Json& message)
{
    std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    return text;
}

}  // namespace cad::mcp
