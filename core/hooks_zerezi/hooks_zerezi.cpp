#include "core/hooks_zerezi/hooks_zerezi.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "base/vez_na_fila.hpp"
#include "data/arquivo_atomico.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace {

std::optional<std::string>& pastaDeTeste() {
  static std::optional<std::string> p;
  return p;
}

constexpr TipoEventoZerezi kTipos[] = {
    TipoEventoZerezi::promptEnviado,   TipoEventoZerezi::antesFerramenta, TipoEventoZerezi::depoisFerramenta,
    TipoEventoZerezi::falhaFerramenta, TipoEventoZerezi::checkpoint,      TipoEventoZerezi::teste,
    TipoEventoZerezi::compactacao,     TipoEventoZerezi::tarefaConcluida, TipoEventoZerezi::tarefaFalhou,
    TipoEventoZerezi::cancelamento,
};
constexpr TipoAcaoHookZerezi kAcoes[] = {TipoAcaoHookZerezi::notificacao, TipoAcaoHookZerezi::shell,
                                         TipoAcaoHookZerezi::http, TipoAcaoHookZerezi::mcp,
                                         TipoAcaoHookZerezi::agente};

// A value as text: a text as itself, anything else as its JSON.
std::string textoDe(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// A top-level text field; absent and null count as empty.
std::string campoDeTexto(const nlohmann::json& mapa, const char* chave) {
  auto it = mapa.find(chave);
  if (it == mapa.end() || it->is_null()) return {};
  return base::aparar(textoDe(*it));
}

// A field that must be of one JSON kind when present.
const nlohmann::json* campo(const nlohmann::json& mapa, const char* chave, bool (nlohmann::json::*tipo)() const noexcept,
                            const char* erro) {
  auto it = mapa.find(chave);
  if (it == mapa.end() || it->is_null()) return nullptr;
  if (!((*it).*tipo)()) throw std::invalid_argument(erro);
  return &*it;
}

std::string configuracao(const HookZerezi& hook, const char* chave) {
  auto it = hook.configuracao.find(chave);
  return it == hook.configuracao.end() ? std::string() : base::aparar(it->second);
}

bool urlHttps(const std::string& url) {
  if (url.empty()) return false;
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, &erro);
  if (!uri) {
    g_clear_error(&erro);
    return false;
  }
  // GLib keeps the scheme in lower case whatever the text said.
  const bool https = g_strcmp0(g_uri_get_scheme(uri), "https") == 0;
  g_uri_unref(uri);
  return https;
}

std::string lerInteiro(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::runtime_error("Não foi possível ler " + caminho + ".");
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Não foi possível ler " + caminho + ".");
  return s.str();
}

// The hooks of a file's text, in file order; raises on anything unusable.
std::vector<HookZerezi> hooksDoTexto(const std::string& texto) {
  const auto raiz = nlohmann::json::parse(texto);
  if (!raiz.is_object() || raiz.value("schema", nlohmann::json()) != CatalogoHooksZerezi::kSchema)
    throw std::invalid_argument("Catálogo de hooks incompatível.");
  std::vector<HookZerezi> lidos;
  auto it = raiz.find("hooks");
  if (it == raiz.end() || it->is_null()) return lidos;
  if (!it->is_array()) throw std::invalid_argument("Catálogo de hooks incompatível.");
  for (const auto& item : *it) {
    if (!item.is_object()) continue;
    HookZerezi h = hookDeJson(item);
    if (std::any_of(lidos.begin(), lidos.end(), [&](const HookZerezi& x) { return x.id == h.id; }))
      throw std::invalid_argument("Hook duplicado: " + h.id + ".");
    lidos.push_back(std::move(h));
  }
  return lidos;
}

std::string textoDoArquivo(const std::vector<HookZerezi>& hooks) {
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  for (const auto& h : hooks) lista.push_back(hookParaJson(h));
  nlohmann::ordered_json raiz;
  raiz["schema"] = CatalogoHooksZerezi::kSchema;
  raiz["hooks"] = std::move(lista);
  return raiz.dump();
}

} // namespace

