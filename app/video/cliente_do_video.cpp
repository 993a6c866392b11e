#include "app/video/cliente_do_video.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/chat/midias/gravacao_na_biblioteca.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/json_campos.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;
using base::campo::texto;

constexpr std::chrono::milliseconds kLimiteDoEstado{30000};
constexpr std::chrono::milliseconds kLimiteDoArquivo{180000};

void exigirId(std::string_view id) {
  if (!idDeVideoValido(id)) throw std::invalid_argument(t("Este vídeo tem um identificador inválido."));
}

transporte::Cabecalhos cabecalhos(const std::string& chave) {
  transporte::Cabecalhos c;
  if (!chave.empty()) c.emplace_back("Authorization", "Bearer " + chave);
  c.emplace_back("X-Zerezi-Client", "varnoque-zu");
  return c;
}

std::string caminhoDoVideo(const std::string& id) { return (fs::path(pastaDosVideosGerados()) / (id + ".mp4")).string(); }
std::string caminhoDaCapa(const std::string& id) { return (fs::path(pastaDosVideosGerados()) / (id + ".webp")).string(); }

bool temConteudo(const std::string& caminho) {
  std::error_code ec;
  auto n = fs::file_size(caminho, ec);
  return !ec && n > 0 && fs::is_regular_file(caminho, ec);
}

base::Tarefa<transporte::RespostaHttp> pegar(std::string endereco, std::string chave, std::chrono::milliseconds limite) {
  transporte::ClienteHttp cliente;
  transporte::PedidoHttp pedido("GET", endereco);
  pedido.cabecalhos(cabecalhos(chave));
  auto envio = transporte::pedirTexto(cliente, pedido, limite);
  transporte::RespostaHttp r = co_await std::move(envio);
  co_return r;
}

// Blocking: through a private temporary, flushed, then renamed, 0600.
base::Tarefa<void> gravar(std::string caminho, std::string bytes) {
  auto trabalho = [caminho, b = std::move(bytes)]() { biblioteca::gravarNoDisco(caminho, b); };
  co_await base::emTrabalhador(std::move(trabalho));
}

} // namespace

