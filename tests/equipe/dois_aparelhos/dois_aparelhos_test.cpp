// Two members' computers on one stand-in team service: Ana's app state runs
// in this process, Bia's in a second process of this program, each with its
// own folder, database, account key and AI provider. Each prompt of the
// shared AI chat waits in the room's queue with its place, a paused prompt
// lets the line go on, and every answer is made on the asker's computer
// with her own provider and reaches the other computer through the room.
#include <gtest/gtest.h>

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace dois_aparelhos_teste {

using namespace std::chrono_literals;
using nlohmann::json;

// What the second process is told: the service, the room and the folder of
// the marks both computers leave as they reach each step.
const char* const kServico = "DOIS_APARELHOS_SERVICO";
const char* const kSala = "DOIS_APARELHOS_SALA";
const char* const kMarcas = "DOIS_APARELHOS_MARCAS";

const auto kPrazo = 60s;

// One member's computer: an app state signed in to the team service with
// her key, a shared-chat service of her own and her own AI provider.
class Aparelho : public teste::TurnosTeste {
protected:
  void entrar(const std::string& servicoUrl, const std::string& contaId, const std::string& nome,
              const std::string& email, const std::string& chave) {
    // The real clock: the answer streams as it would on a desktop.
    zerezi::motorDeTurnos(*estado).relogio = nullptr;
    base::rodar(store->setContaLocal(email));
    adicionarProvedorDaConta(servicoUrl, chave);
    zerezi::ZuAccount conta;
    conta.id = contaId;
    conta.nome = nome;
    conta.email = email;
    zerezi::sincronizacaoDaConta(*estado).conta = conta;
    zerezi::ContextoDaContaApi::definirLeitor(
        [servicoUrl, contaId] { return zerezi::ContaEmUso{servicoUrl, contaId, "conta-zerezi"}; });
    zerezi::EquipeApi::usarChave([chave](std::string) -> base::Tarefa<std::string> { co_return chave; });
    zerezi::filasDoEstado(*estado).ligarChatCompartilhado(chat);
    base::rodar(chat.ligar());
  }

  void TearDown() override {
    zerezi::filasDoEstado(*estado).desligarChatCompartilhado();
    chat.reiniciarParaTeste();
    zerezi::EquipeApi::usarChave({});
    zerezi::EquipeApi::esquecer();
    zerezi::ContextoDaContaApi::definirLeitor({});
    TurnosTeste::TearDown();
  }

  void abrirConversa(const std::string& id) {
    base::rodar(zerezi::operacoesDaBiblioteca(*estado).openConversation(id, {.notify = true, .persistirComoAtiva = false}));
  }

  // The text of the first completed assistant message of the conversation that holds `trecho`.
  bool temResposta(const std::string& conversa, const std::string& trecho) {
    for (const auto& m : linhas(conversa))
      if (m.role == "assistant" && m.text().find(trecho) != std::string::npos) return true;
    return false;
  }

  // The queue entry of this computer's prompt in the room's live state.
  std::optional<json> minhaEntrada(const std::string& sala, const std::string& contaId) const {
    const auto* s = chat.estadoDeSala(sala);
    if (!s) return std::nullopt;
    for (const auto& f : s->fila)
      if (f.value("autor_id", "") == contaId) return f;
    return std::nullopt;
  }
  std::int64_t posicaoDe(const std::string& sala, const std::string& contaId) const {
    const auto entrada = minhaEntrada(sala, contaId);
    const std::string fila = entrada ? entrada->value("id", "") : std::string();
    auto it = chat.posicoes.find(fila);
    return it == chat.posicoes.end() ? 0 : it->second;
  }

  // The last user message a model request carried, without the author's tag.
  static std::string ultimoPedido(const fakes::PedidoAoProvedor& p) {
    std::string ultimo;
    for (const auto& [papel, texto] : historico(p))
      if (papel == "user") ultimo = texto;
    const auto fim = ultimo.starts_with("[") ? ultimo.find("] ") : std::string::npos;
    return fim == std::string::npos ? ultimo : ultimo.substr(fim + 2);
  }
  // An answer in two pieces far enough apart for the room to see the first.
  static fakes::RoteiroDaResposta aosPoucos(const std::string& primeiro, const std::string& resto) {
    std::vector<std::string> eventos{fakes::formato::deltaOpenAi(primeiro), fakes::formato::deltaOpenAi(resto),
                                     json{{"choices", {{{"index", 0}, {"delta", json::object()},
                                                        {"finish_reason", "stop"}}}}}.dump()};
    return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(eventos, true), 2000ms);
  }

  static void marcar(const std::string& pasta, const std::string& nome) {
    std::ofstream(pasta + "/" + nome) << "1";
  }
  static bool marcado(const std::string& pasta, const std::string& nome) {
    return std::filesystem::exists(pasta + "/" + nome);
  }

  zerezi::ChatCompartilhado chat;
};

