#include "app/ambiente/ambiente.hpp"

#include <cstdio>
#include <exception>
#include <utility>

#include <glib.h>

#include "app/ambiente/espera.hpp"
#include "app/ambiente/sondagem.hpp"

namespace zerezi {
namespace {

constexpr std::int64_t kValidadeMs = 20 * 60 * 1000;
constexpr std::string_view kLocal = "local";

} // namespace

// One probe of a place, shared by everyone who asked while it ran.
struct Ambiente::Sondagem {
  std::vector<Achado> resultado;
  ambiente_detalhe::Evento pronta;
};

Ambiente& Ambiente::instance() {
  static Ambiente ambiente;
  return ambiente;
}

Ambiente::Ambiente() : Ambiente(Ajustes{}) {}

Ambiente::Ambiente(Ajustes ajustes) : ajustes_(std::move(ajustes)) {}

Ambiente::~Ambiente() {
  // Whoever still waits gets what was known rather than waiting forever.
  for (auto& [onde, sondagem] : emAndamento_) {
    auto it = achados_.find(onde);
    if (it != achados_.end()) sondagem->resultado = it->second;
    sondagem->pronta.disparar();
  }
}

std::int64_t Ambiente::agora() const {
  return ajustes_.relogio ? ajustes_.relogio() : g_get_monotonic_time() / 1000;
}

base::Tarefa<std::vector<Achado>> Ambiente::sondar(OpcoesDeSondagem opcoes) {
  const auto onde = opcoes.onde;
  auto quando = quando_.find(onde);
  if (quando != quando_.end() && agora() - quando->second < kValidadeMs) {
    auto it = achados_.find(onde);
    if (it != achados_.end()) co_return it->second;
  }

  std::shared_ptr<Sondagem> sondagem;
  if (auto it = emAndamento_.find(onde); it != emAndamento_.end()) {
    sondagem = it->second;
  } else {
    sondagem = std::make_shared<Sondagem>();
    emAndamento_.emplace(onde, sondagem);
    escopo_.disparar(conduzir(onde, std::move(opcoes.cliente), sondagem), "sondar ambiente");
  }
  // Only the shared probe is touched after this wait.
  co_await sondagem->pronta;
  co_return sondagem->resultado;
}

base::Tarefa<void> Ambiente::conduzir(std::string onde, ExecutarRemoto cliente, std::shared_ptr<Sondagem> sondagem) {
  std::vector<Achado> achados;
  bool sucesso = false;
  std::string erro;
  try {
    if (cliente) {
      auto remota = ambiente_detalhe::sondarRemoto(std::move(cliente), ajustes_.limiteRemoto);
      achados = co_await std::move(remota);
    } else {
      auto local = ambiente_detalhe::sondarLocal(ajustes_.limiteLocal);
      achados = co_await std::move(local);
    }
    sucesso = true;
  } catch (const std::exception& e) {
    erro = e.what();
  } catch (...) {
    erro = "falha desconhecida";
  }

  if (sucesso) {
    achados_[onde] = achados;
    quando_[onde] = agora();
    sondagem->resultado = std::move(achados);
  } else {
    std::fprintf(stderr, "[ambiente] nao sondei %s: %s\n", onde.c_str(), erro.c_str());
    if (auto it = achados_.find(onde); it != achados_.end()) sondagem->resultado = it->second;
  }
  emAndamento_.erase(onde);
  sondagem->pronta.disparar();
}

void Ambiente::esquecer() {
  achados_.erase(std::string(kLocal));
  quando_.erase(std::string(kLocal));
}

std::optional<std::vector<Achado>> Ambiente::jaSabido() const {
  auto it = achados_.find(kLocal);
  if (it == achados_.end()) return std::nullopt;
  return it->second;
}

} // namespace zerezi
