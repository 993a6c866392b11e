#include "base/classe_da_falha.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace base {

std::string classeDaFalha(std::exception_ptr falha) {
  const std::type_info* tipo = nullptr;
  try {
    std::rethrow_exception(falha);
  } catch (const std::exception& e) {
    tipo = &typeid(e);
  } catch (...) {
    return "desconhecida";
  }
  int estado = 0;
  char* legivel = abi::__cxa_demangle(tipo->name(), nullptr, nullptr, &estado);
  std::string nome = estado == 0 && legivel ? legivel : tipo->name();
  std::free(legivel);
  return nome;
}

} // namespace base
