#include <gio/gio.h>
#include <libsoup/soup.h>

#include <charconv>
#include <chrono>
#include <string>
#include <utility>

#include "base/cancelamento.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "rede/chave_na_origem.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi::foto_do_aviso {

namespace foto_do_aviso_detalhe {

constexpr std::size_t kMaiorFoto = 131072;
constexpr std::chrono::seconds kConexao{3};
constexpr std::chrono::milliseconds kTotal{5000};

// A relative reference to one of the service's photos, with no query but "v".
bool enderecoAceito(const std::string& endereco) {
  static const base::Regex caminhoDaFoto("^/zu/equipe/foto/[A-Za-z0-9_.-]+$");
  char *esquema = nullptr, *usuario = nullptr, *host = nullptr, *caminho = nullptr, *consulta = nullptr,
       *fragmento = nullptr;
  int porta = -1;
  const bool partiu = g_uri_split(endereco.c_str(), G_URI_FLAGS_ENCODED, &esquema, &usuario, &host, &porta, &caminho,
                                  &consulta, &fragmento, nullptr);
  bool ok = partiu && !esquema && !usuario && !host && porta == -1 && !fragmento && caminho &&
            caminhoDaFoto.testar(caminho) && std::string_view(caminho).find("..") == std::string_view::npos;
  if (ok && consulta) {
    for (std::string_view resto = consulta; ok && !resto.empty();) {
      const std::size_t fim = resto.find('&');
      const std::string_view parte = resto.substr(0, fim);
      resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
      if (!parte.empty()) ok = parte.substr(0, parte.find('=')) == "v";
    }
  }
  g_free(esquema);
  g_free(usuario);
  g_free(host);
  g_free(caminho);
  g_free(consulta);
  g_free(fragmento);
  return ok;
}

bool baseSegura(const std::string& base) {
  GUri* uri = g_uri_parse(transporte::semBarrasNoFim(base).c_str(), G_URI_FLAGS_ENCODED, nullptr);
  const bool ok = uri && g_uri_get_scheme(uri) && base::minusculas(g_uri_get_scheme(uri)) == "https" &&
                  !g_uri_get_userinfo(uri);
  if (uri) g_uri_unref(uri);
  return ok;
}

bool tamanhoDeclaradoCabe(const std::string& declarado) {
  const std::string t = base::aparar(declarado);
  if (t.empty()) return true;
  std::size_t n = 0;
  const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
  return erro == std::errc() && fim == t.data() + t.size() && n <= kMaiorFoto;
}

// Cancels the request when its connection is not made in time; tied to
// the message, so it lives as long as the message may send signals.
struct LimiteDaConexao {
  base::Cancelamento aborto;
  guint relogio = 0;
};

void limitarConexao(SoupMessage* msg, base::Cancelamento aborto) {
  auto* l = new LimiteDaConexao{std::move(aborto)};
  g_signal_connect_data(
      msg, "network-event",
      G_CALLBACK(+[](SoupMessage*, GSocketClientEvent evento, GIOStream*, gpointer d) {
        auto* l = static_cast<LimiteDaConexao*>(d);
        if (evento == G_SOCKET_CLIENT_RESOLVING && !l->relogio) {
          l->relogio = g_timeout_add(static_cast<guint>(std::chrono::milliseconds(kConexao).count()),
                                     +[](gpointer d) -> gboolean {
                                       auto* l = static_cast<LimiteDaConexao*>(d);
                                       l->relogio = 0;
                                       l->aborto.cancelar();
                                       return G_SOURCE_REMOVE;
                                     },
                                     l);
        } else if (evento == G_SOCKET_CLIENT_COMPLETE && l->relogio) {
          g_source_remove(std::exchange(l->relogio, 0));
        }
      }),
      l,
      +[](gpointer d, GClosure*) {
        auto* l = static_cast<LimiteDaConexao*>(d);
        if (l->relogio) g_source_remove(l->relogio);
        delete l;
      },
      GConnectFlags(0));
}

} // namespace foto_do_aviso_detalhe

namespace fad = foto_do_aviso_detalhe;

base::Tarefa<std::optional<std::string>> fotoDaEquipeParaAviso(std::string endereco) {
  if (!fad::enderecoAceito(endereco)) co_return std::nullopt;
  auto leitura = EquipeApi::credencial();
  const std::optional<EquipeApi::Credencial> credencial = co_await std::move(leitura);
  if (!credencial || !fad::baseSegura(credencial->baseUrl)) co_return std::nullopt;
  const std::optional<std::string> url = EquipeApi::enderecoDaFoto(credencial->baseUrl, endereco);
  if (!url) co_return std::nullopt;

  // A client of its own, closed on every way out.
  transporte::ClienteHttp cliente;
  base::Cancelamento aborto;
  transporte::Prazo prazo(fad::kTotal, aborto);
  try {
    transporte::PedidoHttp pedido("GET", *url, aborto);
    soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
    fad::limitarConexao(pedido.msg(), aborto);
    transporte::manterChaveNaOrigem(pedido.msg());
    pedido.cabecalho("Authorization", "Bearer " + credencial->chave);
    auto envio = transporte::sendOrThrow(cliente, pedido, fad::kTotal);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    if (resposta.status() != 200 || !fad::tamanhoDeclaradoCabe(resposta.cabecalho("Content-Length")) ||
        !base::minusculasAscii(resposta.tipoDoConteudo()).starts_with("image/"))
      co_return std::nullopt;
    std::string corpo;
    auto pedacos = resposta.pedacos(16384);
    while (auto pedaco = co_await pedacos.proximo()) {
      corpo += *pedaco;
      if (corpo.size() > fad::kMaiorFoto) co_return std::nullopt;
    }
    co_return corpo;
  } catch (...) {
    // Slow, refused or broken: the notice goes without a photo.
  }
  co_return std::nullopt;
}

} // namespace zerezi::foto_do_aviso
