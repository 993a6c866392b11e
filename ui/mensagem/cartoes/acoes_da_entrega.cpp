#include "ui/mensagem/cartoes/acoes_da_entrega.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/previa/previa_page.hpp"

namespace zerezi {
namespace {

struct LinhaDaEntrega {
  GtkWidget* raiz = nullptr;
  GtkWidget* testar = nullptr; // the open-with menu hangs from it
  bool viva = true;
  cartoes::EntregaDaTarefa entrega;
  std::function<void()> aoAbrirArquivos;
};
using Viva = std::shared_ptr<LinhaDaEntrega>;

void avisarNaEntrega(const Viva& l, std::string texto) {
  if (l->viva) avisarNoTopo(l->raiz, AvisoNoTopo{.texto = std::move(texto)});
}

GtkWidget* botaoDaEntrega(const Viva& l, const char* nome, const char* rotulo, const char* papel,
                          void (*acao)(const Viva&)) {
  GtkWidget* b = gtk_button_new_with_label(t(rotulo));
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* icone = gtk_image_new_from_icon_name(nomeDoIcone(papel), GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 15);
  gtk_button_set_image(GTK_BUTTON(b), icone);
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  adicionarClasse(b, "botao-da-entrega");
  adicionarClasse(b, "dim-label");
  struct Acao {
    std::weak_ptr<LinhaDaEntrega> linha;
    void (*f)(const Viva&);
  };
  g_signal_connect_data(
      b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
        auto* a = static_cast<Acao*>(d);
        if (auto l = a->linha.lock(); l && l->viva) a->f(l);
      }),
      new Acao{l, acao}, +[](gpointer d, GClosure*) { delete static_cast<Acao*>(d); }, GConnectFlags(0));
  return b;
}

void abrirPasta(const Viva& l) {
  switch (cartoes::abrirPasta(l->entrega.projeto.caminho, cartoes::lancarDesanexado)) {
  case cartoes::AberturaDaPasta::aberta: break;
  case cartoes::AberturaDaPasta::naoEncontrada: avisarNaEntrega(l, t("Pasta não encontrada")); break;
  case cartoes::AberturaDaPasta::falhou: avisarNaEntrega(l, t("Não consegui abrir a pasta")); break;
  }
}

base::Tarefa<void> testar(Viva l, std::string arquivo) {
  std::string falha;
  try {
    co_await previa_page::testarNoDestinoPadrao(l->testar ? l->testar : l->raiz, arquivo);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!falha.empty()) avisarNaEntrega(l, std::string(t("Não consegui abrir a prévia")) + ": " + falha);
}

void testarNoNavegador(const Viva& l) {
  if (!l->entrega.previa) return;
  base::disparar(testar(l, *l->entrega.previa), "testar a entrega no navegador");
}

} // namespace

GtkWidget* AcoesDaEntrega(const cartoes::EntregaDaTarefa& entrega, std::function<void()> aoAbrirArquivosDoProjeto) {
  instalarEstiloDosCartoes();
  auto l = std::make_shared<LinhaDaEntrega>();
  l->entrega = entrega;
  l->aoAbrirArquivos = std::move(aoAbrirArquivosDoProjeto);
  // A GtkFlowBox left-aligned asks for one column only; three compact
  // buttons fit a row of the narrowest chat.
  l->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
  gtk_widget_set_name(l->raiz, "acoes-pos-conclusao");
  gtk_widget_set_margin_start(l->raiz, 20);
  gtk_widget_set_halign(l->raiz, GTK_ALIGN_START);
  g_object_set_data_full(G_OBJECT(l->raiz), "acoes-da-entrega", new Viva(l), [](gpointer d) {
    auto* p = static_cast<Viva*>(d);
    (*p)->viva = false;
    delete p;
  });
  auto por = [&](GtkWidget* b) { gtk_box_pack_start(GTK_BOX(l->raiz), b, FALSE, FALSE, 0); };
  if (l->aoAbrirArquivos)
    por(botaoDaEntrega(l, "conclusao-arquivos-projeto", "Arquivos do projeto", "folder-copy",
                       [](const Viva& l) { l->aoAbrirArquivos(); }));
  if (l->entrega.pastaLocal) por(botaoDaEntrega(l, "conclusao-abrir-pasta", "Abrir pasta", "open-folder", abrirPasta));
  // The open-with menu offers the preview window beside the browsers.
  if (l->entrega.previa) {
    l->testar = botaoDaEntrega(l, "conclusao-testar-navegador", "Testar no navegador", "open-in-browser",
                               testarNoNavegador);
    por(l->testar);
  }
  gtk_widget_show_all(l->raiz);
  return l->raiz;
}

} // namespace zerezi
