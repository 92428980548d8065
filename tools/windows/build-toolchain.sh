#!/usr/bin/env bash
# Builds, once, the toolchain that cross-builds Lumora for 64-bit Windows: Qt 6.4.2 (Core, Gui,
# Widgets, Network, Multimedia with its Windows Media Foundation backend, the WebP image plugin),
# libzip, libxlsxwriter, cpp-httplib and qrcodegen for x86_64-w64-mingw32, all from Debian's own source
# packages and Debian's MinGW-w64. Nothing comes from anywhere else.
#
# Everything goes to a cache outside the repository ($LUMORA_WINDOWS_CACHE, by default
# ~/.cache/lumora-windows). Each step leaves a stamp when it is done, so a rerun after an
# interruption starts at the first step without one; a half-built step resumes in its own build
# folder (ninja keeps what it already compiled).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${LUMORA_WINDOWS_CACHE:-$HOME/.cache/lumora-windows}
prefix=$cache/prefix          # Qt and the libraries for Windows
src=$cache/src                # Debian's source packages, unpacked
work=$cache/build             # build folders, one per step
stamps=$cache/stamps
jobs=${JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
mkdir -p "$prefix" "$src" "$work" "$stamps"

export LUMORA_WINDOWS_PREFIX=$prefix
mingw_toolchain=$here/mingw-w64.cmake
qt_toolchain=$prefix/lib/cmake/Qt6/qt.toolchain.cmake

step_started=0
say() { printf '[lumora-windows %s] %s\n' "$(date +%H:%M:%S)" "$*"; }
done_step() { [ -e "$stamps/$1" ]; }
mark() { touch "$stamps/$1"; say "done: $1 ($(( $(date +%s) - step_started )) s)"; }
begin() { step_started=$(date +%s); say "step: $1"; }

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# 1. Debian packages: the cross compilers, the host Qt tools of the same version, Wine.
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  dpkg-dev ninja-build cmake perl python3 zip
  qt6-base-dev qt6-base-dev-tools qt6-shadertools-dev qt6-shader-baker qt6-multimedia-dev
  qt6-translations-l10n
  wine64 xvfb xauth xdotool imagemagick
)
if ! done_step packages; then
  begin packages
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  mark packages
fi

# 2. Source entries for the archive the binaries come from, then the source packages.
deb_src_entries() {
  local list=/etc/apt/sources.list.d/lumora-deb-src.sources
  if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    $sudo tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  $sudo apt-get update -qq
}
unpacked() { # whether a source package is already unpacked in $src
  ls -d "$src"/"$1"-*/ >/dev/null 2>&1 || ls -d "$src"/"${1#qt6-}"-*/ >/dev/null 2>&1
}
if ! done_step sources; then
  begin sources
  deb_src_entries
  (cd "$src" && for p in qt6-base qt6-shadertools qt6-multimedia libzip libxlsxwriter; do
     unpacked "$p" || apt-get source -qq "$p"
   done)
  mark sources
fi

srcdir() { # the unpacked folder of a source package, by its upstream name's prefix
  local d
  d=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1*" | sort | head -n 1)
  [ -n "$d" ] || { say "source of $1 is missing in $src"; exit 1; }
  echo "$d"
}

host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

# 3. qtbase for Windows. Only what Lumora uses; Qt's bundled third-party code where Windows has
# no system library (PNG, JPEG, HarfBuzz, FreeType, PCRE2); zlib from MinGW's package.
if ! done_step qtbase; then
  begin "qtbase (about an hour on two cores)"
  b=$work/qtbase
  mkdir -p "$b"
  if [ ! -e "$b/build.ninja" ]; then
    rm -rf "$b" && mkdir -p "$b"
    (cd "$b" && "$(srcdir qt6-base-)"/configure \
      -prefix "$prefix" -xplatform win32-g++ -device-option CROSS_COMPILE=$triple- \
      -qt-host-path /usr -release -shared -opensource -confirm-license \
      -nomake examples -nomake tests -no-feature-sql \
      -no-dbus -no-icu -no-glib -no-openssl -schannel \
      -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -system-zlib \
      -no-feature-tabletevent \
      -- -G Ninja \
      -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
      -DCMAKE_TOOLCHAIN_FILE="$mingw_toolchain" \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF)
  fi
  # Debian's source package leaves out the Wintab header (src/3rdparty/wintab) that the Windows
  # platform plugin's tablet support needs; Lumora has no use for pen tablets.
  grep -q "^FEATURE_tabletevent:BOOL=OFF" "$b/CMakeCache.txt" || cmake -DFEATURE_tabletevent=OFF "$b"
  cmake --build "$b" --parallel "$jobs"
  cmake --install "$b"
  mark qtbase
