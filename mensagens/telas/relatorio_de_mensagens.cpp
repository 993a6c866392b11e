#include "mensagens/telas/relatorio_de_mensagens.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensagens_api.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {
namespace relatorio_de_mensagens_detalhe {

// A count of the service cut toward zero; 0 for anything that is not a number.
std::int64_t inteiro(const nlohmann::json& total, const char* chave) {
  auto it = total.find(chave);
  if (it == total.end() || !it->is_number()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  const double d = it->get<double>();
  if (!std::isfinite(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(d));
}

struct Figuras {
  GtkWidget* recebidas = nullptr;
  GtkWidget* enviadas = nullptr;
  GtkWidget* ia = nullptr;
  GtkWidget* equipe = nullptr;
};

GtkWidget* numero(GtkWidget* linha, const char* nome, const char* rotuloFonte, GtkWidget** valor) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(coluna, nome);
  *valor = gtk_label_new(std::string(nome) == "mensagens-relatorio-ia" ? "0%" : "0");
  gtk_widget_set_name(*valor, "mensagens-relatorio-valor");
  estiloLocal(*valor, "font-weight: 700; font-size: 1.5em;");
  gtk_box_pack_start(GTK_BOX(coluna), *valor, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(t(std::string_view(rotuloFonte)).c_str());
  gtk_label_set_justify(GTK_LABEL(rotulo), GTK_JUSTIFY_CENTER);
  estiloLocal(rotulo, "font-size: 0.85em; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(coluna), rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  return coluna;
}

void mostrar(const Figuras& f, const FigurasDoRelatorio& r) {
  gtk_label_set_text(GTK_LABEL(f.recebidas), std::to_string(r.recebidas).c_str());
  gtk_label_set_text(GTK_LABEL(f.enviadas), std::to_string(r.enviadas).c_str());
  gtk_label_set_text(GTK_LABEL(f.ia), (std::to_string(r.parteDaIa()) + "%").c_str());
  gtk_label_set_text(GTK_LABEL(f.equipe), std::to_string(r.enviadasEquipe).c_str());
}

base::Tarefa<void> carregar(GtkWidget* painel, std::shared_ptr<bool> vivo, Figuras figuras) {
  try {
    auto pedido = MensagensApi::pedir("GET", "/relatorio", nullptr, MensagensApi::prazoPadrao, Consulta{{"dias", "30"}});
    auto resposta = co_await std::move(pedido);
    if (!*vivo) co_return;
    mostrar(figuras, FigurasDoRelatorio::de(resposta));
    gtk_widget_queue_draw(painel);
  } catch (...) {
    // The panel stays at zeros.
  }
}

} // namespace relatorio_de_mensagens_detalhe

FigurasDoRelatorio FigurasDoRelatorio::de(const nlohmann::json& resposta) {
  using relatorio_de_mensagens_detalhe::inteiro;
  FigurasDoRelatorio f;
  if (!resposta.is_object()) return f;
  auto it = resposta.find("total");
  if (it == resposta.end() || !it->is_object()) return f;
  f.recebidas = inteiro(*it, "recebidas");
  f.enviadas = inteiro(*it, "enviadas");
  f.enviadasIa = inteiro(*it, "enviadas_ia");
  f.enviadasEquipe = inteiro(*it, "enviadas_equipe");
  return f;
}

std::int64_t FigurasDoRelatorio::parteDaIa() const {
  if (enviadas == 0) return 0;
  // std::llround rounds halves away from zero.
  return static_cast<std::int64_t>(std::llround(double(enviadasIa) * 100.0 / double(enviadas)));
}

GtkWidget* RelatorioDeMensagens() {
  using namespace relatorio_de_mensagens_detalhe;
  GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(painel, "mensagens-relatorio");
  atk_object_set_name(gtk_widget_get_accessible(painel), t(std::string_view("Últimos 30 dias")).c_str());
  estiloLocal(painel, "background-color: alpha(@theme_fg_color, 0.07); border-radius: 14px; padding: 14px;");
  GtkWidget* titulo = gtk_label_new(t(std::string_view("Últimos 30 dias")).c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estiloLocal(titulo, "font-weight: 700;");
  gtk_box_pack_start(GTK_BOX(painel), titulo, FALSE, FALSE, 0);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_set_homogeneous(GTK_BOX(linha), TRUE);
  Figuras f;
  numero(linha, "mensagens-relatorio-recebidas", "recebidas", &f.recebidas);
  numero(linha, "mensagens-relatorio-enviadas", "enviadas", &f.enviadas);
  numero(linha, "mensagens-relatorio-ia", "com a IA", &f.ia);
  numero(linha, "mensagens-relatorio-equipe", "pela equipe", &f.equipe);
  gtk_box_pack_start(GTK_BOX(painel), linha, FALSE, FALSE, 0);
  auto vivo = std::make_shared<bool>(true);
  g_object_set_data_full(G_OBJECT(painel), "mensagens-vivo", new std::shared_ptr<bool>(vivo), [](gpointer d) {
    auto* v = static_cast<std::shared_ptr<bool>*>(d);
    **v = false;
    delete v;
  });
  base::disparar(carregar(painel, vivo, f), "relatorio_de_mensagens");
  return painel;
}

} // namespace zerezi
