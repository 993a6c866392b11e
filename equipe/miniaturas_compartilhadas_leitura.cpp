// A room medium read back for the viewer: with the signed-in account's key,
// from the account's own service, no redirects, at most 4 MiB, and only when
// the bytes are the very content the reference names.
#include <libsoup/soup.h>

#include <charconv>
#include <exception>

#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "equipe/miniaturas_compartilhadas_private.hpp"
#include "rede/transporte_http.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi::miniaturas_compartilhadas {

namespace miniaturas_leitura_detalhe {

constexpr std::chrono::seconds kPrazoDaLeitura{20};

// Who reads: the signed-in account through the account service's provider.
struct Leitor {
  std::string conta;
  std::string provedor;
  std::string base;
  bool operator==(const Leitor&) const = default;
};

std::optional<Leitor> leitorAgora() {
  const auto& g = ChatCompartilhado::instance().ganchos();
  if (!g.pessoa || !g.provedorDaConta) return std::nullopt;
  std::string conta = g.pessoa().first;
  const auto provedor = g.provedorDaConta();
  if (conta.empty() || !provedor) return std::nullopt;
  return Leitor{std::move(conta), provedor->id, provedor->baseUrl};
}

bool aindaE(const Leitor& antes) {
  const auto agora = leitorAgora();
  return agora && *agora == antes;
}

std::optional<std::size_t> tamanhoDeclarado(const std::string& texto) {
  if (texto.empty()) return 0;
  std::size_t n = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return n;
}

} // namespace miniaturas_leitura_detalhe

namespace mlt = miniaturas_leitura_detalhe;

base::Tarefa<std::optional<LeituraDaMidia>> resolverMidiaCompartilhada(std::string referencia) {
  if (!ehMidiaCompartilhada(referencia)) co_return std::nullopt;
  const auto antes = mlt::leitorAgora();
  if (!antes) co_return std::nullopt;
  std::optional<EquipeApi::Credencial> credencial;
  try {
    auto ler = EquipeApi::credencial();
    credencial = co_await std::move(ler);
  } catch (const std::exception& e) {
    g_debug("[sala] sem credencial para a midia: %s", e.what());
    co_return std::nullopt;
  }
  if (!credencial || !mlt::aindaE(*antes)) co_return std::nullopt;
  if (transporte::semBarrasNoFim(credencial->baseUrl) != transporte::semBarrasNoFim(antes->base))
    co_return std::nullopt;
  auto uri = enderecoDaMidiaCompartilhada(referencia, credencial->baseUrl);
  if (!uri) co_return std::nullopt;
  co_return LeituraDaMidia{.headers = {{"Authorization", "Bearer " + credencial->chave}}, .uri = std::move(*uri)};
}

base::Tarefa<std::optional<std::string>> baixarMidiaCompartilhada(std::string referencia) {
  if (!ehMidiaCompartilhada(referencia)) co_return std::nullopt;
  const auto antes = mlt::leitorAgora();
  if (!antes) co_return std::nullopt;
  auto resolver = resolverMidiaCompartilhada(referencia);
  const std::optional<LeituraDaMidia> leitura = co_await std::move(resolver);
  if (!leitura) co_return std::nullopt;
  const std::string autorizacao = leitura->headers.at("Authorization");

  // Same account and provider, and the provider's key still the one sent.
  const auto mesmaConta = [&antes, &autorizacao]() -> base::Tarefa<bool> {
    if (!mlt::aindaE(*antes)) co_return false;
    const auto& chaveDe = ChatCompartilhado::instance().ganchos().chaveDe;
    if (!chaveDe) co_return false;
    auto ler = chaveDe(antes->provedor);
    const std::string chave = co_await std::move(ler);
    co_return mlt::aindaE(*antes) && "Bearer " + chave == autorizacao;
  };

  const base::Cancelamento fim;
  transporte::Prazo prazo(mlt::kPrazoDaLeitura, fim);
  transporte::ClienteHttp cliente;
  std::optional<std::string> bytes;
  try {
    auto conferir = mesmaConta();
    const bool antesDoPedido = co_await std::move(conferir);
    if (!antesDoPedido) co_return std::nullopt;
    transporte::PedidoHttp pedido("GET", leitura->uri, fim);
    soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
    for (const auto& [nome, valor] : leitura->headers) pedido.cabecalho(nome, valor);
    auto envio = transporte::sendOrThrow(cliente, pedido, mlt::kPrazoDaLeitura);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    const auto declarado = mlt::tamanhoDeclarado(resposta.cabecalho("content-length"));
    if (resposta.status() != 200 || !declarado || *declarado > kMaiorMidia) co_return std::nullopt;
    std::string corpo;
    auto pedacos = resposta.pedacos(65536);
    while (true) {
      auto proximo = pedacos.proximo(fim);
      auto pedaco = co_await std::move(proximo);
      if (!pedaco) break;
      if (corpo.size() + pedaco->size() > kMaiorMidia) co_return std::nullopt;
      corpo += *pedaco;
    }
    auto conferirDepois = mesmaConta();
    const bool depois = co_await std::move(conferirDepois);
    if (corpo.empty() || !depois) co_return std::nullopt;
    const auto conteudo = std::make_shared<const std::string>(std::move(corpo));
    auto resumir = base::emTrabalhador([conteudo] { return primitivas::hex(primitivas::sha256(*conteudo)); });
    const std::string id = co_await std::move(resumir);
    if (id == idDoConteudo(referencia)) bytes = *conteudo;
  } catch (const std::exception& e) {
    // The time limit, the network and a refused stream all answer none.
    g_debug("[sala] midia da sala nao baixada: %s", e.what());
    bytes.reset();
  }
  co_return bytes;
}

} // namespace zerezi::miniaturas_compartilhadas
