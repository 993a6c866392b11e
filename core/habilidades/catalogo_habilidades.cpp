#include "core/habilidades/catalogo_habilidades.hpp"

#include <glib.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"

namespace zerezi {

namespace {

std::string ultimoSegmento(const std::string& url) {
  std::string resto = url;
  if (auto e = resto.find("://"); e != std::string::npos) {
    resto = resto.substr(e + 3);
    auto barra = resto.find('/');
    resto = barra == std::string::npos ? std::string() : resto.substr(barra);
  }
  resto = resto.substr(0, resto.find_first_of("?#"));
  while (!resto.empty() && resto.back() == '/') resto.pop_back();
  auto barra = resto.rfind('/');
  return barra == std::string::npos ? resto : resto.substr(barra + 1);
}

} // namespace

std::vector<ValorJson> normalizarCatalogoHabilidades(const std::vector<ValorJson>& entradas) { return entradas; }

std::vector<ValorJson> entradasDaResposta(const nlohmann::json& resposta) {
  std::vector<ValorJson> r;
  if (!resposta.is_object() || !resposta.contains("data")) return r;
  const auto& d = resposta["data"];
  if (!d.is_array()) throw std::runtime_error("O catálogo veio em um formato inesperado.");
  for (const auto& e : d) {
    if (!e.is_object()) throw std::runtime_error("O catálogo veio em um formato inesperado.");
    r.emplace_back(nlohmann::ordered_json::parse(e.dump()));
  }
  return r;
}

std::string textoDaHabilidade(const ValorJson& entrada, const char* chave) {
  const auto& j = entrada.json();
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

bool flagDaHabilidade(const ValorJson& entrada, const char* chave) {
  const auto& j = entrada.json();
  if (!j.is_object()) return false;
  auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::string categoriaDaHabilidade(const ValorJson& entrada) {
  const auto& j = entrada.json();
  if (!j.is_object() || !j.contains("categoria") || j["categoria"].is_null()) return "habilidade";
  return textoDaHabilidade(entrada, "categoria");
}

std::optional<std::string> servidorMcpDaHabilidade(const ValorJson& entrada) {
  std::string s = base::aparar(textoDaHabilidade(entrada, "mcp_servidor"));
  if (!s.empty()) return s;
  return std::nullopt;
}

std::string identidadeMcp(const std::string& texto) {
  std::string r;
  bool sep = false;
  for (char c : base::minusculas(texto)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (sep && !r.empty()) r += '_';
      sep = false;
      r += c;
    } else {
      sep = true;
    }
  }
  return r;
}

bool habilidadePertenceAoServidorMcp(const ValorJson& entrada, const ServidorMcp& servidor) {
  std::string identidade = base::aparar(textoDaHabilidade(entrada, "mcp_servidor"));
  if (identidade.empty()) {
    const std::string id = base::aparar(textoDaHabilidade(entrada, "id"));
    if (base::minusculas(id).rfind("zerezi_", 0) == 0) identidade = id;
  }
  identidade = identidadeMcp(identidade);
  if (identidade.empty()) return false;
  for (const std::string& candidato : {servidor.slug(), servidor.nome, ultimoSegmento(servidor.url)})
    if (identidadeMcp(candidato) == identidade) return true;
  return false;
}

bool GrupoDeProvedor::conectado() const {
  for (const auto& e : itens)
    if (flagDaHabilidade(e, "conectado")) return true;
  return false;
}

std::string provedorDe(const ValorJson& entrada) { return base::aparar(textoDaHabilidade(entrada, "grupo")); }
int ordemDoProvedor(const std::string&) { return 6; }
std::vector<GrupoDeProvedor> porProvedor(const std::vector<ValorJson>&) { return {}; }
std::string chaveDoProvedor(const std::string& nome) { return nome; }
bool provedorConectavel(const std::string&) { return false; }
std::string rotuloConectar(const std::string&, bool) { return "Conectar"; }
std::string rotuloDesconectar(const std::string&) { return "Desconectar"; }

RelogioDaConexao& RelogioDaConexao::padrao() {
  static RelogioDaConexao r{
      .agoraMs = [] { return static_cast<std::int64_t>(g_get_monotonic_time() / 1000); },
      .esperar = [](std::chrono::milliseconds d) -> base::Tarefa<void> { co_await base::esperar(d); }};
  return r;
}

base::Tarefa<bool> acompanharConexao(InterpretarConexao, ConsultarConexao, MarcarConexao, std::string,
                                     std::chrono::seconds, RelogioDaConexao) {
  co_return false;
}

UltimoCatalogoHabilidades& UltimoCatalogoHabilidades::instance() {
  static UltimoCatalogoHabilidades u;
  return u;
}

void UltimoCatalogoHabilidades::definir(std::vector<ValorJson> entradas) {
  valor_ = std::move(entradas);
  notifyListeners();
}

} // namespace zerezi
