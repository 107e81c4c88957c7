// The drawings of the icon set: one SVG fragment per name on a 24 x 24 canvas, stroked by the
// document template (round caps and joins, width 1.75) in "currentColor", with translucent fills
// and lower opacity for secondary lines. Fixed colours stay the same in every mode and state.
#include <array>
#include <utility>

#include "app/chrome/icon.h"

namespace cad::ui {
namespace {

// Repeated pieces: the isometric cube's outline and inner edges, the floppy disk, a tray.
#define KCAD_CUBE "M12 3.5 19.5 7.5v9L12 20.5l-7.5-4v-9zM4.5 7.5 12 11.5l7.5-4M12 11.5v9"
#define KCAD_DISK                                                                                        \
    "<path d=\"M5 4h11l3 3v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1z\"/><path d=\"M8 4v4h7V4\" opacity=\".6\"/>" \
    "<rect x=\"8\" y=\"13\" width=\"8\" height=\"5\" rx=\".5\" opacity=\".6\"/>"
#define KCAD_TRAY "<path d=\"M4 14.5V19a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-4.5\"/>"
#define KCAD_DOT(x, y) "<circle cx=\"" #x "\" cy=\"" #y "\" r=\"1.1\" fill=\"currentColor\" stroke=\"none\"/>"
#define KCAD_CLOUD KCAD_DOT(6, 5) KCAD_DOT(9.5, 3.5) KCAD_DOT(13, 5) KCAD_DOT(16.5, 3.8) KCAD_DOT(19, 6)

using Entry = std::pair<const char*, const char*>;

// clang-format off
constexpr std::array<Entry, 141> kIcons{{
    {"setup", R"(<path d="M4 10h12v10H4z" fill="currentColor" fill-opacity=".15"/><path d="M4 10l4-4h12l-4 4M20 6v10l-4 4" opacity=".55"/><path d="M4 20v-3.5M4 20h3.5"/><circle cx="4" cy="20" r="1.4" fill="currentColor"/>)"},
    {"facing", R"(<rect x="3.5" y="15" width="17" height="5" rx="1" fill="currentColor" fill-opacity=".18"/><path d="M5 4.5h14V8H5v3.5h14" opacity=".65"/>)"},
    {"pocket", R"(<rect x="3.5" y="4.5" width="17" height="15" rx="1.5"/><rect x="7.5" y="8.5" width="9" height="7" rx="2" fill="currentColor" fill-opacity=".25"/>)"},
    {"adaptive", R"(<path d="M12 12a1.75 1.75 0 0 1 3.5 0 3.5 3.5 0 0 1-7 0 5.25 5.25 0 0 1 10.5 0 7 7 0 0 1-14 0"/>)"},
    {"contour", R"(<path d="M8 9h8l2 3v4H6v-4z" fill="currentColor" fill-opacity=".2"/><path d="M7 5h10l5 6.5V20H2v-8.5z" opacity=".6"/>)"},
    {"trace", R"(<path d="M4 18c3-9 6 1 9-6s5-6 7-4" /><circle cx="4" cy="18" r="1.6" fill="currentColor"/><circle cx="20" cy="8" r="1.6" opacity=".6"/>)"},
    {"bore", R"(<circle cx="12" cy="12" r="8" fill="currentColor" fill-opacity=".12" opacity=".55"/><path d="M12 7a5 5 0 1 1-5 5"/><path d="M5 14l2-2 2 2"/>)"},
    {"thread_mill", R"(<path d="M10.5 3v7.5M13.5 3v7.5"/><path d="M6.5 13 12 10.5l5.5 2.5-5.5 2.5z" fill="currentColor" fill-opacity=".25"/><path d="M4.5 19.5c3-2 12-2 15 0M4.5 17c3 2 12 2 15 0" opacity=".55"/>)"},
    {"vcarve", R"(<path d="M3 11h5.5l3.5 7 3.5-7H21"/><path d="M10 3h4v3l-2 4-2-4z" fill="currentColor" fill-opacity=".25"/>)"},
    {"stop", R"(<path d="M8.5 3.5h7l5 5v7l-5 5h-7l-5-5v-7z" fill="currentColor" fill-opacity=".15"/><path d="M10 9v6M14 9v6"/>)"},
    {"drilling", R"(<path d="M9.5 3h5v9l-2.5 4-2.5-4z" fill="currentColor" fill-opacity=".2"/><path d="M9.5 6.5l5 2M9.5 9.5l5 2" opacity=".55"/><path d="M4 20.5h16" opacity=".6"/>)"},
    {"post", R"(<path d="M6 3.5h8.5l4 4v13H6z" fill="currentColor" fill-opacity=".12"/><path d="M14.5 3.5v4h4" opacity=".6"/><path d="m9 11 2.5 2L9 15M13 16h3"/>)"},
    {"tools", R"(<path d="M9.5 3h5v5.5h-5z" fill="currentColor" fill-opacity=".2"/><path d="M9 8.5h6v9.5a3 3 0 0 1-6 0z"/><path d="M9 12l6-2M9 15.5l6-2" opacity=".6"/>)"},
    {"machine", R"(<path d="M3.5 20.5h17"/><path d="M5.5 20.5v-15h13v15"/><path d="M5.5 8.5h13" opacity=".55"/><path d="M10.5 8.5h3v4l-1.5 2-1.5-2z" fill="currentColor" fill-opacity=".25"/><rect x="8" y="17" width="8" height="3.5" fill="currentColor" fill-opacity=".2" opacity=".6"/>)"},
    {"plane", R"(<path d="M7.5 5.5h13L16.5 18.5h-13z" fill="currentColor" fill-opacity=".18"/>)"},
    {"revolve", R"(<path d="M12 3v18" stroke-dasharray="2 2" opacity=".55"/><path d="M19.5 12c0 2.2-3.4 4-7.5 4s-7.5-1.8-7.5-4 3.4-4 7.5-4"/><path d="m10 6 2 2-2 2"/>)"},
    {"sweep", R"(<path d="M4.5 16c.5-6.5 5.5-11 12.5-11.5M8.5 20c.3-4.6 3.8-8.3 8.5-8.6" opacity=".6"/><ellipse cx="17.5" cy="8" rx="1.8" ry="3.6" fill="currentColor" fill-opacity=".25"/><ellipse cx="6.5" cy="18" rx="2.3" ry="2" />)"},
    {"loft", R"(<ellipse cx="12" cy="5.5" rx="4" ry="1.8"/><path d="M12 14.5l8 3.5-8 3.5-8-3.5z" fill="currentColor" fill-opacity=".22"/><path d="M8 5.5 4 18M16 5.5 20 18" opacity=".6"/>)"},
    {"pattern-rect", R"(<rect x="4" y="4" width="6" height="6" rx="1" fill="currentColor" fill-opacity=".25"/><rect x="14" y="4" width="6" height="6" rx="1" opacity=".6"/><rect x="4" y="14" width="6" height="6" rx="1" opacity=".6"/><rect x="14" y="14" width="6" height="6" rx="1" opacity=".6"/>)"},
    {"pattern-circ", R"(<circle cx="19" cy="12" r="2" fill="currentColor" fill-opacity=".3"/><circle cx="15.5" cy="18.06" r="2" opacity=".6"/><circle cx="8.5" cy="18.06" r="2" opacity=".6"/><circle cx="5" cy="12" r="2" opacity=".6"/><circle cx="8.5" cy="5.94" r="2" opacity=".6"/><circle cx="15.5" cy="5.94" r="2" opacity=".6"/><circle cx="12" cy="12" r=".9" fill="currentColor"/>)"},
    {"pattern-path", R"(<path d="M4 18c4-10 12 2 16-8" stroke-dasharray="1.5 2.5" opacity=".5"/><rect x="2.5" y="16.5" width="3" height="3" rx=".5" fill="currentColor" fill-opacity=".3"/><rect x="10.5" y="12.5" width="3" height="3" rx=".5"/><rect x="18.5" y="8.5" width="3" height="3" rx=".5"/>)"},
    {"mirror3d", R"(<path d="M12 3v18" stroke-dasharray="2 2" opacity=".55"/><path d="M9.5 6.5 4 9v9l5.5-2.5z" fill="currentColor" fill-opacity=".25"/><path d="M14.5 6.5 20 9v9l-5.5-2.5z" opacity=".6"/>)"},
    {"project", R"(<path d="M3.5 19 7 15.5h13.5L17 19z" fill="currentColor" fill-opacity=".18"/><circle cx="12" cy="6" r="2.5"/><path d="M12 9.5v6" opacity=".6"/><path d="m10 13.5 2 2 2-2"/>)"},
    {"import", KCAD_TRAY R"(<path d="M12 4v11M7.5 10.5 12 15l4.5-4.5"/>)"},
    {"export", KCAD_TRAY R"(<path d="M12 15V4M7.5 8.5 12 4l4.5 4.5"/>)"},
    {"component", R"(<path d="M3.5 7.5v-4h4M16.5 3.5h4v4M20.5 16.5v4h-4M7.5 20.5h-4v-4" opacity=".6"/><path d="M12 7 16.5 9.5v5L12 17l-4.5-2.5v-5z" fill="currentColor" fill-opacity=".22"/><path d="M7.5 9.5 12 12l4.5-2.5M12 12v5"/>)"},
    {"instance", R"(<rect x="8.5" y="3.5" width="12" height="12" rx="1.5" opacity=".55"/><rect x="3.5" y="8.5" width="12" height="12" rx="1.5" fill="currentColor" fill-opacity=".2"/>)"},
    {"connection", R"(<rect x="3.5" y="12" width="7" height="8.5" rx="1" fill="currentColor" fill-opacity=".2"/><rect x="13.5" y="3.5" width="7" height="8.5" rx="1" opacity=".6"/><path d="M10.5 14.5 13.5 9.5" opacity=".6"/><circle cx="12" cy="12" r="2.2" fill="currentColor"/>)"},
    {"link", R"(<path d="M10 14a3.5 3.5 0 0 0 5 0l3-3a3.5 3.5 0 0 0-5-5l-1 1"/><path d="M14 10a3.5 3.5 0 0 0-5 0l-3 3a3.5 3.5 0 0 0 5 5l1-1"/>)"},
    {"move", R"(<path d="M12 3.5v17M3.5 12h17" opacity=".6"/><path d="m9.5 6 2.5-2.5L14.5 6M9.5 18l2.5 2.5 2.5-2.5M6 9.5 3.5 12 6 14.5M18 9.5l2.5 2.5-2.5 2.5"/>)"},
    {"axis", R"(<path d="M4.5 19.5 18 6" stroke-dasharray="3 2.2"/><path d="M12.5 5.5h6v6"/><circle cx="4.5" cy="19.5" r="1.3" fill="currentColor"/>)"},
    {"save", KCAD_DISK},
    {"save-modified", R"(<path d="M5 4h11l3 3v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1z"/><path d="M8 4v4h7V4" opacity=".6"/><rect x="8" y="13" width="8" height="5" rx=".5" opacity=".6"/><circle cx="19.5" cy="4.5" r="3.2" fill="#05aa3d" stroke="#0d1014" stroke-width="1.5"/>)"},
    {"collapse-left", R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><path d="M9 4.5v15" opacity=".55"/><path d="m16 9-3 3 3 3"/>)"},
    {"expand-right", R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><path d="M9 4.5v15" opacity=".55"/><path d="m13 9 3 3-3 3"/>)"},
    {"book", R"(<path d="M12 6.5c-2-1.5-5-2-8.5-1.5v13c3.5-.5 6.5 0 8.5 1.5 2-1.5 5-2 8.5-1.5V5c-3.5-.5-6.5 0-8.5 1.5z" fill="currentColor" fill-opacity=".12"/><path d="M12 6.5v13" opacity=".6"/>)"},
    {"tutorial", R"(<path d="M2.5 9.5 12 5l9.5 4.5L12 14z" fill="currentColor" fill-opacity=".2"/><path d="M6.5 11.5V16c0 1.5 2.5 3 5.5 3s5.5-1.5 5.5-3v-4.5"/><path d="M21.5 9.5v5" opacity=".6"/>)"},
    {"bug", R"(<rect x="8" y="8" width="8" height="12" rx="4" fill="currentColor" fill-opacity=".2"/><path d="M9.5 8a2.5 2.5 0 0 1 5 0"/><path d="M4.5 11.5H8M16 11.5h3.5M4.5 15.5H8M16 15.5h3.5M5.5 19.5 8 18M18.5 19.5 16 18M9 4l1 1.5M15 4l-1 1.5" opacity=".7"/><path d="M12 11v8" opacity=".5"/>)"},
    {"undo", R"(<path d="M9 14 4.5 9.5 9 5"/><path d="M4.5 9.5H15a4.5 4.5 0 0 1 0 9h-3"/>)"},
    {"redo", R"(<path d="m15 14 4.5-4.5L15 5"/><path d="M19.5 9.5H9a4.5 4.5 0 0 0 0 9h3"/>)"},
    {"box", R"(<path d="M12 3.5 19.5 7.5 12 11.5 4.5 7.5z" fill="currentColor" fill-opacity=".25" stroke="none"/><path d="M12 3.5 19.5 7.5v9L12 20.5l-7.5-4v-9z"/><path d="M4.5 7.5 12 11.5l7.5-4M12 11.5v9" opacity=".6"/>)"},
    {"sketch", R"(<path d="M15 4.5l4.5 4.5L10 18.5H5.5V14z" fill="currentColor" fill-opacity=".15"/><path d="M12.5 7l4.5 4.5" opacity=".6"/><path d="M4 20.5h16" opacity=".45" stroke-dasharray="2 2"/>)"},
    {"trash", R"(<path d="M4.5 6.5h15M9.5 6.5v-2h5v2"/><path d="M6.5 6.5l1 13a1 1 0 0 0 1 1h7a1 1 0 0 0 1-1l1-13" fill="currentColor" fill-opacity=".12"/><path d="M10 10.5v6M14 10.5v6" opacity=".6"/>)"},
    {"fit", R"(<circle cx="12" cy="12" r="7" stroke-dasharray="2 1.6" opacity=".6"/><circle cx="12" cy="5" r=".9" fill="currentColor"/><circle cx="18.5" cy="10" r=".9" fill="currentColor"/><circle cx="16" cy="17.5" r=".9" fill="currentColor"/><circle cx="7.5" cy="17.5" r=".9" fill="currentColor"/><circle cx="5.5" cy="10" r=".9" fill="currentColor"/>)"},
    {"face", R"(<path d="M4.5 7.5 12 11.5v9l-7.5-4z" fill="currentColor" fill-opacity=".45"/><path d=")" KCAD_CUBE R"(" opacity=".5"/>)"},
    {"edge", R"(<path d=")" KCAD_CUBE R"(" opacity=".45"/><path d="M12 11.5v9" stroke-width="2.75"/>)"},
    {"vertex", R"(<path d=")" KCAD_CUBE R"(" opacity=".45"/><circle cx="12" cy="11.5" r="2.6" fill="currentColor"/>)"},
    {"menu", R"(<path d="M4.5 7h15M4.5 12h15M4.5 17h15"/>)"},
    {"layers", R"(<path d="M12 4 20.5 8.5 12 13 3.5 8.5z" fill="currentColor" fill-opacity=".2"/><path d="m3.5 12.5 8.5 4.5 8.5-4.5" opacity=".7"/><path d="m3.5 16.5 8.5 4.5 8.5-4.5" opacity=".45"/>)"},
    {"terminal", R"(<rect x="3.5" y="5" width="17" height="14" rx="2"/><path d="m7.5 10 2.5 2-2.5 2M12.5 15h4"/>)"},
    {"home", R"(<path d="M4 11.5 12 4.5l8 7"/><path d="M6.5 9.5v10h11v-10" fill="currentColor" fill-opacity=".12"/><path d="M10 19.5v-5h4v5" opacity=".6"/>)"},
    {"roll-left", R"(<path d="M7 7.5a7 7 0 1 1-1.6 7.4"/><path d="M7 3.5v4h4"/>)"},
    {"roll-right", R"(<path d="M17 7.5a7 7 0 1 0 1.6 7.4"/><path d="M17 3.5v4h-4"/>)"},
    {"caret-up", R"(<path d="M7.5 14.5 12 9.5l4.5 5z" fill="currentColor"/>)"},
    {"caret-down", R"(<path d="M7.5 9.5 12 14.5l4.5-5z" fill="currentColor"/>)"},
    {"caret-left", R"(<path d="M14.5 7.5 9.5 12l5 4.5z" fill="currentColor"/>)"},
    {"caret-right", R"(<path d="M9.5 7.5 14.5 12l-5 4.5z" fill="currentColor"/>)"},
    {"chevron-down", R"(<path d="m6.5 9.5 5.5 5.5 5.5-5.5"/>)"},
    {"chevron-up", R"(<path d="m6.5 14.5 5.5-5.5 5.5 5.5"/>)"},
    {"body", R"(<path d="M12 3.5 19.5 7.75v8.5L12 20.5l-7.5-4.25v-8.5z" fill="currentColor" fill-opacity=".18"/><path d="M12 12l7.5-4.25M12 12 4.5 7.75M12 12v8.5"/>)"},
    {"folder", R"(<path d="M3.5 7A1.5 1.5 0 0 1 5 5.5h4l2 2h8A1.5 1.5 0 0 1 20.5 9v8.5A1.5 1.5 0 0 1 19 19H5a1.5 1.5 0 0 1-1.5-1.5z" fill="currentColor" fill-opacity=".15"/>)"},
    {"line", R"(<path d="M6 18 18 6"/><circle cx="6" cy="18" r="1.8" fill="currentColor"/><circle cx="18" cy="6" r="1.8" fill="currentColor"/>)"},
    {"rectangle", R"(<rect x="4.5" y="6.5" width="15" height="11" rx=".5"/><circle cx="4.5" cy="6.5" r="1.6" fill="currentColor"/><circle cx="19.5" cy="17.5" r="1.6" fill="currentColor"/>)"},
    {"rectangle-center", R"(<rect x="4.5" y="6.5" width="15" height="11" rx=".5"/><path d="M12 12l7.5 5.5" stroke-dasharray="1.5 2" opacity=".6"/><circle cx="12" cy="12" r="1.6" fill="currentColor"/><circle cx="19.5" cy="17.5" r="1.6" fill="currentColor"/>)"},
    {"circle", R"(<circle cx="12" cy="12" r="7.5"/><path d="M12 12h7.5" stroke-dasharray="1.5 1.5" opacity=".55"/><circle cx="12" cy="12" r="1.4" fill="currentColor"/>)"},
    {"select", R"(<path d="M6.5 3.5v15l4-3.5 2.8 6 2.4-1.1-2.8-5.9h5.6z" fill="currentColor" fill-opacity=".2"/>)"},
    {"fillet", R"(<path d="M5 19.5V12a7 7 0 0 1 7-7h7.5"/><path d="M5 10V5h5" stroke-dasharray="1.5 1.8" opacity=".5"/>)"},
    {"chamfer", R"(<path d="M5 19.5V11l6-6h8.5"/><path d="M5 10V5h5" stroke-dasharray="1.5 1.8" opacity=".5"/>)"},
    {"eye", R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3" fill="currentColor" fill-opacity=".3"/>)"},
    {"eye-off", R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z" opacity=".5"/><circle cx="12" cy="12" r="3" opacity=".5"/><path d="M4 4l16 16"/>)"},
    {"search", R"(<circle cx="10.5" cy="10.5" r="6" fill="currentColor" fill-opacity=".12"/><path d="m15 15 5 5"/>)"},
    {"point", R"(<circle cx="12" cy="12" r="2.5" fill="currentColor"/><path d="M12 4v4M12 16v4M4 12h4M16 12h4" opacity=".55"/>)"},
    {"arc", R"(<path d="M5 17a8 8 0 0 1 14 0"/><circle cx="5" cy="17" r="1.6" fill="currentColor"/><circle cx="19" cy="17" r="1.6" fill="currentColor"/><circle cx="12" cy="13.1" r="1.4" fill="currentColor" opacity=".6"/>)"},
    {"arc-center", R"(<path d="M17 17A10 10 0 0 0 7 7"/><path d="M7 17h10M7 17V7" stroke-dasharray="1.5 2" opacity=".5"/><circle cx="7" cy="17" r="1.6" fill="currentColor"/>)"},
    {"polygon", R"(<path d="M20 12 16 18.9H8L4 12l4-6.9h8z" fill="currentColor" fill-opacity=".12"/>)"},
    {"spline", R"(<path d="M4 17 9 4.5 15 19.5 20 7" stroke-dasharray="1.5 2" opacity=".45"/><path d="M4 17c3-9 6-9 8-5s5 4 8-5"/><circle cx="4" cy="17" r="1.5" fill="currentColor"/><circle cx="20" cy="7" r="1.5" fill="currentColor"/>)"},
    {"slot", R"(<rect x="3.5" y="8" width="17" height="8" rx="4"/><path d="M7.5 12h9" stroke-dasharray="1.5 1.5" opacity=".5"/><circle cx="7.5" cy="12" r="1.1" fill="currentColor"/><circle cx="16.5" cy="12" r="1.1" fill="currentColor"/>)"},
    {"dimension", R"(<path d="M4 6v12M20 6v12" opacity=".6"/><path d="M4 12h16"/><path d="m7 9.5-3 2.5 3 2.5M17 9.5l3 2.5-3 2.5"/>)"},
    {"fix", R"(<rect x="5.5" y="10.5" width="13" height="9.5" rx="1.5" fill="currentColor" fill-opacity=".2"/><path d="M8.5 10.5V8a3.5 3.5 0 0 1 7 0v2.5"/>)"},
    {"coincident", R"(<path d="M4 19.5 12 11l8-6" opacity=".6"/><circle cx="12" cy="11" r="3" fill="currentColor" fill-opacity=".3"/><circle cx="12" cy="11" r="1" fill="currentColor"/>)"},
    {"horizontal", R"(<path d="M5 16.5h14"/><circle cx="5" cy="16.5" r="1.5" fill="currentColor"/><circle cx="19" cy="16.5" r="1.5" fill="currentColor"/><path d="M9 5v6M15 5v6M9 8h6" opacity=".6"/>)"},
    {"vertical", R"(<path d="M7.5 5v14"/><circle cx="7.5" cy="5" r="1.5" fill="currentColor"/><circle cx="7.5" cy="19" r="1.5" fill="currentColor"/><path d="m12.5 8 3 7.5 3-7.5" opacity=".6"/>)"},
    {"parallel", R"(<path d="M5 17 13 5M11 19l8-12"/>)"},
    {"perpendicular", R"(<path d="M5 19.5h14M12 19.5V5"/><path d="M12 16h3.5v3.5" opacity=".6"/>)"},
    {"tangent", R"(<circle cx="10" cy="13.5" r="5.5"/><path d="M3 8h18" opacity=".7"/><circle cx="10" cy="8" r="1.4" fill="currentColor"/>)"},
    {"equal", R"(<path d="M5.5 9.5h13M5.5 14.5h13"/>)"},
    {"concentric", R"(<circle cx="12" cy="12" r="8"/><circle cx="12" cy="12" r="4" opacity=".7"/><circle cx="12" cy="12" r="1" fill="currentColor"/>)"},
    {"midpoint", R"(<path d="M4 17 20 7" opacity=".7"/><path d="M12 9.2 14.6 14h-5.2z" fill="currentColor"/><circle cx="4" cy="17" r="1.3" fill="currentColor"/><circle cx="20" cy="7" r="1.3" fill="currentColor"/>)"},
    {"collinear", R"(<path d="M3.5 18.5 9 14M15 9.5l5.5-4.5"/><path d="M9 14l6-4.5" stroke-dasharray="1.5 2" opacity=".5"/>)"},
    {"symmetric", R"(<path d="M12 3.5v17" stroke-dasharray="2 2" opacity=".55"/><circle cx="6.5" cy="12" r="2" fill="currentColor"/><circle cx="17.5" cy="12" r="2" fill="currentColor"/>)"},
    {"construction", R"(<path d="M5 19 19 5" stroke-dasharray="2.5 2.5"/><circle cx="5" cy="19" r="1.4" fill="currentColor"/><circle cx="19" cy="5" r="1.4" fill="currentColor"/>)"},
    {"extrude", R"(<path d="M3.5 18 8 14.5h12.5L16 18z" fill="currentColor" fill-opacity=".25"/><path d="M12 14.5V4M8.5 7.5 12 4l3.5 3.5"/>)"},
    {"flip", R"(<path d="M7.5 4v16M4.5 7l3-3 3 3M16.5 20V4M13.5 17l3 3 3-3"/>)"},
    {"shell", R"(<path d="M4 7.5h16v11.5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1z" fill="currentColor" fill-opacity=".2"/><path d="M7.5 7.5v9h9v-9"/>)"},
    {"text", R"(<path d="M5.5 7V5h13v2M12 5v14M9.5 19h5"/>)"},
    {"outlines", R"(<path d="M4 20 10.5 4h3L20 20h-3.2l-1.6-4.2H8.8L7.2 20zM9.9 12.9h4.2L12 7.3z"/>)"},
    {"trim", R"(<circle cx="6.5" cy="7" r="2.5"/><circle cx="6.5" cy="17" r="2.5"/><path d="M8.6 8.4 20 17M8.6 15.6 20 7"/>)"},
    {"extend", R"(<path d="M20 4v16" opacity=".6"/><path d="M4 12h7"/><path d="M11 12h5.5" stroke-dasharray="1.5 2"/><path d="m14 9 3 3-3 3"/>)"},
    {"offset", R"(<path d="M4 14c4 0 5-8 10-8h6"/><path d="M4 19.5c6 0 7-8 12-8h4" opacity=".55"/>)"},
    {"mirror", R"(<path d="M12 3v18" stroke-dasharray="2 2" opacity=".55"/><path d="M9.5 6v12H4z" fill="currentColor" fill-opacity=".25"/><path d="M14.5 6v12H20z" opacity=".6"/>)"},
    {"footprint", R"(<rect x="7.5" y="5.5" width="9" height="13" rx="1" fill="currentColor" fill-opacity=".15" opacity=".6"/><path d="M3.5 8.5h2.5M3.5 12h2.5M3.5 15.5h2.5M18 8.5h2.5M18 12h2.5M18 15.5h2.5" stroke-width="2.25"/>)"},
    {"hole", R"(<circle cx="12" cy="12" r="7.5" fill="currentColor" fill-opacity=".15"/><circle cx="12" cy="12" r="3.5"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3" opacity=".55"/>)"},
    {"thread", R"(<path d="M7.5 3.5h9v3h-9z" fill="currentColor" fill-opacity=".25"/><path d="M9.5 6.5v14h5v-14"/><path d="M9.5 10.5l5-2M9.5 14l5-2M9.5 17.5l5-2" opacity=".6"/>)"},
    {"parameters", R"(<path d="M4 7h16M4 12h16M4 17h16" opacity=".45"/><circle cx="9" cy="7" r="2" fill="currentColor"/><circle cx="15" cy="12" r="2" fill="currentColor"/><circle cx="7" cy="17" r="2" fill="currentColor"/>)"},
    {"flat", R"(<path d="M3.5 15 9 10h11.5L15 15z" fill="currentColor" fill-opacity=".2"/><path d="M3.5 15v2h11.5l5.5-5V10" opacity=".6"/>)"},
    {"sheet-flange", R"(<path d="M4 19.5h9a6.5 6.5 0 0 0 6.5-6.5V4.5H16V13a3 3 0 0 1-3 3H4z" fill="currentColor" fill-opacity=".2"/>)"},
    {"edge-flange", R"(<path d="M3.5 18.5 8 15h12.5L16 18.5z" fill="currentColor" fill-opacity=".2"/><path d="M8 15V6.5h12.5V15" opacity=".7"/><path d="M16 18.5v-8.5l4.5-3.5" opacity=".45"/>)"},
    {"flat-pattern", R"(<path d="M9 3.5h6v5h5.5v7H15v5H9v-5H3.5v-7H9z" fill="currentColor" fill-opacity=".15"/><path d="M9 8.5h6v7H9z" stroke-dasharray="1.5 1.5" opacity=".6"/>)"},
    {"sheet-rules", R"(<path d="M3.5 10h17v3.5h-17z" fill="currentColor" fill-opacity=".22"/><path d="M12 3.5V8M12 15.5v5M10 6l2 2 2-2M10 18l2-2 2 2" opacity=".65"/>)"},
    {"hem", R"(<path d="M20.5 6H8.5a5 5 0 0 0 0 10H17v-3H8.5a2 2 0 0 1 0-4h12z" fill="currentColor" fill-opacity=".2"/>)"},
    {"origin", R"(<path d="M12 13V4M12 13l7.5 4.5M12 13l-7.5 4.5"/><circle cx="12" cy="13" r="2" fill="currentColor"/>)"},
    {"nest", R"(<rect x="3.5" y="4.5" width="17" height="15" rx="1" opacity=".55"/><rect x="6" y="7" width="5.5" height="5.5" rx=".5" fill="currentColor" fill-opacity=".25"/><circle cx="16" cy="9.75" r="2.75" fill="currentColor" fill-opacity=".25"/><path d="M6 14.5h12V17H6z" fill="currentColor" fill-opacity=".25"/>)"},
    {"appearance", R"(<path d="M12 3.5a8.5 8.5 0 1 0 0 17c1.4 0 2-1 1.5-2.2-.6-1.4.2-2.8 1.8-2.8H18a2.5 2.5 0 0 0 2.5-2.5c0-5.5-3.8-9.5-8.5-9.5z" fill="currentColor" fill-opacity=".15"/><circle cx="8" cy="10.5" r="1.3" fill="currentColor"/><circle cx="12" cy="7.5" r="1.3" fill="currentColor"/><circle cx="16" cy="10" r="1.3" fill="currentColor"/>)"},
    {"material", R"(<circle cx="12" cy="12" r="8" fill="currentColor" fill-opacity=".18"/><ellipse cx="12" cy="12" rx="8" ry="3" opacity=".45"/><path d="M8 9a4.5 4.5 0 0 1 4-2.5" opacity=".75"/>)"},
    {"canvas", R"(<rect x="3.5" y="5" width="17" height="14" rx="1.5"/><path d="m3.5 16 5-5 4 4 2.5-2.5 5.5 5" opacity=".7"/><circle cx="15.5" cy="9" r="1.5" fill="currentColor"/>)"},
    {"combine", R"(<circle cx="9" cy="12" r="5.5" fill="currentColor" fill-opacity=".18"/><circle cx="15" cy="12" r="5.5" fill="currentColor" fill-opacity=".18"/>)"},
    {"split", R"(<path d="M4.5 5.5H11l-2.5 13h-4z" fill="currentColor" fill-opacity=".22"/><path d="M14 5.5h5.5v13h-8z" fill="currentColor" fill-opacity=".22"/>)"},
    {"delete-face", R"(<path d=")" KCAD_CUBE R"(" opacity=".45"/><path d="M12 11.5 19.5 7.5v9L12 20.5z" stroke-dasharray="1.5 1.5"/><path d="M14 12.5l3.5 3.5M17.5 12.5 14 16"/>)"},
    {"history", R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3"/><path d="M4.5 4.5v3.5H8"/><path d="M12 8v4l2.8 1.8"/>)"},
    {"section", R"(<path d=")" KCAD_CUBE R"(" opacity=".5"/><path d="M2.5 14.5 7 11.5h14.5l-4.5 3z" fill="currentColor" fill-opacity=".35"/>)"},
    {"scan", R"(<path d="M4 8.5v-3a1 1 0 0 1 1-1h3M16 4.5h3a1 1 0 0 1 1 1v3M20 15.5v3a1 1 0 0 1-1 1h-3M8 19.5H5a1 1 0 0 1-1-1v-3"/><path d="M3 12h18" opacity=".7"/>)"},
    {"scan-import", KCAD_TRAY R"(<path d="M12 9v7M9 13l3 3 3-3"/>)" KCAD_CLOUD},
    {"scan-clean", R"(<path d="M3.5 19 9 8l5.5 11zM6.2 13.5h5.6M9 19l-2.8-5.5M9 19l2.8-5.5" opacity=".55"/><path d="M18 3.5v6M15 6.5h6M16.5 13v3M15 14.5h3"/>)"},
    {"fill-holes", R"(<path d="M3.5 5.5h17v13h-17zM3.5 12h4M16.5 12h4M12 5.5v3M12 15.5v3" opacity=".55"/><path d="M9 8.5h6l1.5 3.5-1.5 3.5H9L7.5 12z" fill="currentColor" fill-opacity=".4"/>)"},
    {"smooth", R"(<path d="M3 15l2-7 2.5 9 2.5-7" opacity=".55"/><path d="M10 10c3 0 3.5 5.5 6.5 5.5 2 0 3.5-1.5 4.5-3"/>)"},
    {"reduce", R"(<path d="M2.5 18 6.75 6 11 18zM4.6 12h4.3M6.75 18l-2.1-6M6.75 18l2.1-6" opacity=".55"/><path d="M13 18l4.25-12L21.5 18z" fill="currentColor" fill-opacity=".18"/>)"},
    {"regions", R"(<path d="M12 12V4a8 8 0 0 1 6.93 12z" fill="currentColor" fill-opacity=".45"/><path d="M12 12l6.93 4A8 8 0 0 1 5.07 16z" fill="currentColor" fill-opacity=".18"/><circle cx="12" cy="12" r="8"/><path d="M12 12 5.07 16" opacity=".6"/>)"},
    {"fit-plane", R"(<path d="M3.5 17 8 13h12.5L16 17z" fill="currentColor" fill-opacity=".2"/>)" KCAD_DOT(7, 9) KCAD_DOT(11, 7) KCAD_DOT(15, 9.5) KCAD_DOT(18, 7)},
    {"fit-cylinder", R"(<ellipse cx="12" cy="6.5" rx="5" ry="2" fill="currentColor" fill-opacity=".2"/><path d="M7 6.5v11c0 1.1 2.2 2 5 2s5-.9 5-2v-11"/>)" KCAD_DOT(3.5, 9) KCAD_DOT(4, 14.5) KCAD_DOT(20.5, 11) KCAD_DOT(20, 17)},
    {"fit-cone", R"(<path d="M12 4 6.5 17.5M12 4l5.5 13.5"/><ellipse cx="12" cy="17.5" rx="5.5" ry="2" fill="currentColor" fill-opacity=".2"/>)" KCAD_DOT(5, 9) KCAD_DOT(19, 9) KCAD_DOT(3.5, 14) KCAD_DOT(20.5, 14)},
    {"fit-sphere", R"(<circle cx="12" cy="12" r="6.5" fill="currentColor" fill-opacity=".15"/><ellipse cx="12" cy="12" rx="6.5" ry="2.3" opacity=".5"/>)" KCAD_DOT(4, 5) KCAD_DOT(20, 6) KCAD_DOT(3.5, 17) KCAD_DOT(20.5, 19)},
    {"align", R"(<path d="M4 3.5v17" opacity=".6"/><rect x="7" y="6" width="12" height="4.5" rx="1" fill="currentColor" fill-opacity=".25"/><rect x="7" y="13.5" width="7.5" height="4.5" rx="1" fill="currentColor" fill-opacity=".25"/>)"},
    {"move-scan", KCAD_DOT(9, 10) KCAD_DOT(12, 8.5) KCAD_DOT(15, 10) KCAD_DOT(10.5, 13.5) KCAD_DOT(13.5, 13.5) R"(<path d="m9.5 5 2.5-2.5L14.5 5M9.5 19l2.5 2.5 2.5-2.5M5 9.5 2.5 12 5 14.5M19 9.5l2.5 2.5-2.5 2.5" opacity=".7"/>)"},
    {"section-sketch", R"(<path d="M4 19.5c0-8 3.5-15 8-15s8 7 8 15" opacity=".5"/><path d="M2.5 12.5h19" stroke-dasharray="2 2" opacity=".6"/><ellipse cx="12" cy="12.5" rx="6.5" ry="2.2" fill="currentColor" fill-opacity=".2"/>)"},
    {"outline-sketch", R"(<path d="M8 9.5l4 2.5 4-3M12 12v6" opacity=".45"/><path d="M5 8l6-4 8 2.5 1 7.5-6 5.5-8.5-2z"/>)"},
    {"deviation", R"(<path d="M4 14c3-5 5-5 8 0s5 5 8 0" opacity=".5"/><rect x="5" y="17" width="3" height="3" fill="#3b82f6" stroke="none"/><rect x="10.5" y="17" width="3" height="3" fill="#22c55e" stroke="none"/><rect x="16" y="17" width="3" height="3" fill="#ef4444" stroke="none"/><path d="M12 4v6M10 8l2 2 2-2" opacity=".7"/>)"},
    {"export-scan", KCAD_TRAY R"(<path d="M12 16V9M9 12l3-3 3 3"/>)" KCAD_CLOUD},
    {"measure", R"(<path d="M3.5 15.5 15.5 3.5l5 5-12 12z" fill="currentColor" fill-opacity=".15"/><path d="M7 12l2 2M9.5 9.5l1.5 1.5M12 7l2 2M14.5 4.5l1.5 1.5" opacity=".7"/>)"},
    {"close", R"(<path d="M7 7l10 10M17 7 7 17"/>)"},
    {"check", R"(<path d="m5 12.5 4.5 4.5L19 7.5"/>)"},
    {"document", R"(<path d="M6 3.5h8.5l4 4v13H6z"/><path d="M14.5 3.5v4h4" opacity=".6"/><path d="M9 12h6M9 15.5h6" opacity=".6"/>)"},
}};
// clang-format on

#undef KCAD_CUBE
#undef KCAD_DISK
#undef KCAD_TRAY
#undef KCAD_DOT
#undef KCAD_CLOUD

}  // namespace

const QHash<QString, QString>& iconTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        built.reserve(static_cast<qsizetype>(kIcons.size()));
        for (const auto& [name, fragment] : kIcons) {
            built.insert(QString::fromLatin1(name), QString::fromLatin1(fragment));
        }
        return built;
    }();
    return table;
}

const QStringList& iconNames()
{
    static const QStringList names = [] {
        QStringList built;
        for (const auto& entry : kIcons) {
            built.append(QString::fromLatin1(entry.first));
        }
        return built;
    }();
    return names;
}

}  // namespace cad::ui
