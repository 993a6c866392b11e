// MCP server list, its sync queue and categories; tokens go to the keyring.
#include <utility>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/preferencias/store_privado.hpp"

namespace zerezi {

using namespace preferencias_detalhe;

namespace {

using Tokens = std::vector<std::pair<std::string, std::string>>;

const char* const kNaoProtegeu = "não foi possível proteger a credencial MCP neste aparelho";
const char* const kNaoRemoveu = "não foi possível remover a credencial MCP deste aparelho";

std::string chaveDoToken(const std::string& slug) { return "mcp_token_" + Store::hash(base::aparar(slug)); }

nlohmann::json redigirServidor(const nlohmann::json& servidor, Tokens& coletados) {
  nlohmann::json copia = servidor;
  const auto slug = Store::slugMcp(copia);
  std::string token;
  if (auto it = copia.find("token"); it != copia.end()) {
    if (!it->is_null()) token = textoDe(*it);
    copia.erase(it);
  }
  // An empty slug cannot hold a token: storing it fails, and the list with it.
  if (!token.empty()) coletados.emplace_back(slug, token);
  bool guardado = !token.empty();
  if (auto it = copia.find("token_no_cofre"); it != copia.end() && it->is_boolean() && it->get<bool>())
    guardado = true;
  copia.erase("token_indisponivel");
  if (guardado) copia["token_no_cofre"] = true;
  return copia;
}

nlohmann::json redigirEntrada(const nlohmann::json& entrada, Tokens& coletados) {
  nlohmann::json copia = entrada;
  if (auto it = copia.find("servidor"); it != copia.end() && it->is_object()) *it = redigirServidor(*it, coletados);
  copia.erase("token");
  return copia;
}

// A JSON list whose items are all objects, or nothing.
std::optional<nlohmann::json> listaDeObjetos(const std::optional<std::string>& texto) {
  if (!texto || texto->empty()) return std::nullopt;
  auto j = analisar(*texto);
  if (!j || !j->is_array()) return std::nullopt;
  for (const auto& item : *j)
    if (!item.is_object()) return std::nullopt;
  return j;
}

} // namespace

std::string Store::slugMcp(const nlohmann::json& servidor) {
  if (!servidor.is_object()) return {};
  if (auto it = servidor.find("slug"); it != servidor.end() && !it->is_null()) {
    auto slug = base::aparar(textoDe(*it));
    if (!slug.empty()) return slug;
  }
  std::string nome;
  if (auto it = servidor.find("nome"); it != servidor.end() && !it->is_null()) nome = textoDe(*it);
  gchar* baixo = g_utf8_strdown(nome.c_str(), static_cast<gssize>(nome.size()));
  std::string minusculo = baixo ? baixo : "";
  g_free(baixo);
  static const base::Regex foraDoSlug("[^a-z0-9]+");
  static const base::Regex pontas("^_+|_+$");
  return pontas.substituir(foraDoSlug.substituir(minusculo, "_"), "");
}

base::Tarefa<bool> Store::guardarTokenMcp(std::string slug, std::string token) {
  if (slug.empty() || token.empty()) co_return false;
  bool ok = true;
  try {
    auto escrita = cofre_->gravar(chaveDoToken(slug), token);
    co_await std::move(escrita);
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) {
    tokensMcp_[slug] = token;
    tokensMcpIndisponiveis_.erase(slug);
  } else {
    tokensMcp_.erase(slug);
    tokensMcpIndisponiveis_.insert(slug);
  }
  co_return ok;
}

std::optional<std::string> Store::servidoresMcp() const { return a().texto("mcp_servidores"); }

base::Tarefa<void> Store::setServidoresMcp(std::string texto) {
  auto lista = listaDeObjetos(texto);
  if (!lista && !texto.empty()) throw ErroDeFormato("a lista de servidores MCP não é uma lista de objetos");
  Tokens coletados;
  nlohmann::json limpa = nlohmann::json::array();
  if (lista)
    for (const auto& s : *lista) limpa.push_back(redigirServidor(s, coletados));
  for (auto& [slug, token] : coletados) {
    auto guarda = guardarTokenMcp(slug, token);
    if (!co_await std::move(guarda)) throw CofreIndisponivel(kNaoProtegeu);
  }
  co_await gravar("mcp_servidores", emJson(limpa));
}

base::Tarefa<void> Store::salvarTokenMcp(std::string slug, std::string token) {
  if (token.empty()) co_return;
  auto guarda = guardarTokenMcp(slug, token);
  if (!co_await std::move(guarda)) throw CofreIndisponivel(kNaoProtegeu);
}

base::Tarefa<void> Store::apagarTokenMcp(std::string slug) {
  tokensMcp_.erase(slug);
  tokensMcpIndisponiveis_.erase(slug);
  bool ok = true;
  try {
    auto remocao = cofre_->apagar(chaveDoToken(slug));
    co_await std::move(remocao);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) throw CofreIndisponivel(kNaoRemoveu);
}

std::vector<nlohmann::json> Store::filaSyncMcp() const {
  return objetosDaLista(a().texto("mcp_fila_sync"));
}

base::Tarefa<void> Store::setFilaSyncMcp(std::vector<nlohmann::json> lista) {
  if (lista.size() > 100) lista.resize(100);
  Tokens coletados;
  nlohmann::json limpa = nlohmann::json::array();
  for (const auto& e : lista) limpa.push_back(e.is_object() ? redigirEntrada(e, coletados) : e);
  for (auto& [slug, token] : coletados) {
    auto guarda = guardarTokenMcp(slug, token);
    if (!co_await std::move(guarda)) throw CofreIndisponivel(kNaoProtegeu);
  }
  co_await gravar("mcp_fila_sync", emJson(limpa));
}

std::map<std::string, std::string> Store::categoriasMcp() const {
  auto texto = a().texto("mcp_categorias");
  if (!texto || texto->empty()) return {};
  auto j = analisar(*texto);
  if (!j || !j->is_object()) return {};
  std::map<std::string, std::string> r;
  for (const auto& [slug, categoria] : j->items()) r[slug] = textoDe(categoria);
  return r;
}

base::Tarefa<void> Store::setCategoriasMcp(const std::map<std::string, std::string>& mapa) {
  return gravar("mcp_categorias", emJson(nlohmann::json(mapa)));
}

base::Tarefa<void> Store::migrarECarregarTokensMcp() {
  tokensMcp_.clear();
  tokensMcpIndisponiveis_.clear();
  try {
    Tokens coletados;
    const bool haServidores = a().contem("mcp_servidores");
    const bool haFila = a().contem("mcp_fila_sync");
    nlohmann::json servidores = nlohmann::json::array();
    if (auto lista = listaDeObjetos(a().texto("mcp_servidores")))
      for (const auto& s : *lista) servidores.push_back(redigirServidor(s, coletados));
    nlohmann::json fila = nlohmann::json::array();
    if (auto lista = listaDeObjetos(a().texto("mcp_fila_sync")))
      for (const auto& e : *lista) fila.push_back(redigirEntrada(e, coletados));

    for (auto& [slug, token] : coletados) {
      auto guarda = guardarTokenMcp(slug, token);
      if (co_await std::move(guarda)) continue;
      for (auto& s : servidores) {
        if (slugMcp(s) != slug) continue;
        s["token_no_cofre"] = true;
        s["token_indisponivel"] = true;
      }
    }
    if (haServidores) (void)gravar("mcp_servidores", emJson(servidores));
    if (haFila) (void)gravar("mcp_fila_sync", emJson(fila));

    for (const auto& s : servidores) {
      const auto slug = slugMcp(s);
      auto marca = s.find("token_no_cofre");
      if (slug.empty() || marca == s.end() || !marca->is_boolean() || !marca->get<bool>()) continue;
      std::optional<std::string> token;
      try {
        auto leitura = cofre_->ler(chaveDoToken(slug));
        token = co_await std::move(leitura);
      } catch (const std::exception&) {
        LogLocal::instance().registrarFalha("cofre_ler_token_mcp_falhou");
        token.reset();
      }
      if (token && !token->empty()) {
        tokensMcp_[slug] = *token;
        tokensMcpIndisponiveis_.erase(slug);
      } else {
        tokensMcpIndisponiveis_.insert(slug);
      }
    }
    co_await persistido();
  } catch (const std::exception& e) {
    g_warning("[mcp] migração dos tokens falhou: %s", e.what());
  }
}

} // namespace zerezi
