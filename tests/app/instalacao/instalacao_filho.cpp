// The application as the installer sees it, run from a copy of an
// installation folder:
//   instalar <package> <version code> <record file> [falha | trava]
//     installs the package with the updater; the shutdown callback writes
//     "encerrou" to the record, then fails ("falha") or never ends ("trava"). When the
//     installation returns instead of ending the process, prints the
//     updater's phase and error as JSON and exits with 3.
//   modo [executable]
//     prints the install mode of this copy, or of the executable given.
#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/desktop/atualizacao_linux.hpp"
#include "app/desktop/updater.hpp"
#include "base/tarefa.hpp"

int main(int argc, char** argv) {
  using namespace zerezi;
  const std::string acao = argc > 1 ? argv[1] : "";
  if (acao == "modo") {
    const ModoInstalacaoLinux modo = argc > 2 ? detectarModoInstalacaoLinux(argv[2]) : Updater::modoLinux();
    std::cout << (modo == ModoInstalacaoLinux::portatil ? "portatil" : "pacoteDeb") << std::endl;
    return 0;
  }
  if (acao != "instalar" || argc < 5) return 2;
  const std::string pacote = argv[2], registro = argv[4];
  const std::string fim = argc > 5 ? argv[5] : "";
  auto& u = Updater::instance();
  UpdateInfo info;
  info.versionCode = std::atoll(argv[3]);
  info.versionName = "9.9.9";
  u.info = info;
  u.arquivoPronto = pacote;
  // As a verified download leaves it: the digest the package matched.
  gchar* bytes = nullptr;
  gsize tamanho = 0;
  if (g_file_get_contents(pacote.c_str(), &bytes, &tamanho, nullptr)) {
    gchar* sha = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes), tamanho);
    u.sha256DoPronto = sha;
    g_free(sha);
    g_free(bytes);
  }
  u.fase = UpdateFase::instalando;
  u.antesDeEncerrar = [registro, fim]() -> base::Tarefa<void> {
    std::ofstream(registro, std::ios::app) << "encerrou\n";
    if (fim == "falha") throw std::runtime_error("banco ocupado");
    if (fim == "trava") co_await base::esperar(std::chrono::hours(1));
  };
  base::rodar(u._instalarLinux(pacote));
  const nlohmann::json r = {{"fase", static_cast<int>(u.fase)},
                            {"erro", u.erro.value_or("")},
                            {"comando", u.comandoDeInstalacao.value_or("")}};
  std::cout << r.dump() << std::endl;
  return 3;
}
