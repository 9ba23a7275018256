#!/usr/bin/env bash
# Builds the Windows SDK the program is cross-built against: Qt and every codec library the Linux
# build links, for x86_64-w64-mingw32, from Debian's own source packages at pinned versions.
#
# Usage: scripts/windows-sdk.sh [--print-dir]
#   --print-dir  prints the SDK folder this recipe builds into and exits (0 when it is built, 1 not)
#
# Every part is built into a folder of its own, keyed by a hash of its recipe, its version and the
# parts it builds on; the SDK folder, keyed by all of them, joins the parts. So a second run with
# the SDK present does nothing, and a changed recipe rebuilds only the parts it touches.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

cache=${PHOTO_SCALER_CACHE:-$HOME/.cache/photo-scaler}
triplet=x86_64-w64-mingw32
sysroot=/usr/$triplet
jobs=$(nproc)

# Pinned source versions. Where Debian's newest security update is not served as source, the
# previous one is taken (the README lists what that leaves out).
declare -A version=(
  [libjpeg-turbo]=1:2.1.5-2
  [libpng1.6]=1.6.39-2+deb12u5
  [libwebp]=1.2.4-0.2+deb12u1
  [giflib]=5.2.1-2.5+deb12u1
  [libdeflate]=1.14-1
  [xz-utils]=5.4.1-1+deb12u2
  [libzstd]=1.5.4+dfsg2-5
  [tiff]=4.5.0-6+deb12u4
  [imath]=3.1.6-1
  [openexr]=3.1.5-5
  [libde265]=1.0.11-1+deb12u2
  [x265]=3.5-2
  [dav1d]=1.0.0-2+deb12u1
  [aom]=3.6.0-1+deb12u2
  [libheif]=1.15.1-1+deb12u1
  [qt6-base]=6.4.2+dfsg-10
)
# Build order; each part names the parts it links.
parts=(libjpeg-turbo libpng1.6 libwebp giflib libdeflate xz-utils libzstd tiff imath openexr libde265 x265 dav1d aom libheif qt6-base)
declare -A needs=(
  [tiff]="libjpeg-turbo libwebp libdeflate xz-utils libzstd"
  [openexr]="imath"
  [libheif]="libde265 x265 dav1d aom"
)

# ---------------------------------------------------------------------------------------------
# Recipes. Each runs in the unpacked source with $prefix (where to install), $toolchain (a CMake
# toolchain file that finds the parts it needs) and PKG_CONFIG_LIBDIR set.

cmake_part() { # cmake_part SOURCE_DIR ARGS...
  local source=$1; shift
  cmake -S "$source" -B _build -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >configure.log
  cmake --build _build -j "$jobs" >build.log
  cmake --install _build >install.log
}

build_libjpeg-turbo() {
  cmake_part . -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
    -DCMAKE_ASM_NASM_COMPILER=nasm
}
build_libpng1.6() {
  cmake_part . -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}
build_libwebp() {
  cmake_part . -DBUILD_SHARED_LIBS=ON -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}
