// One device of the account in a process of its own: its own profile folder
// (settings, database, secrets in a file so a restart finds them), its own
// device id, signed in to the fake service, answering with the fake provider.
// Arguments: pasta, id do aparelho, endereço do serviço, endereço do provedor.
// Commands arrive on standard input, one a line, fields split by tabs; every
// answer is one JSON line on standard output, each command ending with
// {"feito": <command>} (and "erro" when it failed).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glib-unix.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kConta = "ana@x.com";

struct Aparelho {
  zerezi::Store& store;
  zerezi::Db& db;
  zerezi::AppState& estado;
  std::string conversa; // the open one
  std::string pendente; // stdin bytes not yet a whole line
  bool ocupado = false;
  std::vector<std::string> fila; // lines that arrived while a command ran
};

void dizer(const json& linha) {
  std::cout << linha.dump() << std::endl;
}

std::vector<std::string> campos(const std::string& linha) {
  std::vector<std::string> r;
  std::stringstream s(linha);
  std::string c;
  while (std::getline(s, c, '\t')) r.push_back(c);
  return r;
}

json comoJson(const zerezi::Message& m) {
  return {{"id", m.id()}, {"role", m.role}, {"texto", m.text()}, {"status", m.status},
          {"parentId", m.parentId.value_or("")}, {"createdAt", m.createdAt}};
}

base::Tarefa<void> filhoAbrir(Aparelho& a, std::string id, std::string remoto) {
  auto existente = co_await a.db.getConversation(id);
  if (!existente) {
    zerezi::Conversation c(id, kConta, "p1", "m1", "Conversa " + id, 1000, 1000);
    c.remoteId = remoto;
    c.syncState = "synced";
    co_await a.db.upsertConversation(c);
  }
  a.conversa = id;
  auto abrir = zerezi::operacoesDaBiblioteca(a.estado).openConversation(id);
  co_await std::move(abrir);
}

base::Tarefa<void> filhoEnviar(Aparelho& a, std::string texto, bool enfileirar, std::string anexo) {
  std::vector<zerezi::ContentPart> partes;
  if (!anexo.empty()) partes.push_back(zerezi::ContentPart::image("image/png", anexo));
  zerezi::ModoDeEnvio modo;
  modo.enfileirar = enfileirar;
  modo.aguardarConclusao = false;
  auto envio = zerezi::motorDeTurnos(a.estado).sendEm(a.conversa, texto, std::move(partes), modo);
  const auto resultado = co_await std::move(envio);
  dizer({{"resultado", static_cast<int>(resultado)}});
}

base::Tarefa<void> filhoMensagens(Aparelho& a) {
  auto lista = co_await a.db.listMessages(a.conversa);
  for (const auto& m : lista) dizer({{"mensagem", comoJson(m)}});
  json local = json::array();
  for (const auto& m : zerezi::filasDoEstado(a.estado).filaDe(a.conversa)) local.push_back(m.id());
  json remota = json::array();
  bool executor = false, compartilhada = false;
  if (auto r = zerezi::filasDoEstado(a.estado).filaCompartilhadaDe(a.conversa)) {
    compartilhada = true;
    executor = r->executor();
    for (const auto& i : r->itens()) remota.push_back({{"id", i.value("id", "")}, {"state", i.value("state", "")}});
  }
  dizer({{"fila", local}, {"remota", remota}, {"executor", executor}, {"compartilhada", compartilhada}});
}

// A command, run to its end before the next one starts.
base::Tarefa<void> filhoComando(Aparelho& a, std::vector<std::string> c) {
  auto& filas = zerezi::filasDoEstado(a.estado);
  const std::string nome = c.empty() ? "" : c[0];
  auto arg = [&](std::size_t i) { return i < c.size() ? c[i] : std::string(); };
  json fim = {{"feito", nome}};
  try {
    if (nome == "abrir") {
      auto t = filhoAbrir(a, arg(1), arg(2));
      co_await std::move(t);
    } else if (nome == "enfileirar" || nome == "enviar") {
      auto t = filhoEnviar(a, arg(1), nome == "enfileirar", arg(2));
      co_await std::move(t);
    } else if (nome == "reordenar") {
      auto t = filas.reordenarFilaEm(a.conversa, std::stoul(arg(1)), std::stoul(arg(2)));
      fim["ok"] = co_await std::move(t);
    } else if (nome == "editar") {
      auto t = filas.editarMensagemNaFila(a.conversa, arg(1), arg(2));
      fim["ok"] = co_await std::move(t);
    } else if (nome == "remover") {
      auto t = filas.removerDaFilaEm(a.conversa, arg(1));
      fim["ok"] = co_await std::move(t);
    } else if (nome == "agora") {
      auto t = filas.redirecionarMensagemDaFila(a.conversa, arg(1));
      fim["ok"] = co_await std::move(t);
    } else if (nome == "mensagens") {
      auto t = filhoMensagens(a);
      co_await std::move(t);
    } else if (nome == "sair") {
      dizer(fim);
      std::exit(0);
    } else {
      fim["erro"] = "comando desconhecido";
    }
  } catch (const std::exception& e) {
    fim["erro"] = e.what();
  }
  dizer(fim);
}

