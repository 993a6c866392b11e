// The staff accounts list with 5,000 accounts from the fake account service:
// the first drawn row beside the bare parse of the same reply, a search
// keystroke to its redraw, and the longest main-loop gap while the rows are
// built.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/fio_de_servico.hpp"
#include "bench/comum/get_com_chave.hpp"
#include "bench/comum/vigia_do_laco.hpp"
#include "bench/comum/widgets.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "tests/fakes/contas_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_page/admin_page.hpp"

namespace {

constexpr std::size_t kContas = 5000;

std::size_t linhas(GtkWidget* pagina) {
  GtkWidget* lista = bancada::achar(pagina, "admin-contas-lista");
  if (!lista) return 0;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  std::size_t n = 0;
  for (GList* f = filhos; f; f = f->next) n += g_str_has_prefix(gtk_widget_get_name(GTK_WIDGET(f->data)), "admin-conta-");
  g_list_free(filhos);
  return n;
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  zerezi::Idioma::aplicar("pt");
  std::string corpo;
  bancada::FioDeServico servico([&](const bancada::FioDeServico::Pronto& pronto, const bancada::FioDeServico::Rodar& rodar) {
    fakes::ServicoDeConta fake;
    fakes::ContasAdminNaConta contas(fake, {"chave-bench"});
    contas.muitasContas(kContas);
    pronto(fake.endereco());
    rodar();
  });

  bancada::Ambiente ambiente("contas-admin-bench");
  ambiente.entrarNaConta(servico.endereco(), "ana", "ana@zerezi.com.br");

  // The reply's text, fetched once, for the bare parse.
  corpo = bancada::getComChave(servico.endereco() + "/zu/admin/users", "chave-bench");
  std::vector<double> parses;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto j = nlohmann::json::parse(corpo);
    std::vector<nlohmann::json> copia;
    for (const auto& c : j["data"]) copia.push_back(c);
    parses.push_back(bancada::msDesde(t0));
  }
  std::sort(parses.begin(), parses.end());
  const double parse = parses[parses.size() / 2];

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
  gtk_widget_show(janela);
  bancada::girar(std::chrono::milliseconds(200));

  double primeiro = -1, busca = -1, lacuna = 0, todas = -1, lacunaDaCarga = 0, lacunaDaRolagem = 0, lacunaDaBusca = 0;
  {
    bancada::VigiaDoLaco vigia;
    auto carga = std::make_unique<bancada::VigiaDoLaco>();
    const auto t0 = std::chrono::steady_clock::now();
    GtkWidget* pagina = zerezi::AdminPage(*ambiente.estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show(pagina);
    if (auto ms = bancada::esperarDesenho([&] { return bancada::achar(pagina, "admin-conta-u1"); }, t0)) primeiro = *ms;
    bancada::girar(std::chrono::milliseconds(1000));
    lacunaDaCarga = carga->maiorMs();
    carga.reset();
    auto rolar = std::make_unique<bancada::VigiaDoLaco>();
    // Scrolled down until 1,000 rows are drawn, as a person paging through.
    GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(bancada::achar(pagina, "admin-contas-rolagem")));
    const auto tr = std::chrono::steady_clock::now();
    if (bancada::esperar(
            [&] {
              gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a));
              return linhas(pagina) >= 1000;
            },
            std::chrono::seconds(60)))
      todas = bancada::msDesde(tr);
    bancada::girar(std::chrono::milliseconds(100));

    lacunaDaRolagem = rolar->maiorMs();
    rolar.reset();
    auto buscar = std::make_unique<bancada::VigiaDoLaco>();
    GtkWidget* campo = bancada::achar(pagina, "admin-contas-busca");
    const auto t1 = std::chrono::steady_clock::now();
    gtk_entry_set_text(GTK_ENTRY(campo), "pessoa 4999");
    if (auto ms = bancada::esperarDesenho(
            [&] { return linhas(pagina) == 1 ? bancada::achar(pagina, "admin-conta-u4999") : nullptr; }, t1))
      busca = *ms;
    bancada::girar(std::chrono::milliseconds(700)); // the quiet load after the pause
    lacunaDaBusca = buscar->maiorMs();
    lacuna = vigia.maiorMs();
    gtk_widget_destroy(pagina);
  }
  gtk_widget_destroy(janela);
  servico.parar();

  std::printf("staff accounts list: %zu accounts (%zu KB reply)\n", kContas, corpo.size() / 1024);
  std::printf("  bare parse of the reply:   %.1f ms\n", parse);
  std::printf("  first row drawn:           %.1f ms\n", primeiro);
  std::printf("  ratio:                     %.2fx (goal <= 3x)\n", parse > 0 ? primeiro / parse : 0.0);
  std::printf("  scrolled to row 1,000:     %.1f ms\n", todas);
  std::printf("  search keystroke to redraw: %.1f ms (%.2fx the parse)\n", busca, parse > 0 ? busca / parse : 0.0);
  std::printf("  longest loop gap:          %.1f ms (goal <= 16 ms): load %.1f, scrolling %.1f, search %.1f\n",
              lacuna, lacunaDaCarga, lacunaDaRolagem, lacunaDaBusca);
  return primeiro < 0 || busca < 0 || todas < 0 ? 1 : 0;
}