fi

# One cmake build of a source package: configured once (a rerun keeps ninja's work), built,
# installed into the cache, stamped.
cmake_step() { # name, source prefix, toolchain file, extra cmake options...
  local name=$1 srcname=$2 toolchain=$3
  shift 3
  if done_step "$name"; then return; fi
  begin "$name"
  local b=$work/$name
  if [ ! -e "$b/build.ninja" ]; then
    cmake -S "$(srcdir "$srcname")" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@"
  fi
  cmake --build "$b" --parallel "$jobs"
  cmake --install "$b"
  mark "$name"
}

# 4. Qt Shader Tools (the multimedia module bakes its video shaders with it), then Multimedia,
# each configured against the Qt just built.
qt_options=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF)
# Qt looks for Media Foundation's import libraries as Windows names them (Mf, Mfplat, Propsys);
# MinGW's are lower case, which a case-sensitive file system does not match by itself.
mingw_lib=/usr/x86_64-w64-mingw32/lib
wmf_libraries=()
for library in Mf Mfuuid Mfplat Mfcore Propsys; do
  wmf_libraries+=("-DWMF_${library^^}_LIBRARY=$mingw_lib/lib${library,,}.a")
done
# The same for headers: Qt includes <Mferror.h>, MinGW ships mferror.h. A folder of links under
# the names Qt uses, made from what its sources include.
case_headers=$cache/case-headers
mkdir -p "$case_headers"
mingw_include=/usr/x86_64-w64-mingw32/include
grep -rhoE '#\s*include [<"][^>"]+[>"]' "$(srcdir qt6-multimedia-)/src" | sed -E 's/#\s*include [<"]//; s/[>"]$//' |
  sort -u | while read -r header; do
  lower=${header,,}
  [ "$lower" != "$header" ] || continue
  for folder in "$mingw_include" "$prefix"/include/Qt*; do
    [ ! -e "$folder/$header" ] || break # found as written
    if [ -e "$folder/$lower" ]; then
      ln -sf "$folder/$lower" "$case_headers/$header"
      break
    fi
  done
done
cmake_step qtshadertools qt6-shadertools- "$qt_toolchain" "${qt_options[@]}"
cmake_step qtmultimedia qt6-multimedia- "$qt_toolchain" "${qt_options[@]}" \
  -DFEATURE_gstreamer=OFF -DFEATURE_ffmpeg=OFF -DFEATURE_wmf=ON -DFEATURE_spatialaudio=OFF \
  "${wmf_libraries[@]}" -DCMAKE_CXX_FLAGS="-I$case_headers"

# 5. zlib's import library is MinGW's; libzip and libxlsxwriter are cross-built with it.
cmake_step libzip libzip- "$mingw_toolchain" -DBUILD_SHARED_LIBS=ON \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_DOC=OFF
cmake_step libxlsxwriter libxlsxwriter- "$mingw_toolchain" -DBUILD_SHARED_LIBS=ON \
  -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF

