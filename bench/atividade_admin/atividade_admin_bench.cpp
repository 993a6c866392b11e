// The live activity page with 500 online accounts whose numbers move at
// every answer, refreshed quietly over and over (faster than the page's own
// 10 s): the main loop's longest gap while the cards are brought up to date
// (goal: 16 ms, one frame), and the time from a refresh to cards in step
// beside the bare parse of the same reply in the same run.
//
// Run: xvfb-run -a build/bench/atividade_admin/atividade_admin_bench [refreshes]
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/fio_de_servico.hpp"
#include "bench/comum/get_com_chave.hpp"
#include "bench/comum/vigia_do_laco.hpp"
#include "bench/comum/widgets.hpp"
#include "tests/fakes/atividade_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"
#include "ui/atividade_admin_page/atividade_admin_page.hpp"
#include "ui/atividade_admin_page/regras_da_atividade.hpp"

namespace {

constexpr int kContas = 500;

std::string buscar(const std::string& endereco) {
  return bancada::getComChave(endereco + "/zu/admin/atividade?janela=90&dias=30", "chave-bench");
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
  zerezi::Idioma::aplicar("pt");
  // The page's own timer stays out of the way: refreshes are asked here.
  zerezi::atividade::definirIntervaloDaAtualizacao(3'600'000);
  bancada::FioDeServico servico([&](const bancada::FioDeServico::Pronto& pronto, const bancada::FioDeServico::Rodar& rodar) {
    fakes::ServicoDeConta fake;
    fakes::AtividadeAdminNaConta atividade(fake, {"chave-bench"});
    atividade.snapshot(fakes::AtividadeAdminNaConta::exemplo(kContas));
    atividade.mudarACadaPedido();
    pronto(fake.endereco());
    rodar();
  });
  bancada::Ambiente ambiente("atividade-admin-bench");
  ambiente.entrarNaConta(servico.endereco(), "ana", "ana@zerezi.com.br");

  // The floor: reading the same reply and choosing the cards to show.
  const std::string corpo = buscar(servico.endereco());
  bancada::Figura parse;
  for (int i = 0; i < 7; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto dados = nlohmann::json::parse(corpo);
    const auto visiveis = zerezi::atividade::usuariosVisiveis(zerezi::atividade::lista(dados, "data"), {});
    if (visiveis.size() != static_cast<std::size_t>(kContas)) return 2;
    parse.somar(bancada::msDesde(t0));
  }

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
  gtk_widget_show(janela);
  bancada::girar(std::chrono::milliseconds(200));

  GtkWidget* pagina = zerezi::AtividadeAdminPage(*ambiente.estado);
  gtk_container_add(GTK_CONTAINER(janela), pagina);
  gtk_widget_show(pagina);
  const auto t0 = std::chrono::steady_clock::now();
  double primeiraVez = -1;
  double lacunaInicial = 0;
  {
    bancada::VigiaDoLaco vigia;
    if (bancada::esperar([&] {
          return zerezi::atividade::respostasAplicadas(pagina) >= 1 && zerezi::atividade::cartoesEmDia(pagina) &&
                 bancada::achar(pagina, ("atividade-conta-" + std::to_string(kContas - 1)).c_str());
        }))
      primeiraVez = bancada::msDesde(t0);
    bancada::girar(std::chrono::milliseconds(100));
    lacunaInicial = vigia.maiorMs();
  }

  bancada::Figura redesenho;
  double lacuna = 0;
  {
    bancada::VigiaDoLaco vigia;
    for (int i = 0; i < rodadas; ++i) {
      const int antes = zerezi::atividade::respostasAplicadas(pagina);
      const auto t1 = std::chrono::steady_clock::now();
      zerezi::atividade::atualizarEmSilencio(pagina);
      if (!bancada::esperar([&] {
            return zerezi::atividade::respostasAplicadas(pagina) > antes && zerezi::atividade::cartoesEmDia(pagina);
          }))
        return 1;
      redesenho.somar(bancada::msDesde(t1));
      bancada::girar(std::chrono::milliseconds(50));
    }
    lacuna = vigia.maiorMs();
  }
  gtk_widget_destroy(pagina);
  gtk_widget_destroy(janela);
  servico.parar();

  const double piso = parse.mediana();
  const double mediana = redesenho.mediana();
  std::printf("live activity page: %d online accounts (%zu KB reply), %d refreshes\n", kContas, corpo.size() / 1024,
              rodadas);
  std::printf("  bare parse and choice of the cards: %.1f ms\n", piso);
  std::printf("  first answer to every card made:    %.1f ms (longest loop gap %.1f ms)\n", primeiraVez, lacunaInicial);
  std::printf("  refresh to cards in step, median:   %.1f ms (%.1fx the parse), worst %.1f ms\n", mediana,
              piso > 0 ? mediana / piso : 0.0, redesenho.pior());
  std::printf("  longest loop gap while refreshing:  %.1f ms (goal <= 16 ms)\n", lacuna);
  return primeiraVez < 0 ? 1 : 0;
}