// Bia's computer, run only as the second process of the test below.
class SegundoAparelho : public Aparelho {};

TEST_F(SegundoAparelho, DISABLED_BiaPedeEmSuaVezEVeARespostaDaAna) {
  const char* servicoUrl = g_getenv(kServico);
  const char* salaEnv = g_getenv(kSala);
  const char* marcasEnv = g_getenv(kMarcas);
  if (!servicoUrl || !salaEnv || !marcasEnv) GTEST_SKIP() << "the second computer of DoisAparelhos";
  const std::string sala = salaEnv, marcas = marcasEnv;
  entrar(servicoUrl, "u-bia", "Bia", "bia@loja.example", "chave-bia");
  provedor.responder("POST", "/v1/chat/completions", resposta({"Tradução ", "feita pela Bia."}));

  // The room becomes a conversation of this computer; Bia answers with her own provider.
  auto conversa = base::rodar(chat.garantirConversa(sala));
  ASSERT_TRUE(conversa);
  EXPECT_EQ(conversa->id(), "sala_" + sala);
  conversa->providerId = "p1";
  conversa->model = "m1";
  base::rodar(db->upsertConversation(*conversa));
  abrirConversa(conversa->id());
  ASSERT_EQ(base::rodar(zerezi::motorDeTurnos(*estado).send("Traduza o plano, por favor", {})),
            zerezi::ResultadoEnvio::enviado);

  // Second in line behind Ana's prompt.
  ASSERT_TRUE(teste::esperarAte([&] { return posicaoDe(sala, "u-bia") == 2; }, kPrazo));
  marcar(marcas, "bia-segunda");
  // Paused: the room shows it so.
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        auto e = minhaEntrada(sala, "u-bia");
        return e && e->value("estado", "") == "pausada";
      },
      kPrazo));
  marcar(marcas, "bia-pausada");
  // Ana's answer, made on her computer, streams in: its first piece shows before the rest.
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        for (const auto& m : linhas(conversa->id()))
          if (m.role == "assistant" && m.text().starts_with("Plano") && m.text().find("resumido") == std::string::npos)
            return true;
        return false;
      },
      kPrazo));
  // And then whole.
  ASSERT_TRUE(teste::esperarAte([&] { return temResposta(conversa->id(), "resumido pela Ana"); }, kPrazo));
  marcar(marcas, "bia-viu-ana");
  // Then her own turn: answered here, by her provider.
  ASSERT_TRUE(teste::esperarAte([&] { return temResposta(conversa->id(), "Tradução feita pela Bia."); }, kPrazo));
  // The model saw the room's conversation so far and, last, her own prompt.
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(ultimoPedido(provedor.pedidos()[0]).find("Traduza o plano"), 0u) << provedor.pedidos()[0].corpo;
  EXPECT_NE(provedor.pedidos()[0].corpo.find("Plano resumido pela Ana."), std::string::npos);
  ASSERT_TRUE(teste::esperarAte([&] { return chat.respondendo.empty(); }, kPrazo));
}

