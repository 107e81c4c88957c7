#!/usr/bin/env bash
# Installs the npm packages of the MCP client test (the official MCP TypeScript SDK) into
# node_modules with `npm ci`, only when they are missing or package-lock.json has changed since.
# Prints nothing when they are present.
set -euo pipefail
dir=$(cd "$(dirname "$0")" && pwd)
stamp=$dir/node_modules/.kcad-package-lock.sha256
wanted=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi
echo "Installing the npm packages of the MCP client test"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
echo "$wanted" >"$stamp"
