#pragma once
// The type name of a failure, readable ("zerezi::LlmException"), for logs
// and hooks that must say what failed without its text.
#include <exception>
#include <string>

namespace base {

// "desconhecida" for a failure that is not a std::exception.
std::string classeDaFalha(std::exception_ptr falha);

} // namespace base
