# Sourced by scripts/test: a private D-Bus system bus and an mDNS responder (avahi-daemon)
# confined to the loopback interface, for the DNS-SD tests. Nothing is sent beyond this
# machine: the daemon only uses lo, IPv4 only, no wide-area DNS-SD, and it publishes nothing
# of its own besides the host name the tests resolve.
#
# The bus is our own (its own socket and config) so that a system bus the machine may already
# run is left alone; DBUS_SYSTEM_BUS_ADDRESS points the tests, avahi-browse/avahi-publish and
# the daemon at it. The daemon keeps its pid file and socket in /run/avahi-daemon, so it runs in
# a private mount namespace with a directory of ours mounted there.
avahi_dir="$KORVANA_TEST_RUN_DIR/avahi"
mkdir -p "$avahi_dir/run"

# mDNS needs multicast on the interface; a container's lo often comes without the flag.
if ! ip link show lo | grep -q MULTICAST; then
  ip link set lo multicast on || { echo "cannot enable multicast on lo"; return 1; }
fi

cat >"$avahi_dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$avahi_dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF

cat >"$avahi_dir/avahi-daemon.conf" <<CONF
[server]
host-name=korvana-test
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
disallow-other-stacks=no
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
disable-publishing=no
disable-user-service-publishing=no
publish-addresses=yes
publish-hinfo=no
publish-workstation=no
publish-domain=no
publish-aaaa-on-ipv4=no
publish-a-on-ipv6=no
[reflector]
enable-reflector=no
[rlimits]
CONF

dbus_pid=$(dbus-daemon --config-file="$avahi_dir/bus.conf" --fork --print-pid) ||
  { echo "dbus-daemon did not start"; return 1; }
on_exit "kill $dbus_pid"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$avahi_dir/system_bus_socket"

unshare -m sh -c 'mkdir -p /run/avahi-daemon && mount --bind "$1" /run/avahi-daemon &&
  exec avahi-daemon -f "$2" --no-drop-root --no-chroot --no-rlimits' avahi \
  "$avahi_dir/run" "$avahi_dir/avahi-daemon.conf" >"$avahi_dir/daemon.log" 2>&1 &
avahi_pid=$!
on_exit "kill $avahi_pid"
# Ready once the daemon has its name on the bus and has finished its start-up probing.
avahi_ready=""
for _ in $(seq 1 200); do
  if avahi-browse -at -p >/dev/null 2>&1 && grep -q "Server startup complete" "$avahi_dir/daemon.log"; then
    avahi_ready=1
    break
  fi
  kill -0 "$avahi_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$avahi_ready" ]; then
  cat "$avahi_dir/daemon.log"
  return 1
fi
echo "avahi-daemon on lo (bus $DBUS_SYSTEM_BUS_ADDRESS)"
