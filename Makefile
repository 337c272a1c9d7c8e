# Thin wrapper over CMake. `make run` installs what is missing, builds Quorvalen and starts it; `make test`
# installs what is missing, builds everything and runs every test; `make install` installs what was built.
BUILD_DIR ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# CI treats warnings as errors; local builds only show them.
WERROR := $(if $(CI),ON,OFF)
# ccache, where installed, makes rebuilds of unchanged sources free; the build never needs it.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache,)

.PHONY: all deps configure build run test install difftest bench fuzz sanitize format clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVALEN_WERROR=$(WERROR) $(LAUNCHER)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Extra arguments for Quorvalen: make run ARGS="--no-setup-warnings ~/notes.txt"
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvalen
	$(BUILD_DIR)/app/quorvalen $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Builds nothing, so that `sudo make install` never compiles as root. DESTDIR is honoured for packaging.
install:
	@test -f $(BUILD_DIR)/CMakeCache.txt || { echo "Nothing built in $(BUILD_DIR): run make build first." >&2; exit 1; }
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The handler index against GIO over many more generated homes than `make test` runs (which is seeds 1-300).
HOMES ?= 10000
FIRST_SEED ?= 1000
difftest: build
	cd $(BUILD_DIR) && QTEST_FUNCTION_TIMEOUT=86400000 QUORVALEN_DIFF_HOMES=$(HOMES) QUORVALEN_DIFF_FIRST_SEED=$(FIRST_SEED) QUORVALEN_DIFF_JOBS=$(JOBS) \
		./tests/platform_tst_handlerindexgio

# Sanitized fuzz targets, each run for FUZZ_TIME seconds (default 600); not part of `test` or CI.
fuzz:
	JOBS=$(JOBS) bash scripts/fuzz.sh

# The whole suite built with the address and undefined-behaviour sanitizers into build-sanitize/ and run there;
# not part of `test` or CI. Some tests only: make sanitize TESTS=tst_plist
sanitize:
	JOBS=$(JOBS) bash scripts/sanitize.sh

format:
	find AssocCore sync platform app tools tests bench -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf $(BUILD_DIR)
