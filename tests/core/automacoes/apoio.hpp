#pragma once
// A store of automations over a private application-support folder, with a
// clock the test sets and a runner that records what it was asked to start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/automacoes/automacoes.hpp"

namespace teste {

// Milliseconds since the epoch of a wall-clock time in the process's zone.
std::int64_t horaLocal(int ano, int mes, int dia, int hora, int minuto = 0);
// The wall-clock hour of an instant in the process's zone.
int horaDoRelogio(std::int64_t ms);

class ComAutomacoes : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string arquivo() const { return zerezi::Automacoes::arquivo(); }
  std::string pastaDoArquivo() const;
  // The automations file holding these records and no tombstones.
  void gravarArquivo(const std::vector<nlohmann::json>& registros);
  nlohmann::json lerArquivo() const;
  void acertarRelogio(std::int64_t ms) { agora = ms; }
  // Events of the local log with this name, their `dados`.
  std::vector<nlohmann::json> eventosDoLog(const std::string& nome);

  zerezi::Automacoes loja;
  std::int64_t agora = 0;
  std::vector<zerezi::Automacao> pedidos; // what the runner was handed
  int notificacoes = 0;
  int sincronias = 0;
  std::string raiz;
};

} // namespace teste
