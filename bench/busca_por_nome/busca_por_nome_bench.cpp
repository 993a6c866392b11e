// Projetos::encontrar on a tree of 20,000 files (200 folders of 100 files,
// under a few generated folders the search skips). Reports, over the runs,
// the median and worst time and the paths found of:
//   - "**/*.md", which fills the 200-path budget;
//   - "**/p17/f7.ts", one match, which runs into the 2000-file budget here;
// on this computer, and over SFTP from a loopback OpenSSH server started for
// the run serving the same folder, with the requests the walk made (one
// listing per folder), counted by a channel that passes them on.
//
// Run: build/bench/busca_por_nome/busca_por_nome_bench [runs, default 15]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <glib.h>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "ssh_libssh/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void arvore(const std::string& projeto) {
  for (int p = 0; p < 200; ++p) {
    const std::string pasta = projeto + "/src/m" + std::to_string(p / 20) + "/p" + std::to_string(p);
    std::filesystem::create_directories(pasta);
    for (int f = 0; f < 100; ++f) std::ofstream(pasta + "/f" + std::to_string(f) + (f % 10 == 0 ? ".md" : ".ts")) << "x\n";
  }
  for (const char* gerada : {"node_modules/pacote", "build", ".git/objects"}) {
    std::filesystem::create_directories(projeto + "/" + gerada);
    for (int f = 0; f < 50; ++f) std::ofstream(projeto + "/" + gerada + "/g" + std::to_string(f) + ".ts") << "x\n";
  }
}

std::string lerTexto(const std::string& caminho) {
  gchar* c = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(caminho.c_str(), &c, &n, nullptr)) return {};
  std::string r(c, n);
  g_free(c);
  return r;
}

// Passes every request to the real channel and counts it.
class SftpContado : public zerezi::ClienteSftp {
public:
  explicit SftpContado(zerezi::ClienteSftp& real) : real_(real) {}
  std::size_t pedidos = 0;
  base::Tarefa<zerezi::AtributosSftp> atributosSemSeguir(std::string c) override {
    ++pedidos;
    return real_.atributosSemSeguir(std::move(c));
  }
  base::Tarefa<std::vector<std::uint8_t>> ler(std::string c, std::size_t m) override {
    ++pedidos;
    return real_.ler(std::move(c), m);
  }
  base::Tarefa<std::vector<zerezi::EntradaSftp>> listar(std::string c) override {
    ++pedidos;
    return real_.listar(std::move(c));
  }
  base::Tarefa<void> gravar(std::string c, std::vector<std::uint8_t> b, std::optional<int> m) override {
    ++pedidos;
    return real_.gravar(std::move(c), std::move(b), m);
  }
  base::Tarefa<void> remover(std::string c) override {
    ++pedidos;
    return real_.remover(std::move(c));
  }
  void fechar() override { real_.fechar(); }

private:
  zerezi::ClienteSftp& real_;
};

base::Tarefa<std::pair<std::unique_ptr<zerezi::ClienteSsh>, std::unique_ptr<zerezi::ClienteSftp>>> conectar(
    zerezi::PedidoDeConexaoSsh pedido) {
  auto conexao = zerezi::conectarComLibssh(std::move(pedido));
  auto cliente = co_await std::move(conexao);
  auto abertura = zerezi::abrirSftpComLibssh(*cliente);
  auto sftp = co_await std::move(abertura);
  co_return std::make_pair(std::move(cliente), std::move(sftp));
}

} // namespace

int main(int argc, char** argv) {
  using namespace zerezi;
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 15;
  char* t = g_dir_make_tmp("busca-nome-bench-XXXXXX", nullptr);
  const std::string raiz = t;
  g_free(t);
  const std::string projeto = raiz + "/projeto";
  arvore(projeto);

  auto& p = Projetos::instance();
  p.portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
  p.portao.dentroDaCerca = [](const std::string&) { return true; };
  p.portao.naCercaDaDazudir = [] { return false; };
  const Projeto local{.nome = "projeto", .caminho = projeto};
  const Projeto ssh{.nome = "projeto", .caminho = projeto, .onde = OndeMora::ssh};
  if (auto porque = teste::ServidorSshDeTeste::indisponivel()) {
    std::fprintf(stderr, "sem servidor SSH: %s\n", porque->c_str());
    return 1;
  }
  teste::ServidorSshDeTeste servidor;
  PedidoDeConexaoSsh pedido;
  pedido.servidor = Servidor{"bancada", "127.0.0.1", servidor.porta(), servidor.usuario(), std::nullopt};
  pedido.chavePrivada = lerTexto(servidor.novaChave("ed25519"));
  pedido.conferirIdentidade = [impressao = servidor.impressao()](std::string, std::string oferecida) -> base::Tarefa<bool> {
    co_return oferecida == impressao;
  };
  auto [conexao, canal] = base::rodar(conectar(std::move(pedido)));
  SftpContado sftp(*canal);

  struct Medida {
    const char* onde;
    const char* padrao;
    bancada::Figura tempo;
    std::size_t achados = 0;
    std::size_t pedidos = 0;
    bool cortada = false;
  };
  Medida medidas[] = {{"local", "**/*.md", {}}, {"local", "**/p17/f7.ts", {}}, {"sftp", "**/*.md", {}},
                      {"sftp", "**/p17/f7.ts", {}}};
  for (int i = 0; i <= rodadas; ++i) {
    for (auto& m : medidas) {
      const bool remoto = std::string(m.onde) == "sftp";
      sftp.pedidos = 0;
      const auto t0 = Relogio::now();
      const auto r = base::rodar(p.encontrar(m.padrao, "", remoto ? ssh : local, {.sftp = remoto ? &sftp : nullptr}));
      const double d = ms(Relogio::now() - t0);
      // The first round only warms the file cache.
      if (i == 0) continue;
      m.tempo.somar(d);
      m.achados = r.achados.size();
      m.cortada = r.aviso.has_value();
      m.pedidos = sftp.pedidos;
    }
  }
  std::printf("Projetos::encontrar numa árvore de 20.000 arquivos, %d rodadas\n", rodadas);
  for (auto& m : medidas) {
    std::printf("  %-5s %-14s mediana %8.2f ms (pior %8.2f)  %3zu caminhos%s", m.onde, m.padrao, m.tempo.mediana(),
                m.tempo.pior(), m.achados, m.cortada ? " (cortada)" : "");
    if (std::string(m.onde) == "sftp") std::printf("  %zu pedidos SFTP", m.pedidos);
    std::printf("\n");
  }
  canal->fechar();
  conexao->fechar();
  std::filesystem::remove_all(raiz);
  return 0;
}
