#!/usr/bin/env bash
# Checks that every SQL text of the program lives in src/store: outside it no file reaches
# Qt's SQL classes or hands a statement to the store's connection. (Which folder may include
# which is checked by the build itself: see the layers in CMakeLists.txt.)
set -euo pipefail
cd "$(dirname "$0")/.."

pattern='#include <QSql|QSqlQuery|QSqlDatabase|Database::(exec|execPrepared|hasRows)\(|"(SELECT|INSERT|UPDATE|DELETE|PRAGMA|VACUUM|CREATE|DROP|ALTER) '
if found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" src --exclude-dir=store); then
  echo "SQL outside src/store (move it into the store):" >&2
  echo "$found" >&2
  exit 1
fi
echo "SQL: every statement of the program is in src/store."
