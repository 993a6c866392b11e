#include "core/mcp/mcp.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using base::campo::booleano;
using base::campo::texto;

} // namespace

std::string ServidorMcp::slugEfetivo() const { return Store::slugMcp(nlohmann::json{{"slug", slug}, {"nome", nome}}); }

nlohmann::json ServidorMcp::toJson() const {
  nlohmann::json j = {{"nome", nome},
                      {"slug", slug},
                      {"url", url},
                      {"token", token},
                      {"token_no_cofre", tokenNoCofre},
                      {"comando", comando},
                      {"versao_catalogo", versaoCatalogo},
                      {"processo_local", processoLocal},
                      {"aparelho_origem", aparelhoOrigem},
                      {"ligado", ligado},
                      {"exclusivo", exclusivo},
                      {"permite_projeto_local", permiteProjetoLocal},
                      {"permite_projeto_remoto", permiteProjetoRemoto},
                      {"timeout_ferramenta_segundos", timeoutFerramentaSegundos}};
  if (referenciaLocal) j["referencia_local"] = true;
  if (daConta) j["da_conta"] = true;
  return j;
}

ServidorMcp ServidorMcp::fromJson(const nlohmann::json& m) {
  ServidorMcp s;
  if (!m.is_object()) return s;
  s.nome = texto(m, "nome");
  s.slug = texto(m, "slug");
  s.url = texto(m, "url");
  s.token = texto(m, "token");
  s.tokenNoCofre = booleano(m, "token_no_cofre", false);
  s.comando = texto(m, "comando");
  s.versaoCatalogo = texto(m, "versao_catalogo");
  s.processoLocal = booleano(m, "processo_local", false);
  s.aparelhoOrigem = texto(m, "aparelho_origem");
  s.ligado = booleano(m, "ligado", true);
  s.exclusivo = booleano(m, "exclusivo", false);
  s.permiteProjetoLocal = booleano(m, "permite_projeto_local", false);
  s.permiteProjetoRemoto = booleano(m, "permite_projeto_remoto", false);
  // A local process without its command can only be a reference.
  const bool processo = s.processoLocal || texto(m, "tipo_execucao") == "processo_local";
  s.referenciaLocal = booleano(m, "referencia_local", false) || (processo && base::aparar(s.comando).empty());
  if (auto it = m.find("timeout_ferramenta_segundos"); it != m.end() && it->is_number())
    s.timeoutFerramentaSegundos = it->get<int>();
  s.daConta = booleano(m, "da_conta", false);
  return s;
}

Mcp& Mcp::instance() {
  static Mcp m;
  return m;
}

void Mcp::usar(Store& s) {
  store_.usar(s);
  servidores.clear();
}

Store& Mcp::store() const { return *store_; }

base::Tarefa<void> Mcp::carregar() {
  servidores.clear();
  auto t = store().servidoresMcp();
  if (t && !t->empty()) {
    auto j = nlohmann::json::parse(*t, nullptr, false);
    if (j.is_array()) {
      for (const auto& e : j) {
        if (!e.is_object()) continue;
        auto s = ServidorMcp::fromJson(e);
        const auto& tokens = store().tokensMcp();
        if (auto it = tokens.find(s.slugEfetivo()); it != tokens.end()) s.token = it->second;
        servidores.push_back(std::move(s));
      }
    }
  }
  notifyListeners();
  co_return;
}

nlohmann::json ServidorMcp::paraSincronia() const { return toJson(); }

ServidorMcp ServidorMcp::comToken(std::string t) const {
  auto c = *this;
  c.slug = slugEfetivo();
  c.tokenNoCofre = tokenNoCofre || !t.empty();
  c.token = std::move(t);
  return c;
}

ServidorMcp ServidorMcp::comNome(std::string n) const {
  auto c = *this;
  c.slug = slugEfetivo();
  c.nome = std::move(n);
  return c;
}

base::Tarefa<std::optional<ServidorMcp>> Mcp::renomear(ServidorMcp, std::string) { co_return std::nullopt; }

std::optional<ServidorMcp> Mcp::porSlug(const std::string& slug) const {
  for (const auto& s : servidores)
    if (s.slugEfetivo() == slug) return s;
  return std::nullopt;
}

base::Tarefa<void> Mcp::_enfileirarConta(std::string, ServidorMcp) {
  if (aoMudarFilaDaConta) base::disparar(aoMudarFilaDaConta(), "sincronizar servidores MCP");
  co_return;
}

base::Tarefa<void> Mcp::_gravar() {
  auto lista = nlohmann::json::array();
  for (const auto& s : servidores) lista.push_back(s.toJson());
  co_await store().setServidoresMcp(lista.dump());
  notifyListeners();
}

std::vector<ServidorMcp> Mcp::comSlug(const std::string& slug) const {
  std::vector<ServidorMcp> r;
  for (const auto& s : servidores)
    if (s.slugEfetivo() == slug) r.push_back(s);
  return r;
}

base::Tarefa<std::optional<std::string>> Mcp::adicionar(ServidorMcp servidor, bool) {
  const auto slug = servidor.slugEfetivo();
  if (!servidor.token.empty()) {
    try {
      auto guarda = store().salvarTokenMcp(slug, servidor.token);
      co_await std::move(guarda);
    } catch (const CofreIndisponivel&) {
      co_return std::string(t("Não foi possível proteger a credencial MCP no cofre seguro deste aparelho."));
    }
    servidor.tokenNoCofre = true;
  }
  std::erase_if(servidores, [&](const ServidorMcp& s) { return s.slugEfetivo() == slug; });
  servidores.push_back(servidor);
  co_await _gravar();
  co_await _enfileirarConta("salvar", servidor);
  co_return std::nullopt;
}

base::Tarefa<void> Mcp::remover(ServidorMcp servidor) {
  const auto slug = servidor.slugEfetivo();
  std::erase_if(servidores, [&](const ServidorMcp& s) { return s.slugEfetivo() == slug; });
  try {
    auto apaga = store().apagarTokenMcp(slug);
    co_await std::move(apaga);
  } catch (const CofreIndisponivel&) {
    LogLocal::instance().registrarFalha("mcp_apagar_token_falhou");
  }
  co_await _gravar();
  co_await _enfileirarConta("apagar", servidor);
}

base::Tarefa<void> Mcp::alternar(ServidorMcp servidor, bool ligado) {
  const auto slug = servidor.slugEfetivo();
  if (servidor.daConta && rodaComandoLocal(servidor)) {
    // Only the person's switch here lets an account server run a command.
    auto marcas = store().mcpsLigadosAqui();
    if (ligado) marcas.insert(slug);
    else marcas.erase(slug);
    co_await store().setMcpsLigadosAqui(marcas);
  }
  for (auto& s : servidores)
    if (s.slugEfetivo() == slug) s.ligado = ligado;
  co_await _gravar();
  co_await _enfileirarConta("salvar", servidor);
}

} // namespace zerezi
