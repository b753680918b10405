# Thin entry points; the work is in scripts/.
.PHONY: run test check build sandbox e2e bench screenshots fuzz test-asan test-windows package-windows clean

run:
	@scripts/run

test:
	@scripts/test

check:
	@scripts/check

build:
	@scripts/build

sandbox:
	@scripts/sandbox

e2e:
	@scripts/e2e

bench:
	@scripts/bench

screenshots:
	@scripts/screenshots

fuzz:
	@scripts/fuzz

test-asan:
	@scripts/test-asan

test-windows:
	@scripts/test-windows

package-windows:
	@scripts/package-windows

clean:
	rm -rf build build-fuzz build-asan build-windows client/dist