void filhoProximo(Aparelho& a);

base::Tarefa<void> filhoRodar(Aparelho& a, std::string linha) {
  auto comando = filhoComando(a, campos(linha));
  co_await std::move(comando);
  a.ocupado = false;
  filhoProximo(a);
}

void filhoProximo(Aparelho& a) {
  if (a.ocupado || a.fila.empty()) return;
  a.ocupado = true;
  std::string linha = a.fila.front();
  a.fila.erase(a.fila.begin());
  base::disparar(filhoRodar(a, std::move(linha)), "comando do aparelho");
}

gboolean filhoAoLer(gint fd, GIOCondition, gpointer dado) {
  auto& a = *static_cast<Aparelho*>(dado);
  char buf[4096];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) std::exit(0); // the test went away
  a.pendente.append(buf, static_cast<std::size_t>(n));
  for (std::size_t p; (p = a.pendente.find('\n')) != std::string::npos;) {
    a.fila.push_back(a.pendente.substr(0, p));
    a.pendente.erase(0, p + 1);
  }
  filhoProximo(a);
  return G_SOURCE_CONTINUE;
}

base::Tarefa<void> filhoEntrar(Aparelho& a) {
  // Registering the device starts the shared queues; the stream brings their events.
  auto registrar = zerezi::aparelhoDaConta(a.estado).registrarAparelho(false);
  co_await std::move(registrar);
  auto ligar = zerezi::eventosDaConta(a.estado).ligarEventos();
  co_await std::move(ligar);
  auto id = zerezi::aparelhoDaConta(a.estado).garantirIdAparelho();
  const std::string meu = co_await std::move(id);
  dizer(json{{"pronto", meu}});
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string raiz = argv[1], aparelho = argv[2], servico = argv[3], provedor = argv[4];
  for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const std::string pasta = raiz + "/" + v;
    fs::create_directories(pasta);
    g_setenv(v, pasta.c_str(), TRUE);
  }
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  g_setenv("ZEREZI_SERVICO_URL", servico.c_str(), TRUE);
  fs::create_directories(raiz + "/zu.varnoque.varnoque_zu");

  auto segredos = std::make_shared<teste::CofreNaMemoria::Estado>();
  segredos->arquivo = raiz + "/segredos.txt";
  segredos->carregar();
  zerezi::Store store(std::make_unique<teste::CofreNaMemoria>(segredos));
  base::rodar(store.init(raiz + "/zu.varnoque.varnoque_zu/configuracoes.json"));
  if (store.idAparelho().empty()) base::rodar(store.setIdAparelho(aparelho));
  base::rodar(store.setContaLocal(kConta));
  base::rodar(store.setTempoReal(true));
  zerezi::Db db;
  zerezi::AppState estado(store, db);

  // The account's provider signs in to the service; the model answers from the fake provider.
  zerezi::ProviderProfile conta("conta-zerezi");
  conta.name = "Zerezi";
  conta.baseUrl = servico;
  conta.model = "zerezi-1";
  conta.ziVidu = true;
  conta.presetId = "zerezi";
  zerezi::ProviderProfile modelo("p1");
  modelo.baseUrl = provedor;
  modelo.model = "m1";
  zerezi::provedoresEMotores(estado).providers = {conta, modelo};
  base::rodar(store.writeKey(conta.id(), "chave-1"));
  base::rodar(store.setActiveProvider("p1"));
  zerezi::ZuAccount a;
  a.id = "u1";
  a.email = kConta;
  zerezi::sincronizacaoDaConta(estado).conta = a;

  Aparelho dev{store, db, estado, {}, {}, false, {}};
  g_unix_fd_add(STDIN_FILENO, G_IO_IN, filhoAoLer, &dev);
  base::disparar(filhoEntrar(dev), "entrada do aparelho");
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(laco);
  return 0;
}
