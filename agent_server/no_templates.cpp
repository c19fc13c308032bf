// The template library that the agent server names when it opens the translator: its
// requests carry their templates in blocks of their own, so it has no services.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int iInitSvcTemplate() {
    return 0;
}
__attribute__((visibility("default"))) int iFreeSvcTemplate() {
    return 0;
}
__attribute__((visibility("default"))) int iGetServiceTemplate(int, std::uint16_t,
                                                               const std::uint8_t**, std::uint32_t*,
                                                               const std::uint8_t**,
                                                               std::uint32_t*) {
    return -1;
}
}
