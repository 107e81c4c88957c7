// Font discovery and loading over the kernel's font manager: the user font folders, the "Arial"
// alias, the family list and default, and the caches of loaded fonts and their glyph outlines.
#include "core/sketch/fonts.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Font_FontAspect.hxx>
#include <Font_SystemFont.hxx>
#include <NCollection_Sequence.hxx>
#include <TColStd_SequenceOfHAsciiString.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_HAsciiString.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"

namespace cad::geometry {

std::mutex fontMutex;

namespace {

namespace fs = std::filesystem;

// The scan's own lock: fontManager may be reached with or without fontMutex held, and the scan
// never takes fontMutex, so the two are always taken in that order.
std::mutex scanMutex;
std::atomic<bool> scanDone{false};

// The loaded fonts by family, the character 31 and the style digit; never trimmed.
std::map<std::string, std::unique_ptr<LoadedFont>>& fontCache()
{
    static std::map<std::string, std::unique_ptr<LoadedFont>> cache;
    return cache;
}

// The thread that makes the kernel's font manager at start-up; joined by the first wait, or at
// the end of the process. The kernel makes its manager on first use without a lock, so nothing
// else may ask for it while this thread runs.
struct FontManagerStart {
    std::mutex mutex;
    std::thread thread;
    bool started = false;
    ~FontManagerStart() { join(); }
    void join()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (thread.joinable()) {
            thread.join();
        }
    }
};

FontManagerStart& fontManagerStart()
{
    static FontManagerStart start;
    return start;
}

std::string notInstalled(std::string_view family)
{
    return "The font '" + text::excerpt(family) + "' isn't installed.";
}

// Debian has no Arial; Liberation Sans has the same advance widths. The manager's own aliases for
// the name stay behind it, so another stand-in is still found where Liberation Sans is missing.
void addArialAlias(Font_FontMgr& manager)
{
    TColStd_SequenceOfHAsciiString previous;
    manager.GetFontAliases(previous, "arial");
    manager.RemoveFontAlias("arial", "");
    manager.AddFontAlias("arial", "liberation sans");
    for (const Handle(TCollection_HAsciiString) & name : previous) {
        if (!name.IsNull() && !text::equalsIgnoringCase(name->ToCString(), "liberation sans")) {
            manager.AddFontAlias("arial", name->String());
        }
    }
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string fontFileExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 ||
        fileName.find_first_not_of('.') == std::string_view::npos) {
        return {};
    }
    return text::toLower(fileName.substr(dot));
}

FontFolderListing listFontFolder(const fs::path& folder)
{
    FontFolderListing listing;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return listing;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        const std::string extension = fontFileExtension(path.filename().string());
        if (extension != ".ttf" && extension != ".otf" && extension != ".ttc") {
            continue;
        }
        std::error_code statError;
        if (it->is_regular_file(statError)) {
            listing.files.push_back(path);
        }
    }
    if (error) {
        listing.files.clear();
        listing.complete = false;
        return listing;
    }
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

bool UserFontScan::run(Font_FontMgr& manager, const FontFolderLister& list)
{
    std::vector<fs::path> failed;
    for (const fs::path& folder : pending_) {
        const FontFolderListing listing = list(folder);
        if (!listing.complete) {
            failed.push_back(folder);
            continue;
        }
        for (const fs::path& file : listing.files) {
            // A file the manager cannot read is skipped like one it reports as unreadable.
            geometry::withKernelGuard(
                [&] {
                    NCollection_Sequence<Handle(Font_SystemFont)> fonts;
                    if (manager.CheckFont(fonts, TCollection_AsciiString(file.string().c_str()))) {
                        for (const Handle(Font_SystemFont) & font : fonts) {
                            manager.RegisterFont(font, Standard_False);
                        }
                    }
                },
                [](const std::string&) {});
        }
    }
    pending_ = std::move(failed);
    return pending_.empty();
}

std::vector<fs::path> userFontFolders()
{
    std::vector<fs::path> folders;
    const std::string home = environment("HOME");
    const fs::path dataHome = environment("XDG_DATA_HOME");
    if (dataHome.is_absolute()) {
        folders.push_back(dataHome / "fonts");
    } else if (!home.empty()) {
        folders.push_back(fs::path(home) / ".local" / "share" / "fonts");
    }
    if (!home.empty()) {
        const fs::path legacy = fs::path(home) / ".fonts";
        if (std::find(folders.begin(), folders.end(), legacy) == folders.end()) {
            folders.push_back(legacy);
        }
    }
    return folders;
}

bool registerUserFonts()
{
    static UserFontScan scan(userFontFolders());
    return scan.run(*Font_FontMgr::GetInstance());
}

void startFontManagerInBackground()
{
    FontManagerStart& start = fontManagerStart();
    const std::lock_guard<std::mutex> lock(start.mutex);
    if (start.started) {
        return;
    }
    start.started = true;
    // The kernel's signal handlers are set once, with their stack, on the thread that sets them:
    // that must be this one, which lives on, not the short-lived thread below.
    installKernelSignals();
    start.thread = std::thread([] {
        // A manager that failed to start is made again, with the same failure, by its first user.
        geometry::withKernelGuard([] { (void)Font_FontMgr::GetInstance(); }, [](const std::string&) {});
    });
}

