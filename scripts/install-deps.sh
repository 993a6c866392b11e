#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need.
# Safe to run again: it only asks apt for what is missing.
set -euo pipefail

pacotes=(
  # build
  build-essential cmake ninja-build ccache pkg-config
  # the fuzz targets: clang with libFuzzer and the sanitizer run-times
  clang libclang-rt-14-dev
  # toolkit and platform
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libsoup-3.0-dev glib-networking
  libsqlite3-dev sqlite3 nlohmann-json3-dev libpcre2-dev libssl-dev
  libsecret-1-dev gnome-keyring libsecret-tools
  # messages: Markdown, code highlighting, math
  libmd4c-dev libgtksourceview-4-dev libjs-katex
  # terminal: emulator view; SSH client (exec, pty shells, SFTP)
  libvte-2.91-dev libssh-dev
  # images: JPEG encoding with a chosen chroma resolution
  libjpeg-dev
  # device control: the accessibility bus and the X test extension
  libatspi2.0-dev at-spi2-core libxtst-dev
  # media viewer: PDF pages, audio playback, WebP images
  libpoppler-glib-dev libgstreamer1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good webp-pixbuf-loader
  # the local-AI screens mark each model's fit with a coloured emoji
  fonts-noto-color-emoji
  # office files the tools write: the zip package and its XML parts
  libzip-dev libpugixml-dev
  # tests
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth dbus dbus-x11 x11-utils libxtst-dev
  # independent readers of the office files the tools write
  python3-openpyxl python3-docx libreoffice-impress-nogui
  python3-nbformat libreoffice-writer-nogui libreoffice-calc-nogui
  # an independent reader of the executor channel's seals and proofs, the
  # queue-key envelopes and the signed queue requests
  python3-cryptography
  # an independent reader of the PNG logos the site-chat editor sends
  python3-pil
  # the script that draws the companions' mascot sheets (cairo draws,
  # Pillow writes the WebP files)
  python3-cairo
  # tests: the desktop mascot under a compositor, clicked and dragged
  xcompmgr xdotool
  # tests: an independent reader of the companions' logbook files
  jq
  # a real test runner whose output the test summaries read
  python3-pytest
  # the invisible browser that photographs local pages
  chromium
  # the dialog with the browser extension's installation steps
  zenity
  # tests: the browser extension's service worker run outside a browser
  nodejs
  # the language server the language tools ask for C and C++
  clangd
  # database queries through a project's own framework, read against a real
  # SQLite file and throw-away PostgreSQL and MariaDB servers
  python3-django python3-psycopg2 postgresql python3-mysqldb mariadb-server
  php-cli php-sqlite3
  # the content search of the file tools
  ripgrep
  # certificates made for the loopback HTTPS servers of the tests
  openssl
  # tests: an SSH server each test starts on a loopback port, and the
  # sftp client the SFTP benchmark compares with
  openssh-server openssh-client
  # tests: the reference reader the line-break rules of .editorconfig are
  # checked against
  editorconfig
  # tests: the HTTPS server the plug-in store's downloads are read from
  nginx-light
  # tests: PDF variants made from office files and the reference text reader
  qpdf poppler-utils
  # the graphics cards' names for the local AI's computer profile
  pciutils
  # the plain streamed read the local AI's answer benchmark compares with
  curl
  # the phone bridge: its QR code drawn, read back by an independent reader,
  # and read from a camera; the network namespaces of the home-network tests
  libqrencode-dev zbar-tools gstreamer1.0-plugins-bad iproute2
  # voice notes of the inbox: the AAC encoder, and the tests' independent
  # reader of the recorded file
  gstreamer1.0-libav ffmpeg
  # voice notes of team rooms: the microphone through the sound server, and
  # the server the tests start with a silent sink to record from
  gstreamer1.0-pulseaudio pulseaudio
  # desktop notices against a real notification server, and a recording one;
  # the tray against a real watcher and host; the autostart entry checked
  dunst python3-dbusmock
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
  desktop-file-utils
  # the updater's packages: a real .deb built and handed to the system
  dpkg-dev
  # the desktop's opener of that package, and the type reader it asks
  xdg-utils file
)

faltando=()
for p in "${pacotes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    faltando+=("$p")
  fi
done

if [ ${#faltando[@]} -ne 0 ]; then
  echo "installing: ${faltando[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${faltando[@]}"
fi

# The language server the language tools ask for Python, from npm into a
# prefix of the user's cache (never the system's): the tests look there.
prefixo_npm="${XDG_CACHE_HOME:-$HOME/.cache}/zerezi/npm"
if [ ! -x "$prefixo_npm/bin/pyright-langserver" ] && command -v npm >/dev/null; then
  echo "installing: pyright (npm, $prefixo_npm)"
  npm install --global --prefix "$prefixo_npm" --no-audit --no-fund pyright@1.1.390
fi

# the OpenAI client the local API's tests call it with, from npm, into the
# user's cache
prefixo_openai="${XDG_CACHE_HOME:-$HOME/.cache}/zerezi/npm-openai"
if [ ! -d "$prefixo_openai/node_modules/openai" ] && command -v npm >/dev/null; then
  echo "installing: openai (npm, $prefixo_openai)"
  mkdir -p "$prefixo_openai"
  npm install --prefix "$prefixo_openai" --no-audit --no-fund --loglevel=error openai@4.77.0 ||
    echo "openai client not installed: its tests will skip"
fi

# the coding-agent tools the runtime tests drive, from npm, inside the checkout
"$(dirname "$0")/install-clis.sh" || echo "coding-agent tools not installed: their tests will skip"
# the MCP servers, conformance suite and npm registry the MCP tests use
"$(dirname "$0")/install-mcp-test.sh" || echo "MCP test servers not installed: their tests will skip"
