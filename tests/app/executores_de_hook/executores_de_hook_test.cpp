// The hook executors against a real HTTP server on loopback and the real
// background-task registry: what is posted, what a status means, that a
// redirect is never followed, and that a shell hook starts a task.
#include <gtest/gtest.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <nlohmann/json.hpp>

#include "app/tarefas/executores_de_hook.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

class ExecutoresDeHook : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    servidor = soup_server_new(nullptr, nullptr);
    GError* erro = nullptr;
    ASSERT_TRUE(soup_server_listen_local(servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro));
    GSList* uris = soup_server_get_uris(servidor);
    porta = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    soup_server_add_handler(
        servidor, nullptr,
        +[](SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
          auto* self = static_cast<ExecutoresDeHook*>(d);
          SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
          self->recebidos.push_back(
              {caminho, std::string(corpo->data ? corpo->data : "", corpo->length),
               soup_message_headers_get_content_type(soup_server_message_get_request_headers(msg), nullptr)
                   ?: ""});
          const std::string c = caminho;
          const int status = c == "/nao-existe" ? 404 : c == "/muda" ? 302 : 204;
          if (status == 302)
            soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location", "/segundo");
          soup_server_message_set_status(msg, status, nullptr);
        },
        this, nullptr);
    char* d = g_dir_make_tmp("hooks-XXXXXX", nullptr);
    Tarefas::instance().definirRaizParaTestes(d);
    g_free(d);
  }
  void TearDown() override {
    for (const auto& t : Tarefas::instance().lista)
      if (t.ativa()) base::rodar(Tarefas::instance().parar(t.id));
    soup_server_disconnect(servidor);
    g_object_unref(servidor);
    ComPermissoes::TearDown();
  }
  std::string url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(porta) + caminho;
  }
  static HookZerezi hook(TipoAcaoHookZerezi acao, std::map<std::string, std::string> configuracao) {
    return HookZerezi{.id = "h1", .acao = acao, .configuracao = std::move(configuracao)};
  }
  static EventoZerezi evento() {
    return EventoZerezi(TipoEventoZerezi::tarefaConcluida, "c-hook", {{"titulo", "build"}}, "p1", "t9");
  }
  // The executor's failure text, "" when it succeeded.
  std::string correr(base::Tarefa<void> t) {
    try {
      base::rodar(std::move(t));
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  struct Recebido {
    std::string caminho, corpo, tipo;
  };
  SoupServer* servidor = nullptr;
  int porta = 0;
  std::vector<Recebido> recebidos;
};

TEST_F(ExecutoresDeHook, TheEventIsPostedAndTheStatusDecides) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  struct Caso {
    std::string caminho, falha;
  } casos[] = {{"/ok", ""}, {"/muda", ""}, {"/nao-existe", "HTTP 404"}};
  for (const auto& c : casos) {
    recebidos.clear();
    EXPECT_EQ(correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", "  " + url(c.caminho) + " "}}),
                                      evento())),
              c.falha)
        << c.caminho;
    // A redirect is an answer: nothing goes to the address it names.
    ASSERT_EQ(recebidos.size(), 1u) << c.caminho;
    EXPECT_EQ(recebidos[0].caminho, c.caminho);
    EXPECT_EQ(recebidos[0].tipo, "application/json");
    const auto j = nlohmann::json::parse(recebidos[0].corpo);
    EXPECT_EQ(j.at("conversa_id"), "c-hook");
    EXPECT_EQ(j.at("tarefa_id"), "t9");
  }
  EXPECT_NE(correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", "não é endereço"}}), evento())), "");
  EXPECT_NE(correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", "file:///etc/passwd"}}), evento())), "");
}

TEST_F(ExecutoresDeHook, AnAddressTheNetworkPermissionRefusesGetsNothing) {
  base::rodar(p().aplicar(Politica::solicitar));
  respostas = {false};
  EXPECT_NE(correr(executarHookHttp(hook(TipoAcaoHookZerezi::http, {{"url", url("/ok")}}), evento())), "");
  EXPECT_TRUE(recebidos.empty());
}

TEST_F(ExecutoresDeHook, AShellHookStartsATaskThroughTheGateAndABlankOneNothing) {
  base::rodar(p().aplicar(Politica::acessoCompleto));
  const auto antes = Tarefas::instance().lista.size();
  EXPECT_EQ(correr(executarHookDeShell(hook(TipoAcaoHookZerezi::shell, {{"comando", "  "}}), evento())), "");
  EXPECT_EQ(Tarefas::instance().lista.size(), antes);

  EXPECT_EQ(correr(executarHookDeShell(hook(TipoAcaoHookZerezi::shell, {{"comando", "echo '$(x)'"}}), evento())), "");
  ASSERT_EQ(Tarefas::instance().lista.size(), antes + 1);
  const Tarefa& t = Tarefas::instance().lista.back();
  EXPECT_EQ(t.titulo, "Hook h1");
  EXPECT_EQ(t.conversaId, "c-hook");
  EXPECT_EQ(t.comando, "echo '$(x)'");
}

TEST_F(ExecutoresDeHook, TheBusRunsAHookThroughItsKindsExecutor) {
  auto& bus = EventosZerezi::instance();
  bus.removerExecutores();
  auto semExecutor = base::rodar(bus.executar(hook(TipoAcaoHookZerezi::mcp, {}), evento()));
  EXPECT_FALSE(semExecutor.concluiu);
  bus.registrarExecutor(TipoAcaoHookZerezi::mcp, [](const HookZerezi&, const EventoZerezi&) -> base::Tarefa<void> {
    throw std::runtime_error("quebrou");
    co_return;
  });
  auto falhou = base::rodar(bus.executar(hook(TipoAcaoHookZerezi::mcp, {}), evento()));
  EXPECT_EQ(falhou.id, "h1");
  EXPECT_FALSE(falhou.concluiu);
  EXPECT_EQ(falhou.erro, "quebrou");
  bus.registrarExecutor(TipoAcaoHookZerezi::mcp,
                        [](const HookZerezi&, const EventoZerezi&) -> base::Tarefa<void> { co_return; });
  EXPECT_TRUE(base::rodar(bus.executar(hook(TipoAcaoHookZerezi::mcp, {}), evento())).concluiu);
  bus.removerExecutores();
}

} // namespace
} // namespace zerezi
