#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "app/ambiente/ambiente.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::Achado;
using zerezi::Ambiente;

std::vector<std::string> versoes(const std::vector<Achado>& achados) {
  std::vector<std::string> r;
  for (const auto& a : achados) r.push_back(a.versao);
  return r;
}

std::vector<Achado> sondar(Ambiente& ambiente, zerezi::OpcoesDeSondagem opcoes = {}) {
  return base::rodar(ambiente.sondar(std::move(opcoes)));
}

// Restores an environment variable at the end of a test.
class Variavel {
public:
  explicit Variavel(const char* nome) : nome_(nome) {
    if (const char* v = g_getenv(nome)) antes_ = v;
  }
  ~Variavel() {
    if (antes_) g_setenv(nome_, antes_->c_str(), TRUE);
    else g_unsetenv(nome_);
  }
  void definir(const std::string& valor) { g_setenv(nome_, valor.c_str(), TRUE); }
  void tirar() { g_unsetenv(nome_); }

private:
  const char* nome_;
  std::optional<std::string> antes_;
};

// A PATH made only of small scripts standing for the tools.
class AmbienteLocal : public ::testing::Test {
protected:
  void SetUp() override {
    char* d = g_dir_make_tmp("ambiente-XXXXXX", nullptr);
    ASSERT_NE(d, nullptr);
    pasta_ = d;
    g_free(d);
    path_.definir(pasta_);
  }
  void TearDown() override { std::filesystem::remove_all(pasta_); }

  // The script also counts its runs in <pasta>/<comando>.vezes.
  void ferramenta(const std::string& comando, const std::string& corpo) {
    const auto caminho = pasta_ + "/" + comando;
    teste::escreverArquivo(caminho, "#!/bin/sh\necho x >> '" + pasta_ + "/" + comando + ".vezes'\n" + corpo + "\n");
    g_chmod(caminho.c_str(), 0755);
  }
  int vezes(const std::string& comando) {
    const auto caminho = pasta_ + "/" + comando + ".vezes";
    if (!std::filesystem::exists(caminho)) return 0;
    return int(teste::lerArquivo(caminho).size() / 2);
  }

  void ferramentasVariadas() {
    ferramenta("git", "echo 'git version 2.43.0'");
    ferramenta("node", "echo '  v20.11.0  ' >&2");       // error output only
    ferramenta("npm", "echo '10.2.4'; exit 1");            // printed, but failed
    ferramenta("python3", "printf '\\nPython 3.12.1\\nlinha 2\\nlinha 3\\n'");
    ferramenta("docker", "echo 'Docker version 24.0.7, build afdd53b " + std::string(80, 'x') + "'");
    // gh: not on the PATH.
  }

  std::string pasta_;
  Variavel path_{"PATH"};
};

TEST_F(AmbienteLocal, AcheCadaFerramentaPelaSuaVersao) {
  ferramentasVariadas();
  Ambiente ambiente;
  auto achados = sondar(ambiente);

  ASSERT_EQ(achados.size(), zerezi::ferramentasDoSistema.size());
  for (std::size_t i = 0; i < achados.size(); ++i) EXPECT_EQ(achados[i].ferramenta, zerezi::ferramentasDoSistema[i]);
  const auto docker = "Docker version 24.0.7, build afdd53b " + std::string(80 - 37, 'x');
  EXPECT_EQ(versoes(achados), (std::vector<std::string>{"git version 2.43.0", "v20.11.0", "", "Python 3.12.1", docker, ""}));
  EXPECT_EQ(achados[2].instalado(), false);
  EXPECT_EQ(ambiente.jaSabido().has_value(), true);
  EXPECT_EQ(versoes(*ambiente.jaSabido()), versoes(achados));
}

TEST_F(AmbienteLocal, UmaFerramentaQueNaoTerminaContaComoAusenteNoLimite) {
  ferramentasVariadas();
  ferramenta("gh", "/bin/sleep 30");
  // Long enough for the quick tools on a loaded machine, far below the hung one.
  Ambiente ambiente({.limiteLocal = 1500ms});
  const auto inicio = std::chrono::steady_clock::now();
  auto achados = sondar(ambiente);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
  EXPECT_EQ(achados[5].versao, "");
  EXPECT_EQ(achados[0].versao, "git version 2.43.0");
}

TEST_F(AmbienteLocal, ReaproveitaPorVinteMinutosEDepoisDeEsquecerSondaDeNovo) {
  ferramentasVariadas();
  std::int64_t agora = 1'000'000;
  Ambiente ambiente({.relogio = [&] { return agora; }});
  EXPECT_FALSE(ambiente.jaSabido().has_value());

  sondar(ambiente);
  EXPECT_EQ(vezes("git"), 1);
  agora += 20 * 60 * 1000 - 1;
  EXPECT_EQ(versoes(sondar(ambiente))[0], "git version 2.43.0");
  EXPECT_EQ(vezes("git"), 1);

  agora += 1;
  sondar(ambiente);
  EXPECT_EQ(vezes("git"), 2);

  ambiente.esquecer();
  EXPECT_FALSE(ambiente.jaSabido().has_value());
  sondar(ambiente);
  EXPECT_EQ(vezes("git"), 3);
}

