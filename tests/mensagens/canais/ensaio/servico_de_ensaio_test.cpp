// The hand-trial service as the README tells a person to use it: the built
// program started with a folder, its printed lines exported, the app signed
// in through them; and what a person then relies on (each e-mail its own
// account, customers' messages reaching a device, replies on the clock).
#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <sys/prctl.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/canais/ensaio/contas_de_ensaio.hpp"

namespace {

using nlohmann::json;

struct Resposta {
  unsigned status = 0;
  std::string corpo;
};

// Plain HTTP to the other process, as a browser or curl would do it.
Resposta pedir(const std::string& metodo, const std::string& url, const std::string& corpo = {},
               const std::string& chave = {}, const char* tipo = "application/json") {
  SoupSession* sessao = soup_session_new();
  SoupMessage* msg = soup_message_new(metodo.c_str(), url.c_str());
  if (!chave.empty())
    soup_message_headers_replace(soup_message_get_request_headers(msg), "Authorization", ("Bearer " + chave).c_str());
  if (!corpo.empty()) {
    GBytes* b = g_bytes_new(corpo.data(), corpo.size());
    soup_message_set_request_body_from_bytes(msg, tipo, b);
    g_bytes_unref(b);
  }
  GBytes* lido = soup_session_send_and_read(sessao, msg, nullptr, nullptr);
  Resposta r{soup_message_get_status(msg), {}};
  if (lido) {
    gsize n = 0;
    const auto* d = static_cast<const char*>(g_bytes_get_data(lido, &n));
    r.corpo.assign(d, n);
    g_bytes_unref(lido);
  }
  g_object_unref(msg);
  g_object_unref(sessao);
  return r;
}

// The built program, started as the README says; its lines read as a person reads them.
class ServicoDeEnsaio {
public:
  explicit ServicoDeEnsaio(const std::string& pasta) {
    const char* argv[] = {ZEREZI_SERVICO_DE_ENSAIO, pasta.c_str(), nullptr};
    GError* erro = nullptr;
    GSubprocessLauncher* l = g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
    // A test that dies takes the service with it.
    g_subprocess_launcher_set_child_setup(l, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    p_ = g_subprocess_launcher_spawnv(l, argv, &erro);
    g_object_unref(l);
    if (!p_) {
      ADD_FAILURE() << erro->message;
      g_error_free(erro);
      return;
    }
    GDataInputStream* err = g_data_input_stream_new(g_subprocess_get_stderr_pipe(p_));
    for (;;) {
      gchar* linha = g_data_input_stream_read_line_utf8(err, nullptr, nullptr, nullptr);
      if (!linha) break;
      const std::string l(linha);
      g_free(linha);
      linhasDeErro.push_back(l);
      if (l.starts_with("# ")) break;
    }
    g_object_unref(err);
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(p_));
    if (gchar* linha = g_data_input_stream_read_line_utf8(out, nullptr, nullptr, nullptr)) {
      endereco = linha;
      g_free(linha);
    }
    g_object_unref(out);
  }
  ~ServicoDeEnsaio() {
    if (!p_) return;
    g_subprocess_force_exit(p_);
    g_subprocess_wait(p_, nullptr, nullptr);
    g_object_unref(p_);
  }

  // Every NAME=VALUE of the ZEREZI_* lines.
  std::vector<std::pair<std::string, std::string>> variaveis() const {
    std::vector<std::pair<std::string, std::string>> r;
    for (const auto& l : linhasDeErro) {
      std::istringstream palavras(l);
      std::string p;
      while (palavras >> p)
        if (p.starts_with("ZEREZI_") && p.find('=') != std::string::npos)
          r.emplace_back(p.substr(0, p.find('=')), p.substr(p.find('=') + 1));
    }
    return r;
  }

  std::string endereco;
  std::vector<std::string> linhasDeErro;

private:
  GSubprocess* p_ = nullptr;
};

class ServicoDeEnsaioNaMao : public teste::EstadoTeste {
protected:
  void SetUp() override {
    gchar* feita = g_dir_make_tmp("servico-de-ensaio-XXXXXX", nullptr);
    ASSERT_TRUE(feita);
    pasta = feita;
    g_free(feita);
    servico = std::make_unique<ServicoDeEnsaio>(pasta);
    ASSERT_TRUE(servico->endereco.starts_with("http://127.0.0.1:")) << servico->endereco;
    // Exported before anything of the app reads them, as a shell would.
    for (const auto& [nome, valor] : servico->variaveis()) g_setenv(nome.c_str(), valor.c_str(), TRUE);
    g_setenv("ZEREZI_SERVICO_URL", servico->endereco.c_str(), TRUE);
    EstadoTeste::SetUp();
  }
  void TearDown() override {
    EstadoTeste::TearDown();
    servico.reset();
    std::error_code e;
    std::filesystem::remove_all(pasta, e);
  }

