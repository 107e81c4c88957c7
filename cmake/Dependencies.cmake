# Third-party libraries, all from Debian packages (scripts/setup.sh installs them).
find_package(OpenCASCADE REQUIRED CONFIG)
find_package(Eigen3 REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(Qt6 REQUIRED COMPONENTS Core)
# Polygon offsets and booleans for the toolpath strategies (Debian's libpolyclipping-dev). Only its
# adapter (core/cam/polygon_clipping.cpp) and the benchmark beside it see the header.
find_path(POLYCLIPPING_INCLUDE_DIR clipper.hpp PATH_SUFFIXES polyclipping REQUIRED)
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
# The XML reader under SVG++ (Debian's libsvgpp-dev, header only) for SVG drawing import.
find_package(LibXml2 REQUIRED)
if(KCAD_BUILD_APP)
  # The desktop program: Qt Widgets with Qt's OpenGL widget, GLX under X11 for the kernel's renderer,
  # Qt SVG for the named icons.
  find_package(Qt6 REQUIRED COMPONENTS Gui Widgets OpenGL OpenGLWidgets Svg)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  find_package(X11 REQUIRED)
  # The update checker: asynchronous HTTPS, installer checks on a worker thread, and OpenSSL's
  # SHA-256 and Ed25519 for the installer's digest and signature.
  find_package(Qt6 REQUIRED COMPONENTS Network Concurrent)
  find_package(OpenSSL REQUIRED)
  if(KCAD_BUILD_TESTS)
    find_package(Qt6 REQUIRED COMPONENTS Test)
  endif()
endif()
if(KCAD_BUILD_TESTS)
  find_package(GTest REQUIRED CONFIG)
  # Tests write real picture files with Qt's image writers.
  find_package(Qt6 REQUIRED COMPONENTS Gui)
endif()
if(KCAD_BUILD_BENCH)
  find_package(benchmark REQUIRED CONFIG)
endif()
# Qt's test library defines each user's absolute source and build folders (for QFINDTESTDATA, which
# nothing here uses). Every object of the GUI tests and benchmarks would then differ between two
# clones of the tree, and a fresh clone could never take them from the compiler cache.
if(TARGET Qt6::Test)
  get_target_property(kcad_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER kcad_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${kcad_qt_test_definitions}")
endif()

# OCCT's exported targets carry its include folder; the system copy is marked SYSTEM so its
# headers do not flood our warnings.
add_library(kcad_occt INTERFACE)
target_include_directories(kcad_occt SYSTEM INTERFACE ${OpenCASCADE_INCLUDE_DIR})
target_link_libraries(kcad_occt INTERFACE
  ${OpenCASCADE_FoundationClasses_LIBRARIES}
  ${OpenCASCADE_ModelingData_LIBRARIES}
  ${OpenCASCADE_ModelingAlgorithms_LIBRARIES}
  # Font discovery and glyph outlines for sketch text live in these two.
  TKService TKV3d)

# The kernel's visualization (interactive context, 3D view, OpenGL renderer): only the desktop
# program links it; the core uses no more of TKService and TKV3d than their fonts.
if(KCAD_BUILD_APP)
  add_library(kcad_occt_visualization INTERFACE)
  target_link_libraries(kcad_occt_visualization INTERFACE kcad_occt TKService TKV3d TKOpenGl)
endif()