TEST_F(AmbienteLocal, QuemPedeDuranteUmaSondagemEsperaAMesma) {
  ferramentasVariadas();
  ferramenta("git", "/bin/sleep 0.3; echo 'git version 2.43.0'");
  Ambiente ambiente;
  base::EscopoDeTarefas escopo;
  std::vector<std::vector<Achado>> resultados;
  auto pedir = [&]() -> void {
    escopo.disparar(
        [](Ambiente& a, std::vector<std::vector<Achado>>& r) -> base::Tarefa<void> {
          auto t = a.sondar();
          r.push_back(co_await std::move(t));
        }(ambiente, resultados),
        "pedido");
  };
  pedir();
  pedir();
  ASSERT_TRUE(teste::esperarAte([&] { return resultados.size() == 2; }));
  EXPECT_EQ(vezes("git"), 1);
  EXPECT_EQ(versoes(resultados[0]), versoes(resultados[1]));
  EXPECT_EQ(resultados[0][0].versao, "git version 2.43.0");
}

// ---- a server, through a fake of the SSH client's command runner ----

struct Servidor {
  std::string saida;
  std::chrono::milliseconds atraso{0};
  bool falhar = false;
  int chamadas = 0;
  std::string linha;
  std::chrono::milliseconds limite{0};
  bool abandonado = false;
};

// Notes a reply whose frame was destroyed before it ended.
struct Marcador {
  bool* marca;
  bool terminou = false;
  ~Marcador() {
    if (!terminou) *marca = true;
  }
};

base::Tarefa<std::string> responder(Servidor& s) {
  Marcador m{&s.abandonado};
  if (s.atraso.count()) co_await base::esperar(s.atraso);
  if (s.falhar) throw std::runtime_error("conexão caiu");
  m.terminou = true;
  co_return s.saida;
}

zerezi::OpcoesDeSondagem noServidor(Servidor& s, std::string onde = "ana@exemplo.dev:22") {
  return {[&s](std::string linha, std::chrono::milliseconds limite) {
            ++s.chamadas;
            s.linha = std::move(linha);
            s.limite = limite;
            return responder(s);
          },
          std::move(onde)};
}

const std::string kSaidaDoServidor =
    "git|git version 2.39.2\r\n"
    "node|\n"
    "|lixo\n"
    "sem barra\n"
    "python3|Python 3.11.2\n"
    "docker|Docker version 24.0.7, build afdd53b|extra " + std::string(100, 'y') + "\n"
    "gh|gh version 2.40.1 (2023-12-13)\n";

TEST(AmbienteRemoto, RodaUmaLinhaFixaELeCadaFerramenta) {
  Servidor s{.saida = kSaidaDoServidor};
  Ambiente ambiente;
  auto achados = sondar(ambiente, noServidor(s));

  EXPECT_EQ(s.linha,
            "for c in git node npm python3 docker gh; do if command -v \"$c\" >/dev/null 2>&1; then printf "
            "\"%s|%s\\n\" \"$c\" \"$(\"$c\" --version 2>&1 | head -n1)\"; else printf \"%s|\\n\" \"$c\"; fi; done");
  EXPECT_EQ(s.limite, 20s);
  const auto docker = ("Docker version 24.0.7, build afdd53b|extra " + std::string(100, 'y')).substr(0, 80);
  EXPECT_EQ(versoes(achados), (std::vector<std::string>{"git version 2.39.2", "", "", "Python 3.11.2", docker,
                                                         "gh version 2.40.1 (2023-12-13)"}));
  // The server's findings are not this computer's.
  EXPECT_FALSE(ambiente.jaSabido().has_value());
}

TEST(AmbienteRemoto, FalhaDevolveOQueJaSeSabiaESondaDeNovoDepois) {
  std::int64_t agora = 0;
  Ambiente ambiente({.relogio = [&] { return agora; }});
  Servidor s{.saida = kSaidaDoServidor, .falhar = true};

  EXPECT_TRUE(sondar(ambiente, noServidor(s)).empty());
  s.falhar = false;
  EXPECT_EQ(sondar(ambiente, noServidor(s))[0].versao, "git version 2.39.2");
  EXPECT_EQ(s.chamadas, 2);

  agora += 20 * 60 * 1000;
  s.falhar = true;
  EXPECT_EQ(sondar(ambiente, noServidor(s))[0].versao, "git version 2.39.2");
  EXPECT_EQ(s.chamadas, 3);
  // Each place keeps its own findings.
  EXPECT_TRUE(sondar(ambiente, noServidor(s, "bia@outro:2222")).empty());
}

