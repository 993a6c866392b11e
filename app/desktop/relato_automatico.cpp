#include "app/desktop/relato_automatico.hpp"

#include "llm/falha_operacional/falha_operacional.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {
namespace {

std::map<std::string, int>& contados() {
  static std::map<std::string, int> m;
  return m;
}

} // namespace

void RelatoAutomatico::contar(std::exception_ptr erro, const std::string&, const std::string&,
                              const std::string& tipo) noexcept {
  if (ficaForaDaContagem(erro)) return;
  try {
    ++contados()[tipo];
  } catch (...) {
  }
}

void RelatoAutomatico::contar(const std::string&, const std::string&, const std::string&,
                              const std::string& tipo) noexcept {
  try {
    ++contados()[tipo];
  } catch (...) {
  }
}

std::string RelatoAutomatico::tipoDoErroSolto(std::exception_ptr erro) noexcept {
  if (!erro) return "crash";
  using T = TipoFalhaOperacional;
  const T tipo = classificarFalhaOperacional(erro).tipo;
  if (tipo == T::rede || tipo == T::ssh || tipo == T::transporte) return "rede";
  const std::optional<int> status = statusDaFalha(erro);
  return status && *status > 499 ? "rede" : "crash";
}

bool RelatoAutomatico::ficaForaDaContagem(std::exception_ptr erro) noexcept {
  if (!erro) return false;
  const TipoFalhaOperacional tipo = classificarFalhaOperacional(erro).tipo;
  return tipo == TipoFalhaOperacional::cancelamento || tipo == TipoFalhaOperacional::conta;
}

std::map<std::string, int> RelatoAutomatico::contagem() {
  try {
    return contados();
  } catch (...) {
    return {};
  }
}

} // namespace zerezi
