#include "core/mcp/mcp.hpp"

#include <algorithm>
#include <charconv>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/mcp/cerca_mcp.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using base::campo::booleano;
using base::campo::formaDeTexto;

constexpr std::size_t kRegistroNomeMaximo = 100;

// "45" and 45 give 45; 45.5, "x" or nothing give none.
std::optional<int> registroInteiroDe(const nlohmann::json& m, const char* chave) {
  const auto texto = base::aparar(formaDeTexto(m, chave));
  int n = 0;
  const char* fim = texto.data() + texto.size();
  auto [p, erro] = std::from_chars(texto.data(), fim, n);
  if (texto.empty() || erro != std::errc() || p != fim) return std::nullopt;
  return n;
}

// A list of objects, one per server, for the person to read: never an
// address, a command or a token.
std::string registroCopiaDaCasa(const std::vector<ServidorMcp>& servidores) {
  auto lista = nlohmann::ordered_json::array();
  for (const auto& s : servidores) {
    nlohmann::ordered_json e = {{"nome", s.nome},
                                {"slug", s.slug()},
                                {"tipo", s.processoLocal() ? "processo_local" : "remoto"},
                                {"ligado", s.ligado},
                                {"executavel_neste_aparelho", !s.referenciaLocal}};
    if (!s.aparelhoOrigem.empty()) e["aparelho_origem"] = s.aparelhoOrigem;
    lista.push_back(std::move(e));
  }
  return lista.dump(2);
}

// The switches and the tool limit, which every form sent or stored ends with.
void registroComOpcoes(nlohmann::json& j, const ServidorMcp& s) {
  j["ligado"] = s.ligado;
  j["exclusivo"] = s.exclusivo;
  j["permite_projeto_local"] = s.permiteProjetoLocal;
  j["permite_projeto_remoto"] = s.permiteProjetoRemoto;
  j["timeout_ferramenta_segundos"] = s.timeoutFerramentaSegundos;
}

} // namespace

std::string ServidorMcp::slug() const { return Store::slugMcp(nlohmann::json{{"slug", slugFixo}, {"nome", nome}}); }

nlohmann::json ServidorMcp::toJson() const {
  nlohmann::json j = {{"nome", nome}, {"slug", slug()}};
  if (!url.empty()) j["url"] = url;
  if (!token.empty() || tokenNoCofre) j["token_no_cofre"] = true;
  if (!comando.empty()) j["comando"] = comando;
  if (!versaoCatalogo.empty()) j["versao_catalogo"] = versaoCatalogo;
  if (processoLocal()) j["tipo_execucao"] = "processo_local";
  if (referenciaLocal) j["referencia_local"] = true;
  if (!aparelhoOrigem.empty()) j["aparelho_origem"] = aparelhoOrigem;
  registroComOpcoes(j, *this);
  return j;
}

ServidorMcp ServidorMcp::fromJson(const nlohmann::json& m) {
  ServidorMcp s;
  if (!m.is_object()) return s;
  s.nome = formaDeTexto(m, "nome");
  s.slugFixo = formaDeTexto(m, "slug");
  s.url = formaDeTexto(m, "url");
  s.token = formaDeTexto(m, "token");
  s.tokenNoCofre = booleano(m, "token_no_cofre", false) || !s.token.empty();
  s.comando = formaDeTexto(m, "comando");
  s.versaoCatalogo = formaDeTexto(m, "versao_catalogo");
  s.aparelhoOrigem = formaDeTexto(m, "aparelho_origem");
  s.ligado = booleano(m, "ligado", true);
  s.exclusivo = booleano(m, "exclusivo", false);
  s.permiteProjetoLocal = booleano(m, "permite_projeto_local", false);
  s.permiteProjetoRemoto = booleano(m, "permite_projeto_remoto", false);
  // Older lists marked a process with "processo_local": true.
  const bool processo = formaDeTexto(m, "tipo_execucao") == "processo_local" || booleano(m, "processo_local", false);
  s.referenciaLocal = booleano(m, "referencia_local", false) || (processo && s.comando.empty());
  s.timeoutFerramentaSegundos = registroInteiroDe(m, "timeout_ferramenta_segundos").value_or(300);
  return s;
}

nlohmann::json ServidorMcp::paraSincronia(const std::string& idAparelho) const {
  if (!processoLocal()) return toJson();
  nlohmann::json j = {{"nome", nome}, {"slug", slug()}, {"tipo_execucao", "processo_local"}};
  if (!versaoCatalogo.empty()) j["versao_catalogo"] = versaoCatalogo;
  j["referencia_local"] = true;
  j["aparelho_origem"] = aparelhoOrigem.empty() ? idAparelho : aparelhoOrigem;
  registroComOpcoes(j, *this);
  return j;
}

