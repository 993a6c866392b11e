#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/cartao_de_edicoes.hpp"

#include <gtk/gtk.h>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/cartoes/diferenca.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/cartoes/linha_de_acao.hpp"
#include "ui/mensagem/cartoes/linha_de_bloco.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

struct EstadoDoCartaoDeEdicoes {
  GtkWidget* raiz = nullptr;
  std::vector<AcaoDaIa> edicoes;
  std::string chave;
  std::optional<EntradasDaRevisaoDeCodigo> revisao;
  cartoes::EstadoDasEdicoes estado;
};

EstadoDoCartaoDeEdicoes* cartaoDeEdicoesDe(GtkWidget* w) {
  return static_cast<EstadoDoCartaoDeEdicoes*>(g_object_get_data(G_OBJECT(w), "cartao-de-edicoes"));
}

void desenharCartaoDeEdicoes(EstadoDoCartaoDeEdicoes* c);

GtkWidget* botaoPequeno(const std::string& rotulo, const char* nome, const char* icone = nullptr) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  adicionarClasse(b, "botao-pequeno");
  return b;
}

void desenharCartaoDeEdicoes(EstadoDoCartaoDeEdicoes* c) {
  limparCaixa(c->raiz);
  auto& estado = c->estado;
  const auto [mais, menos] = cartoes::totaisDasEdicoes(c->edicoes);

  const bool profissional = temRevisaoProfissional(c->revisao);
  GtkWidget* revisar = botaoPequeno(estado.rotuloDeRevisar(profissional), "revisar-edicoes");
  g_signal_connect(revisar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                     auto* c = static_cast<EstadoDoCartaoDeEdicoes*>(d);
                     if (temRevisaoProfissional(c->revisao)) {
                       EntradasDaRevisaoDeCodigo e = *c->revisao;
                       GtkWidget* topo = gtk_widget_get_toplevel(GTK_WIDGET(b));
                       e.janela = GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
                       base::disparar(mostrarRevisaoDeCodigo(std::move(e)), "abrir a revisão das alterações");
                       return;
                     }
                     c->estado.alternarRevisao();
                     desenharCartaoDeEdicoes(c);
                   }),
                   c);
  GtkWidget* cab = LinhaDeBloco({.icone = IconeDeAtividade({.ferramenta = "editar_arquivo"}),
                                 .titulo = cartoes::tituloDasEdicoes(c->edicoes.size()),
                                 .extras = {Diferenca("+" + std::to_string(mais) + " -" + std::to_string(menos), false),
                                            revisar},
                                 .aberto = estado.aberto,
                                 .aoTocar = [c] {
                                   c->estado.aberto = !c->estado.aberto;
                                   EstadoDasSanfonas::instance().definir(c->chave, c->estado.aberto);
                                   desenharCartaoDeEdicoes(c);
                                 }});
  gtk_box_pack_start(GTK_BOX(c->raiz), cab, FALSE, FALSE, 0);

  if (estado.aberto) {
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(corpo, "corpo-do-cartao");
    adicionarClasse(corpo, "corpo-com-regua");
    const std::size_t n = estado.visiveis(c->edicoes.size());
    for (std::size_t i = 0; i < n; ++i)
      gtk_box_pack_start(GTK_BOX(corpo), LinhaDeAcao({&c->edicoes[i], estado.revisao}), FALSE, FALSE, 0);
    if (estado.temBotaoDeMais(c->edicoes.size())) {
      const bool expandido = estado.todos || estado.revisao;
      GtkWidget* b = botaoPequeno(estado.rotuloDeMais(c->edicoes.size()), "mais-arquivos",
                                  expandido ? "pan-up-symbolic" : "pan-down-symbolic");
      gtk_widget_set_halign(b, GTK_ALIGN_START);
      g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                         auto* c = static_cast<EstadoDoCartaoDeEdicoes*>(d);
                         c->estado.alternarMais();
                         desenharCartaoDeEdicoes(c);
                       }),
                       c);
      gtk_box_pack_start(GTK_BOX(corpo), b, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(c->raiz), corpo, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(c->raiz);
}

} // namespace

bool temRevisaoProfissional(const std::optional<EntradasDaRevisaoDeCodigo>& r) {
  if (!r || r->arquivos.empty()) return false;
  const auto& o = r->operacoes;
  return o.revisarArquivo && o.aceitarArquivo && o.desfazerArquivo && o.desfazerHunk;
}

GtkWidget* CartaoDeEdicoes(const EntradasDoCartaoDeEdicoes& e) {
  auto* c = new EstadoDoCartaoDeEdicoes;
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(c->raiz, "cartao-de-edicoes");
  adicionarClasse(c->raiz, "cartao-de-edicoes");
  g_object_set_data_full(G_OBJECT(c->raiz), "cartao-de-edicoes", c,
                         [](gpointer d) { delete static_cast<EstadoDoCartaoDeEdicoes*>(d); });
  c->edicoes = *e.edicoes;
  c->chave = e.chave;
  c->revisao = e.revisao;
  c->estado.aberto = EstadoDasSanfonas::instance().aberta(c->chave, false);
  desenharCartaoDeEdicoes(c);
  return c->raiz;
}

void atualizarCartaoDeEdicoes(GtkWidget* w, const EntradasDoCartaoDeEdicoes& e) {
  EstadoDoCartaoDeEdicoes* c = cartaoDeEdicoesDe(w);
  if (!c || !e.edicoes) return;
  const bool rotuloMudou = temRevisaoProfissional(c->revisao) != temRevisaoProfissional(e.revisao);
  c->revisao = e.revisao;
  if (c->edicoes == *e.edicoes && c->chave == e.chave && !rotuloMudou) return;
  if (c->chave != e.chave) {
    c->chave = e.chave;
    c->estado.aberto = EstadoDasSanfonas::instance().aberta(c->chave, false);
  }
  c->edicoes = *e.edicoes;
  desenharCartaoDeEdicoes(c);
}

} // namespace zerezi
