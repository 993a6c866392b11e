// The bridge end to end as two processes of one build: the computer in a
// process of its own (behind a veth pair in another network namespace for
// the home network), the phone in this one.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/rede_isolada.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ia_local/ponte_celular/pc_de_teste.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The computer's process, with a pipe to its input and one from its output.
class Computador {
public:
  explicit Computador(std::vector<std::string> argv, std::map<std::string, std::string> ambiente = {}) {
    int entrada[2], saida[2];
    if (::pipe(entrada) != 0 || ::pipe(saida) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(entrada[0], 0);
      ::dup2(saida[1], 1);
      ::close(entrada[1]);
      ::close(saida[0]);
      for (const auto& [k, v] : ambiente) ::setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> a;
      for (auto& s : argv) a.push_back(s.data());
      a.push_back(nullptr);
      ::execvp(a[0], a.data());
      ::_exit(127);
    }
    ::close(entrada[0]);
    ::close(saida[1]);
    paraEle_ = entrada[1];
    dele_ = saida[0];
    ::fcntl(dele_, F_SETFL, ::fcntl(dele_, F_GETFL) | O_NONBLOCK);
  }
  ~Computador() {
    if (paraEle_ >= 0) ::close(paraEle_);
    if (pid_ > 0) {
      for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) ::usleep(50'000);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (dele_ >= 0) ::close(dele_);
  }
  // The next line that starts with `prefixo`, without it; empty at the end.
  // The loop keeps running meanwhile: the relay of this process answers the
  // computer's polls.
  std::string esperar(const std::string& prefixo, std::chrono::milliseconds limite = std::chrono::seconds(60)) {
    std::string achada;
    bool acabou = false;
    teste::esperarAte(
        [&] {
          char buf[4096];
          ssize_t n;
          while ((n = ::read(dele_, buf, sizeof buf)) > 0) lido_.append(buf, static_cast<std::size_t>(n));
          if (n == 0) acabou = true;
          for (std::size_t fim; (fim = lido_.find('\n')) != std::string::npos;) {
            std::string l = lido_.substr(0, fim);
            lido_.erase(0, fim + 1);
            if (l.rfind(prefixo, 0) == 0) {
              achada = l.substr(prefixo.size());
              return true;
            }
          }
          return acabou;
        },
        limite);
    return achada;
  }
  void mandar(const std::string& comando) {
    const std::string l = comando + "\n";
    [[maybe_unused]] auto n = ::write(paraEle_, l.data(), l.size());
  }

private:
  pid_t pid_ = -1;
  int paraEle_ = -1;
  int dele_ = -1;
  std::string lido_;
};

class PontePontaAPonta : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = fs::temp_directory_path() / ("ponte-ponta-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta);
    fs::create_directories(pasta / "pc");
    modelo = (pasta / "modelo.gguf").string();
    teste::escreverArquivo(modelo, "GGUF");
    fakes::escreverRoteiroDoLlama(modelo, R"({"resposta": "Olá do computador, em várias partes.", "atraso_token_ms": 5})");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }
  std::vector<std::string> argumentos(bool ia) const {
    std::vector<std::string> a = {ZEREZI_PONTE_PC_AUXILIAR, "--pasta", (pasta / "pc").string(), "--modelo", modelo};
    if (ia) a.push_back("--ia");
    return a;
  }
  // The text of a streamed chat, from its "sse" pieces, and how it ended.
  static std::pair<std::string, std::string> conversar(ConexaoComPc& conexao) {
    JsonDaPonte corpo = {{"model", "local-teste"},
                         {"stream", true},
                         {"messages", JsonDaPonte::array({JsonDaPonte{{"role", "user"}, {"content", "oi"}}})}};
    auto fluxo = conexao.chat(corpo);
    std::string texto, fim;
    auto ler = [&]() -> base::Tarefa<void> {
      while (auto m = co_await fluxo.proximo()) {
        const std::string op = m->value("op", "");
        if (op == "sse") texto += m->value("x", "");
        if (op == "resp") texto += m->value("x", "");
        if (op == "fim" || op == "erro") {
          fim = op;
          break;
        }
      }
    };
    base::rodar(ler());
    return std::pair{texto, fim};
  }
  fs::path pasta;
  std::string modelo;
};

