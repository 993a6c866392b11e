#include "core/mcp_loja/loja_mcp.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;
namespace campo = base::campo;

constexpr const char* kFalhaDaLoja = "Não foi possível carregar o catálogo MCP";
constexpr std::chrono::milliseconds kPrazoDaLoja{10000};
// The maker's AI host; the account service's host comes from its base address.
constexpr std::string_view kHostDaIaDaLoja = "api.zerezi.ai";
// Connectors of the maker's own, offered elsewhere in the app.
constexpr std::array<std::string_view, 6> kSlugsReservadosDaLoja = {
    "zerezi_casa", "zerezi_gmail", "zerezi_agenda", "zerezi_drive", "zerezi_github", "playwright"};

bool umDeLoja(std::string_view v, std::initializer_list<std::string_view> opcoes) {
  return std::find(opcoes.begin(), opcoes.end(), v) != opcoes.end();
}

std::string slugNormalizadoDaLoja(const std::string& slug) { return base::minusculasAscii(base::aparar(slug)); }

bool slugReservadoDaLoja(const std::string& slug) {
  const std::string s = slugNormalizadoDaLoja(slug);
  return std::find(kSlugsReservadosDaLoja.begin(), kSlugsReservadosDaLoja.end(), s) != kSlugsReservadosDaLoja.end();
}

// A date (YYYY-MM-DD) or a date-time with or without a zone.
bool dataIsoDaLoja(const std::string& texto) {
  static const base::Regex data(R"(^(\d{4})-(\d{2})-(\d{2})$)");
  if (auto m = data.buscar(texto)) {
    const int a = std::stoi(m->grupo(1)->texto), mes = std::stoi(m->grupo(2)->texto),
              d = std::stoi(m->grupo(3)->texto);
    return mes >= 1 && mes <= 12 && g_date_valid_dmy(static_cast<GDateDay>(d), static_cast<GDateMonth>(mes),
                                                     static_cast<GDateYear>(a));
  }
  GTimeZone* utc = g_time_zone_new_utc();
  GDateTime* dt = g_date_time_new_from_iso8601(texto.c_str(), utc);
  g_time_zone_unref(utc);
  if (!dt) return false;
  g_date_time_unref(dt);
  return true;
}

std::string hostHttpsDaLoja(const std::string& endereco, bool exigirPortaPadrao) {
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string host;
  const char* esquema = g_uri_get_scheme(uri);
  const int porta = g_uri_get_port(uri);
  if (esquema && base::minusculasAscii(esquema) == "https" && !g_uri_get_userinfo(uri) && g_uri_get_host(uri) &&
      (!exigirPortaPadrao || porta == -1 || porta == 443))
    host = base::minusculasAscii(g_uri_get_host(uri));
  g_uri_unref(uri);
  return host;
}

} // namespace

FerramentaDaLoja FerramentaDaLoja::fromJson(const ValorJson& json) {
  const Json& j = json.json();
  FerramentaDaLoja f;
  f.nome = campo::formaDeTexto(j, "nome");
  f.descricao = campo::formaDeTexto(j, "descricao");
  f.acesso = campo::formaDeTexto(j, "acesso", "desconhecido");
  f.evidencia = campo::formaDeTexto(j, "evidencia");
  return f;
}

bool FerramentaDaLoja::escopoRevisado() const {
  return umDeLoja(acesso, {"leitura", "escrita", "leitura_escrita"}) && !base::aparar(evidencia).empty();
}

CuradoriaMcp CuradoriaMcp::fromJson(const ValorJson& json) {
  CuradoriaMcp c;
  if (json.json().is_object()) c.dados_ = json;
  return c;
}

std::string CuradoriaMcp::_texto(const char* chave) const {
  const Json& j = dados_.json();
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? base::aparar(it->get<std::string>()) : std::string();
}

