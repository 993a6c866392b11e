// A turn's project-memory context (MemoriaProjeto::contexto) over a 1 MiB
// AGENTS.md and seven 100 KB journals, in a local project and in an SSH
// project over a loopback OpenSSH server started for the run, beside bare
// reads of the same eight files in the same run (locally g_file_get_contents,
// over SFTP the client's own reads), alternating. Reports per place the
// medians, their ratio (goal: at most 2 times the bare reads) and the longest
// main-loop gap while the context was built (goal: at most 16 ms).
//
// Run: build/bench/memoria_projeto/memoria_projeto_bench [runs, default 5]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <glib.h>

#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/memoria_projeto/memoria_projeto.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "ssh_libssh/cliente_libssh.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

constexpr std::size_t kGuia = 1048576;
constexpr std::size_t kDiario = 100 * 1024;
constexpr int kDiarios = 7;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Prose-like lines with the odd secret-looking assignment and internal
// block, so the cleaning has real work; the managed block near the end.
std::string texto(std::size_t tamanho, const std::string& semente) {
  std::string r;
  for (int i = 0; r.size() < tamanho; ++i) {
    r += "- " + semente + " linha " + std::to_string(i) + ": rodar `ctest -R memoria` antes de publicar.\n";
    if (i % 97 == 0) r += "token = \"abc" + std::to_string(i) + "def\"\n";
    if (i % 4999 == 0) r += "<zerezi_contexto_interno tipo=\"nota\">\nprivado\n</zerezi_contexto_interno>\n";
  }
  r.resize(tamanho);
  return r;
}

std::vector<std::string> arquivos() {
  std::vector<std::string> r = {"AGENTS.md"};
  for (int d = 1; d <= kDiarios; ++d) r.push_back(".zerezi/historico/2026-03-0" + std::to_string(d) + ".md");
  return r;
}

void preparar(const std::string& raiz) {
  std::filesystem::create_directories(raiz + "/.zerezi/historico");
  const std::string bloco = std::string(kInicioDaMemoria) + "\n## Estado\nok\n" + kFimDaMemoria + "\n";
  const std::string guia = texto(kGuia - bloco.size() - 200, "guia");
  std::ofstream(raiz + "/AGENTS.md", std::ios::binary) << guia << bloco << std::string(200 - 1, 'x') << "\n";
  for (int d = 1; d <= kDiarios; ++d) {
    const std::string data = "2026-03-0" + std::to_string(d);
    std::ofstream(raiz + "/.zerezi/historico/" + data + ".md", std::ios::binary)
        << "# " << data << "\n" << texto(kDiario - 13, "diario");
  }
}

std::size_t lerLocal(const std::string& raiz) {
  std::size_t n = 0;
  for (const auto& a : arquivos()) {
    gchar* c = nullptr;
    gsize t = 0;
    if (g_file_get_contents((raiz + "/" + a).c_str(), &c, &t, nullptr)) n += t;
    g_free(c);
  }
  return n;
}

base::Tarefa<std::size_t> lerPeloSftp(ClienteSftp* sftp, std::string raiz) {
  std::size_t n = 0;
  for (const auto& a : arquivos()) {
    auto ler = sftp->ler(raiz + "/" + a, kGuia + 1);
    n += (co_await std::move(ler)).size();
  }
  co_return n;
}

struct Medida {
  bancada::Figura contexto, leitura, carga;
  double lacuna = 0;
  std::size_t tamanho = 0;
};

