#include "app/desktop/historico_atualizacoes.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/desktop/updater.hpp"
#include "app/desktop/updater_privado.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

HistoricoAtualizacoes::HistoricoAtualizacoes(std::string base)
    : base_(base.empty() ? Updater::enderecoDoManifesto() : std::move(base)), cliente_(atualizacao::clienteDoHost()) {}

HistoricoAtualizacoes::~HistoricoAtualizacoes() = default;

std::string HistoricoAtualizacoes::urlDaPagina(std::int64_t n) const {
  const std::string relativo = "historico/pagina-" + std::to_string(n < 1 ? 1 : n) + ".json";
  gchar* r = g_uri_resolve_relative(base_.c_str(), relativo.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!r) return relativo;
  std::string endereco = r;
  g_free(r);
  return endereco;
}

base::Tarefa<PaginaHistoricoAtualizacoes> HistoricoAtualizacoes::carregar(std::int64_t n) {
  if (!cliente_) throw std::runtime_error("histórico fechado");
  const auto cliente = cliente_;
  transporte::PedidoHttp pedido("GET", urlDaPagina(n));
  pedido.cabecalho("Accept", "application/json");
  auto envio = transporte::pedirTexto(*cliente, pedido, std::chrono::milliseconds(20000));
  const transporte::RespostaHttp r = co_await std::move(envio);
  if (r.status != 200) throw std::runtime_error("histórico respondeu " + std::to_string(r.status));
  const auto doc = nlohmann::json::parse(r.corpo, nullptr, false);
  if (!doc.is_object()) throw std::runtime_error("histórico inválido");
  co_return PaginaHistoricoAtualizacoes::fromJson(doc);
}

void HistoricoAtualizacoes::fechar() { cliente_.reset(); }

} // namespace zerezi
