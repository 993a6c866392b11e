#pragma once
// The local OpenAI-compatible HTTP API over the computer's models.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "ia_local/servidor_local/medidor_api.hpp"

namespace zerezi {

class ModelosApiLocal;

// The settings of one start. Raises std::invalid_argument with
// "Only private literal IPs are allowed" or "Invalid port or empty LAN allowlist".
class ConfigServidorApi {
public:
  ConfigServidorApi(const std::vector<std::string>& ips, int porta, bool exporNaRede);
  int porta() const { return porta_; }
  bool exporNaRede() const { return exporNaRede_; }
  const std::set<std::string>& ipsPermitidos() const { return ips_; }

private:
  int porta_;
  bool exporNaRede_;
  std::set<std::string> ips_;
};

class ServidorApiLocal {
public:
  static constexpr int kMaxAtivos = 4;
  static constexpr std::size_t kMaxCorpo = 2097152;
  static constexpr std::size_t kMaxRegistros = 100;

  ServidorApiLocal(std::function<base::Tarefa<void>()> pararMotores, std::shared_ptr<ModelosApiLocal> modelos);
  ~ServidorApiLocal();
  ServidorApiLocal(const ServidorApiLocal&) = delete;
  ServidorApiLocal& operator=(const ServidorApiLocal&) = delete;

  // Raises std::logic_error "Server already used" on a second start.
  base::Tarefa<void> ligar(ConfigServidorApi config);
  // Every caller shares the first call's stop.
  base::Tarefa<void> desligar();
  static std::string gerarChave();

  bool escutando() const;
  int porta() const;
  std::string baseUrl() const;
  std::vector<RegistroApiLocal> registros() const;
  // Fires after a start, after every finished request and at the stop.
  base::Ouvivel& mudancas();
  const std::string& chave() const;
  const ConfigServidorApi* config() const;
  ModelosApiLocal& modelos() { return *modelos_; }

  static bool ipPrivado(std::string_view endereco);
  static std::string normalizarIp(std::string_view endereco);

  struct Interno;

private:
  std::shared_ptr<ModelosApiLocal> modelos_;
  std::shared_ptr<Interno> d_;
};

} // namespace zerezi
