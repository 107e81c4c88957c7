// PDF drawing import: a page whose Flate content holds 100,000 path operators (m, l, c, re, S)
// read into curves, against python3-fitz's get_drawings of the same file in the same run; and the
// object index of a 50 MB file of 100,000 objects, against a bare scan for "obj" over the same bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <zlib.h>

#include "core/exchange/drawing_reader.h"
#include "core/exchange/pdf_file.h"

namespace {

namespace fs = std::filesystem;

std::string deflate(const std::string& data)
{
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              data.size(), Z_BEST_SPEED);
    out.resize(size);
    return out;
}

std::string object(int number, const std::string& body)
{
    return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

/// The two files, written once into a folder of the benchmark's own and removed at exit.
struct Files {
    Files()
    {
        std::string pattern = (fs::temp_directory_path() / "kcad-pdf-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        page = (folder / "page.pdf").string();
        // 20,000 groups of the five operators: 100,000 operators, 80,000 curves.
        std::string content;
        for (int i = 0; i < 20000; ++i) {
            const std::string x = std::to_string(i % 200 * 3), y = std::to_string(i / 200 * 3);
            content += x + " " + y + " m " + x + " " + y + " 1 1 re " + x + " " + y + " l " + x + " " + y +
                       " " + x + " 2 " + x + " 1 " + x + " 0 c S\n";
        }
        const std::string stream = deflate(content);
        std::ofstream(page, std::ios::binary)
            << "%PDF-1.4\n"
            << object(1, "<< /Type /Catalog /Pages 2 0 R >>")
            << object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
            << object(
                   3,
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 4 0 R >>")
            << object(4, "<< /Length " + std::to_string(stream.size()) +
                             " /Filter /FlateDecode >>\nstream\n" + stream + "\nendstream")
            << "trailer\n<< /Root 1 0 R >>\n%%EOF\n";

        const std::string filler(480, 'x');
        objects.reserve(52u << 20);
        objects = "%PDF-1.4\n";
        for (int i = 1; i <= 100000; ++i) objects += object(i, "<< /Type /Thing /Data (" + filler + ") >>");
    }
    ~Files()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    std::string page;
    std::string objects;  ///< about 50 MB of 100,000 objects
};

const Files& files()
{
    static const Files made;
    return made;
}

void BM_ReadPdfPage100kOperators(benchmark::State& state)
{
    const std::string& path = files().page;
    for (auto _ : state) {
        cad::Result<cad::ImportedDrawing> drawing = cad::readDrawingFile(path);
        if (!drawing.ok() || drawing->curves.size() != 120000) {
            state.SkipWithError(drawing.ok() ? "unexpected curve count" : drawing.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(drawing);
    }
}
BENCHMARK(BM_ReadPdfPage100kOperators)->Unit(benchmark::kMillisecond);

/// Baseline: python3-fitz opening the same file and listing its drawings, timed inside Python.
void BM_FitzGetDrawings100kOperators(benchmark::State& state)
{
    const std::string command =
        "/usr/bin/python3 -W ignore -c \"import sys, time, fitz; t = time.perf_counter(); "
        "d = fitz.open(sys.argv[1]); n = sum(len(p['items']) for p in d[0].get_drawings()); "
        "print(time.perf_counter() - t, n)\" " +
        files().page;
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        double seconds = -1.0;
        long items = 0;
        if (pipe == nullptr || std::fscanf(pipe, "%lf %ld", &seconds, &items) != 2 || items == 0) {
            if (pipe != nullptr) ::pclose(pipe);
            state.SkipWithError("python3-fitz could not read the file");
            return;
        }
        ::pclose(pipe);
        state.counters["items"] = static_cast<double>(items);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FitzGetDrawings100kOperators)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IndexObjects50MB(benchmark::State& state)
{
    const std::string& data = files().objects;
    for (auto _ : state) {
        cad::pdf::File file(data);
        file.indexObjects();
        if (file.index.size() != 100000) {
            state.SkipWithError("the index missed objects");
            return;
        }
        benchmark::DoNotOptimize(file.index);
    }
    state.counters["MB"] = static_cast<double>(data.size()) / 1e6;
}
BENCHMARK(BM_IndexObjects50MB)->Unit(benchmark::kMillisecond);

/// Baseline: copying the bytes and finding every "obj" in them, the least an index can do.
void BM_CopyAndFindObj50MB(benchmark::State& state)
{
    const std::string& data = files().objects;
    for (auto _ : state) {
        const std::string copy(data);
        std::size_t found = 0;
        for (std::size_t at = copy.find("obj"); at != std::string::npos; at = copy.find("obj", at + 3))
            ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_CopyAndFindObj50MB)->Unit(benchmark::kMillisecond);

}  // namespace