HookZerezi hookDeJson(const nlohmann::json& mapa) {
  if (!mapa.is_object()) throw std::invalid_argument("Hook inválido.");
  HookZerezi h;
  if (const auto* eventos = campo(mapa, "eventos", &nlohmann::json::is_array, "Eventos de hook inválidos.")) {
    for (const auto& e : *eventos) {
      const std::string nome = textoDe(e);
      for (const auto tipo : kTipos) {
        if (nomeDoTipo(tipo) == nome && std::find(h.eventos.begin(), h.eventos.end(), tipo) == h.eventos.end())
          h.eventos.push_back(tipo);
      }
    }
  }
  const std::string acao = [&] {
    auto it = mapa.find("acao");
    return it == mapa.end() || it->is_null() ? std::string() : textoDe(*it);
  }();
  const auto* achada = std::find_if(std::begin(kAcoes), std::end(kAcoes),
                                    [&](TipoAcaoHookZerezi a) { return nomeDaAcao(a) == acao; });
  if (achada == std::end(kAcoes)) throw std::invalid_argument("Ação de hook inválida.");
  h.acao = *achada;
  if (h.eventos.empty()) throw std::invalid_argument("Hook sem evento válido.");
  h.id = campoDeTexto(mapa, "id");
  if (const auto* config = campo(mapa, "configuracao", &nlohmann::json::is_object, "Configuração de hook inválida.")) {
    for (const auto& [k, v] : config->items()) h.configuracao[k] = textoDe(v);
  }
  if (const auto* permissoes = campo(mapa, "permissoes", &nlohmann::json::is_array, "Permissões de hook inválidas.")) {
    for (const auto& p : *permissoes) {
      std::string texto = textoDe(p);
      if (std::find(h.permissoes.begin(), h.permissoes.end(), texto) == h.permissoes.end())
        h.permissoes.push_back(std::move(texto));
    }
  }
  h.conversaId = campoDeTexto(mapa, "conversa_id");
  h.projetoId = campoDeTexto(mapa, "projeto_id");
  auto habilitado = mapa.find("habilitado");
  h.habilitado = habilitado != mapa.end() && habilitado->is_boolean() && habilitado->get<bool>();
  return h;
}

nlohmann::ordered_json hookParaJson(const HookZerezi& hook) {
  nlohmann::ordered_json j;
  j["id"] = hook.id;
  nlohmann::ordered_json eventos = nlohmann::ordered_json::array();
  for (const auto e : hook.eventos) eventos.push_back(nomeDoTipo(e));
  j["eventos"] = std::move(eventos);
  j["acao"] = nomeDaAcao(hook.acao);
  if (!hook.configuracao.empty()) {
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    for (const auto& [k, v] : hook.configuracao) config[k] = v;
    j["configuracao"] = std::move(config);
  }
  if (!hook.permissoes.empty()) j["permissoes"] = hook.permissoes;
  if (!hook.conversaId.empty()) j["conversa_id"] = hook.conversaId;
  if (!hook.projetoId.empty()) j["projeto_id"] = hook.projetoId;
  j["habilitado"] = hook.habilitado;
  return j;
}

CatalogoHooksZerezi& CatalogoHooksZerezi::instance() {
  static CatalogoHooksZerezi c;
  return c;
}

std::string enderecoDoHookMascarado(const std::string& url) {
  const std::string aparado = base::aparar(url);
  GUri* uri = g_uri_parse(aparado.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS), nullptr);
  if (!uri) return "[endereço inválido]";
  std::string consulta;
  if (const char* q = g_uri_get_query(uri)) {
    // The names of the parameters say what was sent; their values may be keys.
    gchar** partes = g_strsplit(q, "&", -1);
    for (gchar** p = partes; *p; ++p) {
      if (!consulta.empty()) consulta += '&';
      const std::string parte = *p;
      const auto igual = parte.find('=');
      consulta += (igual == std::string::npos ? parte : parte.substr(0, igual)) + "=***";
    }
    g_strfreev(partes);
  }
  gchar* texto = g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri), g_uri_get_userinfo(uri) ? "***" : nullptr,
                            g_uri_get_host(uri), g_uri_get_port(uri), g_uri_get_path(uri),
                            g_uri_get_query(uri) ? consulta.c_str() : nullptr,
                            g_uri_get_fragment(uri) ? "***" : nullptr);
  g_uri_unref(uri);
  std::string r = texto ? texto : "[endereço inválido]";
  g_free(texto);
  return r;
}

std::string CatalogoHooksZerezi::arquivo() {
  return pastaDeTeste().value_or(plataforma::pastaDeSuporteDoAplicativo()) + "/hooks/catalogo.json";
}

void CatalogoHooksZerezi::definirPastaParaTestes(std::optional<std::string> pasta) { pastaDeTeste() = std::move(pasta); }

