// A 50 MB file read over SFTP from a loopback OpenSSH server started for the
// run, through our client (connect, open the channel, read) beside the
// system's `sftp -b` doing a `get` of the same file, alternating. Reports
// per run the median and the worst, and the ratio of the medians (goal:
// ours at most 1.5 times `sftp`).
//
// Run: build/bench/sftp_leitura/sftp_leitura_bench [runs, default 5]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <glib.h>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "ssh_libssh/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr std::size_t kTamanho = 50u * 1024 * 1024;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string lerTexto(const std::string& caminho) {
  gchar* c = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(caminho.c_str(), &c, &n, nullptr)) return {};
  std::string r(c, n);
  g_free(c);
  return r;
}

base::Tarefa<std::size_t> lerPeloCliente(zerezi::PedidoDeConexaoSsh pedido, std::string caminho) {
  auto conexao = zerezi::conectarComLibssh(std::move(pedido));
  auto cliente = co_await std::move(conexao);
  auto abertura = zerezi::abrirSftpComLibssh(*cliente);
  auto sftp = co_await std::move(abertura);
  auto leitura = sftp->ler(caminho, kTamanho + 1);
  const auto bytes = co_await std::move(leitura);
  sftp->fechar();
  cliente->fechar();
  co_return bytes.size();
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (auto porque = teste::ServidorSshDeTeste::indisponivel()) {
    std::fprintf(stderr, "sem servidor: %s\n", porque->c_str());
    return 1;
  }
  teste::ServidorSshDeTeste servidor;
  const std::string chave = servidor.novaChave("ed25519");
  const std::string arquivo = servidor.pasta() + "/grande.bin";
  {
    std::vector<char> bytes(kTamanho);
    std::mt19937_64 gerador(7);
    for (auto& b : bytes) b = static_cast<char>(gerador());
    std::ofstream(arquivo, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string destino = servidor.pasta() + "/copia.bin";
  const std::string lote = servidor.pasta() + "/lote";
  std::ofstream(lote) << "get " << arquivo << " " << destino << "\n";
  const std::string impressao = servidor.impressao();
  const std::string pem = lerTexto(chave);

  bancada::Figura nosso, deles;
  for (int i = 0; i < rodadas; ++i) {
    zerezi::PedidoDeConexaoSsh pedido;
    pedido.servidor = zerezi::Servidor{"bancada", "127.0.0.1", servidor.porta(), servidor.usuario(), std::nullopt};
    pedido.chavePrivada = pem;
    pedido.conferirIdentidade = [impressao](std::string, std::string oferecida) -> base::Tarefa<bool> {
      co_return oferecida == impressao;
    };
    auto t0 = Relogio::now();
    const std::size_t lidos = base::rodar(lerPeloCliente(std::move(pedido), arquivo));
    nosso.somar(ms(Relogio::now() - t0));
    if (lidos != kTamanho) {
      std::fprintf(stderr, "li %zu bytes em vez de %zu\n", lidos, kTamanho);
      return 1;
    }

    const std::string porta = std::to_string(servidor.porta());
    const std::string alvo = servidor.usuario() + "@127.0.0.1";
    std::vector<const char*> args{"sftp", "-q", "-b", lote.c_str(), "-i", chave.c_str(), "-P", porta.c_str(),
                                  "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                                  "-o", "BatchMode=yes", alvo.c_str(), nullptr};
    int status = 0;
    t0 = Relogio::now();
    if (!g_spawn_sync(nullptr, const_cast<char**>(args.data()), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &status, nullptr) ||
        !g_spawn_check_wait_status(status, nullptr)) {
      std::fprintf(stderr, "sftp falhou\n");
      return 1;
    }
    deles.somar(ms(Relogio::now() - t0));
    std::remove(destino.c_str());
  }
  const double a = nosso.mediana();
  const double b = deles.mediana();
  std::printf("sftp_leitura: 50 MB over loopback, %d runs (connect + read)\n", rodadas);
  std::printf("  ours     median %.1f ms  worst %.1f ms\n", a, nosso.pior());
  std::printf("  sftp -b  median %.1f ms  worst %.1f ms\n", b, deles.pior());
  std::printf("  ratio    %.2fx (goal <= 1.5x)\n", b > 0 ? a / b : 0.0);
  return 0;
}
