#!/bin/sh
# Installs ajv-cli into the build folder for the schema agreement test.
# Never fails: when npm or the registry is out of reach it writes the reason
# to PREFIX.unavailable, and the test skips with it.
prefix=$1
rm -f "$prefix.unavailable"
if [ -x "$prefix/node_modules/.bin/ajv" ]; then
  exit 0
fi
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "node and npm are not installed" > "$prefix.unavailable"
  exit 0
fi
mkdir -p "$prefix"
if ! timeout 300 npm install --prefix "$prefix" --no-audit --no-fund --no-save \
    --fetch-retries=1 --fetch-timeout=60000 ajv-cli@5 ajv-formats > "$prefix.log" 2>&1; then
  {
    echo "npm could not install ajv-cli from the registry:"
    grep -m 3 -E "npm (error|ERR!)" "$prefix.log" || tail -n 3 "$prefix.log"
  } > "$prefix.unavailable"
fi
exit 0
