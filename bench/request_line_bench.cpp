// Time to answer one request line of up to the 16 MiB limit, of the shapes a hostile client can
// send (one object of many keys, many small objects, one long text, many numbers, repeated keys),
// through the whole request handler; and, as the same-process baseline, the earlier path's parse
// into the insertion-ordered value (whose insert searches the keys so far) and the library's own
// parse into its sorted-map value, on objects of growing key counts.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "core/base/json_reader.h"
#include "core/commands/command_registry.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/mcp/line_framing.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/request_handler.h"

namespace {

using cad::bench::BenchHost;

constexpr std::size_t kLimit = cad::mcp::kMaxLineBytes;
const std::string kHead = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)";

/// A ping whose params are `build(room)` for the room left under the line limit.
template <class Build>
std::string pingLine(Build build)
{
    std::string params = build(kLimit - kHead.size() - 1);
    return kHead + params + "}";
}

/// {"k0":0,"k1":0,...} of exactly `keys` keys, or as many as fit in `room` bytes when keys is 0.
std::string manyKeys(std::size_t room, std::size_t keys = 0)
{
    std::string out = "{";
    for (std::size_t i = 0; keys == 0 || i < keys; ++i) {
        std::string member = (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
        if (keys == 0 && out.size() + member.size() + 1 > room) {
            break;
        }
        out += member;
    }
    return out + "}";
}

std::string lineOfShape(int shape)
{
    switch (shape) {
        case 0:  // one object of as many keys as fit (about 1.3 million: refused for its value count)
            return pingLine([](std::size_t room) { return manyKeys(room); });
        case 1:  // one object of 190,000 keys, under the value limit: parsed in full
            return pingLine([](std::size_t) { return manyKeys(0, 190000); });
        case 2:  // many small objects
            return pingLine([](std::size_t room) {
                std::string out = "{\"a\":[";
                while (out.size() + 16 < room) {
                    out += "{\"b\":1,\"c\":2},";
                }
                out += "{}]}";
                return out;
            });
        case 3:  // one long text
            return pingLine(
                [](std::size_t room) { return "{\"pad\":\"" + std::string(room - 12, 'x') + "\"}"; });
        case 4:  // many numbers
            return pingLine([](std::size_t room) {
                std::string out = "{\"n\":[";
                while (out.size() + 4 < room) {
                    out += "7,";
                }
                return out + "7]}";
            });
        default:  // 60,000 keys, each given three times
            return pingLine([](std::size_t) {
                std::string out = "{";
                for (int round = 0; round < 3; ++round) {
                    for (int i = 0; i < 60000; ++i) {
                        out += (out.size() > 1 ? ",\"k" : "\"k") + std::to_string(i) +
                               "\":" + std::to_string(round);
                    }
                }
                return out + "}";
            });
    }
}

const char* const kShapeNames[] = {"many_keys_refused", "190k_keys",    "small_objects",
                                   "long_text",         "many_numbers", "repeated_keys"};

void BM_HandleLine(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const cad::mcp::Line line{lineOfShape(shape), false};
    BenchHost host;
    cad::mcp::RequestHandler handler(host, "bench");
    std::string reply;
    for (auto _ : state) {
        reply = handler.handleLine(line);
        benchmark::DoNotOptimize(reply);
    }
    state.SetLabel(std::string(kShapeNames[shape]) + ", " + std::to_string(line.text.size()) +
                   " bytes: " + reply.substr(0, 90));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.text.size()));
}
BENCHMARK(BM_HandleLine)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

// One object of n keys: the reader used now, the earlier parse into the insertion-ordered value,
// and the library's parse into its sorted map.
std::string keysObject(std::int64_t keys)
{
    return manyKeys(0, static_cast<std::size_t>(keys));
}

void BM_ManyKeys_Reader(benchmark::State& state)
{
    const std::string text = keysObject(state.range(0));
    for (auto _ : state) {
        cad::JsonReadResult read = cad::readJson(text, {64, 10'000'000});
        benchmark::DoNotOptimize(read);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyKeys_Reader)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ManyKeys_OrderedParse(benchmark::State& state)
{
    const std::string text = keysObject(state.range(0));
    for (auto _ : state) {
        cad::Json parsed = cad::Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyKeys_OrderedParse)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ManyKeys_SortedMapParse(benchmark::State& state)
{
    const std::string text = keysObject(state.range(0));
    for (auto _ : state) {
        nlohmann::json parsed = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyKeys_SortedMapParse)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