// Alternates per run one bare read, one load of the documents and one context.
bool medir(const char* nome, MemoriaProjeto& memoria, const std::function<std::size_t()>& lerTudo, int rodadas,
           Medida& m) {
  for (int i = 0; i < rodadas; ++i) {
    auto t0 = Relogio::now();
    const std::size_t lidos = lerTudo();
    m.leitura.somar(ms(Relogio::now() - t0));
    if (lidos < kGuia + kDiarios * kDiario) {
      std::fprintf(stderr, "%s: li %zu bytes\n", nome, lidos);
      return false;
    }
    t0 = Relogio::now();
    base::rodar(memoria.carregar());
    m.carga.somar(ms(Relogio::now() - t0));
    bancada::MaiorLacuna lacuna;
    t0 = Relogio::now();
    const std::string texto = base::rodar(memoria.contexto(true));
    m.contexto.somar(ms(Relogio::now() - t0));
    m.lacuna = std::max(m.lacuna, lacuna.ms);
    m.tamanho = texto.size();
    if (texto.empty()) {
      std::fprintf(stderr, "%s: contexto vazio\n", nome);
      return false;
    }
  }
  return true;
}

void relatar(const char* nome, Medida& m) {
  const double c = m.contexto.mediana();
  const double l = m.leitura.mediana();
  std::printf("  %-6s context median %.1f ms (worst %.1f)  bare reads median %.1f ms  ratio %.2fx (goal <= 2x)\n",
              nome, c, m.contexto.pior(), l, l > 0 ? c / l : 0.0);
  std::printf("         of which loading the documents alone median %.1f ms\n", m.carga.mediana());
  std::printf("         longest main-loop gap %.1f ms (goal <= 16 ms), context %zu bytes\n", m.lacuna, m.tamanho);
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bancada::Ambiente amb("memoria-projeto-bench");
  Projetos::instance().usar(*amb.store);
  auto portao = PortaoDeArquivos::padrao();
  portao.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
  portao.dentroDaCerca = [](const std::string&) { return true; };
  Projetos::instance().portao = portao;

  const std::string raizLocal = amb.raiz + "/proj";
  preparar(raizLocal);
  Projeto local;
  local.nome = "proj";
  local.caminho = raizLocal;
  local.dono = Projetos::esteAparelho();
  MemoriaProjeto memoriaLocal("conta-bancada", local, nullptr, [] { return true; });
  Medida aqui;
  if (!medir("local", memoriaLocal, [&] { return lerLocal(raizLocal); }, rodadas, aqui)) return 1;

  std::printf("memoria_projeto: context of a 1 MiB AGENTS.md and seven 100 KB journals, %d runs\n", rodadas);
  relatar("local", aqui);

  if (auto porque = teste::ServidorSshDeTeste::indisponivel()) {
    std::printf("  sftp   skipped: %s\n", porque->c_str());
    return 0;
  }
  teste::ServidorSshDeTeste servidor;
  const std::string chave = servidor.novaChave("ed25519");
  const std::string raizRemota = servidor.pasta() + "/proj";
  preparar(raizRemota);
  gchar* pem = nullptr;
  g_file_get_contents(chave.c_str(), &pem, nullptr, nullptr);
  PedidoDeConexaoSsh pedido;
  pedido.servidor = Servidor{"bancada", "127.0.0.1", servidor.porta(), servidor.usuario(), std::nullopt};
  pedido.chavePrivada = pem ? pem : "";
  g_free(pem);
  const std::string impressao = servidor.impressao();
  pedido.conferirIdentidade = [impressao](std::string, std::string oferecida) -> base::Tarefa<bool> {
    co_return oferecida == impressao;
  };
  auto ssh = base::rodar(conectarComLibssh(std::move(pedido)));
  auto sftp = base::rodar(abrirSftpComLibssh(*ssh));

  Projeto remoto;
  remoto.nome = "proj-ssh";
  remoto.caminho = raizRemota;
  remoto.onde = OndeMora::ssh;
  remoto.host = "127.0.0.1";
  remoto.usuario = servidor.usuario();
  remoto.porta = servidor.porta();
  MemoriaProjeto memoriaRemota("conta-bancada", remoto, sftp.get(), [] { return true; });
  Medida la;
  const bool ok =
      medir("sftp", memoriaRemota, [&] { return base::rodar(lerPeloSftp(sftp.get(), raizRemota)); }, rodadas, la);
  sftp->fechar();
  ssh->fechar();
  if (!ok) return 1;
  relatar("sftp", la);
  return 0;
}
