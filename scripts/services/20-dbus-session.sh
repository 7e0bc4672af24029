# Sourced by scripts/test: a private D-Bus session bus and the accessibility (AT-SPI) bus, so
# end-to-end tests can read the app's window the way a screen reader does.
dbus_address_file="$KORVANA_TEST_RUN_DIR/dbus.address"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$dbus_address_file" \
  >"$KORVANA_TEST_RUN_DIR/dbus.log" 2>&1 &
dbus_pid=$!
on_exit "kill $dbus_pid"
until_ready "$dbus_pid" "$KORVANA_TEST_RUN_DIR/dbus.log" test -s "$dbus_address_file" || return 1
export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$dbus_address_file")"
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
  a11y_bus_owned() {
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
  }
  # Without it the end-to-end tests fail with their own message; the other tests do not need it.
  if until_ready "$at_spi_pid" "$KORVANA_TEST_RUN_DIR/at-spi.log" a11y_bus_owned; then
    echo "AT-SPI bus launcher running"
  else
    echo "AT-SPI bus did not come up"
  fi
fi
