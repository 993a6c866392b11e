#pragma once
// Logos of the catalogue's models: fetched once per run from the local-AI
// asset folder of the service, kept on disk and in memory.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class LogosDaIaLocal {
public:
  using Bytes = std::string;

  static LogosDaIaLocal& instance();

  // The disk cache; none means no disk cache.
  std::optional<std::string> pasta;
  // False: only the disk cache is read (tests that must not reach out).
  bool podeBaixar = true;
  // Where logo paths are resolved ("https://…/ia-local/"): the service's
  // scheme, host and port.
  std::string base;
  // Shortened by tests.
  int prazoDeConexaoS = 8;
  int prazoDeRespostaS = 15;

  // Never fails; callers of one path share one load.
  base::Tarefa<std::optional<Bytes>> carregar(std::string caminho);
  const Bytes* emMemoria(const std::string& caminho) const;
  bool tentouSemSucesso(const std::string& caminho) const;
  // For tests: forgets this run's results.
  void esquecer();

  static bool pareceImagem(const Bytes& bytes);

private:
  LogosDaIaLocal();
  struct Pendente;
  base::Tarefa<std::optional<Bytes>> _carregar(std::string caminho);
  base::Tarefa<std::optional<Bytes>> _baixar(std::string endereco);
  std::map<std::string, std::optional<Bytes>> memoria_;
  std::map<std::string, std::shared_ptr<Pendente>> pendentes_;
};

} // namespace zerezi
