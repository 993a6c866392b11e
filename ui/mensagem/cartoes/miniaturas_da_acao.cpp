#include "ui/mensagem/cartoes/miniaturas_da_acao.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/midias/fonte_da_midia.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/midias/estilo_das_midias.hpp"
#include "ui/mensagem/midias/image_viewer.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"
#include "ui/previa/previa_flutuante.hpp"

namespace zerezi {
namespace {

constexpr int kVisiveis = 3;


// Only an account route needs the account; the rest decode without a state.
AppState* estadoPara(const std::string& fonte) {
  return midias::fonteAutenticada(fonte) ? &NucleoDoEstado::instance() : nullptr;
}

GtkWidget* icone(const char* nome, int px) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), px);
  return i;
}

GtkWidget* capa(const MidiaDaAcao& m, bool grande) {
  if (m.fonte().empty()) {
    if (grande) return gtk_label_new(t("Captura temporária encerrada"));
    return icone("alarm-symbolic", 14);
  }
  if (m.sensivel()) return icone("changes-prevent-symbolic", grande ? 32 : 14);
  std::string fonte;
  if (grande && m.mime().starts_with("image/")) fonte = m.fonte();
  else if (!m.miniatura().empty()) fonte = m.miniatura();
  else if (m.imagem()) fonte = m.fonte();
  if (!fonte.empty()) {
    const std::string limpa = midias::fonteSemMarcaSensivel(fonte);
    return grande ? ImagemDeArquivo(estadoPara(limpa), limpa, false, 960, 220)
                  : ImagemDeArquivo(estadoPara(limpa), limpa, true, 32, 28);
  }
  const char* nome = m.mime() == "application/pdf" ? "application-pdf-symbolic"
                     : m.mime().starts_with("video/") ? "camera-video-symbolic"
                                                      : "applications-engineering-symbolic";
  return icone(nome, grande ? 32 : 14);
}

struct Miniaturas {
  std::vector<MidiaDaAcao> itens;
  std::string rotulo;
};

void abrir(GtkWidget* tile, Miniaturas* m, int posicao) {
  const auto midias = protegerMidiasDaAcao(m->itens);
  if (posicao >= static_cast<int>(midias.size())) return;
  if (midias[posicao].fonte().empty()) {
    avisarNoTopo(tile, AvisoNoTopo{t("Captura temporária encerrada")});
    return;
  }
  abrirImagem(NucleoDoEstado::instance(), tile, pedidoDasMiniaturas(m->itens, m->rotulo, posicao));
}

} // namespace

std::string legendaDaMiniatura(const std::string& rotulo, int k, int total) {
  return rotulo + " · " + std::to_string(k + 1) + " " + t("de") + " " + std::to_string(total);
}

PedidoDaImagem pedidoDasMiniaturas(const std::vector<MidiaDaAcao>& itens, const std::string& rotulo, int posicao) {
  const auto midias = protegerMidiasDaAcao(itens);
  PedidoDaImagem p;
  p.indice = posicao;
  p.sensiveis.emplace();
  p.legendas.emplace();
  p.origens.emplace();
  p.arquivos.emplace();
  p.mimes.emplace();
  for (int k = 0; k < static_cast<int>(midias.size()); ++k) {
    const auto& m = midias[k];
    p.fontes.push_back(m.imagem() ? m.fonte() : m.miniatura());
    p.sensiveis->push_back(m.sensivel());
    p.legendas->push_back(legendaDaMiniatura(rotulo, k, static_cast<int>(itens.size())));
    p.origens->push_back(m.origem());
    p.arquivos->push_back(m.fonte());
    p.mimes->push_back(m.mime());
  }
  return p;
}

