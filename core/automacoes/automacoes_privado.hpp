#pragma once
// What the store's two halves share.
#include <exception>
#include <string>

namespace zerezi::automacoes_detalhe {

// The failure's own text, for the console and the local log.
inline std::string textoDaFalha(std::exception_ptr e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& falha) {
    return falha.what();
  } catch (...) {
  }
  return "falha desconhecida";
}

} // namespace zerezi::automacoes_detalhe
