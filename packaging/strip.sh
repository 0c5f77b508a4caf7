#!/bin/sh
# The packages' strip: debug symbols and the compiler's notes go, as Debian's own builds strip.
exec strip --remove-section=.comment --remove-section=.note "$@"