# giflib's Makefile builds only ELF shared objects; its eight sources make a static library.
build_giflib() {
  local sources=(dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c quantize.c)
  mkdir -p _build "$prefix/lib" "$prefix/include"
  for source in "${sources[@]}"; do
    "$triplet-gcc-posix" -O2 -Wall -c "$source" -o "_build/${source%.c}.o"
  done
  "$triplet-ar" rcs "$prefix/lib/libgif.a" _build/*.o
  cp gif_lib.h "$prefix/include/"
}
build_libdeflate() {
  make -j "$jobs" CC="$triplet-gcc-posix" AR="$triplet-ar" libdeflate.dll >build.log
  mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include"
  cp libdeflate.dll "$prefix/bin/"
  # The Makefile names the import library as MSVC does.
  cp libdeflate.lib "$prefix/lib/libdeflate.dll.a"
  cp libdeflate.h "$prefix/include/"
  sed -e "s|@PREFIX@|$prefix|; s|@LIBDIR@|$prefix/lib|; s|@INCDIR@|$prefix/include|; s|@VERSION@|1.14|" \
    libdeflate.pc.in >"$prefix/lib/pkgconfig/libdeflate.pc"
}
# liblzma only; xz's own CMake build is still experimental in 5.4, its configure is not.
build_xz-utils() {
  ./configure --host="$triplet" --prefix="$prefix" --enable-shared --disable-static --disable-xz \
    --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-lzma-links --disable-scripts \
    --disable-doc --disable-nls CC="$triplet-gcc-posix" >configure.log
  make -j "$jobs" >build.log
  make install >install.log
}
build_libzstd() {
  cmake_part build/cmake -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF -DZSTD_BUILD_STATIC=OFF \
    -DZSTD_BUILD_SHARED=ON
}
# Every compression Debian's Linux library reads but JBIG and LERC, which photos do not use.
build_tiff() {
  cmake_part . -DBUILD_SHARED_LIBS=ON -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dzlib=ON -Dlibdeflate=ON -Djpeg=ON -Dwebp=ON -Dlzma=ON -Dzstd=ON -Djbig=OFF -Dlerc=OFF -Dcxx=OFF
}
build_imath() {
  cmake_part . -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DPYTHON=OFF
}
build_openexr() {
  cmake_part . -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DOPENEXR_BUILD_TOOLS=OFF \
    -DOPENEXR_INSTALL_EXAMPLES=OFF -DOPENEXR_INSTALL_TOOLS=OFF -DOPENEXR_INSTALL_PKG_CONFIG=ON
}
build_libde265() {
  cmake_part . -DBUILD_SHARED_LIBS=ON -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
}
# Static: it ends up inside libheif's DLL, whose CMake finds it through pkg-config.
build_x265() {
  cmake_part source -DENABLE_SHARED=OFF -DENABLE_CLI=OFF -DENABLE_ASSEMBLY=ON -DENABLE_PIC=ON
}
build_dav1d() {
  cat >cross.txt <<EOF
[binaries]
c = '$triplet-gcc-posix'
ar = '$triplet-ar'
strip = '$triplet-strip'
windres = '$triplet-windres'
nasm = 'nasm'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  meson setup _build --cross-file cross.txt --prefix "$prefix" --buildtype release \
    -Ddefault_library=shared -Denable_tools=false -Denable_tests=false -Denable_examples=false >configure.log
  ninja -C _build -j "$jobs" install >build.log
}
# Static, encoder only: dav1d decodes AVIF. Linked into libheif's DLL as x265 is.
build_aom() {
  cmake_part . -DBUILD_SHARED_LIBS=OFF -DENABLE_DOCS=0 -DENABLE_EXAMPLES=0 -DENABLE_TESTDATA=0 \
    -DENABLE_TESTS=0 -DENABLE_TOOLS=0 -DCONFIG_AV1_DECODER=0 -DAOM_TARGET_CPU=x86_64 -DCONFIG_RUNTIME_CPU_DETECT=1
}
build_libheif() {
  cmake_part . -DBUILD_SHARED_LIBS=ON -DWITH_EXAMPLES=OFF -DBUILD_TESTING=OFF -DWITH_GDK_PIXBUF=OFF \
    -DWITH_LIBDE265=ON -DWITH_X265=ON -DWITH_DAV1D=ON -DWITH_AOM_ENCODER=ON -DWITH_AOM_DECODER=OFF \
    -DWITH_RAV1E=OFF -DWITH_SvtEnc=OFF -DWITH_FFMPEG_DECODER=OFF -DWITH_JPEG_DECODER=OFF \
    -DWITH_JPEG_ENCODER=OFF -DWITH_KVAZAAR=OFF -DWITH_OpenJPEG_DECODER=OFF -DWITH_OpenJPEG_ENCODER=OFF \
    -DENABLE_PLUGIN_LOADING=OFF
}
# Core, Gui, Widgets, Network (the single-instance socket) and the windows platform plugin; Qt's
# own host tools (moc, rcc, uic) come from Debian's qt6-base-dev-tools.
build_qt6-base() {
  # Debian's source leaves out Wacom's Wintab headers (their licence forbids changes), which the
  # windows plugin's tablet support includes: that plugin (and the direct2d one built from its
  # sources) is built as if Qt's tabletevent feature were off. Pens still act as the mouse
  # through Windows' pointer messages.
  local plugin=src/plugins/platforms/windows
  sed -i 's/CONDITION QT_FEATURE_tabletevent/CONDITION OFF/' $plugin/CMakeLists.txt \
    src/plugins/platforms/direct2d/CMakeLists.txt
  sed -i 's/QT_CONFIG(tabletevent)/0/g' $plugin/qwindowscontext.cpp $plugin/qwindowspointerhandler.cpp \
    $plugin/qwindowspointerhandler.h
  # Qt 6.4 leaves dynamicgl on without OpenGL, and that plugin then asks for OpenGL's classes.
  sed -i 's/QT_CONFIG(dynamicgl)/QT_CONFIG(opengl) \&\& QT_CONFIG(dynamicgl)/' $plugin/qwindowswindow.cpp
  cmake_part . -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_openssl=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
    -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
}

# ---------------------------------------------------------------------------------------------

# Each part's hash: its recipe, version, the toolchain and the hashes of the parts it needs, which
# come before it in the build order.
compiler=$("$triplet-g++-posix" --version 2>/dev/null | head -1)
declare -A hash
for part in "${parts[@]}"; do
  hash[$part]=$({
    declare -f "build_$part" cmake_part
    echo "${version[$part]}"
    cat "$repo/cmake/mingw-w64.cmake"
    echo "$compiler"
    for dependency in ${needs[$part]:-}; do echo "${hash[$dependency]}"; done
  } | sha256sum | cut -c1-12)
done
part_dir() { echo "$cache/windows-sdk-parts/$1-${hash[$1]}"; }

sdk_hash=$(for part in "${parts[@]}"; do echo "${hash[$part]}"; done | sha256sum | cut -c1-12)
sdk=$cache/windows-sdk-$sdk_hash

if [[ ${1:-} == --print-dir ]]; then
  echo "$sdk"
  [[ -f $sdk/.complete ]]
  exit
fi
if [[ -f $sdk/.complete ]]; then
  echo "Windows SDK present: $sdk (nothing to do)"
  exit 0
fi

scripts/setup.sh windows-sdk

# A private apt state that sees the machine's own mirrors as source lists, so the machine's apt
# configuration is never changed.
apt_state=$cache/apt
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_state/sources.list.d"
  -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state/cache" -o APT::Sandbox::User=root)
prepare_apt() {
  mkdir -p "$apt_state/sources.list.d" "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
  local found=0 file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_state/sources.list.d/$(basename "$file")"
    found=1
  done
  if [[ -f /etc/apt/sources.list ]] && grep -q '^deb ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_state/sources.list.d/machine.list"
    found=1
  fi
  ((found)) || { echo "windows-sdk.sh: no apt sources found in /etc/apt" >&2; exit 1; }
  apt-get "${apt_options[@]}" update -qq
}

# Downloads (apt checks every file against the signed index) and unpacks one source package.
unpack_source() { # unpack_source PART DIR
  local part=$1 dir=$2 downloads=$cache/windows-sdk-sources/$1
  mkdir -p "$downloads"
  if ! ls "$downloads"/*.dsc >/dev/null 2>&1; then
    (cd "$downloads" && apt-get "${apt_options[@]}" source --download-only -qq "$part=${version[$part]}" >/dev/null 2>&1) || {
      echo "windows-sdk.sh: the source of $part ${version[$part]} cannot be downloaded" >&2
      exit 1
    }
  fi
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  # apt checked the files against the signed index, so dpkg-source's own signature check, which
  # has no Debian keyring here, only warns; its checksum check still stops a damaged file.
  local output
  output=$(dpkg-source -x "$downloads"/*.dsc "$dir" 2>&1) || { echo "$output" >&2; exit 1; }
}

write_toolchain() { # write_toolchain FILE DEPENDENCY_DIRS...
  local file=$1; shift
  {
    echo "include($repo/cmake/mingw-w64.cmake)"
    echo "list(APPEND CMAKE_FIND_ROOT_PATH $*)"
  } >"$file"
}

apt_ready=0
declare -A cost
for part in "${parts[@]}"; do
  dir=$(part_dir "$part")
  if [[ -f $dir/.complete ]]; then
    cost[$part]="cached"
    continue
  fi
  ((apt_ready)) || { prepare_apt; apt_ready=1; }
  echo "== $part ${version[$part]}"
  started=$SECONDS
  work=$cache/windows-sdk-work/$part
  unpack_source "$part" "$work"
  rm -rf "$dir"
  mkdir -p "$dir"
  dependency_dirs=()
  for dependency in ${needs[$part]:-}; do dependency_dirs+=("$(part_dir "$dependency")"); done
  write_toolchain "$work/toolchain.cmake" "${dependency_dirs[@]}"
  pkg_config_dirs=$sysroot/lib/pkgconfig
  for dependency in "${dependency_dirs[@]}"; do pkg_config_dirs=$dependency/lib/pkgconfig:$pkg_config_dirs; done
  # A subshell tested with || would run with errexit off, so its status is taken apart.
  set +e
  (
    set -e
    cd "$work"
    export prefix=$dir toolchain=$work/toolchain.cmake PKG_CONFIG_LIBDIR=$pkg_config_dirs PKG_CONFIG_PATH=
    "build_$part"
  )
  status=$?
  set -e
  if ((status != 0)); then
    echo "windows-sdk.sh: $part failed to build; its logs are in $work" >&2
    exit 1
  fi
  rm -rf "$work"
  touch "$dir/.complete"
  cost[$part]="$((SECONDS - started)) s"
done

# The SDK: every part copied into one prefix, their own install paths rewritten to it.
rm -rf "$sdk.partial"
mkdir -p "$sdk.partial"
for part in "${parts[@]}"; do
  cp -a "$(part_dir "$part")/." "$sdk.partial/"
done
rm -f "$sdk.partial/.complete"
find "$sdk.partial" -name '*.la' -delete
for part in "${parts[@]}"; do
  # grep finds nothing for most parts, which is no failure here.
  { grep -rlI --include='*.pc' --include='*.cmake' -F "$(part_dir "$part")" "$sdk.partial" || true; } |
    xargs -r sed -i "s|$(part_dir "$part")|$sdk|g"
done
rm -rf "$sdk"
mv "$sdk.partial" "$sdk"
touch "$sdk/.complete"

echo "Windows SDK built: $sdk ($(du -sh "$sdk" | cut -f1))"
printf '  %-14s %s\n' "part" "build time"
for part in "${parts[@]}"; do printf '  %-14s %s\n' "$part" "${cost[$part]}"; done
