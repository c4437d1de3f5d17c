// One libFuzzer program per target: built by scripts/fuzz with TB_FUZZ_TARGET naming the entry.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzTargets::TB_FUZZ_TARGET(data, size);
    return 0;
}