  std::string pasta;
  std::unique_ptr<ServicoDeEnsaio> servico;
};

TEST_F(ServicoDeEnsaioNaMao, TheAppSignsInThroughItsPrintedLinesAndEachEmailIsItsOwnAccount) {
  const auto variaveis = servico->variaveis();
  std::set<std::string> nomes;
  for (const auto& [nome, valor] : variaveis) nomes.insert(nome);
  for (const char* n : {"ZEREZI_RELATOS_URL", "ZEREZI_NOVIDADES_URL", "ZEREZI_ATUALIZACOES_URL"})
    EXPECT_TRUE(nomes.contains(n)) << n;
  EXPECT_EQ(zerezi::enderecoBaseDoServico(), servico->endereco);

  auto& conta = zerezi::sincronizacaoDaConta(*estado);
  base::rodar(conta.entrarNaConta("Ana@Exemplo.com", "", "", "signin", "qualquer"));
  ASSERT_TRUE(conta.conta);
  EXPECT_EQ(conta.conta->id, ensaio::ContasDeEnsaio::kIdDaAmostra);
  EXPECT_EQ(conta.conta->email, "ana@exemplo.com");
  EXPECT_TRUE(conta.souAdmin()) << "the sample account is staff";
  const auto* perfil = conta.syncProvider();
  ASSERT_TRUE(perfil);
  EXPECT_EQ(perfil->baseUrl, servico->endereco);

  // Another e-mail is another person, whom the team service knows.
  const auto outra = json::parse(
      pedir("POST", servico->endereco + "/zu/auth/signup", json{{"email", "bia@exemplo.com"}}.dump()).corpo);
  const std::string chaveDaBia = outra.value("api_key", "");
  ASSERT_FALSE(chaveDaBia.empty());
  EXPECT_NE(chaveDaBia, ensaio::ContasDeEnsaio::kChaveDaAmostra);
  EXPECT_NE(outra["user"].value("id", ""), ensaio::ContasDeEnsaio::kIdDaAmostra);
  EXPECT_EQ(outra["user"].value("role", ""), "user");
  const auto me = pedir("GET", servico->endereco + "/zu/me", {}, chaveDaBia);
  EXPECT_EQ(me.status, 200u);
  EXPECT_EQ(json::parse(me.corpo).value("email", ""), "bia@exemplo.com");
  EXPECT_EQ(pedir("GET", servico->endereco + "/zu/me", {}, "chave-inventada").status, 401u);
  // Ana invites her by e-mail to the team the sample account owns; she sees it.
  const auto acesso = [&](const std::string& chave) {
    return json::parse(pedir("GET", servico->endereco + "/zu/equipe/acesso", {}, chave).corpo);
  };
  const auto equipes = acesso(ensaio::ContasDeEnsaio::kChaveDaAmostra)["equipes"];
  ASSERT_FALSE(equipes.empty());
  const std::string loja = equipes[0].value("id", "");
  EXPECT_EQ(pedir("POST", servico->endereco + "/zu/equipe/" + loja + "/convites",
                  json{{"email", "bia@exemplo.com"}, {"papel", "membro"}}.dump(), ensaio::ContasDeEnsaio::kChaveDaAmostra)
                .status,
            200u);
  const auto convites = acesso(chaveDaBia)["convites"];
  ASSERT_EQ(convites.size(), 1u);
  EXPECT_EQ(convites[0].value("equipe_nome", ""), equipes[0].value("nome", ""));
  // The same e-mail again is the same account.
  base::rodar(conta.entrarNaConta("ana@exemplo.com", "", "", "signin", "outra"));
  ASSERT_TRUE(conta.conta);
  EXPECT_EQ(conta.conta->id, ensaio::ContasDeEnsaio::kIdDaAmostra);

  // The sign-in's device registration goes on after it returns: this
  // computer is among the account's devices once it is through, and the
  // state is let go only after it.
  const std::string aparelho = store->idAparelho();
  ASSERT_FALSE(aparelho.empty());
  EXPECT_TRUE(teste::esperarAte([&] {
    return pedir("GET", servico->endereco + "/zu/sessoes", {}, ensaio::ContasDeEnsaio::kChaveDaAmostra)
               .corpo.find(aparelho) != std::string::npos;
  }));
  teste::girar(std::chrono::milliseconds(300));
  EXPECT_TRUE(teste::esperarAte([&] { return !zerezi::dadosDaConta(*estado).sincronizandoAutomacoes; }));
}

// What a person sees next: the Messages page asks with the account the
// welcome page's sign-in left (the start-up's reader of the state and its
// credential source), and the background sync finds its routes.
TEST_F(ServicoDeEnsaioNaMao, AfterTheWelcomePagesSignInMessagesSeesTheAccountAndTheSyncIsAnswered) {
  lerContaDoEstado();
  zerezi::boot::darCredencialAsMensagens(*estado);
  auto& api = zerezi::MensagensApi::instance();
  EXPECT_FALSE(base::rodar(api.credencial())) << "signed out";

  auto& conta = zerezi::sincronizacaoDaConta(*estado);
  base::rodar(conta.entrarNaConta("ana@exemplo.com", "", "", "signin", "qualquer"));
  ASSERT_TRUE(conta.conta);
  const auto credencial = base::rodar(api.credencial());
  ASSERT_TRUE(credencial) << "the Messages page would ask to sign in";
  EXPECT_EQ(credencial->endereco, servico->endereco);
  EXPECT_EQ(credencial->chave, ensaio::ContasDeEnsaio::kChaveDaAmostra);
  const json caixa = base::rodar(zerezi::MensagensApi::pedir("GET", "/"));
  EXPECT_EQ(caixa["contas"].size(), 4u) << caixa.dump();

  EXPECT_TRUE(teste::esperarAte([&] { return !conta.sincronizando; }));
  base::rodar(zerezi::sincroniaDeConversas(*estado).sincronizar());
  EXPECT_FALSE(conta.erroDeSync) << *conta.erroDeSync;

  teste::girar(std::chrono::milliseconds(300));
  EXPECT_TRUE(teste::esperarAte([&] { return !zerezi::dadosDaConta(*estado).sincronizandoAutomacoes; }));
  zerezi::MensagensApi::usar({});
}

TEST_F(ServicoDeEnsaioNaMao, ACustomersMessageReachesARegisteredDeviceSealedAndRepliesTakeTheClock) {
  const std::string& u = servico->endereco;
  const std::string chave = ensaio::ContasDeEnsaio::kChaveDaAmostra;
  const std::string semente = zerezi::CriptoMensagens::aleatorio(32);
  const std::string publica = base::rodar(zerezi::CriptoMensagens::publicaDe(semente));
  const std::string aparelho = "aparelho-do-teste";
  ASSERT_EQ(pedir("POST", u + "/zu/mensagens/aparelho",
                  json{{"aparelho", aparelho}, {"chave_publica", zerezi::CriptoMensagens::emTexto(publica)}}.dump(),
                  chave)
                .status,
            200u);

  // The inbox's accounts are the channels the page offers, by the app's ids.
  const auto contas = json::parse(pedir("GET", u + "/zu/mensagens/", {}, chave).corpo)["contas"];
  std::set<std::string> canais;
  for (const auto& c : contas) {
    const std::string id = c.value("id", "");
    EXPECT_TRUE(id.starts_with(c.value("canal", "") + ":")) << id;
    canais.insert(c.value("canal", ""));
  }
  EXPECT_EQ(canais, (std::set<std::string>{"whatsapp", "messenger", "instagram", "site"}));
  const auto pagina = pedir("GET", u + "/ensaio/cliente");
  EXPECT_EQ(pagina.status, 200u);
  EXPECT_NE(pagina.corpo.find("name=\"texto\""), std::string::npos);

  const std::int64_t antes = g_get_real_time() / G_USEC_PER_SEC;
  const auto enviada = pedir("POST", u + "/ensaio/cliente",
                             "conta=instagram%3Aig1&numero=cliente-9&nome=Rita%20%3Cb%3E&texto=Tem%20no%20P%3F", {},
                             "application/x-www-form-urlencoded");
  EXPECT_EQ(enviada.status, 200u);
  EXPECT_EQ(pedir("POST", u + "/ensaio/cliente", "conta=inventada%3A1&numero=1&texto=oi", {},
                  "application/x-www-form-urlencoded")
                .status,
            400u);

  // Everything since the device came: the sample conversations, then the new one.
  const auto fila = json::parse(pedir("GET", u + "/zu/mensagens/fila?aparelho=" + aparelho + "&versao=0&espera=0",
                                      {}, chave)
                                    .corpo);
  std::vector<json> eventos;
  for (const auto& e : fila["eventos"])
    eventos.push_back(zerezi::CriptoMensagens::abrirEnvelopeAgora(aparelho, e.value("envelope", ""), semente));
  ASSERT_GE(eventos.size(), 2u);
  std::set<std::string> ids;
  for (const auto& e : eventos) {
    EXPECT_EQ(e.value("t", ""), "msg");
    EXPECT_FALSE(e.value("minha", true));
    EXPECT_TRUE(std::any_of(contas.begin(), contas.end(), [&](const json& c) { return c["id"] == e["conta"]; }))
        << e.dump();
    ids.insert(e.value("id", ""));
  }
  EXPECT_EQ(ids.size(), eventos.size()) << "every message its own id";
  const json& nova = eventos.back();
  EXPECT_EQ(nova.value("conta", ""), "instagram:ig1");
  EXPECT_EQ(nova.value("conversa", ""), "cliente-9");
  EXPECT_EQ(nova.value("texto", ""), "Tem no P?");
  EXPECT_EQ(nova.value("nome", ""), "Rita <b>");
  EXPECT_EQ(nova.value("origem", ""), "webhook");
  EXPECT_GE(nova.value("ts", std::int64_t{0}), antes);

  // The reply is stamped now, after the customer's message, with an id of this run.
  const auto resposta = json::parse(
      pedir("POST", u + "/zu/mensagens/conta/instagram:ig1/conversa/cliente-9/texto", json{{"texto", "Tem sim!"}}.dump(),
            chave)
          .corpo);
  const json& m = resposta["mensagem"];
  EXPECT_GE(m.value("ts", std::int64_t{0}), nova.value("ts", std::int64_t{0}));
  EXPECT_LE(m.value("ts", std::int64_t{0}), g_get_real_time() / G_USEC_PER_SEC + 1);
  EXPECT_GT(m.value("id", "").size(), std::string("wamid.1").size()) << m.dump();

  // One credit balance behind the usage page and the statement.
  const auto uso = json::parse(pedir("GET", u + "/zu/usage", {}, chave).corpo);
  const auto creditos = json::parse(pedir("GET", u + "/zu/creditos", {}, chave).corpo);
  EXPECT_EQ(uso["creditos"]["saldo_centavos"], creditos["saldo_centavos"]);
}

// The ids of the messages a device finds when it registers.
std::set<std::string> idsNaChegada(const std::string& u) {
  const std::string semente = zerezi::CriptoMensagens::aleatorio(32);
  const std::string publica = base::rodar(zerezi::CriptoMensagens::publicaDe(semente));
  const std::string chave = ensaio::ContasDeEnsaio::kChaveDaAmostra;
  pedir("POST", u + "/zu/mensagens/aparelho",
        json{{"aparelho", "aparelho-1"}, {"chave_publica", zerezi::CriptoMensagens::emTexto(publica)}}.dump(), chave);
  const auto fila =
      json::parse(pedir("GET", u + "/zu/mensagens/fila?aparelho=aparelho-1&versao=0&espera=0", {}, chave).corpo);
  std::set<std::string> r;
  for (const auto& e : fila["eventos"])
    r.insert(zerezi::CriptoMensagens::abrirEnvelopeAgora("aparelho-1", e.value("envelope", ""), semente).value("id", ""));
  return r;
}

// Who is who survives a restart; a second start hands out no id the first
// did, and the sample conversations come again as the same messages.
TEST_F(ServicoDeEnsaioNaMao, AccountsAndIdsSurviveARestart) {
  const auto amostra = idsNaChegada(servico->endereco);
  EXPECT_FALSE(amostra.empty());
  const auto bia = json::parse(
      pedir("POST", servico->endereco + "/zu/auth/signin", json{{"email", "bia@exemplo.com"}}.dump()).corpo);
  const auto primeira = json::parse(pedir("POST", servico->endereco + "/zu/mensagens/conta/whatsapp:5511999990000/"
                                                                      "conversa/5511988887777/texto",
                                          json{{"texto", "Oi"}}.dump(), ensaio::ContasDeEnsaio::kChaveDaAmostra)
                                        .corpo);
  servico.reset();
  g_usleep(2000); // the ids carry the start's millisecond
  ServicoDeEnsaio outro(pasta);
  ASSERT_FALSE(outro.endereco.empty());
  const auto me = pedir("GET", outro.endereco + "/zu/me", {}, bia.value("api_key", ""));
  EXPECT_EQ(me.status, 200u);
  EXPECT_EQ(json::parse(me.corpo).value("id", ""), bia["user"].value("id", ""));
  const auto depois = json::parse(pedir("POST", outro.endereco + "/zu/mensagens/conta/whatsapp:5511999990000/"
                                                                 "conversa/5511988887777/texto",
                                        json{{"texto", "Oi"}}.dump(), ensaio::ContasDeEnsaio::kChaveDaAmostra)
                                      .corpo);
  EXPECT_NE(depois["mensagem"].value("id", ""), primeira["mensagem"].value("id", ""));
  EXPECT_EQ(idsNaChegada(outro.endereco), amostra);
}

} // namespace
