// Keeps every switched-on server connected: its channel, handshake, tool
// list, state and error text.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "core/mcp/cerca_mcp.hpp"
#include "core/mcp/mcp.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr unsigned kConexaoMcpReleituraSegundos = 600;

std::int64_t agoraMsConexaoMcp() { return g_get_real_time() / 1000; }

// A field as text: itself when it is one, else its JSON form.
std::string textoDoCampoMcp(const nlohmann::ordered_json& item, const char* chave, bool nuloVazio) {
  const auto it = item.find(chave);
  if (it == item.end() || it->is_null()) return nuloVazio ? std::string() : std::string("null");
  return it->is_string() ? it->get<std::string>() : it->dump();
}

FerramentaMcp ferramentaDoItemMcp(const std::string& slug, const nlohmann::ordered_json& item) {
  FerramentaMcp f;
  f.servidor = slug;
  f.name = textoDoCampoMcp(item, "name", false);
  f.description = textoDoCampoMcp(item, "description", true);
  const auto esquema = item.find("inputSchema");
  if (esquema == item.end() || esquema->is_null())
    f.inputSchema =
        ValorJson(nlohmann::ordered_json{{"type", "object"}, {"properties", nlohmann::ordered_json::object()}});
  else if (esquema->is_object())
    f.inputSchema = ValorJson(*esquema);
  else
    throw std::runtime_error("A ferramenta MCP \"" + f.name + "\" tem um inputSchema que não é um objeto.");
  nlohmann::ordered_json anotacoes = nlohmann::ordered_json::object();
  if (const auto a = item.find("annotations"); a != item.end() && !a->is_null()) {
    if (!a->is_object())
      throw std::runtime_error("A ferramenta MCP \"" + f.name + "\" tem annotations que não são um objeto.");
    anotacoes = *a;
  }
  const auto sim = [](const nlohmann::ordered_json& o, const char* chave) {
    const auto it = o.find(chave);
    return it != o.end() && it->is_boolean() && it->get<bool>();
  };
  f.pedeConfirmacao = sim(anotacoes, "destructiveHint") || sim(item, "x-zerezi-confirmation");
  return f;
}

} // namespace

Mcp::RelogioMcp::~RelogioMcp() {
  if (id) g_source_remove(id);
}

