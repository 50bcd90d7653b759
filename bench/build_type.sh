# Sourced by the script benchmarks: prints the build type of the build
# directory whose program they time, as the Google Benchmark programs do.
print_build_type() {
    local type
    type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null)
    echo "build type: ${type:-unknown}"
}
