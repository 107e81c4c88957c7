// screenshot and set_view through the host's window, and the base64 text an image travels in.
#include "core/mcp/view_tools.h"

#include <cstdint>
#include <optional>

#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"

namespace cad::mcp {
namespace {

Json textResult(std::string_view message, bool isError)
{
    return {{"content", Json::array({{{"type", "text"}, {"text", std::string(message)}}})},
            {"isError", isError}};
}

Json screenshot(McpHost& host)
{
    if (!host.hasLiveWindow()) {
        return textResult(kNoWindow, true);
    }
    const std::optional<std::string> png = host.screenshot();
    if (!png || png->empty()) {
        return textResult("The 3D view could not be captured.", true);
    }
    return {
        {"content", Json::array({{{"type", "image"}, {"data", base64(*png)}, {"mimeType", "image/png"}}})},
        {"isError", false}};
}

CommandResult setView(McpHost& host, const CommandRecord& record)
{
    const Result<std::optional<std::string>> name = readText(record, "name");
    if (!name.ok()) {
        return CommandResult::failure(name.error());
    }
    if (!*name) {
        return CommandResult::failure("set_view: missing string argument 'name'.");
    }
    if (!host.hasLiveWindow()) {
        return CommandResult::failure(std::string(kNoWindow));
    }
    const Result<void> done = host.setView(**name);
    if (!done.ok()) {
        return CommandResult::failure(done.error());
    }
    return CommandResult::success(**name == "fit" ? std::string("Fitted everything into the view.")
                                                  : "Turned the view to " + **name + ".");
}

}  // namespace

std::string base64(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) {
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Tool screenshotTool(McpHost& host)
{
    Tool tool{
        "screenshot",
        "A picture of the 3D view as the user sees it, as a PNG image. Needs the desktop program's window; "
        "set_view turns the view first.",
        {},
        nullptr};
    tool.reply = [&host](const CommandRecord&) { return screenshot(host); };
    return tool;
}

Tool setViewTool(McpHost& host)
{
    return {
        "set_view",
        "Turns the 3D view of the desktop program's window: top (from +Z), front (from -Y), right (from +X), "
        "iso (from +X, -Y, +Z), or fit (everything fitted into the view without turning it).",
        {textParam("name", true, "The view.", {"top", "front", "right", "iso", "fit"})},
        [&host](const CommandRecord& arguments) { return setView(host, arguments); }};
}

}  // namespace cad::mcp
