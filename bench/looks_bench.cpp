// set_appearance on 1,000 faces of one body and on a component of 1,000 bodies, each run and
// undone through the command stack, against writing the same fields directly; and insert_canvas
// of a 50 MB picture against a plain read of the file, with the peak of heap memory in use
// during the insert and the bytes allocated by its undo and redo.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/assembly_objects.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

// ---- Heap accounting: every allocation of the program passes here ------------------------------

namespace {

std::atomic<std::int64_t> heapInUse{0};
std::atomic<std::int64_t> heapPeak{0};
std::atomic<std::int64_t> heapAllocated{0};

void* allocate(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    const auto bytes = static_cast<std::int64_t>(malloc_usable_size(p));
    heapAllocated += bytes;
    const std::int64_t now = heapInUse += bytes;
    std::int64_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void release(void* p) noexcept
{
    if (p != nullptr) {
        heapInUse -= static_cast<std::int64_t>(malloc_usable_size(p));
        std::free(p);
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}

namespace {

using namespace cad;

constexpr int kFaceBoxes = 167;  // six faces each: 1,002 faces
constexpr int kFaces = 1000;
constexpr int kBodies = 1000;

// Body1: a compound of small boxes in a row, its faces named by side ("Body1.top[2]"...).
void addManyFacedBody(Document& document)
{
    BRep_Builder builder;
    TopoDS_Compound boxes;
    builder.MakeCompound(boxes);
    for (int i = 0; i < kFaceBoxes; ++i) {
        builder.Add(boxes, BRepPrimAPI_MakeBox(gp_Pnt(2.0 * i, 0.0, 0.0), 1.0, 1.0, 1.0).Shape());
    }
    document.addObject(std::make_unique<GeometryObject>("Body1", boxes));
}

// The first kFaces face names of Body1 as one targets list.
std::string faceTargets(const Document& document, std::vector<std::string>* names = nullptr)
{
    const auto& body = static_cast<const GeometryObject&>(*document.objectNamed("Body1"));
    std::string targets;
    int count = 0;
    for (const auto& [name, face] : body.shape().names.ofKind(TopAbs_FACE)) {
        if (count++ == kFaces) {
            break;
        }
        targets += (targets.empty() ? "Body1/" : "; Body1/") + name;
        if (names != nullptr) {
            names->push_back(name);
        }
    }
    return targets;
}

void BM_PaintFacesCommand(benchmark::State& state)
{
    Document document;
    addManyFacedBody(document);
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack(document, registry);
    CommandRecord record("set_appearance");
    record.set("targets", faceTargets(document)).set("appearance", "#3a7bd5/glossy");
    for (auto _ : state) {
        const CommandResult result = stack.run(record);
        if (!result.ok) state.SkipWithError(result.message.c_str());
        stack.undo();
    }
    state.counters["faces"] = kFaces;
}
BENCHMARK(BM_PaintFacesCommand)->Unit(benchmark::kMillisecond);

// The floor: the same face entries written and taken off again straight on the object.
void BM_PaintFacesDirect(benchmark::State& state)
{
    Document document;
    addManyFacedBody(document);
    std::vector<std::string> names;
    faceTargets(document, &names);
    DocumentObject& body = *document.objectNamed("Body1");
    for (auto _ : state) {
        for (const std::string& name : names) {
            body.setFaceAppearance(name, "#3a7bd5/glossy");
        }
        document.notifyObservers(body);
        body.setFaceAppearances({});
        document.notifyObservers(body);
    }
    state.counters["faces"] = kFaces;
}
BENCHMARK(BM_PaintFacesDirect)->Unit(benchmark::kMillisecond);

// Component1 with kBodies box bodies.
void addComponent(Document& document)
{
    document.addObject(std::make_unique<ComponentObject>("Component1"));
    for (int i = 0; i < kBodies; ++i) {
        auto body = std::make_unique<GeometryObject>("Body" + std::to_string(i + 1),
                                                     BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
        body->setComponent("Component1");
        body->setAppearance("chrome");
        document.addObject(std::move(body));
    }
}

void BM_PaintComponentCommand(benchmark::State& state)
{
    Document document;
    addComponent(document);
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack(document, registry);
    CommandRecord record("set_appearance");
    record.set("targets", "Component1").set("appearance", "anodized_blue");
    for (auto _ : state) {
        const CommandResult result = stack.run(record);
        if (!result.ok) state.SkipWithError(result.message.c_str());
        stack.undo();
    }
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_PaintComponentCommand)->Unit(benchmark::kMillisecond);

// The floor: the component and its bodies written and put back straight on the objects.
void BM_PaintComponentDirect(benchmark::State& state)
{
    Document document;
    addComponent(document);
    for (auto _ : state) {
        for (const std::string& look : {std::string(), std::string("chrome")}) {
            for (const auto& object : document.objects()) {
                if (object->component() == "Component1") {
                    object->setAppearance(look);
                    object->setFaceAppearances({});
                }
                document.notifyObservers(*object);
            }
        }
    }
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_PaintComponentDirect)->Unit(benchmark::kMillisecond);

// A 50 MB file that starts like a 4000 x 3000 PNG; the rest is random bytes.
class PictureFile {
public:
    PictureFile()
    {
        path_ = std::filesystem::temp_directory_path() /
                ("kcad-bench-canvas-" + std::to_string(::getpid()) + ".png");
        std::string bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x0f\xa0\x00\x00\x0b\xb8", 24);
        bytes.resize(kSize);
        std::mt19937_64 random(61);
        for (std::size_t i = 24; i + 8 <= bytes.size(); i += 8) {
            const std::uint64_t r = random();
            std::memcpy(bytes.data() + i, &r, 8);
        }
        std::ofstream(path_, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~PictureFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

    static constexpr std::size_t kSize = 50'000'000;

private:
    std::filesystem::path path_;
};

// insert_canvas run and undone; the peak of heap in use during the insert, over the file size.
void BM_InsertCanvas50MB(benchmark::State& state)
{
    static const PictureFile file;
    Document document;
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack(document, registry);
    CommandRecord record("insert_canvas");
    record.set("path", file.path());
    double peakOverFile = 0.0;
    for (auto _ : state) {
        const std::int64_t base = heapInUse.load();
        heapPeak = base;
        const CommandResult result = stack.run(record);
        if (!result.ok) state.SkipWithError(result.message.c_str());
        peakOverFile = static_cast<double>(heapPeak.load() - base) / PictureFile::kSize;
        stack.undo();
        stack.clear();
    }
    state.counters["peak_heap_over_file"] = peakOverFile;

    // Undo and redo of one insert: what they allocate, and whether the bytes stay the same buffer.
    const auto canvasIn = [&document]() -> const CanvasObject* {
        for (const auto& object : document.objects()) {
            if (const auto* canvas = dynamic_cast<const CanvasObject*>(object.get())) return canvas;
        }
        return nullptr;
    };
    stack.run(record);
    const std::string* bytes = canvasIn() != nullptr ? canvasIn()->picture.get() : nullptr;
    const std::int64_t before = heapAllocated.load();
    stack.undo();
    stack.redo();
    state.counters["undo_redo_bytes_allocated"] = static_cast<double>(heapAllocated.load() - before);
    state.counters["same_bytes_after_redo"] =
        canvasIn() != nullptr && canvasIn()->picture.get() == bytes ? 1 : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PictureFile::kSize);
}
BENCHMARK(BM_InsertCanvas50MB)->Unit(benchmark::kMillisecond);

// The baseline: the file read into a string of its size with the standard library.
void BM_ReadFile50MB(benchmark::State& state)
{
    static const PictureFile file;
    double peakOverFile = 0.0;
    for (auto _ : state) {
        const std::int64_t base = heapInUse.load();
        heapPeak = base;
        std::ifstream in(file.path(), std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
        peakOverFile = static_cast<double>(heapPeak.load() - base) / PictureFile::kSize;
    }
    state.counters["peak_heap_over_file"] = peakOverFile;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PictureFile::kSize);
}
BENCHMARK(BM_ReadFile50MB)->Unit(benchmark::kMillisecond);

}  // namespace
