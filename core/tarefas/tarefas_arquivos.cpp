// The task files: every task of this computer, of every account, in
// tasks/commands.json and tasks/agents.json, written whole one write at a
// time, and read back at start-up.
#include <sys/stat.h>
#include <unistd.h>
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "core/tarefas/tarefas_privado.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/log_local.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {
namespace fs = std::filesystem;
namespace {

std::vector<std::uint8_t> arquivosDasTarefas(const std::vector<Tarefa>& lista, bool agentes) {
  nlohmann::ordered_json tarefas = nlohmann::ordered_json::array();
  for (const auto& t : lista)
    if (t.agente == agentes) tarefas.push_back(t.toJson());
  const std::string texto = nlohmann::ordered_json{{"versao", 1}, {"tarefas", std::move(tarefas)}}.dump(
      -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return {texto.begin(), texto.end()};
}

std::optional<std::string> arquivosLer(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

} // namespace

std::string Tarefas::_raiz() const {
  fs::path base;
  if (!raizDeTestes_.empty()) {
    base = raizDeTestes_;
  } else {
    const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
    base = !suporte.empty() ? fs::path(suporte)
                            : fs::temp_directory_path() / ("zerezi-tasks-test-" + std::to_string(getpid()));
  }
  const fs::path raiz = base / "tasks";
  fs::create_directories(raiz);
  // The commands, their output and the tasks' folders are this user's alone.
  std::error_code ec;
  fs::permissions(raiz, fs::perms::owner_all, fs::perm_options::replace, ec);
  return raiz.string();
}

base::Tarefa<void> Tarefas::_persistir() {
  // Writes never overlap and run in the order asked for; each writes the
  // registry as it is when its turn comes.
  auto vez = co_await estado_->gravacoes.vez();
  try {
    auto gravar = _persistirAgora();
    co_await std::move(gravar);
  } catch (const std::exception& e) {
    g_printerr("[tarefas] falha ao persistir: %s\n", e.what());
    throw;
  }
}

base::Tarefa<void> Tarefas::_persistirAgora() {
  if (estado_->arquivoInvalido) {
    const std::string invalido = *estado_->arquivoInvalido;
    if (fs::exists(invalido)) {
      // An unreadable file is never overwritten before a copy is kept.
      auto preservar = ArquivoAtomico::preservarInvalido(invalido);
      co_await std::move(preservar);
    }
    estado_->arquivoInvalido.reset();
  }
  const fs::path raiz = _raiz();
  OpcoesDeGravacao privado{.modoPosix = 0600};
  auto comandos = ArquivoAtomico::gravarBytes((raiz / "commands.json").string(), arquivosDasTarefas(lista, false),
                                              privado);
  co_await std::move(comandos);
  auto agentes = ArquivoAtomico::gravarBytes((raiz / "agents.json").string(), arquivosDasTarefas(lista, true),
                                             privado);
  co_await std::move(agentes);
}

base::Tarefa<void> Tarefas::carregarComandos() { return _carregar(false, nullptr); }
base::Tarefa<void> Tarefas::carregarAgentes(Db* db) { return _carregar(true, db); }

base::Tarefa<void> Tarefas::_carregar(bool agentes, Db* db) {
  std::erase_if(lista, [&](const Tarefa& t) { return t.agente == agentes; });
  const std::string caminho = (fs::path(_raiz()) / (agentes ? "agents.json" : "commands.json")).string();
  const std::optional<std::string> texto = arquivosLer(caminho);
  // Without agents.json the workers still come back from their conversations.
  if (!texto && !(agentes && db)) {
    notifyListeners();
    co_return;
  }
  std::vector<Tarefa> lidas;
  std::optional<std::string> ilegivel;
  try {
    const nlohmann::json j = texto ? nlohmann::json::parse(*texto) : nlohmann::json::object();
    if (!j.is_object()) throw std::invalid_argument("o arquivo não é um objeto");
    if (auto it = j.find("tarefas"); it != j.end()) {
      if (!it->is_array()) throw std::invalid_argument("tarefas não é lista");
      for (const auto& e : *it) {
        if (!e.is_object()) continue;
        Tarefa t = Tarefa::fromJson(e);
        if (t.id.empty() || (agentes && !t.agente)) continue;
        if (agentes) std::erase_if(lidas, [&](const Tarefa& x) { return x.id == t.id; });
        lidas.push_back(std::move(t));
      }
    }
  } catch (const std::exception& e) {
    ilegivel = e.what();
  }
  if (ilegivel && agentes) {
    // The records read before the fault still describe their workers.
    LogLocal::instance().registrar("agentes_estado_invalido", {{"erro", *ilegivel}}, NivelDoLog::erro);
    ilegivel.reset();
  }
  if (ilegivel) {
    {
      estado_->arquivoInvalido = caminho;
      nlohmann::json dados = {{"erro", *ilegivel}};
      std::optional<std::string> falhaDaCopia;
      try {
        auto preservar = ArquivoAtomico::preservarInvalido(caminho);
        dados["copia_preservada"] = co_await std::move(preservar);
        estado_->arquivoInvalido.reset();
      } catch (const std::exception& b) {
        falhaDaCopia = b.what();
      }
      LogLocal::instance().registrar("tarefas_estado_invalido", dados, NivelDoLog::erro);
      if (falhaDaCopia)
        LogLocal::instance().registrar("tarefas_estado_backup_falhou", {{"erro", *falhaDaCopia}}, NivelDoLog::erro);
    }
    notifyListeners();
    co_return;
  }
  if (agentes && db) {
    auto reconstruir = _reconstruirTrabalhadores(*db, std::move(lidas));
    lidas = co_await std::move(reconstruir);
  }
  std::vector<std::string> ids;
  for (auto& t : lidas) ids.push_back(adicionar(std::move(t)).id);
  if (agentes && db) base::disparar(_persistir(), "tarefas: gravar trabalhadores recuperados");
  if (!agentes)
    for (const auto& id : ids)
      if (Tarefa* t = achar(id); t && t->estado == EstadoTarefa::rodando) _recuperar(*t);
  notifyListeners();
}

namespace {

// A worker's state from its child conversation; none for one that was
// still running when the application stopped.
std::optional<EstadoTarefa> estadoDaFilha(const std::string& estado) {
  if (estado == "concluida") return EstadoTarefa::terminou;
  if (estado == "falhou") return EstadoTarefa::falhou;
  if (estado == "cancelada" || estado == "interrompida") return EstadoTarefa::parada;
  if (estado == "pausada") return EstadoTarefa::pausada;
  return std::nullopt;
}

} // namespace

base::Tarefa<std::vector<Tarefa>> Tarefas::_reconstruirTrabalhadores(Db& db, std::vector<Tarefa> salvos) {
  auto listar = db.listConversasEmSegundoPlano();
  std::vector<Conversation> conversas = co_await std::move(listar);
  std::stable_sort(conversas.begin(), conversas.end(),
                   [](const Conversation& a, const Conversation& b) { return a.createdAt < b.createdAt; });
  std::vector<Tarefa> r;
  for (auto& c : conversas) {
    const auto salvo = std::find_if(salvos.begin(), salvos.end(), [&](const Tarefa& x) { return x.id == c.id(); });
    std::optional<EstadoTarefa> estado = estadoDaFilha(c.estadoSegundoPlano);
    if (!estado) {
      // Its turn died with the application: nothing is running it now.
      c.estadoSegundoPlano = "interrompida";
      c.updatedAt = g_get_real_time() / 1000;
      auto gravar = db.upsertConversation(c);
      co_await std::move(gravar);
      estado = EstadoTarefa::parada;
    }
    auto ler = db.listMessages(c.id());
    const std::vector<Message> mensagens = co_await std::move(ler);
    const Message* pedido = nullptr;
    const Message* resposta = nullptr;
    for (const auto& m : mensagens) {
      if (m.role == "user" && !pedido) pedido = &m;
      if (m.role == "assistant") resposta = &m;
    }
    Tarefa t;
    const bool comRegistro = salvo != salvos.end();
    if (comRegistro) {
      // Only what the conversation cannot tell comes from the stored record.
      t = *salvo;
      t.saida.clear();
      t.codigoSaida.reset();
      t.pidOs.reset();
      t.limitesAdmitidos.reset();
      t.niceSolicitado.reset();
      t.aguardandoVaga = false;
      t.ultimaSaida.reset();
    } else {
      t.pasta = c.projeto;
      t.nivelIsolamento = "conversa isolada";
      t.mecanismoIsolamento = "conversa técnica Zerezi";
      t.alvoIsolamento = c.projeto;
      t.escopo = pedido ? pedido->text() : std::string();
    }
    t.id = c.id();
    t.conversaFilhaId = c.id();
    t.conversaId = c.conversaPaiId;
    t.titulo = c.title;
    t.agente = true;
    t.remoto = false;
    t.estado = *estado;
    t.comando = pedido ? pedido->text() : std::string();
    t._escrever(resposta ? resposta->text() : std::string());
    t.modelo = resposta ? resposta->model : c.model;
    t.criadaEm = c.createdAt;
    t.fim = c.updatedAt;
    t.dono = Store::chaveDasTarefasDaConta(c.conta);
    r.push_back(std::move(t));
  }
  // A parallel task whose worker never got its conversation waits for the person.
  for (auto& s : salvos) {
    if (s.areaParalela.empty()) continue;
    if (std::any_of(r.begin(), r.end(), [&](const Tarefa& x) { return x.id == s.id; })) continue;
    if (s.estado == EstadoTarefa::rodando || s.aguardandoVaga) s.estado = EstadoTarefa::pausada;
    s.aguardandoVaga = false;
    r.push_back(std::move(s));
  }
  co_return r;
}

void Tarefas::_recuperar(Tarefa& tarefa) {
  if (tarefa.remoto) {
    // The wrapper kept running on the host; the next check finds its end.
    _monitorarRemota(tarefa.id);
    return;
  }
  _lerSaida(tarefa);
  const std::optional<int> codigo = tarefas::codigoPersistido(tarefa.estadoArquivo);
  if (codigo) {
    _acompanhar(tarefa.id, _encerrou(tarefa.id, *codigo), "recuperação " + tarefa.id);
    return;
  }
  if (tarefas::pidVivo(tarefa.pidOs)) {
    _monitorarLocal(tarefa.id);
    return;
  }
  tarefa.estado = EstadoTarefa::falhou;
  tarefa.fim = g_get_real_time() / 1000;
  tarefa._escrever("\n[processo interrompido antes de gravar a saída final]\n");
  base::disparar(_persistir(), "tarefas: gravar recuperação");
}

} // namespace zerezi
