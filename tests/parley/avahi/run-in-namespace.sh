#!/usr/bin/env bash
# Runs a command beside a real Avahi daemon that can reach nothing: in a private network namespace
# with only lo up and a private mount namespace with a tmpfs on /run, a D-Bus system bus of its own
# there (DBUS_SYSTEM_BUS_ADDRESS) and avahi-daemon on it with avahi-test.conf. Needs root; without it,
# or without the tools, it ends with 77 (skipped). mDNS never leaves the namespace.
#   run-in-namespace.sh COMMAND [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${PARLEY_AVAHI_NAMESPACE:-} != 1 ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "The Avahi tests need root (a network namespace); skipped"
    exit 77
  fi
  for tool in unshare ip mount dbus-daemon avahi-daemon avahi-browse; do
    if ! command -v "$tool" >/dev/null; then
      echo "The Avahi tests need $tool; skipped"
      exit 77
    fi
  done
  export PARLEY_AVAHI_NAMESPACE=1
  exec unshare --net --mount --propagation private "$0" "$@"
fi

# Inside the namespaces.
ip link set lo up
mount -t tmpfs -o mode=0755 tmpfs /run
mkdir -p /run/dbus
work=$(mktemp -d)
daemons=()
stop() {
  # Also a daemon a test started again in place of the first.
  avahi-daemon -k 2>/dev/null || true
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nosyslog >"$work/bus.log" 2>&1 &
daemons+=($!)
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket
for _ in $(seq 100); do [[ -S /run/dbus/system_bus_socket ]] && break; sleep 0.05; done

avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$here/avahi-test.conf" >"$work/avahi.log" 2>&1 &
daemons+=($!)
# Ready once it has taken its name on the bus and announced its host on lo.
for _ in $(seq 200); do
  grep -q "Server startup complete" "$work/avahi.log" && break
  sleep 0.05
done
if ! grep -q "Server startup complete" "$work/avahi.log"; then
  echo "avahi-daemon did not start:" >&2
  cat "$work/avahi.log" >&2
  exit 1
fi

status=0
PARLEY_AVAHI_CONFIG="$here/avahi-test.conf" "$@" || status=$?
if [[ $status -ne 0 ]]; then
  echo "--- avahi-daemon" >&2
  cat "$work/avahi.log" >&2
fi
exit $status
