#pragma once
// The release history's pages, beside the update manifest. One lives as
// long as the update page that made it; its HTTP client is its own.
#include <cstdint>
#include <memory>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

struct PaginaHistoricoAtualizacoes;

namespace transporte {
class ClienteHttp;
}

class HistoricoAtualizacoes {
public:
  // `base` is the manifest's address; empty takes the updater's.
  explicit HistoricoAtualizacoes(std::string base = {});
  ~HistoricoAtualizacoes();
  HistoricoAtualizacoes(const HistoricoAtualizacoes&) = delete;
  HistoricoAtualizacoes& operator=(const HistoricoAtualizacoes&) = delete;

  // Page `n` (below 1 counts as 1): "historico/pagina-<n>.json" against the base.
  std::string urlDaPagina(std::int64_t n) const;
  // One GET within 20 s; any status but 200, or a body that is no JSON
  // object, fails.
  base::Tarefa<PaginaHistoricoAtualizacoes> carregar(std::int64_t n);
  // No request is sent afterwards.
  void fechar();

private:
  std::string base_;
  // Shared with a request in flight, which outlives a close.
  std::shared_ptr<transporte::ClienteHttp> cliente_;
};

} // namespace zerezi
