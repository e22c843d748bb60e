#!/usr/bin/env bash
# The one list of system packages this project needs on Debian 12, installed when missing.
# Sourced by scripts/test.sh and scripts/run.sh.
set -euo pipefail

KDS_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld clang-format
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-templates qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtquick-shapes
  # The non-native file dialog (the template editor's picture chooser) is drawn from QML that imports it.
  qml6-module-qt-labs-folderlistmodel
  # Qt's own texts (the file dialog's buttons and labels) in the display's language.
  qt6-translations-l10n
  qcoro-qt6-dev qt6-websockets-dev qt6-httpserver-dev qt6-5compat-dev
  libsqlcipher-dev sqlite3 zlib1g-dev libquazip1-qt6-dev nlohmann-json3-dev libssl-dev
  # The cashier link's WebSocket client: Boost.Beast and Asio (header-only).
  libboost-dev
  qt6-speech-dev qt6-multimedia-dev qml6-module-qtmultimedia qt6-connectivity-dev qt6-charts-dev qml6-module-qtcharts
  qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-alsa
  libgl-dev libgl1-mesa-dri libxcb1-dev fonts-material-design-icons-iconfont xvfb xauth unzip iputils-ping
  # The program-level tests run in a network namespace of their own (tests/support/private_network.sh).
  iproute2 util-linux
  # The Windows code that needs no Qt, and the executable's resources, are cross-compiled by a test.
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  # A font for every language the program offers (app/core/l10n/data): Latin, Cyrillic, Vietnamese and Arabic;
  # Chinese (both scripts), Japanese and Korean; Thai.
  fonts-dejavu-core fonts-noto-cjk fonts-thai-tlwg
)

# Only for remaking the committed sound assets (tools/sounds/make_alarm_sound.sh); builds and tests never need them.
KDS_ASSET_TOOLS=(sox lame)

# Installs the given packages, or the project's list, when missing.
kds_install_deps() {
  local wanted=("$@")
  if [ ${#wanted[@]} -eq 0 ]; then wanted=("${KDS_PACKAGES[@]}"); fi
  local missing=()
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
