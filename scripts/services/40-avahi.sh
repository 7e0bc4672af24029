# Sourced by scripts/test: a private D-Bus system bus and an avahi-daemon confined to the
# loopback interface (see avahi-on-lo) for the DNS-SD tests, stopped after.
avahi_dir="$KORVANA_TEST_RUN_DIR/avahi"
mkdir -p "$avahi_dir"
on_exit "kill \$(cat '$avahi_dir/avahi.pid' '$avahi_dir/dbus.pid' 2>/dev/null)"
DBUS_SYSTEM_BUS_ADDRESS=$("$root/scripts/services/avahi-on-lo" "$avahi_dir" korvana-test) || return 1
export DBUS_SYSTEM_BUS_ADDRESS
echo "avahi-daemon on lo (bus $DBUS_SYSTEM_BUS_ADDRESS)"
