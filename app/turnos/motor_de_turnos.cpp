#include "app/turnos/motor_de_turnos.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

using namespace std::chrono_literals;

SessaoDeConversa::SessaoDeConversa() = default;
SessaoDeConversa::~SessaoDeConversa() { cancelarTemporizadores(); }

void SessaoDeConversa::cancelarTemporizadores() {
  if (temporizadorDePintura) g_source_remove(temporizadorDePintura);
  if (temporizadorDePersistencia) g_source_remove(temporizadorDePersistencia);
  temporizadorDePintura = 0;
  temporizadorDePersistencia = 0;
}

MotorDeTurnos::MotorDeTurnos() = default;
MotorDeTurnos::~MotorDeTurnos() = default;

std::vector<std::string>& MotorDeTurnos::frasesJaLegiveis() {
  static std::vector<std::string> frases;
  return frases;
}

std::set<std::string>& MotorDeTurnos::provedoresQueSaemDoAr() {
  static std::set<std::string> ids;
  return ids;
}

bool MotorDeTurnos::streaming() const {
  const auto& s = app();
  if (!s.current) return false;
  auto it = sessoes.find(s.current->id());
  return it != sessoes.end() && it->second->gerando && !it->second->cancelada;
}

void MotorDeTurnos::stop() {
  const auto& s = app();
  if (s.current) stopEm(s.current->id());
}

void MotorDeTurnos::stopEm(const std::string& id, bool) {
  auto it = sessoes.find(id);
  if (it == sessoes.end()) return;
  SessaoDeConversa& sessao = *it->second;
  if (sessao.temporizadorDePersistencia) {
    g_source_remove(sessao.temporizadorDePersistencia);
    sessao.temporizadorDePersistencia = 0;
  }
  if (!sessao.gerando) return;
  sessao.cancelada = true;
  if (auto encerrar = std::move(sessao.encerrarFerramentas)) encerrar();
  sessao.encerrarFerramentas = nullptr;
  if (sessao.temporizadorDePintura) {
    g_source_remove(sessao.temporizadorDePintura);
    sessao.temporizadorDePintura = 0;
  }
  if (auto sinal = std::move(sessao.sinalPendente)) sinal();
  sessao.sinalPendente = nullptr;
  if (sessao.fluxo) sessao.fluxo->cancelar();
  app().notifyListeners();
}

bool MotorDeTurnos::_conversaOcupada(const std::string& id) const {
  if (_preparando.count(id) || _drenando.count(id)) return true;
  auto it = sessoes.find(id);
  return it != sessoes.end() && (it->second->gerando || it->second->finalizando);
}

base::Tarefa<void> MotorDeTurnos::drenarPersistenciaPendente() {
  const auto inicio = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - inicio < 10s) {
    std::vector<std::function<base::Tarefa<void>()>> pendentes;
    for (auto& [id, s] : sessoes) {
      if (!s->persistenciaPendente) continue;
      if (s->temporizadorDePersistencia) {
        g_source_remove(s->temporizadorDePersistencia);
        s->temporizadorDePersistencia = 0;
      }
      pendentes.push_back(std::move(s->persistenciaPendente));
      s->persistenciaPendente = nullptr;
    }
    if (pendentes.empty()) co_return;
    for (auto& salvar : pendentes) {
      try {
        auto t = salvar();
        co_await std::move(t);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[turno] nao salvei a resposta parcial: %s\n", e.what());
      }
    }
    co_await base::esperar(50ms);
  }
}

MedidaDoTexto MotorDeTurnos::_medidaDoTexto(const Message& mensagem) {
  const std::string texto = mensagem.text();
  const std::size_t unidades = base::comprimentoUtf16(texto);
  MedidaDoTexto m;
  m.tokens = static_cast<std::int64_t>(std::ceil(static_cast<double>(unidades) / 3.4));
  _medidas[mensagem.id()] = m;
  return m;
}

std::int64_t MotorDeTurnos::maiorEstimativaDeTokens() const {
  std::int64_t maior = 0;
  for (const auto& [id, m] : _medidas) maior = std::max(maior, m.tokens);
  return maior;
}

const Conversation* MotorDeTurnos::_ouAberta(const Conversation* conversa) const {
  if (conversa) return conversa;
  const auto& s = app();
  return s.current ? &*s.current : nullptr;
}

} // namespace zerezi
