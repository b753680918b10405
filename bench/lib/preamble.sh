# Sourced first by every bench/<name>/run (`source "$(dirname "$0")/../lib/preamble.sh"`):
# strict mode, `root` (the repository, also the working folder) and `bench` (the
# benchmark's name, its folder's), and what most of them do next:
#   bench_sandbox [sandbox options…]      the sandbox's and e2e's npm packages, then a
#                                         throwaway sandbox (scripts/throwaway-sandbox bench-<name>)
#   bench_seed_large [large.js options…]  adds the large organisation once: a state that
#                                         already has it keeps it (large.js says so and fails)
#   bench_node SCRIPT [arguments…]        runs bench/<name>/SCRIPT with Node and tsx from e2e/,
#                                         in a desktop session (scripts/with-session)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
bench=$(basename "$(dirname "$0")")

bench_sandbox() {
  scripts/npm-install sandbox e2e
  source scripts/throwaway-sandbox "bench-$bench" "$@"
}

bench_seed_large() {
  (cd "$root/sandbox" && node dist/seed/large.js "$@") || true
}

bench_node() {
  (cd "$root/e2e" && "$root/scripts/with-session" node --import tsx "$root/bench/$bench/$1" "${@:2}")
}