bool idDeVideoValido(std::string_view id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

const ClienteDoVideo& ClienteDoVideo::instancia() {
  static const ClienteDoVideo cliente(NucleoDoEstado::instance());
  return cliente;
}

base::Tarefa<std::optional<ClienteDoVideo::Acesso>> ClienteDoVideo::_acesso() const {
  const ProviderProfile* casa = projetosRemotos(estado_).provedorDaCasa();
  if (!casa) co_return std::nullopt;
  Acesso a{transporte::semBarrasNoFim(casa->baseUrl), ""};
  auto leitura = provedoresEMotores(estado_).keyOf(casa->id());
  a.chave = co_await std::move(leitura);
  co_return a;
}

base::Tarefa<std::optional<Json>> ClienteDoVideo::_json(std::string metodo, std::string id, std::string sufixo) const {
  exigirId(id);
  auto leitura = _acesso();
  auto acesso = co_await std::move(leitura);
  if (!acesso) co_return std::nullopt;
  transporte::ClienteHttp cliente;
  transporte::PedidoHttp pedido(metodo, acesso->base + "/zu/video/" + id + sufixo);
  pedido.cabecalhos(cabecalhos(acesso->chave));
  if (metodo == "POST") pedido.corpo("{}", "application/json");
  auto envio = transporte::pedirTexto(cliente, pedido, kLimiteDoEstado);
  transporte::RespostaHttp r = co_await std::move(envio);
  Json corpo = Json::parse(r.corpo);
  if (!corpo.is_object()) co_return std::nullopt;
  if (r.status < 400) co_return corpo;
  std::string falha;
  if (auto e = corpo.find("error"); e != corpo.end()) {
    if (e->is_object()) falha = texto(*e, "message");
    else if (e->is_string()) falha = e->get<std::string>();
    else if (!e->is_null()) falha = e->dump();
  }
  co_return Json{{"falha", falha}, {"status", r.status}};
}

base::Tarefa<std::optional<Json>> ClienteDoVideo::estado(std::string id) const { return _json("GET", std::move(id), ""); }
base::Tarefa<std::optional<Json>> ClienteDoVideo::cancelar(std::string id) const {
  return _json("POST", std::move(id), "/cancelar");
}
base::Tarefa<std::optional<Json>> ClienteDoVideo::repetir(std::string id) const {
  return _json("POST", std::move(id), "/repetir");
}

base::Tarefa<std::optional<std::string>> ClienteDoVideo::capa(std::string id) const {
  try {
    exigirId(id);
    const std::string caminho = caminhoDaCapa(id);
    if (temConteudo(caminho)) co_return caminho;
    auto leitura = _acesso();
    auto acesso = co_await std::move(leitura);
    if (!acesso) co_return std::nullopt;
    auto pedido = pegar(acesso->base + "/zu/video/" + id + "/capa", acesso->chave, kLimiteDoEstado);
    auto r = co_await std::move(pedido);
    if (r.status != 200 || r.corpo.empty()) co_return std::nullopt;
    auto escrita = gravar(caminho, std::move(r.corpo));
    co_await std::move(escrita);
    co_return caminho;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

base::Tarefa<std::optional<std::string>> ClienteDoVideo::baixar(std::string id, std::optional<std::string> cloudId) const {
  exigirId(id);
  if (cloudId && !cloudId->empty()) exigirId(*cloudId);
  auto leitura = _acesso();
  auto acesso = co_await std::move(leitura);
  if (!acesso) co_return std::nullopt;
  const std::string caminho = caminhoDoVideo(id);
  if (temConteudo(caminho)) co_return caminho;
  auto pedido = pegar(acesso->base + "/zu/video/" + id + "/arquivo", acesso->chave, kLimiteDoArquivo);
  auto r = co_await std::move(pedido);
  if ((r.status != 200 || r.corpo.empty()) && cloudId && !cloudId->empty()) {
    auto outro = pegar(acesso->base + "/zu/library/files/" + *cloudId, acesso->chave, kLimiteDoArquivo);
    r = co_await std::move(outro);
  }
  if (r.status != 200 || r.corpo.empty()) co_return std::nullopt;
  auto escrita = gravar(caminho, std::move(r.corpo));
  co_await std::move(escrita);
  auto daCapa = capa(id);
  co_await std::move(daCapa);
  co_return caminho;
}

bool videoTerminou(const Json& info) {
  const std::string e = texto(info, "estado");
  return e == "pronto" || e == "erro" || e == "cancelado" || e == "expirado";
}

std::string tituloDaFaseDoVideo(const Json& info) {
  std::string f = texto(info, "fase");
  if (f.empty()) f = texto(info, "estado");
  if (f.empty()) f = "fila";
  const long long p = base::campo::inteiro(info, "posicao").value_or(0);
  if (f == "fila") {
    if (p > 1) {
      std::string m = t("{n}º na fila");
      auto i = m.find("{n}");
      if (i != std::string::npos) m.replace(i, 3, std::to_string(p));
      return m;
    }
    if (p == 1) return t("Próximo da fila");
    return t("Aguardando informação da fila");
  }
  if (f == "esperando_placa") return t("Esperando a placa");
  if (f == "finalizando") return t("Finalizando o vídeo");
  if (f == "pronto") return t("Vídeo pronto");
  if (f == "cancelado") return t("Vídeo cancelado");
  if (f == "expirado") return t("Vídeo expirado");
  if (f == "erro") return t("O vídeo não saiu");
  return t("Gerando o vídeo");
}

double proporcaoDoVideo(const Json& info) {
  const std::string f = texto(info, "formato");
  if (f == "9:16") return 0.5625;
  if (f == "1:1") return 1.0;
  return 16.0 / 9.0;
}

std::string nomeDoVideoGerado(std::string_view id) {
  const char* fim = id.data();
  const char* ate = id.data() + id.size();
  for (int i = 0; i < 8 && fim < ate; ++i) {
    const char* proximo = g_utf8_find_next_char(fim, ate);
    fim = proximo ? proximo : ate;
  }
  return "video-gerado-" + std::string(id.data(), fim) + ".mp4";
}

std::string pastaDosVideosGerados() { return biblioteca::pastaDasMidias("videos/gerados"); }

std::string duracaoDoVideoCurta(double segundos) {
  double r = std::isfinite(segundos) ? std::round(segundos) : 0.0;
  return minutosESegundos(static_cast<std::int64_t>(std::clamp(r, 0.0, 35999.0)));
}

std::string minutosESegundos(std::int64_t segundos) {
  const long long s = std::max<std::int64_t>(segundos, 0);
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld:%02lld", s / 60, s % 60);
  return texto;
}

} // namespace zerezi