// The second process: this program again, on Bia's computer's test.
class OutroProcesso {
public:
  OutroProcesso(const std::string& servico, const std::string& sala, const std::string& marcas) {
    std::vector<std::string> args = {std::filesystem::read_symlink("/proc/self/exe").string(),
                                     "--gtest_filter=SegundoAparelho.DISABLED_BiaPedeEmSuaVezEVeARespostaDaAna",
                                     "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar** ambiente = g_get_environ();
    ambiente = g_environ_setenv(ambiente, kServico, servico.c_str(), TRUE);
    ambiente = g_environ_setenv(ambiente, kSala, sala.c_str(), TRUE);
    ambiente = g_environ_setenv(ambiente, kMarcas, marcas.c_str(), TRUE);
    GError* erro = nullptr;
    gint fd = -1;
    const bool ok = g_spawn_async_with_pipes(nullptr, argv.data(), ambiente, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                             nullptr, &pid_, nullptr, &fd, nullptr, &erro);
    g_strfreev(ambiente);
    if (!ok) {
      ADD_FAILURE() << (erro ? erro->message : "spawn");
      g_clear_error(&erro);
      return;
    }
    // Its output is read as it comes, so a full pipe never stops it.
    canal_ = g_io_channel_unix_new(fd);
    g_io_channel_set_close_on_unref(canal_, TRUE);
    g_io_channel_set_encoding(canal_, nullptr, nullptr);
    g_io_channel_set_flags(canal_, G_IO_FLAG_NONBLOCK, nullptr);
    fonte_ = g_io_add_watch(canal_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                            [](GIOChannel* c, GIOCondition, gpointer d) -> gboolean {
                              auto* o = static_cast<OutroProcesso*>(d);
                              char buf[4096];
                              gsize n = 0;
                              const GIOStatus s = g_io_channel_read_chars(c, buf, sizeof buf, &n, nullptr);
                              o->texto_.append(buf, n);
                              if (s == G_IO_STATUS_NORMAL || s == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
                              o->fonte_ = 0;
                              return G_SOURCE_REMOVE;
                            },
                            this);
    g_child_watch_add(pid_, [](GPid, gint status, gpointer d) { *static_cast<std::optional<int>*>(d) = status; },
                      &status_);
  }
  ~OutroProcesso() {
    if (pid_ && !status_) {
      kill(pid_, SIGKILL);
      teste::esperarAte([&] { return status_.has_value(); }, 5s);
    }
    if (fonte_) g_source_remove(fonte_);
    if (canal_) g_io_channel_unref(canal_);
    if (pid_) g_spawn_close_pid(pid_);
  }
  bool terminou() const { return status_.has_value(); }
  bool passou() const { return status_ && WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0; }
  const std::string& texto() const { return texto_; }

private:
  GPid pid_ = 0;
  GIOChannel* canal_ = nullptr;
  guint fonte_ = 0;
  std::string texto_;
  std::optional<int> status_;
};

class DoisAparelhos : public Aparelho {
protected:
  void SetUp() override {
    Aparelho::SetUp();
    equipes.conta("chave-ana", "u-ana", "Ana", "ana@loja.example");
    equipes.conta("chave-bia", "u-bia", "Bia", "bia@loja.example");
    loja = equipes.criarEquipe("u-ana", "Loja Centro");
    equipes.membro(loja, "u-bia");
    // Quick holds: a poll with nothing new comes back within a second or two.
    equipes.escalaDasEsperas(0.1);
    gchar* feita = g_dir_make_tmp("dois-aparelhos-XXXXXX", nullptr);
    marcas = feita;
    g_free(feita);
  }
  void TearDown() override {
    Aparelho::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(marcas, ec);
  }

  const fakes::EquipesNaConta::ItemDaFila* itemDe(const std::string& sala, const std::string& autor) {
    for (const auto& i : equipes.filaDaSala(sala))
      if (i.autor == autor) return equipes.itemDaFila(i.id);
    return nullptr;
  }

  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes{servico};
  std::string loja, marcas;
};

TEST_F(DoisAparelhos, CadaPedidoEhRespondidoNoAparelhoDeQuemPediuEmSuaVez) {
  entrar(servico.endereco(), "u-ana", "Ana", "ana@loja.example", "chave-ana");
  provedor.responder("POST", "/v1/chat/completions", aosPoucos("Plano ", "resumido pela Ana."));
  // Ana's own conversation, shared with the team.
  auto minha = abrir("Plano de vendas");
  const std::string sala =
      equipes.criarSala(loja, "ia", "Plano de vendas", "u-ana", {}, {{"pessoal", true}, {"origem", minha.id()}});
  chat.registrarOrigem(minha.id(), sala);
  ASSERT_EQ(chat.salaDe(minha.id()), sala);
  abrirConversa(minha.id());
  // Nobody's turn yet: both prompts line up.
  equipes.segurarVez(sala, true);

  OutroProcesso bia(servico.endereco(), sala, marcas);
  ASSERT_EQ(base::rodar(zerezi::motorDeTurnos(*estado).send("Resuma o plano, por favor", {})),
            zerezi::ResultadoEnvio::enviado);
  ASSERT_TRUE(teste::esperarAte([&] { return itemDe(sala, "u-ana") && itemDe(sala, "u-bia"); }, kPrazo)) << bia.texto();
  // Ana sent first: she is first in line, Bia second, each seen on her own computer.
  EXPECT_EQ(equipes.filaDaSala(sala)[0].autor, "u-ana");
  ASSERT_TRUE(teste::esperarAte([&] { return posicaoDe(sala, "u-ana") == 1; }, kPrazo));
  ASSERT_TRUE(teste::esperarAte([&] { return marcado(marcas, "bia-segunda") || bia.terminou(); }, kPrazo));
  ASSERT_TRUE(marcado(marcas, "bia-segunda")) << bia.texto();

  // Bia's prompt is paused; her computer shows it.
  const std::string filaDaBia = itemDe(sala, "u-bia")->id;
  equipes.pausar(filaDaBia, true);
  ASSERT_TRUE(teste::esperarAte([&] { return marcado(marcas, "bia-pausada") || bia.terminou(); }, kPrazo));
  ASSERT_TRUE(marcado(marcas, "bia-pausada")) << bia.texto();

  // The line moves: Ana's turn, answered here by her provider, streamed into the room.
  equipes.segurarVez(sala, false);
  const std::string filaDaAna = itemDe(sala, "u-ana")->id;
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.itemDaFila(filaDaAna)->estado == "feito"; }, kPrazo)) << bia.texto();
  const auto* daAna = equipes.itemDaFila(filaDaAna);
  EXPECT_EQ(daAna->fim.value("texto", ""), "Plano resumido pela Ana.");
  EXPECT_GE(daAna->pulsos, 1);
  ASSERT_TRUE(teste::esperarAte([&] { return marcado(marcas, "bia-viu-ana") || bia.terminou(); }, kPrazo));
  ASSERT_TRUE(marcado(marcas, "bia-viu-ana")) << bia.texto();
  // Bia's paused prompt waited all along.
  EXPECT_EQ(equipes.itemDaFila(filaDaBia)->estado, "pausada");

  // Let go: Bia's turn is taken on her computer; her answer reaches Ana's.
  equipes.pausar(filaDaBia, false);
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.itemDaFila(filaDaBia)->estado == "feito"; }, kPrazo)) << bia.texto();
  EXPECT_EQ(equipes.itemDaFila(filaDaBia)->fim.value("texto", ""), "Tradução feita pela Bia.");
  ASSERT_TRUE(teste::esperarAte([&] { return temResposta(minha.id(), "Tradução feita pela Bia."); }, kPrazo));
  ASSERT_TRUE(teste::esperarAte([&] { return bia.terminou(); }, kPrazo));
  EXPECT_TRUE(bia.passou()) << bia.texto();

  // Ana's provider answered Ana's prompt alone.
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(ultimoPedido(provedor.pedidos()[0]).find("Resuma o plano"), 0u) << provedor.pedidos()[0].corpo;
  EXPECT_EQ(provedor.pedidos()[0].corpo.find("Traduza o plano"), std::string::npos);
  // Each turn was asked for with its asker's own key.
  for (const auto& p : servico.pedidos()) {
    if (p.caminho.find("/fila/" + filaDaAna) != std::string::npos) {
      EXPECT_EQ(p.cabecalho("Authorization").value_or(""), "Bearer chave-ana") << p.caminho;
    }
    if (p.caminho.find("/fila/" + filaDaBia) != std::string::npos) {
      EXPECT_EQ(p.cabecalho("Authorization").value_or(""), "Bearer chave-bia") << p.caminho;
    }
  }
}

} // namespace dois_aparelhos_teste
