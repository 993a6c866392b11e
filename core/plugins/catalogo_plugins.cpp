#include "core/plugins/catalogo_plugins.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/mcp/mcp.hpp"
#include "data/arquivo_atomico.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace {

std::optional<std::string>& pastaDeTeste() {
  static std::optional<std::string> p;
  return p;
}

std::string lerInteiro(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::runtime_error("Não foi possível ler " + caminho + ".");
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Não foi possível ler " + caminho + ".");
  return s.str();
}

std::vector<ManifestoPluginZerezi> pluginsDoTexto(const std::string& texto) {
  const auto raiz = nlohmann::json::parse(texto);
  if (!raiz.is_object() || raiz.value("schema", nlohmann::json()) != CatalogoPluginsZerezi::kSchema)
    throw std::invalid_argument("Catálogo de plugins incompatível.");
  std::vector<ManifestoPluginZerezi> r;
  auto it = raiz.find("plugins");
  if (it == raiz.end() || it->is_null()) return r;
  if (!it->is_array()) throw std::invalid_argument("Catálogo de plugins incompatível.");
  std::set<std::string> ids;
  for (const auto& e : *it) {
    if (!e.is_object()) continue;
    auto m = ManifestoPluginZerezi::fromJson(e, false);
    if (!ids.insert(m.id).second) throw std::invalid_argument("Plugin duplicado: " + m.id + ".");
    r.push_back(std::move(m));
  }
  return r;
}

std::string textoDoArquivo(const std::vector<ManifestoPluginZerezi>& plugins) {
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  for (const auto& p : plugins) lista.push_back(p.toJson());
  return nlohmann::ordered_json{{"schema", CatalogoPluginsZerezi::kSchema}, {"plugins", std::move(lista)}}.dump();
}

std::set<std::string> comoConjunto(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// A server a plug-in brings: off, without token, allowed in no project until
// the person decides.
ServidorMcp servidorDoPlugin(const DefinicaoServidorMcp& d) {
  ServidorMcp s;
  s.nome = d.nome;
  s.slugFixo = d.slug;
  s.url = d.url;
  s.ligado = false;
  s.exclusivo = false;
  s.permiteProjetoLocal = false;
  s.permiteProjetoRemoto = false;
  s.timeoutFerramentaSegundos = 300;
  return s;
}

} // namespace

CatalogoPluginsZerezi& CatalogoPluginsZerezi::instance() {
  static CatalogoPluginsZerezi c;
  return c;
}

std::string CatalogoPluginsZerezi::arquivo() {
  return pastaDeTeste().value_or(plataforma::pastaDeSuporteDoAplicativo()) + "/plugins/catalogo.json";
}

void CatalogoPluginsZerezi::definirPastaParaTestes(std::optional<std::string> pasta) { pastaDeTeste() = std::move(pasta); }

base::Tarefa<void> CatalogoPluginsZerezi::carregar() {
  plugins_.clear();
  const std::string caminho = arquivo();
  std::optional<std::vector<ManifestoPluginZerezi>> lidos;
  bool inutil = false;
  try {
    auto ler = base::emTrabalhador([caminho]() -> std::optional<std::string> {
      std::error_code ec;
      if (!std::filesystem::exists(caminho, ec) && !ec) return std::nullopt;
      return lerInteiro(caminho);
    });
    const std::optional<std::string> texto = co_await std::move(ler);
    if (texto) lidos = pluginsDoTexto(*texto);
  } catch (const std::exception& e) {
    g_warning("[plugins] catálogo inutilizável, guardado à parte: %s", e.what());
    inutil = true;
  }
  carregado = true;
  if (inutil) {
    try {
      co_await ArquivoAtomico::preservarInvalido(caminho);
    } catch (const std::exception& e) {
      g_warning("[plugins] não guardou a cópia do catálogo: %s", e.what());
    }
  } else if (!lidos) {
    co_return; // no file: nothing to tell
  }
  if (lidos) plugins_ = std::move(*lidos);
  notifyListeners();
}

