// The service-template library (BRAMWELD) that the translator loads by name.
#pragma once

#include <cstdint>

// The service-template library (BRAMWELD): the steps and the pool of a service, each with
// its size so that every read of them is checked.
extern "C" {
using XltrInitTemplatesFn = int (*)();
using XltrFreeTemplatesFn = int (*)();
// kind 1: requests, 2: the second trap path. < 0 when there is no template.
using XltrGetTemplateFn = int (*)(int kind, std::uint16_t service, const std::uint8_t** steps,
                                  std::uint32_t* stepsSize, const std::uint8_t** pool,
                                  std::uint32_t* poolSize);
}
