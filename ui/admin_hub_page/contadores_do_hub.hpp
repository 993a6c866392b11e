#pragma once
// The hub's counters read from the service's four answers, and the shortcut
// grid's columns. Apart from the page so that tests read them directly.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::admin_hub {

struct ContadoresDoHub {
  std::int64_t contasRecentes = 0;
  std::int64_t usuariosOnline = 0;
  std::int64_t cobrancasPendentes = 0;
  std::int64_t relatosAguardando = 0;
  bool operator==(const ContadoresDoHub&) const = default;
};

// Throws a failure with a message for the person when an answer has the
// wrong shape: no counter of a partly wrong answer is ever shown.
ContadoresDoHub contadoresDasRespostas(const nlohmann::json& contas, const nlohmann::json& faturas,
                                       const nlohmann::json& relatos, const nlohmann::json& atividade);

// 2 columns from 920 wide, else 1.
int colunasDaGrade(int largura);
// Each shortcut's width when `colunas` share `largura`, 18 apart.
double larguraDoAtalho(int largura, int colunas);
inline constexpr int kEspacoDaGrade = 18;

} // namespace zerezi::admin_hub