ServidorMcp ServidorMcp::comToken(std::string t) const {
  auto c = *this;
  c.slugFixo = slug();
  c.tokenNoCofre = tokenNoCofre || !t.empty();
  c.token = std::move(t);
  return c;
}

ServidorMcp ServidorMcp::comNome(std::string n) const {
  auto c = *this;
  c.slugFixo = slug();
  c.nome = std::move(n);
  return c;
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
  estados.clear();
  erros.clear();
  const auto texto = store().servidoresMcp();
  if (texto && !texto->empty()) {
    const auto lista = nlohmann::json::parse(*texto, nullptr, false);
    const auto& tokens = store().tokensMcp();
    // Older versions brought account servers with their command and ran
    // them only once switched on here; the rest become references.
    const auto ligadosAqui = store().mcpsLigadosAqui();
    for (const auto& e : lista.is_array() ? lista : nlohmann::json::array()) {
      if (!e.is_object()) break;
      auto s = ServidorMcp::fromJson(e);
      const auto slug = s.slug();
      if (booleano(e, "da_conta", false) && s.local() && !ligadosAqui.contains(slug)) {
        s.comando.clear();
        s.referenciaLocal = true;
      }
      auto it = tokens.find(slug);
      s = s.comToken(it == tokens.end() ? std::string() : it->second);
      if (s.tokenNoCofre && s.token.empty()) {
        estados[slug] = EstadoMcp::erro;
        erros[slug] = t("Credencial MCP indisponível no cofre seguro deste aparelho.");
      }
      servidores.push_back(std::move(s));
    }
  }
  notifyListeners();
  co_return;
}

std::optional<ServidorMcp> Mcp::porSlug(const std::string& slug) const {
  for (const auto& s : servidores)
    if (s.slug() == slug) return s;
  return std::nullopt;
}

std::vector<ServidorMcp> Mcp::comSlug(const std::string& slug) const {
  std::vector<ServidorMcp> r;
  for (const auto& s : servidores)
    if (s.slug() == slug) r.push_back(s);
  return r;
}

base::Tarefa<void> Mcp::_gravar() {
  auto lista = nlohmann::json::array();
  for (const auto& s : servidores) lista.push_back(s.toJson());
  co_await store().setServidoresMcp(lista.dump());
  if (gravarCopiaNaCasa) gravarCopiaNaCasa(registroCopiaDaCasa(servidores));
  notifyListeners();
}

base::Tarefa<void> Mcp::_enfileirarConta(std::string operacao, ServidorMcp servidor) {
  const auto slug = servidor.slug();
  if (slug == kSlugDaCasa) co_return;
  auto fila = store().filaSyncMcp();
  std::erase_if(fila, [&](const nlohmann::json& e) { return formaDeTexto(e, "slug") == slug; });
  // The sync drops what it sent by id: two entries must never share one.
  std::int64_t id = g_get_real_time();
  for (const auto& e : fila)
    if (auto anterior = base::campo::inteiro(e, "id"); anterior && *anterior >= id) id = *anterior + 1;
  nlohmann::json entrada = {{"id", id}, {"operacao", operacao}, {"slug", slug}};
  if (operacao == "salvar") entrada["servidor"] = servidor.paraSincronia(store().idAparelho());
  fila.push_back(std::move(entrada));
  co_await store().setFilaSyncMcp(std::move(fila));
  if (aoMudarFilaDaConta) base::disparar(aoMudarFilaDaConta(), "sincronizar servidores MCP");
}