base::Tarefa<ManifestoPluginZerezi> CatalogoPluginsZerezi::instalar(ManifestoPluginZerezi manifesto,
                                                                    ComponentesDisponiveis disponiveis,
                                                                    std::vector<std::string> permissoes) {
  const ManifestoPluginZerezi novo = manifesto.copiarCom(false);
  const auto r = ValidadorPluginZerezi::instance().validar(novo, disponiveis, comoConjunto(permissoes));
  if (!r.valido()) throw std::invalid_argument(r.texto());
  if (std::any_of(plugins_.begin(), plugins_.end(), [&](const auto& p) { return p.id == novo.id; }))
    throw std::logic_error("Plugin já instalado: " + novo.id + ".");
  auto& mcp = Mcp::instance();
  std::vector<ServidorMcp> adicionados;
  std::optional<std::string> falha;
  for (const auto& d : novo.mcpServidores) {
    std::optional<std::string> recusa;
    // The client keeps one server per slug: a plug-in never takes the place
    // of one the person set up.
    if (!mcp.comSlug(d.slug).empty()) {
      recusa = "já existe um servidor com este identificador";
    } else {
      auto adicionar = mcp.adicionar(servidorDoPlugin(d), false);
      recusa = co_await std::move(adicionar);
    }
    if (recusa) {
      falha = "Não instalei " + novo.nome + ": o servidor " + d.slug + " foi recusado (" + *recusa + ").";
      break;
    }
    adicionados.push_back(servidorDoPlugin(d));
  }
  if (falha) {
    // Nothing of a refused install stays behind.
    for (auto it = adicionados.rbegin(); it != adicionados.rend(); ++it) {
      for (const auto& s : mcp.comSlug(it->slug())) {
        try {
          auto tirar = mcp.remover(s);
          co_await std::move(tirar);
        } catch (const std::exception& e) {
          g_warning("[plugins] não retirou o servidor %s: %s", it->slug().c_str(), e.what());
        }
      }
    }
    throw std::invalid_argument(*falha);
  }
  auto novos = plugins_;
  novos.push_back(novo);
  co_await _persistir(std::move(novos));
  co_return novo;
}

base::Tarefa<void> CatalogoPluginsZerezi::definirHabilitado(std::string id, bool habilitado,
                                                            ComponentesDisponiveis disponiveis,
                                                            std::vector<std::string> permissoes) {
  auto it = std::find_if(plugins_.begin(), plugins_.end(), [&](const auto& p) { return p.id == id; });
  if (it == plugins_.end()) throw std::logic_error("Plugin não encontrado: " + id + ".");
  if (habilitado) {
    const auto r = ValidadorPluginZerezi::instance().validar(*it, disponiveis, comoConjunto(permissoes));
    if (!r.valido()) throw std::logic_error(r.texto());
  }
  auto novos = plugins_;
  for (auto& p : novos)
    if (p.id == id) p = p.copiarCom(habilitado);
  co_await _persistir(std::move(novos));
}

base::Tarefa<void> CatalogoPluginsZerezi::remover(std::string id) {
  auto novos = plugins_;
  if (std::erase_if(novos, [&](const auto& p) { return p.id == id; }) == 0) co_return;
  co_await _persistir(std::move(novos));
}

base::Tarefa<void> CatalogoPluginsZerezi::_persistir(std::vector<ManifestoPluginZerezi> novos) {
  auto gravar = ArquivoAtomico::gravarTexto(arquivo(), textoDoArquivo(novos));
  co_await std::move(gravar);
  plugins_ = std::move(novos);
  notifyListeners();
}

void CatalogoPluginsZerezi::incluirParaTestes(ManifestoPluginZerezi plugin) {
  plugins_.push_back(std::move(plugin));
  notifyListeners();
}

void CatalogoPluginsZerezi::esvaziarParaTestes() {
  plugins_.clear();
  notifyListeners();
}

} // namespace zerezi