base::Tarefa<void> CatalogoHooksZerezi::carregar() {
  base::VezNaFila vez(ultimaVez_);
  co_await vez.esperar();
  hooks_.clear();
  const std::string caminho = arquivo();
  std::vector<HookZerezi> lidos;
  bool inutil = false;
  try {
    auto ler = base::emTrabalhador([caminho]() -> std::optional<std::string> {
      std::error_code ec;
      if (!std::filesystem::exists(caminho, ec) && !ec) return std::nullopt;
      return lerInteiro(caminho);
    });
    const std::optional<std::string> texto = co_await std::move(ler);
    if (texto) lidos = hooksDoTexto(*texto);
  } catch (const std::exception& e) {
    g_warning("[hooks] catálogo inutilizável, guardado à parte: %s", e.what());
    inutil = true;
  }
  if (inutil) {
    lidos.clear();
    try {
      co_await ArquivoAtomico::preservarInvalido(caminho);
    } catch (const std::exception& e) {
      g_warning("[hooks] não guardou a cópia do catálogo: %s", e.what());
    }
  }
  hooks_ = std::move(lidos);
  carregado = true;
  sincronizarBarramento();
  notifyListeners();
}

std::set<std::string> CatalogoHooksZerezi::idsDisponiveis() const {
  std::set<std::string> r;
  for (const auto& h : hooks_) r.insert(h.id);
  return r;
}

void CatalogoHooksZerezi::sincronizarBarramento() {
  auto& bus = EventosZerezi::instance();
  for (const auto& h : bus.hooks()) bus.removerHook(h.id);
  for (const auto& h : hooks_) {
    if (!h.habilitado) continue;
    try {
      bus.registrarHook(h);
    } catch (const std::exception& e) {
      // Only a hand-edited file gets here; the other hooks still go on.
      g_warning("[hooks] hook \"%s\" fora do barramento: %s", h.id.c_str(), e.what());
    }
  }
}

base::Tarefa<void> CatalogoHooksZerezi::gravarComo(std::vector<HookZerezi> novos) {
  auto gravar = ArquivoAtomico::gravarTexto(arquivo(), textoDoArquivo(novos));
  co_await std::move(gravar);
  hooks_ = std::move(novos);
  sincronizarBarramento();
  notifyListeners();
}

base::Tarefa<HookZerezi> CatalogoHooksZerezi::salvar(HookZerezi hook) {
  if (hook.acao != TipoAcaoHookZerezi::notificacao && hook.acao != TipoAcaoHookZerezi::shell &&
      hook.acao != TipoAcaoHookZerezi::http)
    throw std::invalid_argument("Ação sem executor disponível: " + nomeDaAcao(hook.acao) + ".");
  if (hook.eventos.empty()) throw std::invalid_argument("Escolha ao menos um evento.");
  if (!EventosZerezi::idValido(hook.id)) throw std::invalid_argument("ID de hook inválido.");
  if (hook.acao == TipoAcaoHookZerezi::shell && configuracao(hook, "comando").empty())
    throw std::invalid_argument("Hook de comando precisa de um comando.");
  if (hook.acao == TipoAcaoHookZerezi::http && !urlHttps(configuracao(hook, "url")))
    throw std::invalid_argument("Hook de HTTP exige uma URL https.");
  base::VezNaFila vez(ultimaVez_);
  co_await vez.esperar();
  std::vector<HookZerezi> novos = hooks_;
  auto it = std::find_if(novos.begin(), novos.end(), [&](const HookZerezi& h) { return h.id == hook.id; });
  if (it != novos.end()) {
    *it = hook;
  } else {
    novos.push_back(hook);
  }
  co_await gravarComo(std::move(novos));
  co_return hook;
}

base::Tarefa<void> CatalogoHooksZerezi::remover(std::string id) {
  base::VezNaFila vez(ultimaVez_);
  co_await vez.esperar();
  std::vector<HookZerezi> novos = hooks_;
  if (std::erase_if(novos, [&](const HookZerezi& h) { return h.id == id; }) == 0) co_return;
  co_await gravarComo(std::move(novos));
}

base::Tarefa<void> CatalogoHooksZerezi::definirHabilitado(std::string id, bool habilitado) {
  base::VezNaFila vez(ultimaVez_);
  co_await vez.esperar();
  std::vector<HookZerezi> novos = hooks_;
  auto it = std::find_if(novos.begin(), novos.end(), [&](const HookZerezi& h) { return h.id == id; });
  if (it == novos.end()) throw std::runtime_error("Hook não encontrado: " + id + ".");
  it->habilitado = habilitado;
  co_await gravarComo(std::move(novos));
}

} // namespace zerezi