base::Tarefa<void> Mcp::conectar(ServidorMcp servidor) {
  if (!servidor.ligado || servidor.referenciaLocal) co_return;
  const std::string slug = servidor.slug();
  auto anterior = _desconectar(slug);
  co_await std::move(anterior);
  // A record kept from before the fence existed never reaches a refused address.
  if (!servidor.url.empty() && !servidor.local()) {
    if (auto recusa = CercaMcp::recusa(servidor.url, !servidor.token.empty() || servidor.tokenNoCofre)) {
      estados[slug] = EstadoMcp::erro;
      erros[slug] = t(recusa->c_str());
      notifyListeners();
      co_return;
    }
  }
  estados[slug] = EstadoMcp::conectando;
  erros.erase(slug);
  notifyListeners();

  std::shared_ptr<CanalMcp> canal;
  std::exception_ptr falha;
  // Another connection of the same server registered after this one started:
  // its outcome is the one kept, and this channel only goes away.
  const auto superado = [this, &slug, &canal] {
    const auto it = canais.find(slug);
    return it != canais.end() && it->second != canal;
  };
  try {
    canal = std::shared_ptr<CanalMcp>(novoCanalMcp(servidor));
    const CanalMcp* este = canal.get();
    canal->aoAvisar = [this, slug, este](std::string metodo) { _aoAvisar(slug, este, metodo); };
    canal->aoCair = [this, slug, este](std::string motivo) { _aoCair(slug, este, motivo); };
    auto abertura = canal->abrir();
    co_await std::move(abertura);
    auto perdedor = canais[slug];
    canais[slug] = canal;
    if (perdedor && perdedor != canal) conexoes_.disparar(perdedor->fechar(), "fechar um canal MCP substituído");
    auto listagem = _listarFerramentas(servidor, canal);
    auto lista = co_await std::move(listagem);
    if (!superado()) {
      ferramentas[slug] = std::move(lista);
      lidasEm[slug] = agoraMsConexaoMcp();
      estados[slug] = EstadoMcp::pronto;
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha && !superado()) {
    estados[slug] = EstadoMcp::erro;
    erros[slug] = textoDaFalhaMcp(falha);
    const auto it = canais.find(slug);
    if (it != canais.end() && it->second == canal) canais.erase(it);
  }
  if (falha && canal) {
    auto fecho = canal->fechar();
    try {
      co_await std::move(fecho);
    } catch (...) {
    }
  }
  notifyListeners();
}

base::Tarefa<void> Mcp::_desconectar(std::string slug) {
  auto it = canais.find(slug);
  if (it == canais.end()) co_return;
  auto canal = it->second;
  canais.erase(it);
  co_await canal->fechar();
}

EstadoMcp Mcp::estadoDe(const ServidorMcp& servidor) const {
  if (servidor.referenciaLocal) return EstadoMcp::incompativel;
  auto it = estados.find(servidor.slug());
  if (it != estados.end() && it->second == EstadoMcp::erro) return EstadoMcp::erro;
  if (!servidor.ligado) return EstadoMcp::desligado;
  return it == estados.end() ? EstadoMcp::desligado : it->second;
}

std::string Mcp::erroDe(const ServidorMcp& servidor) const {
  auto it = erros.find(servidor.slug());
  return it == erros.end() ? std::string() : it->second;
}

std::vector<FerramentaMcp> Mcp::ferramentasDe(const ServidorMcp& servidor) const {
  auto it = ferramentas.find(servidor.slug());
  return it == ferramentas.end() ? std::vector<FerramentaMcp>{} : it->second;
}

base::Tarefa<std::vector<FerramentaMcp>> Mcp::_listarFerramentas(ServidorMcp servidor,
                                                                  std::shared_ptr<CanalMcp> canal) {
  const std::string slug = servidor.slug();
  std::vector<FerramentaMcp> lista;
  std::optional<std::string> cursor;
  // A server that always answers with another cursor is asked no more than this.
  for (int pagina = 0; pagina < 20; ++pagina) {
    ValorJson params(cursor ? nlohmann::ordered_json{{"cursor", *cursor}} : nlohmann::ordered_json::object());
    auto pedido = canal->chamar("tools/list", std::move(params));
    const ValorJson resultado = co_await std::move(pedido);
    const nlohmann::ordered_json& r = resultado.json();
    if (const auto tools = r.find("tools"); tools != r.end() && !tools->is_null()) {
      if (!tools->is_array()) throw std::runtime_error("O servidor MCP devolveu \"tools\" que não é uma lista.");
      for (const auto& item : *tools)
        if (item.is_object()) lista.push_back(ferramentaDoItemMcp(slug, item));
    }
    const auto proximo = r.find("nextCursor");
    if (proximo == r.end() || !proximo->is_string() || proximo->get<std::string>().empty()) break;
    cursor = proximo->get<std::string>();
  }
  co_return lista;
}

std::string Mcp::_assinatura(const std::vector<FerramentaMcp>& lista) {
  std::string r;
  for (std::size_t i = 0; i < lista.size(); ++i) {
    if (i) r += '\x01';
    r += lista[i].name;
    r += '\0';
    r += lista[i].description;
    r += '\0';
    r += lista[i].inputSchema.json().dump();
  }
  return r;
}

base::Tarefa<void> Mcp::_atualizarFerramentas(std::string slug, std::shared_ptr<CanalMcp> canal) {
  auto servidor = porSlug(slug);
  if (!servidor) co_return;
  std::vector<FerramentaMcp> lista;
  try {
    auto listagem = _listarFerramentas(*servidor, canal);
    lista = co_await std::move(listagem);
  } catch (...) {
    g_debug("[mcp %s] releitura das ferramentas falhou: %s", slug.c_str(),
            textoDaFalhaMcp(std::current_exception()).c_str());
    co_return;
  }
  const auto registrado = canais.find(slug);
  if (registrado == canais.end() || registrado->second != canal) co_return;
  lidasEm[slug] = agoraMsConexaoMcp();
  const auto antes = ferramentas.find(slug);
  const bool mudou = _assinatura(antes == ferramentas.end() ? std::vector<FerramentaMcp>{} : antes->second) !=
                     _assinatura(lista);
  ferramentas[slug] = std::move(lista);
  if (mudou) notifyListeners();
}

void Mcp::_aoAvisar(const std::string& slug, const CanalMcp* canal, const std::string& metodo) {
  // Notifications of a replaced channel, or of one still in its handshake, are dropped.
  const auto it = canais.find(slug);
  if (it == canais.end() || it->second.get() != canal) return;
  if (metodo == "notifications/tools/list_changed")
    conexoes_.disparar(_atualizarFerramentas(slug, it->second), "reler as ferramentas MCP");
  else if (metodo == "notifications/resources/list_changed" || metodo == "notifications/prompts/list_changed")
    notifyListeners();
}

void Mcp::_aoCair(const std::string& slug, const CanalMcp* canal, const std::string& motivo) {
  // Run after the channel's own task has returned: forgetting the channel
  // may end it.
  conexoes_.disparar(
      [](Mcp& mcp, std::string s, const CanalMcp* c, std::string m) -> base::Tarefa<void> {
        co_await base::esperar(std::chrono::milliseconds(0));
        const auto it = mcp.canais.find(s);
        if (it == mcp.canais.end() || it->second.get() != c) co_return;
        std::shared_ptr<CanalMcp> caido = it->second;
        mcp.canais.erase(it);
        mcp.estados[s] = EstadoMcp::erro;
        mcp.erros[s] = std::string("Exception: ") + m;
        mcp.notifyListeners();
        auto fecho = caido->fechar();
        try {
          co_await std::move(fecho);
        } catch (...) {
        }
      }(*this, slug, canal, motivo),
      "esquecer um servidor MCP que caiu");
}

void Mcp::acordar() {
  for (const auto& s : servidores)
    if (s.ligado && !s.referenciaLocal) conexoes_.disparar(conectar(s), "conectar o servidor MCP");
  if (releitura_.id) return;
  releitura_.id = g_timeout_add_seconds(
      kConexaoMcpReleituraSegundos,
      +[](gpointer d) -> gboolean {
        static_cast<Mcp*>(d)->relerFerramentasSeVelhas();
        return G_SOURCE_CONTINUE;
      },
      this);
}

void Mcp::relerFerramentasSeVelhas(std::int64_t agoraMs) {
  std::vector<std::pair<std::string, std::shared_ptr<CanalMcp>>> velhos;
  for (const auto& [slug, canal] : canais) {
    auto it = lidasEm.find(slug);
    if (it == lidasEm.end() || agoraMs - it->second >= kFerramentasVelhasMs) velhos.emplace_back(slug, canal);
  }
  for (auto& [slug, canal] : velhos) conexoes_.disparar(_atualizarFerramentas(slug, canal), "reler as ferramentas MCP");
}

void Mcp::relerFerramentasSeVelhas() { relerFerramentasSeVelhas(agoraMsConexaoMcp()); }

base::Tarefa<void> Mcp::fecharTodos() {
  auto copia = std::move(canais);
  canais.clear();
  for (auto& [slug, canal] : copia) {
    try {
      auto fecho = canal->fechar();
      co_await std::move(fecho);
    } catch (...) {
    }
  }
  for (auto& [slug, estado] : estados) estado = EstadoMcp::desligado;
}

} // namespace zerezi