void waitForFontManager()
{
    fontManagerStart().join();
}

Handle(Font_FontMgr) fontManager()
{
    waitForFontManager();
    if (!scanDone.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(scanMutex);
        if (!scanDone.load(std::memory_order_relaxed)) {
            static const bool aliased = [] {
                addArialAlias(*Font_FontMgr::GetInstance());
                return true;
            }();
            (void)aliased;
            if (registerUserFonts()) {
                scanDone.store(true, std::memory_order_release);
            }
        }
    }
    return Font_FontMgr::GetInstance();
}

bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(text::toLower(a[i]));
        const auto y = static_cast<unsigned char>(text::toLower(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    return a.size() < b.size();
}

std::vector<std::string> installedFontFamilies()
{
    const std::lock_guard<std::mutex> lock(fontMutex);
    TColStd_SequenceOfHAsciiString names;
    fontManager()->GetAvailableFontsNames(names);
    std::vector<std::string> families;
    families.reserve(static_cast<std::size_t>(names.Size()));
    for (const Handle(TCollection_HAsciiString) & name : names) {
        if (!name.IsNull()) {
            families.emplace_back(name->ToCString());
        }
    }
    std::stable_sort(families.begin(), families.end(),
                     [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

std::string chooseDefaultFamily(const std::vector<std::string>& families)
{
    for (const char* preferred : {"Arial", "Segoe UI", "DejaVu Sans", "Liberation Sans"}) {
        if (std::find(families.begin(), families.end(), preferred) != families.end()) {
            return preferred;
        }
    }
    return families.empty() ? std::string("Arial") : families.front();
}

std::string defaultFontFamily()
{
    return chooseDefaultFamily(installedFontFamilies());
}

Result<LoadedFont*> loadFont(const std::string& family, bool bold, bool italic)
{
    const int style = (bold ? 1 : 0) + (italic ? 2 : 0);
    std::string key = family;
    key += '\x1f';
    key += static_cast<char>('0' + style);
    auto& cache = fontCache();
    if (const auto it = cache.find(key); it != cache.end()) {
        return it->second.get();
    }
    const Handle(Font_FontMgr) manager = fontManager();
    // An empty name would match whatever font the manager lists first, and the kernel's names end
    // at a NUL byte; neither names an installed family.
    if (family.empty() || family.find('\0') != std::string::npos) {
        return Error{notInstalled(family)};
    }
    const auto aspect = static_cast<Font_FontAspect>(style);
    auto loaded = std::make_unique<LoadedFont>();
    const bool found = geometry::withKernelGuard(
        [&] {
            // Asked quietly first: a failed find inside the font's own initialisation would also
            // print a complaint on standard output, where an MCP server writes its replies.
            Font_FontAspect foundAspect = aspect;
            const TCollection_AsciiString name(family.c_str());
            if (manager->FindFont(name, Font_StrictLevel_Aliases, foundAspect, Standard_False).IsNull()) {
                return false;
            }
            loaded->font = new StdPrs_BRepFont();
            if (!loaded->font->FindAndInit(name, aspect, 100.0, Font_StrictLevel_Aliases)) {
                return false;
            }
            loaded->size = 100.0;
            loaded->ascender = loaded->font->Ascender();
            loaded->descender = loaded->font->Descender();
            return true;
        },
        [](const std::string&) { return false; });
    if (!found) {
        return Error{notInstalled(family)};
    }
    const TopoDS_Shape& letter = glyphShape(*loaded, U'H');
    Bnd_Box box;
    geometry::withKernelGuard(
        [&] {
            if (!letter.IsNull()) {
                BRepBndLib::Add(letter, box, Standard_True);
            }
        },
        [&](const std::string&) { box.SetVoid(); });
    if (letter.IsNull() || box.IsVoid()) {
        return Error{"The font '" + text::excerpt(family) + "' has no letter shapes."};
    }
    double xMin = 0.0, yMin = 0.0, zMin = 0.0, xMax = 0.0, yMax = 0.0, zMax = 0.0;
    box.Get(xMin, yMin, zMin, xMax, yMax, zMax);
    loaded->capHeight = yMax;
    LoadedFont* font = loaded.get();
    cache.emplace(std::move(key), std::move(loaded));
    return font;
}

const TopoDS_Shape& glyphShape(LoadedFont& font, char32_t character)
{
    if (const auto it = font.glyphs.find(character); it != font.glyphs.end()) {
        return it->second;
    }
    TopoDS_Shape shape;
    geometry::withKernelGuard(
        [&] {
            // A character the font lacks would otherwise be drawn as the font's placeholder box.
            if (font.font->FTFont()->HasSymbol(static_cast<Standard_Utf32Char>(character))) {
                shape = font.font->RenderGlyph(static_cast<Standard_Utf32Char>(character));
            }
        },
        [&](const std::string&) { shape.Nullify(); });
    return font.glyphs.emplace(character, std::move(shape)).first->second;
}

}  // namespace cad::geometry
