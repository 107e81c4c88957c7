#!/usr/bin/env bash
# Installs every Debian package that building, running and testing KestravaCAD needs.
# Idempotent: prints nothing and installs nothing when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache lld pkg-config git
  # Compiles the sanitized tree (scripts/test-sanitized.sh).
  clang
  # The sources' formatting is checked by a test (tests/source_format.sh).
  clang-format
  qt6-base-dev qt6-svg-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-visualization-dev libocct-ocaf-dev libocct-data-exchange-dev libtbb-dev
  nlohmann-json3-dev libeigen3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpolyclipping-dev libzip-dev zlib1g-dev libsvgpp-dev libxml2-dev libspnav-dev
  fonts-liberation2 fonts-dejavu-core fontconfig
  xvfb xauth mesa-utils libgl1-mesa-dri xdotool socat python3-pil python3-shapely
  # A window manager on the virtual display, for the tests of windows with frames and title bars.
  openbox
  occt-misc python3-stl admesh
  locales
  python3
  # Outside readers and sample files for the scan tests (Debian's /usr/bin/python3 runs open3d).
  python3-open3d admesh occt-misc
  # Lists and reads the entries of saved project files.
  unzip
  # Independent least-squares fits for the primitive fitting tests.
  python3-scipy
  # DXF drawings written by another program, and SVG bounds measured by one, for drawing import.
  python3-ezdxf python3-svgelements
  # Reads the SVG drawings we write.
  librsvg2-bin
  # PDF drawings written and read by another program (PyMuPDF), and rewritten with object streams.
  python3-fitz qpdf
  # OpenSSL checks downloaded installers (SHA-256, Ed25519); the update tests make throw-away
  # signing keys and signatures with python3-cryptography.
  libssl-dev python3-cryptography
  # LinuxCNC's G-code interpreter (rs274) and sample programs read the programs we post.
  linuxcnc-uspace
)

# Node.js (with npm) runs the real MCP client in the end-to-end tests; any install that provides both will do.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The official MCP TypeScript SDK for the end-to-end MCP client test (npm ci when missing or stale).
"$(dirname "$0")/../tests/mcp/client/install.sh"

# A comma-decimal locale for the tests that prove number handling ignores the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
