// The installed fonts sketch text is drawn in: the once-per-process scan of the user's own font
// folders, the family list, the default family, and fonts loaded as glyph outlines with their caches.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <Font_FontMgr.hxx>
#include <StdPrs_BRepFont.hxx>
#include <TopoDS_Shape.hxx>

#include "core/base/result.h"

namespace cad::geometry {

/// One family in one style, loaded for glyph outlines at size 100: one outline unit is a hundredth
/// of the font size. Lives until the process ends.
struct LoadedFont {
    Handle(StdPrs_BRepFont) font;             ///< the outline font, initialised at size 100
    double capHeight = 70.0;                  ///< top of "H" above the baseline, outline units
    double size = 100.0;                      ///< the size the font was loaded at
    double ascender = 80.0;                   ///< outline units above the baseline
    double descender = -20.0;                 ///< outline units, negative below the baseline
    std::map<char32_t, TopoDS_Shape> glyphs;  ///< outlines by character code; null where none
};

/// Held by the family list and for the whole of each text layout; the font, glyph and layout
/// caches are only used under it. Not recursive.
extern std::mutex fontMutex;

/// Starts the kernel's font manager on a thread of its own: its scan of the system's font folders
/// then runs while the program starts its window. Call at most once, from a program's start, before
/// anything reaches the kernel's font manager; fontManager and waitForFontManager wait for it.
void startFontManagerInBackground();

/// Waits until the font manager started by startFontManagerInBackground exists; at once when
/// none was started or it is done. Call before the kernel's own code (its text drawing) asks for
/// the font manager.
void waitForFontManager();

/// The process-wide font manager, after the user font scan has run. The first caller scans and
/// callers meanwhile wait; a folder whose listing failed part-way is scanned again by the next call.
/// "Arial" is an alias that loads Liberation Sans where Arial itself is not installed.
Handle(Font_FontMgr) fontManager();

/// The user's own font folders: $XDG_DATA_HOME/fonts (or ~/.local/share/fonts) and ~/.fonts.
std::vector<std::filesystem::path> userFontFolders();

/// The font files directly in a folder: regular files (or links to them) whose name ends in .ttf,
/// .otf or .ttc in any letter case, sorted. `complete` is false when listing failed part-way; a
/// folder that does not exist or cannot be opened gives an empty, complete listing.
struct FontFolderListing {
    std::vector<std::filesystem::path> files;
    bool complete = true;
};
FontFolderListing listFontFolder(const std::filesystem::path& folder);
using FontFolderLister = std::function<FontFolderListing(const std::filesystem::path&)>;

/// The extension of a file name in lower case ("" when none): from the last '.' on, except that a
/// name made only of dots, or a leading '.' with no other, has none.
std::string fontFileExtension(std::string_view fileName);

/// A scan of font folders that may take several runs: each run lists the folders still pending and
/// registers the fonts of their files with a font manager (never replacing a font it knows; files
/// it cannot read are skipped). A folder whose listing failed part-way is skipped and stays pending.
class UserFontScan {
public:
    explicit UserFontScan(std::vector<std::filesystem::path> folders) : pending_(std::move(folders)) {}

    /// Answers whether no folder is left pending.
    bool run(Font_FontMgr& manager, const FontFolderLister& list = listFontFolder);
    const std::vector<std::filesystem::path>& pending() const { return pending_; }

private:
    std::vector<std::filesystem::path> pending_;
};

/// The process's user font scan over userFontFolders (read at the first call): one more run,
/// answering whether it is complete. Called only by fontManager, under its lock.
bool registerUserFonts();

/// Byte-wise order after lower-casing ASCII letters; a prefix comes first.
bool lessIgnoringCase(std::string_view a, std::string_view b);

/// The family names of every font the manager knows, sorted ignoring case, without exact repeats.
/// Locks fontMutex.
std::vector<std::string> installedFontFamilies();

/// The first of "Arial", "Segoe UI", "DejaVu Sans", "Liberation Sans" in the list (exact spelling),
/// else the list's first family, else "Arial".
std::string chooseDefaultFamily(const std::vector<std::string>& families);

/// chooseDefaultFamily of the installed families: the family a text gets when none is given.
std::string defaultFontFamily();

/// The cached font for the family and style, loaded on first use; the pointer stays valid for the
/// life of the process. Errors: "The font '<family>' isn't installed.", "The font '<family>' has
/// no letter shapes." (never cached). Call only while holding fontMutex.
Result<LoadedFont*> loadFont(const std::string& family, bool bold, bool italic);

/// The outline of one character at size 100, rendered at most once per font; null when the font
/// has none. Call only while holding fontMutex.
const TopoDS_Shape& glyphShape(LoadedFont& font, char32_t character);

}  // namespace cad::geometry
