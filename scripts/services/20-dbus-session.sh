# Sourced by scripts/test: a private D-Bus session bus and the accessibility (AT-SPI) bus, so
# end-to-end tests can read the app's window the way a screen reader does.
dbus_address_file="$KORVANA_TEST_RUN_DIR/dbus.address"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$dbus_address_file" \
  >"$KORVANA_TEST_RUN_DIR/dbus.log" 2>&1 &
dbus_pid=$!
on_exit "kill $dbus_pid"
dbus_address=""
for _ in $(seq 1 200); do
  dbus_address=$(head -n 1 "$dbus_address_file" 2>/dev/null)
  [ -n "$dbus_address" ] && break
  kill -0 "$dbus_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$dbus_address" ]; then
  cat "$KORVANA_TEST_RUN_DIR/dbus.log"
  return 1
fi
export DBUS_SESSION_BUS_ADDRESS="$dbus_address"
echo "D-Bus session bus at $DBUS_SESSION_BUS_ADDRESS"

# The accessibility bus: applications find it through org.a11y.Bus on the session bus.
at_spi_launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && at_spi_launcher=$candidate && break
done
if [ -n "$at_spi_launcher" ]; then
  # Its bus socket goes under XDG_RUNTIME_DIR (else a fixed path in ~/.cache): keep this run's
  # own, so test runs side by side do not share one accessibility bus.
  mkdir -p -m 700 "$KORVANA_TEST_RUN_DIR/runtime"
  XDG_RUNTIME_DIR="$KORVANA_TEST_RUN_DIR/runtime" "$at_spi_launcher" --launch-immediately \
    >"$KORVANA_TEST_RUN_DIR/at-spi.log" 2>&1 &
  at_spi_pid=$!
  on_exit "kill $at_spi_pid"
  for _ in $(seq 1 100); do
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.05
  done
  echo "AT-SPI bus launcher running"
fi