bool CuradoriaMcp::_flag(const char* chave) const {
  const Json& j = dados_.json();
  auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

int CuradoriaMcp::formato() const {
  const Json& j = dados_.json();
  auto it = j.find("formato");
  if (it == j.end() || !it->is_number_integer()) return 0;
  const auto v = it->get<std::int64_t>();
  return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : 0;
}

bool CuradoriaMcp::homologada() const {
  static const base::Regex commitCompleto("^[a-fA-F0-9]{40}$");
  static const base::Regex sha256("^sha256:[a-fA-F0-9]{64}$");
  return formato() == 1 && estadoAuditoria() == "homologado" && !licencaCodigo().empty() &&
         !licencaDocumentacao().empty() && !evidenciaLicenca().empty() && commitCompleto.testar(commit()) &&
         !artefato().empty() && sha256.testar(integridade()) &&
         umDeLoja(destino(), {"local", "remoto", "local_e_remoto"}) && umDeLoja(credencial(), {"nenhuma", "pessoal"}) &&
         umDeLoja(risco(), {"baixo", "medio", "alto"}) && !revisor().empty() && dataIsoDaLoja(revisadoEm()) &&
         escopoCompleto() && !fonteEscopo().empty() && ensaioRuntime() == "aprovado" && !evidenciaEnsaio().empty();
}

ItemDaLoja ItemDaLoja::fromJson(const ValorJson& json) {
  const Json& j = json.json();
  if (!j.is_object()) throw std::invalid_argument("entrada do catálogo MCP não é um objeto");
  auto texto = [&j](const char* chave) { return campo::formaDeTexto(j, chave); };
  auto flag = [&j](const char* chave) {
    auto it = j.find(chave);
    return it != j.end() && it->is_boolean() && it->get<bool>();
  };
  ItemDaLoja i;
  i.slug = texto("slug");
  i.nome = texto("nome");
  i.descricao = texto("descricao");
  i.categoria = texto("categoria");
  i.visibilidade = base::minusculasAscii(base::aparar(campo::formaDeTexto(j, "visibilidade", "fechada")));
  i.url = texto("url");
  i.comando = texto("comando");
  i.pacoteNpm = texto("pacote_npm");
  i.versaoNpm = texto("versao_npm");
  i.binNpm = texto("bin_npm");
  i.usaContaDoCatalogo = flag("usa_conta");
  i.recomendado = flag("recomendado");
  i.exclusivo = flag("exclusivo");
  i.permiteProjetoLocal = flag("permite_projeto_local");
  i.permiteProjetoRemoto = flag("permite_projeto_remoto");
  if (const Json* fs = campo::membro(j, "ferramentas")) {
    if (!fs->is_array()) throw std::invalid_argument("ferramentas do catálogo MCP não é uma lista");
    for (const Json& f : *fs) {
      if (!f.is_object()) throw std::invalid_argument("ferramenta do catálogo MCP não é um objeto");
      i.ferramentas.push_back(FerramentaDaLoja::fromJson(ValorJson(f)));
    }
  }
  i.revisor = texto("revisor");
  i.revisadoEm = texto("revisado_em");
  i.plataformas = campo::textos(j, "plataformas");
  i.requisitos = texto("requisitos");
  i.exigeConfiguracao = flag("exige_configuracao");
  i.estadoDoCatalogo = campo::formaDeTexto(j, "estado", "disponivel");
  if (auto it = j.find("curadoria"); it != j.end()) i.curadoria = CuradoriaMcp::fromJson(ValorJson(*it));
  i.candidato = flag("candidato");
  return i;
}

std::string ItemDaLoja::estado() const {
  static const base::Regex versaoExata(R"(^\d+\.\d+\.\d+(?:-[0-9A-Za-z.-]+)?(?:\+[0-9A-Za-z.-]+)?$)");
  constexpr const char* kEmImplementacao = "em_implementacao";
  if (candidato && !curadoria) return kEmImplementacao;
  // A command from the catalogue runs on this computer: only a reviewed one.
  if (!curadoria) return local() ? kEmImplementacao : estadoDoCatalogo;
  if (!curadoria->homologada() || usaContaDoCatalogo) return kEmImplementacao;
  if (ferramentas.empty() ||
      std::any_of(ferramentas.begin(), ferramentas.end(), [](const auto& f) { return !f.escopoRevisado(); }))
    return kEmImplementacao;
  const std::string destino = curadoria->destino();
  if ((local() && destino == "remoto") || (!local() && destino == "local")) return kEmImplementacao;
  if (local() && !pacoteNpm.empty() && !versaoExata.testar(versaoNpm)) return kEmImplementacao;
  std::string s = slugNormalizadoDaLoja(slug);
  std::replace(s.begin(), s.end(), '-', '_');
  if (s == "chrome_devtools" || s == "chrome_devtools_mcp")
    return curadoria->telemetriaDesligada() && curadoria->cruxDesligado() ? estadoDoCatalogo : kEmImplementacao;
  return estadoDoCatalogo;
}

bool ItemDaLoja::instalacaoNpmGerenciada() const {
  return !comando.empty() && !pacoteNpm.empty() && !versaoNpm.empty() && !binNpm.empty();
}

bool ItemDaLoja::usaConta() const {
  if (!usaContaDoCatalogo || curadoria || !comando.empty()) return false;
  if (!slugReservadoDaLoja(slug) || slugNormalizadoDaLoja(slug) == "playwright") return false;
  const std::string host = hostHttpsDaLoja(base::aparar(url), true);
  if (host.empty()) return false;
  const std::string hostDaConta = hostHttpsDaLoja(enderecoBaseDoServico(), false);
  return host == kHostDaIaDaLoja || (!hostDaConta.empty() && host == hostDaConta);
}

bool ItemDaLoja::compativelCom(const std::string& plataforma) const {
  const std::string p = base::minusculas(base::aparar(plataforma));
  return std::any_of(plataformas.begin(), plataformas.end(),
                     [&p](const std::string& e) { return base::minusculas(base::aparar(e)) == p; });
}

bool itemPertenceAoCatalogoMcp(const ItemDaLoja& item) {
  return item.visibilidade == "publica" && !slugReservadoDaLoja(item.slug);
}

std::string enderecoDoCatalogoMcp(const std::string& baseUrl) {
  GUri* uri = g_uri_parse(base::aparar(baseUrl).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) throw std::invalid_argument("endereço base inválido");
  std::string r;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (esquema && host && *host) {
    gchar* junto = g_uri_join(G_URI_FLAGS_NONE, esquema, nullptr, host, g_uri_get_port(uri), "/mcp/catalogo.json",
                              nullptr, nullptr);
    r = junto;
    g_free(junto);
  }
  g_uri_unref(uri);
  if (r.empty()) throw std::invalid_argument("endereço base sem servidor");
  return r;
}

base::Tarefa<ResultadoLojaMcp> buscarLojaMcpDetalhado(std::string baseUrl, transporte::ClienteHttp* cliente) {
  ResultadoLojaMcp resultado;
  bool falhou = false;
  try {
    const std::string endereco = enderecoDoCatalogoMcp(baseUrl);
    std::unique_ptr<transporte::ClienteHttp> proprio;
    if (!cliente) {
      proprio = std::make_unique<transporte::ClienteHttp>();
      cliente = proprio.get();
    }
    transporte::PedidoHttp pedido("GET", endereco);
    pedido.cabecalho("accept", "application/json");
    auto pedir = transporte::pedirTexto(*cliente, pedido, kPrazoDaLoja);
    const transporte::RespostaHttp r = co_await std::move(pedir);
    if (r.status >= 400 || !g_utf8_validate(r.corpo.data(), static_cast<gssize>(r.corpo.size()), nullptr)) throw std::runtime_error("resposta do catálogo recusada");
    const Json doc = Json::parse(r.corpo);
    if (!doc.is_object()) throw std::runtime_error("catálogo não é um objeto");
    if (const Json* servidores = campo::membro(doc, "servidores")) {
      if (!servidores->is_array()) throw std::runtime_error("servidores do catálogo não é uma lista");
      for (const Json& e : *servidores) {
        ItemDaLoja item = ItemDaLoja::fromJson(ValorJson(e));
        if (itemPertenceAoCatalogoMcp(item)) resultado.itens.push_back(std::move(item));
      }
    }
  } catch (...) {
    falhou = true;
  }
  // Never a partial catalogue: one malformed entry fails the whole fetch.
  if (falhou) co_return ResultadoLojaMcp{{}, std::string(kFalhaDaLoja)};
  co_return resultado;
}

} // namespace zerezi