GtkWidget* MiniaturasDaAcao(const std::vector<MidiaDaAcao>& itens, const std::string& rotulo) {
  const auto midias = protegerMidiasDaAcao(itens);
  if (midias.empty()) return nullptr;
  instalarCssDasMidias();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(caixa, "miniaturas-da-acao");
  gtk_widget_set_halign(caixa, GTK_ALIGN_START);
  auto* dados = new Miniaturas{itens, rotulo};
  g_object_set_data_full(G_OBJECT(caixa), "miniaturas", dados, [](gpointer d) { delete static_cast<Miniaturas*>(d); });
  const int total = static_cast<int>(midias.size());
  for (int k = 0; k < std::min(total, kVisiveis); ++k) {
    GtkWidget* tile = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(tile), GTK_RELIEF_NONE);
    adicionarClasse(tile, "miniatura-acao");
    gtk_widget_set_size_request(tile, 32, 28);
    gtk_widget_set_name(tile, ("miniatura-acao-" + std::to_string(k)).c_str());
    gtk_container_add(GTK_CONTAINER(tile), capa(midias[k], false));
    const std::string legenda = legendaDaMiniatura(rotulo, k, total);
    atk_object_set_name(gtk_widget_get_accessible(tile), legenda.c_str());
    g_object_set_data(G_OBJECT(tile), "posicao", GINT_TO_POINTER(k));
    g_object_set_data(G_OBJECT(tile), "miniaturas", dados);
    g_signal_connect(tile, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) {
                       auto* m = static_cast<Miniaturas*>(g_object_get_data(G_OBJECT(b), "miniaturas"));
                       abrir(GTK_WIDGET(b), m, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "posicao")));
                     }),
                     nullptr);
    // The hover preview: the larger face and the caption in the floating
    // card, built the first time the card shows.
    GtkWidget* previa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(previa, ("miniatura-previa-" + std::to_string(k)).c_str());
    g_object_set_data(G_OBJECT(previa), "posicao", GINT_TO_POINTER(k));
    g_object_set_data(G_OBJECT(previa), "miniaturas", dados);
    g_object_set_data_full(G_OBJECT(previa), "legenda", g_strdup(legenda.c_str()), g_free);
    g_signal_connect(previa, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                       if (g_object_get_data(G_OBJECT(w), "feita")) return;
                       g_object_set_data(G_OBJECT(w), "feita", GINT_TO_POINTER(1));
                       auto* m = static_cast<Miniaturas*>(g_object_get_data(G_OBJECT(w), "miniaturas"));
                       const int k = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "posicao"));
                       const auto midias = protegerMidiasDaAcao(m->itens);
                       if (k >= static_cast<int>(midias.size())) return;
                       GtkWidget* face = capa(midias[k], true);
                       gtk_widget_set_size_request(face, -1, 220);
                       gtk_box_pack_start(GTK_BOX(w), face, FALSE, FALSE, 0);
                       GtkWidget* l = gtk_label_new(static_cast<const char*>(g_object_get_data(G_OBJECT(w), "legenda")));
                       gtk_widget_set_name(l, "miniatura-previa-legenda");
                       gtk_widget_set_margin_top(l, 10);
                       gtk_widget_set_margin_bottom(l, 10);
                       gtk_widget_set_margin_start(l, 12);
                       gtk_widget_set_margin_end(l, 12);
                       gtk_box_pack_start(GTK_BOX(w), l, FALSE, FALSE, 0);
                       gtk_widget_show_all(w);
                     }),
                     nullptr);
    GtkWidget* alvo = previa_page::PreviaFlutuante(previa, tile);
    gtk_box_pack_start(GTK_BOX(caixa), alvo, FALSE, FALSE, 0);
  }
  if (total > kVisiveis) {
    GtkWidget* mais = gtk_label_new(("+" + std::to_string(total - kVisiveis)).c_str());
    gtk_widget_set_name(mais, "miniaturas-mais");
    adicionarClasse(mais, "miniatura-mais");
    gtk_box_pack_start(GTK_BOX(caixa), mais, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(caixa);
  return caixa;
}

} // namespace zerezi
