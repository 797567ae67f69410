# The two commands of the README: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test deb asan bench clean

all: build

deps:
	./tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/bin/duno

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

# The Debian package of the build, duno_<versão>_<arquitetura>.deb, here:
# `sudo apt install ./duno_*.deb` installs it.
deb: build
	cd $(BUILD) && cpack -G DEB -B pacote
	cp $(BUILD)/pacote/duno_*.deb .

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# of its own: any leak, invalid access or undefined behaviour fails its test.
# The leak checker reads thread-local blocks through glibc's own records, not
# by watching __tls_get_addr: with this glibc the watched records can hold a
# range that is no memory, and the checker then crashes at a test's exit.
ASAN_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined

asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="$(ASAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(ASAN_FLAGS)"
	cmake --build build-asan
	cd build-asan && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j2

# Benchmarks are measured on an optimised build of their own; the import and
# the generation also on a PostgreSQL server of their own (bench/com-servidor.sh).
bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench --target bench_dataset bench_report bench_list bench_batchlink bench_import bench_gerar
	build-bench/bench/bench_dataset
	build-bench/bench/bench_report
	build-bench/bench/bench_list
	build-bench/bench/bench_batchlink
	bench/com-servidor.sh build-bench/servidor-postgresql build-bench/bench/bench_import build-bench/bench/bench_gerar

clean:
	rm -rf $(BUILD) build-bench build-asan