base::Tarefa<std::optional<std::string>> Mcp::adicionar(ServidorMcp servidor, bool aguardarConexao) {
  if (!servidor.url.empty()) {
    if (auto recusa = CercaMcp::recusa(servidor.url, !servidor.token.empty())) co_return t(*recusa);
  }
  const auto slug = servidor.slug();
  const auto anterior = porSlug(slug);
  if (!servidor.token.empty()) {
    try {
      auto guarda = store().salvarTokenMcp(slug, servidor.token);
      co_await std::move(guarda);
    } catch (const CofreIndisponivel&) {
      co_return std::string(t("Não foi possível proteger a credencial MCP no cofre seguro deste aparelho."));
    }
  }
  if (anterior) co_await _desconectar(slug);
  const auto novo = servidor.comToken(servidor.token);
  std::erase_if(servidores, [&](const ServidorMcp& s) { return s.slug() == slug; });
  servidores.push_back(novo);

  if (!aguardarConexao) {
    co_await _gravar();
    co_await _enfileirarConta("salvar", novo);
    base::disparar(conectar(novo), "conectar o servidor MCP");
    co_return std::nullopt;
  }
  co_await conectar(novo);
  auto estado = estados.find(slug);
  if (estado == estados.end() || estado->second != EstadoMcp::erro) {
    co_await _gravar();
    co_await _enfileirarConta("salvar", novo);
    co_return std::nullopt;
  }

  auto texto = base::semPrefixoDeExcecao(erros.count(slug) ? erros[slug] : std::string());
  co_await _desconectar(slug);
  std::erase_if(servidores, [&](const ServidorMcp& s) { return s.slug() == slug; });
  estados.erase(slug);
  erros.erase(slug);
  ferramentas.erase(slug);
  try {
    std::optional<base::Tarefa<void>> cofre;
    if (!anterior) {
      if (novo.tokenNoCofre) cofre = store().apagarTokenMcp(slug);
    } else if (!anterior->token.empty()) {
      cofre = store().salvarTokenMcp(slug, anterior->token);
    } else if (!anterior->tokenNoCofre && !servidor.token.empty()) {
      // The token tried for the new record must not go to the old address.
      cofre = store().apagarTokenMcp(slug);
    }
    if (cofre) co_await std::move(*cofre);
  } catch (const CofreIndisponivel&) {
    LogLocal::instance().registrarFalha("mcp_desfazer_token_falhou");
  }
  if (anterior) servidores.push_back(*anterior);
  co_await _gravar();
  co_await _enfileirarConta(anterior ? "salvar" : "apagar", anterior ? *anterior : novo);
  if (anterior && anterior->ligado && !anterior->referenciaLocal) co_await conectar(*anterior);
  notifyListeners();
  if (texto.empty()) texto = t("O servidor MCP não respondeu ao teste.");
  co_return texto;
}

base::Tarefa<void> Mcp::alternar(ServidorMcp servidor, bool ligado) {
  if (servidor.referenciaLocal) co_return;
  const auto slug = servidor.slug();
  servidor.ligado = ligado;
  for (auto& s : servidores) {
    if (s.slug() != slug) continue;
    s.ligado = ligado;
    servidor = s;
  }
  co_await _gravar();
  co_await _enfileirarConta("salvar", servidor);
  if (ligado) {
    base::disparar(conectar(servidor), "conectar o servidor MCP");
    co_return;
  }
  co_await _desconectar(slug);
  estados[slug] = EstadoMcp::desligado;
  notifyListeners();
}

base::Tarefa<void> Mcp::remover(ServidorMcp servidor) {
  const auto slug = servidor.slug();
  co_await _desconectar(slug);
  bool temToken = !servidor.token.empty() || servidor.tokenNoCofre;
  for (const auto& s : servidores)
    if (s.slug() == slug) temToken = temToken || !s.token.empty() || s.tokenNoCofre;
  std::optional<CofreIndisponivel> falha;
  if (temToken) {
    try {
      auto apaga = store().apagarTokenMcp(slug);
      co_await std::move(apaga);
    } catch (const CofreIndisponivel& e) {
      falha.emplace(e);
    }
  }
  std::erase_if(servidores, [&](const ServidorMcp& s) { return s.slug() == slug; });
  estados.erase(slug);
  erros.erase(slug);
  ferramentas.erase(slug);
  co_await _gravar();
  co_await _enfileirarConta("apagar", servidor);
  if (falha) throw *falha;
}

base::Tarefa<std::optional<ServidorMcp>> Mcp::renomear(ServidorMcp servidor, std::string nome) {
  nome = base::aparar(nome);
  if (nome.empty()) co_return std::nullopt;
  const auto slug = servidor.slug();
  auto it = std::find_if(servidores.begin(), servidores.end(),
                         [&](const ServidorMcp& s) { return s.slug() == slug; });
  if (it == servidores.end()) co_return std::nullopt;
  // At most 100 characters, never a broken one at the cut.
  if (g_utf8_strlen(nome.c_str(), -1) > static_cast<glong>(kRegistroNomeMaximo)) {
    const char* corte = g_utf8_offset_to_pointer(nome.c_str(), kRegistroNomeMaximo);
    nome.resize(static_cast<std::size_t>(corte - nome.c_str()));
  }
  *it = it->comNome(nome);
  const auto novo = *it;
  co_await _gravar();
  co_await _enfileirarConta("salvar", novo);
  co_return novo;
}

} // namespace zerezi