# 6. The libraries of the server for phones: cpp-httplib, header-only (no TLS, zlib or Brotli:
# the server speaks plain HTTP on the local network), and qrcodegen's C++ library, static. Their
# sources have a step of their own, so that a cache made before them gains only these steps.
if ! done_step sources-server; then
  begin sources-server
  deb_src_entries
  unpacked cpp-httplib || (cd "$src" && apt-get source -qq cpp-httplib)
  if ! unpacked qr-code-generator && ! (cd "$src" && apt-get source -qq qr-code-generator); then
    # Debian's part of this package is its packaging and a compatibility layer behind
    # QRCODEGEN_COMPAT, which Lumora does not use. Where a mirror lacks that part, the upstream
    # tarball of the same source package (fetched and checked by apt above) is unpacked as it is.
    orig=$(find "$src" -maxdepth 1 -name 'qr-code-generator_*.orig.tar.gz' | sort | tail -n 1)
    [ -n "$orig" ] || { say "qr-code-generator could not be fetched"; exit 1; }
    version=${orig##*/qr-code-generator_}
    version=${version%.orig.tar.gz}
    say "Debian's part of qr-code-generator is missing on the mirror: unpacking $(basename "$orig") alone"
    mkdir -p "$src/qr-code-generator-$version"
    tar -xzf "$orig" -C "$src/qr-code-generator-$version" --strip-components=1
  fi
  mark sources-server
fi

upstream_version() { # of an unpacked source package, from its folder's name (cpp-httplib-0.11.4+ds)
  local d
  d=$(basename "$(srcdir "$1-")")
  d=${d#"$1"-}
  echo "${d%%[+~]*}"
}

if ! done_step cpp-httplib; then
  begin cpp-httplib
  install -D -m 644 "$(srcdir cpp-httplib-)/httplib.h" "$prefix/include/httplib.h"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include

Name: cpp-httplib
Description: A C++ HTTP server and client library, header-only, without TLS or compression
URL: https://github.com/yhirose/cpp-httplib
Version: $(upstream_version cpp-httplib)
Libs: -lws2_32
Cflags: -I\${includedir}
EOF
  mark cpp-httplib
fi

# qrcodegen's C++ library is one source file; the library's name and the header's folder are
# Debian's (-lqrcodegencpp, include/qrcodegen/qrcodegen.hpp), so that the build finds it alike.
if ! done_step qrcodegen; then
  begin qrcodegen
  b=$work/qrcodegen
  qr_src=$(srcdir qr-code-generator-)/cpp
  mkdir -p "$b" "$prefix/lib/pkgconfig"
  $triple-g++-posix -O2 -Wall -c "$qr_src/qrcodegen.cpp" -o "$b/qrcodegen.o"
  rm -f "$b/libqrcodegencpp.a"
  $triple-gcc-ar-posix rcs "$b/libqrcodegencpp.a" "$b/qrcodegen.o"
  install -D -m 644 "$b/libqrcodegencpp.a" "$prefix/lib/libqrcodegencpp.a"
  install -D -m 644 "$qr_src/qrcodegen.hpp" "$prefix/include/qrcodegen/qrcodegen.hpp"
  cat >"$prefix/lib/pkgconfig/qrcodegencpp.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/qrcodegen

Name: qrcodegencpp
Description: QR Code generator library in multiple languages - C++ version
Version: $(upstream_version qr-code-generator)
URL: https://github.com/nayuki/QR-Code-generator
Libs: -L\${libdir} -lqrcodegencpp
Cflags: -I\${includedir}
EOF
  mark qrcodegen
fi

# 7. Qt's image formats module for the WebP photos a phone takes, with its bundled libwebp (the
# other formats of the module are not needed: JPEG and PNG come with qtbase). Its own source
# step, so that a cache made before it gains only these steps.
if ! done_step sources-imageformats; then
  begin sources-imageformats
  deb_src_entries
  unpacked qt6-imageformats || (cd "$src" && apt-get source -qq qt6-imageformats)
  mark sources-imageformats
fi
cmake_step qtimageformats qt6-imageformats- "$qt_toolchain" "${qt_options[@]}" \
  -DFEATURE_webp=ON -DFEATURE_system_webp=OFF -DFEATURE_tiff=OFF -DFEATURE_jasper=OFF \
  -DFEATURE_mng=OFF -DFEATURE_wbmp=OFF -DFEATURE_tga=OFF -DFEATURE_icns=OFF

say "toolchain ready in $cache ($(du -sh "$cache" | cut -f1))"
