# Thin entry points; the work is in scripts/.
.PHONY: run test build sandbox e2e bench clean

run:
	@scripts/run

test:
	@scripts/test

build:
	@scripts/build

sandbox:
	@scripts/sandbox

e2e:
	@scripts/e2e

bench:
	@scripts/bench

clean:
	rm -rf build client/dist
