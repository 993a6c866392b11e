// The analytics page with every tab loaded from the fake account service's
// samples, switched tab after tab: the milliseconds from a tab's button to
// its body's first frame, kept or rebuilt (after the names toggle), beside
// building the same body bare (the tab's builder into an unshown box) in the
// same run, and the longest main-loop gap while switching (goal: 16 ms).
//
// Run: xvfb-run -a build/bench/analytics_abas/analytics_abas_bench [rounds]
#include <gtk/gtk.h>

#include <algorithm>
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
#include "tests/fakes/analytics_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/analytics_page.hpp"

namespace {

namespace an = zerezi::analytics;

struct Aba {
  const char* id;
  an::Elementos (*construir)(const nlohmann::json&, an::ContextoDaAba&);
};
const Aba kAbas[] = {{"geral", an::abaGeral},         {"vendas", an::abaVendas},       {"uso", an::abaUso},
                     {"modelos", an::abaModelos},     {"acessos", an::abaAcessos},     {"recursos", an::abaRecursos},
                     {"mensagens", an::abaMensagens}, {"dazudirs", an::abaDazudirs}, {"custos", an::abaCustos}};

nlohmann::json buscar(const std::string& endereco, const std::string& aba) {
  return nlohmann::json::parse(
      bancada::getComChave(endereco + "/zu/admin/analytics?aba=" + aba + "&dias=30", "chave-bench"), nullptr, false);
}

GtkWidget* corpoDaAba(GtkWidget* pagina, const std::string& id) {
  return bancada::achar(pagina, ("analytics-lista-" + id).c_str());
}
bool pronta(GtkWidget* pagina, const std::string& id) {
  GtkWidget* l = corpoDaAba(pagina, id);
  return l && !bancada::achar(l, ("analytics-carregando-" + id).c_str()) &&
         !bancada::achar(l, ("analytics-progresso-" + id).c_str()) &&
         !bancada::achar(l, ("analytics-falha-" + id).c_str());
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  zerezi::Idioma::aplicar("pt");
  bancada::FioDeServico servico([&](const bancada::FioDeServico::Pronto& pronto, const bancada::FioDeServico::Rodar& rodar) {
    fakes::ServicoDeConta fake;
    fakes::AnalyticsNaConta analytics(fake, {"chave-bench"});
    analytics.exemplos();
    pronto(fake.endereco());
    rodar();
  });
  bancada::Ambiente ambiente("analytics-abas-bench");
  ambiente.entrarNaConta(servico.endereco(), "ana", "ana@zerezi.com.br");

  // The floor: each tab's body built bare from the same reply.
  bancada::Figura piso;
  for (const Aba& a : kAbas) {
    const auto r = buscar(servico.endereco(), a.id);
    for (int i = 0; i < rodadas; ++i) {
      an::ContextoDaAba ctx;
      const auto t0 = std::chrono::steady_clock::now();
      GtkWidget* caixa = g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
      for (GtkWidget* e : a.construir(r, ctx)) gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
      gtk_widget_show_all(caixa);
      piso.somar(bancada::msDesde(t0));
      gtk_widget_destroy(caixa);
      g_object_unref(caixa);
    }
  }

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1300, 900);
  GtkWidget* pagina = zerezi::AnalyticsAdminPage(*ambiente.estado, "geral");
  gtk_container_add(GTK_CONTAINER(janela), pagina);
  gtk_widget_show(janela);
  // Every tab loaded once, so a switch only draws.
  for (const Aba& a : kAbas) {
    gtk_button_clicked(GTK_BUTTON(bancada::achar(pagina, (std::string("analytics-aba-") + a.id).c_str())));
    if (!bancada::esperar([&] { return pronta(pagina, a.id); })) return 1;
  }
  bancada::girar(std::chrono::milliseconds(300));

  bancada::Figura troca;
  double lacuna = 0;
  {
    bancada::VigiaDoLaco vigia;
    for (int i = 0; i < rodadas; ++i)
      for (const Aba& a : kAbas) {
        GtkWidget* botao = bancada::achar(pagina, (std::string("analytics-aba-") + a.id).c_str());
        const auto t0 = std::chrono::steady_clock::now();
        gtk_button_clicked(GTK_BUTTON(botao));
        const auto ms = bancada::esperarDesenho([&] { return corpoDaAba(pagina, a.id); }, t0);
        if (!ms) return 1;
        troca.somar(*ms);
        bancada::girar(std::chrono::milliseconds(30));
      }
    lacuna = vigia.maiorMs();
  }
  // The names toggle leaves every other tab to be rebuilt when next shown.
  bancada::Figura refeita;
  {
    bancada::VigiaDoLaco vigia;
    GtkWidget* nomes = bancada::achar(pagina, "analytics-nomes");
    for (int i = 0; i < rodadas; ++i)
      for (const Aba& a : kAbas) {
        gtk_button_clicked(GTK_BUTTON(nomes));
        bancada::girar(std::chrono::milliseconds(30));
        GtkWidget* botao = bancada::achar(pagina, (std::string("analytics-aba-") + a.id).c_str());
        const auto t0 = std::chrono::steady_clock::now();
        gtk_button_clicked(GTK_BUTTON(botao));
        const auto ms = bancada::esperarDesenho([&] { return corpoDaAba(pagina, a.id); }, t0);
        if (!ms) return 1;
        refeita.somar(*ms);
        bancada::girar(std::chrono::milliseconds(30));
      }
    lacuna = std::max(lacuna, vigia.maiorMs());
  }
  gtk_widget_destroy(janela);
  servico.parar();

  const double base = piso.mediana();
  const double mediana = troca.mediana();
  std::printf("analytics page: 9 tabs of sample figures, %d rounds of switches\n", rodadas);
  std::printf("  a tab's body built bare, median:      %.1f ms\n", base);
  std::printf("  button to the body's first frame:     %.1f ms median (%.1fx the bare build), worst %.1f ms\n", mediana,
              base > 0 ? mediana / base : 0.0, troca.pior());
  std::printf("  the same when the body is rebuilt:    %.1f ms median (%.1fx the bare build), worst %.1f ms\n",
              refeita.mediana(), base > 0 ? refeita.mediana() / base : 0.0, refeita.pior());
  std::printf("  longest loop gap while switching:     %.1f ms (goal <= 16 ms)\n", lacuna);
  return 0;
}
