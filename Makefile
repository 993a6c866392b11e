# The two commands that matter: `make run` and `make test`.
BUILD ?= build
WERROR ?= $(if $(CI),ON,OFF)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test unit bench clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DZEREZI_WERROR=$(WERROR) >/dev/null

# The runnable bundle: $(BUILD)/bundle/desktop_host with its libraries in lib/.
build: configure
	@cmake --build $(BUILD) --target desktop_host app_core zerezi_previa_linux

run: build
	$(BUILD)/bundle/desktop_host

test: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@./scripts/run-tests.sh $(BUILD)

# The fast tier: no display, no bus.
unit: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) -L unit --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD)
