#!/usr/bin/env bash
# exports_test.sh LIBRARY: it exports the entry point, one type record and its name, and no more.
set -euo pipefail
diff <(nm -D --defined-only --format=just-symbols "$1" | LC_ALL=C sort) - <<'END'
Oru_Pellum_Entry
_ZTIN6Plugin11InterruptedE
_ZTSN6Plugin11InterruptedE
END
