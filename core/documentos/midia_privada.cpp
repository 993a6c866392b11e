#include "core/documentos/midia_privada.hpp"

#include <glib.h>
#include <libsoup/soup.h>

#include <charconv>
#include <memory>

#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kMidiaMaiorCapa = 4194304;
constexpr std::size_t kMaiorMidiaDaConta = 33554432;

// Cancels its token when the time runs out.
class PrazoDaMidia {
public:
  PrazoDaMidia(std::chrono::milliseconds limite, base::Cancelamento alvo) : alvo_(std::move(alvo)) {
    id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(limite.count()), &PrazoDaMidia::vencer, this,
                             nullptr);
  }
  ~PrazoDaMidia() {
    if (id_) g_source_remove(id_);
  }
  PrazoDaMidia(const PrazoDaMidia&) = delete;
  PrazoDaMidia& operator=(const PrazoDaMidia&) = delete;

private:
  static gboolean vencer(gpointer p) {
    auto* self = static_cast<PrazoDaMidia*>(p);
    self->id_ = 0;
    self->alvo_.cancelar();
    return G_SOURCE_REMOVE;
  }
  base::Cancelamento alvo_;
  guint id_ = 0;
};

bool midiaPedacoAceito(const std::string& pedaco) {
  char* d = g_uri_unescape_string(pedaco.c_str(), nullptr);
  if (!d) return false;
  const std::string t = d;
  g_free(d);
  return t != "." && t != ".." && t.find_first_of("/\\%") == std::string::npos;
}

bool midiaSoDigitos(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

} // namespace

std::optional<std::string> enderecoDaMidiaPrivada(const std::string& rota, const std::string& baseDada) {
  if (!ehFontePrivadaDeMidia(rota)) return std::nullopt;
  const std::string base = base::aparar(baseDada);
  // scheme "://" authority, then the path part up to a query or fragment.
  std::size_t i = 0;
  if (base.empty() || !g_ascii_isalpha(base[0])) return std::nullopt;
  while (i < base.size() && (g_ascii_isalnum(base[i]) || base[i] == '+' || base[i] == '.' || base[i] == '-')) ++i;
  if (base.compare(i, 3, "://") != 0) return std::nullopt;
  const std::size_t inicioDoCaminho = base.find_first_of("/?#", i + 3);
  const std::size_t fimDoCaminho =
      inicioDoCaminho == std::string::npos ? std::string::npos : base.find_first_of("?#", inicioDoCaminho);
  const std::string caminho = inicioDoCaminho == std::string::npos
                                  ? std::string()
                                  : base.substr(inicioDoCaminho, fimDoCaminho == std::string::npos
                                                                     ? std::string::npos
                                                                     : fimDoCaminho - inicioDoCaminho);
  for (unsigned char c : base)
    if (c <= 0x20 || c == 0x7f || c == '\\') return std::nullopt;
  std::size_t de = 0;
  while (de <= caminho.size()) {
    const std::size_t ate = std::min(caminho.find('/', de), caminho.size());
    if (!midiaPedacoAceito(caminho.substr(de, ate - de))) return std::nullopt;
    de = ate + 1;
  }
  GUri* uri = g_uri_parse(base.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool aceito = esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host &&
                      !g_uri_get_userinfo(uri) && !g_uri_get_query(uri) && !g_uri_get_fragment(uri);
  g_uri_unref(uri);
  if (!aceito) return std::nullopt;

  std::string final = caminho;
  while (!final.empty() && final.back() == '/') final.pop_back();
  const std::string_view semV1 = final.ends_with("/v1") ? std::string_view(rota).substr(3) : std::string_view(rota);
  const std::string prefixo = inicioDoCaminho == std::string::npos ? base : base.substr(0, inicioDoCaminho);
  return prefixo + final + std::string(semV1);
}

base::Tarefa<std::optional<std::string>> baixarMidiaPrivada(std::string rota, FontesDaMidiaPrivada fontes,
                                                           transporte::ClienteHttp* cliente) {
  if (!ehFontePrivadaDeMidia(rota) || !fontes.identidade || !fontes.chave) co_return std::nullopt;
  const auto capturada = fontes.identidade();
  if (!capturada || base::aparar(capturada->conta).empty() || base::aparar(capturada->perfil).empty() ||
      capturada->convidado)
    co_return std::nullopt;
  const auto endereco = enderecoDaMidiaPrivada(rota, capturada->base);
  if (!endereco) co_return std::nullopt;
  const std::size_t limite = rota.ends_with("/capa") ? kMidiaMaiorCapa : kMaiorMidiaDaConta;
  std::unique_ptr<transporte::ClienteHttp> proprio;
  if (!cliente) {
    proprio = std::make_unique<transporte::ClienteHttp>();
    cliente = proprio.get();
  }

  bool terminado = false;
  const auto mesmaIdentidade = [&] {
    if (terminado) return false;
    const auto agora = fontes.identidade();
    return agora && !agora->convidado && *agora == *capturada;
  };
  std::string chave;
  const auto mesmaSessao = [&]() -> base::Tarefa<bool> {
    if (!mesmaIdentidade()) co_return false;
    auto ler = fontes.chave(capturada->perfil);
    const std::string outra = co_await std::move(ler);
    co_return mesmaIdentidade() && outra == chave;
  };

  const base::Cancelamento fim;
  PrazoDaMidia prazo(fontes.prazo, fim);
  std::optional<std::string> bytes;
  try {
    auto ler = fontes.chave(capturada->perfil);
    chave = co_await std::move(ler);
    bool segue = !base::aparar(chave).empty() && mesmaIdentidade();
    if (segue) {
      auto s = mesmaSessao();
      segue = co_await std::move(s);
    }
    if (segue && mesmaIdentidade()) {
      transporte::PedidoHttp pedido("GET", *endereco, fim);
      soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
      pedido.cabecalho("Authorization", "Bearer " + chave);
      pedido.cabecalho("X-Zerezi-Client", "varnoque-zu");
      auto envio = transporte::sendOrThrow(*cliente, pedido, fontes.prazo);
      transporte::RespostaEmFluxo resposta = co_await std::move(envio);
      auto depois = mesmaSessao();
      const bool ainda = co_await std::move(depois);
      const std::string anunciado = resposta.cabecalho("content-length");
      std::size_t tamanho = 0;
      bool cabe = true;
      if (!anunciado.empty()) {
        const auto [p, e] = std::from_chars(anunciado.data(), anunciado.data() + anunciado.size(), tamanho);
        cabe = midiaSoDigitos(anunciado) && e == std::errc() && p == anunciado.data() + anunciado.size() && tamanho <= limite;
      }
      if (ainda && resposta.status() == 200 && cabe) {
        std::string corpo;
        bool recusado = false;
        auto pedacos = resposta.pedacos(65536);
        while (true) {
          auto proximo = pedacos.proximo(fim);
          auto pedaco = co_await std::move(proximo);
          if (!pedaco) break;
          if (!mesmaIdentidade() || corpo.size() + pedaco->size() > limite) {
            recusado = true;
            break;
          }
          corpo += *pedaco;
        }
        if (!recusado && !corpo.empty()) {
          auto ultima = mesmaSessao();
          if (co_await std::move(ultima)) bytes = std::move(corpo);
        }
      }
    }
  } catch (...) {
    // Network failures, the time limit and a refused stream all answer none.
    bytes.reset();
  }
  terminado = true;
  fim.cancelar();
  co_return bytes;
}

} // namespace zerezi
