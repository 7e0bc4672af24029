# Sourced by scripts/test: the German locale (decimal comma) under which the tests of texts run
# a second time (see TEXTS in cmake/Korvana.cmake, and the end-to-end locale test). Generated
# from the locales package once if it is missing; that needs root (as in CI) or sudo.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  locale_sudo=""
  [ "$(id -u)" -ne 0 ] && locale_sudo="sudo -n"
  if $locale_sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8; then
    echo "generated the de_DE.UTF-8 locale"
  else
    echo "could not generate the de_DE.UTF-8 locale: the tests under it will fail"
  fi
fi