TEST(AmbienteRemoto, UmServidorQueNaoRespondeEAbandonadoNoLimite) {
  Servidor s{.saida = kSaidaDoServidor, .atraso = 1h};
  Ambiente ambiente({.limiteRemoto = 100ms});
  EXPECT_TRUE(sondar(ambiente, noServidor(s)).empty());
  EXPECT_TRUE(s.abandonado);
  EXPECT_EQ(s.limite, 100ms);
}

TEST(AmbienteRemoto, UmaSondagemSemQuemEspereAindaGuardaOQueAchou) {
  Servidor s{.saida = kSaidaDoServidor, .atraso = 50ms};
  Ambiente ambiente;
  {
    base::EscopoDeTarefas escopo;
    escopo.disparar(ambiente.sondar(noServidor(s)), "sondar e desistir");
  }
  ASSERT_TRUE(teste::esperarAte(
      [&] { return ambiente.paraOModelo("exemplo.dev", "ana@exemplo.dev:22").find("Instalado") != std::string::npos; }));
  EXPECT_EQ(s.chamadas, 1);
}

TEST(AmbienteRemoto, PedidosSimultaneosDividemUmaSondagem) {
  Servidor s{.saida = kSaidaDoServidor, .atraso = 50ms};
  Ambiente ambiente;
  base::EscopoDeTarefas escopo;
  int prontos = 0;
  for (int i = 0; i < 3; ++i)
    escopo.disparar(
        [](Ambiente& a, Servidor& s, int& prontos) -> base::Tarefa<void> {
          auto t = a.sondar(noServidor(s));
          auto achados = co_await std::move(t);
          if (achados.size() == 6 && achados[0].versao == "git version 2.39.2") ++prontos;
        }(ambiente, s, prontos),
        "pedido");
  ASSERT_TRUE(teste::esperarAte([&] { return prontos == 3; }));
  EXPECT_EQ(s.chamadas, 1);
}

// ---- the note ----

TEST(NotaDoAmbiente, DizOndeOsComandosRodamEOQueHaLa) {
  Variavel shell("SHELL");
  Ambiente ambiente;

  shell.definir("/usr/bin/zsh");
  EXPECT_EQ(ambiente.paraOModelo("", "local"), "Os comandos rodam nesta máquina: Linux, shell zsh.");
  shell.tirar();
  EXPECT_EQ(ambiente.paraOModelo("", "local"), "Os comandos rodam nesta máquina: Linux, shell sh.");
  shell.definir("");
  EXPECT_EQ(ambiente.paraOModelo("", "local"), "Os comandos rodam nesta máquina: Linux, shell sh.");

  Servidor s{.saida = "git|git version 2.43.0\n"
                      "python3|Python 3.12.1\n"
                      "node|v20.11.0\n"
                      "docker|Docker version 24.0.7, build afdd53b\n"
                      "gh|GH Version\n"};
  EXPECT_EQ(ambiente.paraOModelo("exemplo.dev", "ana@exemplo.dev:22"),
            "Os comandos rodam NO SERVIDOR exemplo.dev (shell POSIX), não nesta máquina.");
  sondar(ambiente, noServidor(s));
  EXPECT_EQ(ambiente.paraOModelo("exemplo.dev", "ana@exemplo.dev:22"),
            "Os comandos rodam NO SERVIDOR exemplo.dev (shell POSIX), não nesta máquina.\n"
            "Instalado: git 2.43.0; node v20.11.0; python3 3.12.1; docker 24.0.7, build afdd53b; gh.\n"
            "NÃO instalado: npm. Não tente usar o que não está aqui — avise a pessoa e diga como instalar.");
}

TEST(NotaDoAmbiente, SoAusentesOuSoInstalados) {
  Ambiente ambiente;
  Servidor nada{.saida = ""};
  sondar(ambiente, noServidor(nada, "a@h:22"));
  EXPECT_EQ(ambiente.paraOModelo("h", "a@h:22"),
            "Os comandos rodam NO SERVIDOR h (shell POSIX), não nesta máquina.\n"
            "NÃO instalado: git, node, npm, python3, docker, gh. Não tente usar o que não está aqui — avise a pessoa "
            "e diga como instalar.");

  Servidor tudo{.saida = "git|git 2.1\nnode|node 18\nnpm|9.0\npython3|python3 3.9\ndocker|dockerd 1\ngh|ghx 2\n"};
  sondar(ambiente, noServidor(tudo, "b@h:22"));
  EXPECT_EQ(ambiente.paraOModelo("h", "b@h:22"),
            "Os comandos rodam NO SERVIDOR h (shell POSIX), não nesta máquina.\n"
            "Instalado: git 2.1; node 18; npm 9.0; python3 3.9; docker dockerd 1; gh ghx 2.");
}

} // namespace
