# Shared by the top-level scripts, which source it from the project's root.

# step DESCRIPTION COMMAND...: runs the command, and ends the script with a message when it fails.
step() {
    local description=$1
    shift
    "$@" || {
        echo "error: $description failed ($*)" >&2
        exit 1
    }
}

# build PRESET TESTS [TARGET...]: configures and builds; TESTS is ON or OFF.
build() {
    local preset=$1 tests=$2
    shift 2
    step "configuring" cmake --preset "$preset" --log-level=WARNING -DREELPOST_TESTS="$tests"
    step "building" cmake --build --preset "$preset" ${1:+--target "$@"}
}
