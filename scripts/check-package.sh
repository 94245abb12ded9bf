#!/usr/bin/env bash
# Checks a built package (scripts/package.sh prints its path): it holds every file an installed
# program needs, its menu entry, AppStream data and manual pages pass their validators, and,
# unpacked into a temporary root with a temporary HOME, the window starts and keeps its data in
# ~/.local/share/quillmark, the demo service serves its installed catalogue and quillmark-cli
# copies an item from it into the same folder. Nothing is written inside the unpacked tree.
set -euo pipefail
deb=${1:?usage: scripts/check-package.sh quillmark_VERSION_ARCH.deb}
fail() { echo "check-package: $*" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- contents"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/quillmark /usr/bin/quillmark-cli /usr/bin/quillmark-demo-service \
  "/usr/lib/$multiarch/quillmark/quillmark-webengine.so" \
  /usr/share/quillmark/help/help.html /usr/share/quillmark/help/hints/help1.png \
  /usr/share/quillmark/catalogue/520000000001.xml \
  /usr/share/applications/org.quillmark.Quillmark.desktop \
  /usr/share/metainfo/org.quillmark.Quillmark.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/quillmark.svg \
  /usr/share/icons/hicolor/48x48/apps/quillmark.png /usr/share/icons/hicolor/256x256/apps/quillmark.png \
  /usr/share/man/man1/quillmark.1.gz /usr/share/man/man1/quillmark-cli.1.gz \
  /usr/share/man/man1/quillmark-demo-service.1.gz; do
  grep -qxF "$path" "$work/contents" || fail "$path missing from $deb"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libcurl4 libsqlite3-0 libqt6webenginecore6-bin; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

echo "-- validators"
root=$work/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.quillmark.Quillmark.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quillmark.Quillmark.metainfo.xml"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
LC_ALL=C.UTF-8 man -l "$root/usr/share/man/man1/quillmark-cli.1.gz" | grep -q -- '--failed FILE' ||
  fail "quillmark-cli(1) does not render its options"

echo "-- programs from the unpacked root"
touch "$work/unpacked"
bin=$root/usr/bin
version=$(sed -n 's/^Version: //p' <(dpkg-deb -f "$deb"))
for program in quillmark quillmark-cli quillmark-demo-service; do
  [ "$("$bin/$program" --version)" = "$program $version" ] || fail "$program --version is not $program $version"
done
export HOME=$work/home XDG_DATA_HOME=
unset QUILLMARK_RUN_DIR
mkdir -p "$HOME"
data=$HOME/.local/share/quillmark

# The window, started as from the menu: it makes its data folder in the home folder.
QT_QPA_PLATFORM=offscreen "$bin/quillmark" >"$work/window.log" 2>&1 &
window=$!
pids+=("$window")
for _ in $(seq 300); do [ -f "$data/Ydata.db" ] && break; sleep 0.1; done
[ -f "$data/Ydata.db" ] || { cat "$work/window.log" >&2; fail "the window made no $data/Ydata.db"; }
kill -0 "$window" 2>/dev/null || { cat "$work/window.log" >&2; fail "the window ended at start"; }
kill "$window"
wait "$window" 2>/dev/null || true
[ "$(stat -c %a "$data")" = 700 ] || fail "$data is readable by others"

"$bin/quillmark-demo-service" --port 0 >"$work/service.log" 2>&1 &
pids+=($!)
address=
for _ in $(seq 100); do
  address=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/service.log" || true)
  [ -n "$address" ] && break
  sleep 0.1
done
[ -n "$address" ] || { cat "$work/service.log" >&2; fail "the demo service did not start"; }
grep -qF " 20 items from $root/usr/share/quillmark/catalogue at " "$work/service.log" ||
  fail "the demo service did not serve its installed catalogue: $(cat "$work/service.log")"

printf '[Hosts]\r\nItemService=%s\r\n' "$address" >"$data/Config.ini"
"$bin/quillmark-cli" --help | grep -qF "$data" || fail "quillmark-cli --help does not name $data"
echo 'https://item.taobao.com/item.htm?id=520000000001' >"$work/addresses.txt"
(cd "$work" && "$bin/quillmark-cli" copy --file addresses.txt) >"$work/copy.log" 2>&1 ||
  { cat "$work/copy.log" >&2; fail "quillmark-cli copy failed"; }
grep -q '成功 1, 重复 0, 失败 0, 跳过 0' "$work/copy.log" || { cat "$work/copy.log" >&2; fail "the copy did not store the item"; }
[ -n "$(find "$data/images" -type f -print -quit)" ] || fail "no picture landed in $data/images"

written=$(find "$root" -newer "$work/unpacked" -print)
[ -z "$written" ] || fail "written inside the unpacked tree: $written"
echo "check-package: $deb passed"