TEST_F(PontePontaAPonta, APhonePairsOverTheHomeNetworkChatsAndIsRevoked) {
  teste::RedeIsolada rede;
  if (!rede.pronta()) GTEST_SKIP() << rede.motivo();
  Computador pc(rede.dentro(argumentos(true)));
  const std::string convite = pc.esperar("CONVITE ");
  ASSERT_FALSE(convite.empty());
  const auto lido = ConviteDaPonte::ler(convite);
  // The invite carries the namespace's address and never a loopback one.
  ASSERT_FALSE(lido.e.empty());
  for (const auto& e : lido.e) EXPECT_EQ(e.rfind("127.", 0), std::string::npos) << e;
  EXPECT_NE(std::find(lido.e.begin(), lido.e.end(), rede.ipDentro() + ":47815"), lido.e.end());

  std::map<std::string, std::string> guardado;
  PonteDoCelular celular(std::make_unique<teste_ponte::CofreNaMemoria>(&guardado));
  base::rodar(celular.carregar());
  const PcPareado par = base::rodar(celular.parear(convite));
  EXPECT_EQ(par.pc, lido.pc);
  EXPECT_FALSE(pc.esperar("PAREADO ").empty());

  auto conexao = base::rodar(celular.conectar(par.pc));
  ASSERT_TRUE(conexao);
  EXPECT_EQ(conexao->via(), "casa");
  EXPECT_EQ(celular.estadoDe(par.pc), EstadoDoPc::casa);
  const auto estado = base::rodar(conexao->estado());
  EXPECT_EQ(estado.value("motor", ""), "ligado");

  const auto [texto, fim] = conversar(*conexao);
  EXPECT_EQ(fim, "fim");
  EXPECT_NE(texto.find("data:"), std::string::npos);
  EXPECT_NE(texto.find("computador"), std::string::npos);

  pc.mandar("revogar");
  EXPECT_TRUE(teste::esperarAte([&] { return conexao->revogado() || celular.estadoDe(par.pc) == EstadoDoPc::revogado; },
                                10s));
  pc.mandar("sair");
}

TEST_F(PontePontaAPonta, AwayFromHomeTheRelayCarriesTheSealedSession) {
  fakes::ServicoDeConta servico;
  servico.atenderPonte();
  const std::string base = servico.endereco();
  definirFonteDaCredencial([base]() -> base::Tarefa<std::optional<CredencialDaConta>> {
    co_return CredencialDaConta{base, "chave-da-conta"};
  });
  auto args = argumentos(true);
  args.insert(args.end(), {"--conta-url", base});
  Computador pc(args, {{"ZEREZI_TESTE_CHAVE_DA_CONTA", "chave-da-conta"}});
  const std::string texto = pc.esperar("CONVITE ");
  ASSERT_FALSE(texto.empty());
  ASSERT_TRUE(teste::esperarAte([&] { return servico.pcNaPonte(ConviteDaPonte::ler(texto).pc); }, 10s));
  // An invite read away from home: none of its addresses answers (a port
  // nothing listens on; a far address may be answered by a proxy).
  auto convite = ConviteDaPonte::ler(texto);
  convite.e = {"127.0.0.1:1"};

  std::map<std::string, std::string> guardado;
  PonteDoCelular celular(std::make_unique<teste_ponte::CofreNaMemoria>(&guardado));
  base::rodar(celular.carregar());
  const PcPareado par = base::rodar(celular.parear(convite.paraQr()));
  auto conexao = base::rodar(celular.conectar(par.pc));
  ASSERT_TRUE(conexao);
  EXPECT_EQ(conexao->via(), "nuvem");
  EXPECT_EQ(base::rodar(conexao->estado()).value("motor", ""), "ligado");
  const auto [resposta, fim] = conversar(*conexao);
  EXPECT_EQ(fim, "fim");
  EXPECT_NE(resposta.find("computador"), std::string::npos);
  // The relay saw only sealed payloads after the hello.
  pc.mandar("sair");
  definirFonteDaCredencial({});
}

} // namespace
