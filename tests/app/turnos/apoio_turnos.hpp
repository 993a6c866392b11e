#pragma once
// A state with one OpenAI-compatible provider faked on loopback and a turn
// clock moved by hand.
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <glib.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "base/tarefa.hpp"
#include "data/registros/message.hpp"
#include "tests/app/turnos/relogio_falso.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace teste {

struct FimDoTurnoFilho {
  bool gravou = false; // the mark appeared before the kill
  bool morto = false;  // the child ended by the signal
};

// Runs the `turno_filho` of the tests' folder with its arguments (the mark
// file is the fourth) until the mark appears, then kills it with SIGKILL.
inline FimDoTurnoFilho turnoFilhoAteAMarca(std::vector<std::string> argumentos) {
  const std::string marca = argumentos.at(3);
  argumentos.insert(argumentos.begin(),
                    std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/turno_filho");
  std::vector<char*> argv;
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  GError* erro = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &erro)) {
    const std::string m = erro ? erro->message : "spawn";
    if (erro) g_error_free(erro);
    throw std::runtime_error("turno_filho: " + m);
  }
  FimDoTurnoFilho fim;
  fim.gravou = esperarAte([&] { return std::filesystem::exists(marca); }, std::chrono::milliseconds(15000));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  g_spawn_close_pid(pid);
  fim.morto = WIFSIGNALED(status);
  return fim;
}

class TurnosTeste : public EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    motorDeTurnos(*estado).relogio = &relogio;
    // Titles and summaries would add requests to every turn's count.
    usoDoContexto(*estado).trabalhosDeModeloAposResposta = false;
    adicionarProvedor("p1", provedor, "m1");
    base::rodar(store->setActiveProvider("p1"));
  }
  void TearDown() override {
    // Turns still running stop before the state goes.
    if (estado) {
      for (auto& [id, s] : motorDeTurnos(*estado).sessoes) motorDeTurnos(*estado).stopEm(id);
      esperarAte([&] { return !algoAndando(); }, std::chrono::milliseconds(3000));
      // And the follow-up work of their answers.
      esperarAte([&] { return motorDeTurnos(*estado).posRespostaPendentes() == 0; }, std::chrono::milliseconds(3000));
    }
    EstadoTeste::TearDown();
  }

  void adicionarProvedor(const std::string& id, fakes::ProvedorDeIa& fake, const std::string& modelo) {
    zerezi::ProviderProfile p(id);
    p.name = id;
    p.baseUrl = fake.endereco() + "/v1";
    p.model = modelo;
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->writeKey(id, "k-" + id));
  }

  // A stored conversation in Code mode; its id.
  std::string conversaDeCodigo(const std::string& titulo) {
    auto c = gravarConversa(titulo, 1000);
    c.codigo = true;
    base::rodar(db->upsertConversation(c));
    return c.id();
  }

  // A conversation stored and opened.
  zerezi::Conversation abrir(const std::string& titulo = "Nova conversa") {
    auto c = gravarConversa(titulo, 1000);
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
    return c;
  }

  static fakes::RoteiroDaResposta resposta(const std::vector<std::string>& textos, bool fim = true,
                                           const std::string& motivo = "stop") {
    std::vector<std::string> eventos;
    for (const auto& t : textos) eventos.push_back(fakes::formato::deltaOpenAi(t));
    if (fim) {
      eventos.push_back(
          nlohmann::json{{"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", motivo}}}}}
              .dump());
    }
    auto r = fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(eventos, fim));
    r.parar = !fim;
    return r;
  }

  // One round in which the model calls (id, tool, arguments) in order.
  static fakes::RoteiroDaResposta chamadas(
      const std::vector<std::tuple<std::string, std::string, nlohmann::json>>& lista) {
    nlohmann::json calls = nlohmann::json::array();
    int i = 0;
    for (const auto& [id, nome, args] : lista) {
      calls.push_back({{"index", i++},
                       {"id", id},
                       {"type", "function"},
                       {"function", {{"name", nome}, {"arguments", args.dump()}}}});
    }
    std::vector<std::string> eventos{
        nlohmann::json{{"choices", {{{"index", 0}, {"delta", {{"tool_calls", calls}}}}}}}.dump(),
        nlohmann::json{{"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "tool_calls"}}}}}
            .dump()};
    return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(eventos, true));
  }

  std::vector<zerezi::Message> linhas(const std::string& conversa) { return base::rodar(db->listMessages(conversa)); }

  // The roles and contents of the messages a request carried.
  static std::vector<std::pair<std::string, std::string>> historico(const fakes::PedidoAoProvedor& p) {
    std::vector<std::pair<std::string, std::string>> r;
    auto corpo = nlohmann::json::parse(p.corpo);
    for (const auto& m : corpo["messages"]) {
      std::string texto;
      if (m["content"].is_string()) {
        texto = m["content"];
      } else if (m["content"].is_array()) {
        for (const auto& b : m["content"])
          if (b.value("type", "") == "text") texto += b.value("text", "");
      }
      r.emplace_back(m.value("role", ""), texto);
    }
    return r;
  }

  bool ocupada(const std::string& id) const { return motorDeTurnos(*estado)._sessaoOcupada(id); }

  RelogioFalsoDoTurno relogio;
  fakes::ProvedorDeIa provedor;
};

} // namespace teste
