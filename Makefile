# The two commands that matter: `make run` and `make test`.
BUILD ?= build
WERROR ?= $(if $(CI),ON,OFF)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test unit sanitize fuzz fuzz-ci bench servico-de-ensaio clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DZEREZI_WERROR=$(WERROR) -DZEREZI_ATUALIZADOR_DE_TESTE=OFF >/dev/null

# The runnable bundle: $(BUILD)/bundle/desktop_host with its libraries in lib/.
build: configure
	@cmake --build $(BUILD) --target desktop_host app_core zerezi_previa_linux zerezi_formulas zerezi_compositor_de_formulas

run: build
	$(BUILD)/bundle/desktop_host

test: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@./scripts/run-tests.sh $(BUILD)

# The fast tier: no display, no bus.
unit: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) -L unit --output-on-failure -j $(JOBS)

# The unit and network tiers under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build folder of their own, each program whole (scripts/run-sanitized-tests.sh).
# The first fault stops its program with a stack.
# GLib's slice allocator would hide freed blocks from ASan: plain malloc.
SAN_BUILD ?= build-san
SAN_ASAN_OPTIONS ?= halt_on_error=1:detect_leaks=0
SAN_UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1

sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DZEREZI_SANITIZERS=ON -DZEREZI_WERROR=$(WERROR) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS) --target testes_sem_tela
	@ASAN_OPTIONS=$(SAN_ASAN_OPTIONS) UBSAN_OPTIONS=$(SAN_UBSAN_OPTIONS) G_SLICE=always-malloc JOBS=$(JOBS) \
	  ./scripts/run-sanitized-tests.sh $(SAN_BUILD)

# The readers of outside bytes under libFuzzer (clang, build-fuzz/): ten
# minutes each, new finds merged into fuzz/corpus/; the CI's run is 20 s each
# on the kept corpus and fails on the first fault, printing its input.
fuzz: deps
	@./scripts/fuzz.sh longo

fuzz-ci: deps
	@./scripts/fuzz.sh ci

bench: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The account service faked as one process, for trying the application by
# hand (README, "Messages" and "Teams"): prints its address and variables.
servico-de-ensaio: configure
	@cmake --build $(BUILD) --target servico_de_ensaio
	@echo $(BUILD)/tests/mensagens/canais/ensaio/servico_de_ensaio

clean:
	rm -rf $(BUILD)
